# The windows and their pictures, added to famenu_gui.
target_sources(famenu_gui PRIVATE
  app/ui/application_setup.cpp
  app/ui/application_setup.h
  app/ui/controls.cpp
  app/ui/controls.h
  app/ui/fonts.cpp
  app/ui/fonts.h
  app/ui/process_lifetime.cpp
  app/ui/process_lifetime.h
  app/ui/qt_messages.cpp
  app/ui/qt_messages.h
  app/ui/stretched_picture.cpp
  app/ui/stretched_picture.h
  app/ui/text_conversion.h
  app/ui/twips.cpp
  app/ui/twips.h
  app/ui/window_services.cpp
  app/ui/window_services.h
  app/ui/welcome_window.cpp
  app/ui/welcome_window.h
  db/ui/login_window.cpp
  db/ui/login_window.h
  db/ui/star_password_style.cpp
  db/ui/star_password_style.h
  period/ui/main_window.cpp
  period/ui/main_window.h
  repair/ui/backup_window.cpp
  repair/ui/backup_window.h
  repair/ui/set_month_window.cpp
  repair/ui/set_month_window.h
)

qt_add_resources(famenu_gui "pictures"
  PREFIX "/"
  BASE app/ui
  FILES
    app/ui/pictures/background.svg
    app/ui/pictures/backup.svg
    app/ui/pictures/backup_icon.svg
    app/ui/pictures/banner.svg
    app/ui/pictures/login_icon.svg
    app/ui/pictures/lower_left.svg
    app/ui/pictures/main_icon.svg
    app/ui/pictures/toolbar_check.svg
    app/ui/pictures/toolbar_exit.svg
    app/ui/pictures/toolbar_login.svg
    app/ui/pictures/toolbar_repair.svg
    app/ui/pictures/welcome_icon.svg
)
