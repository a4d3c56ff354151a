# The windows and their pictures, added to famenu_gui.
target_sources(famenu_gui PRIVATE
  app/ui/application_setup.cpp
  app/ui/application_setup.h
  app/ui/navigator.cpp
  app/ui/navigator.h
  app/ui/process_lifetime.cpp
  app/ui/process_lifetime.h
  welcome/ui/welcome_window.cpp
  welcome/ui/welcome_window.h
  db/ui/login_window.cpp
  db/ui/login_window.h
  db/ui/star_password_style.cpp
  db/ui/star_password_style.h
  period/ui/main_window.cpp
  period/ui/main_window.h
  repair/ui/backup_window.cpp
  repair/ui/backup_window.h
  repair/ui/repair_with_windows.cpp
  repair/ui/repair_with_windows.h
  repair/ui/set_month_window.cpp
  repair/ui/set_month_window.h
  shared/ui/controls.cpp
  shared/ui/controls.h
  shared/ui/fonts.cpp
  shared/ui/fonts.h
  shared/ui/qt_messages.cpp
  shared/ui/qt_messages.h
  shared/ui/stretched_picture.cpp
  shared/ui/stretched_picture.h
  shared/ui/text_conversion.h
  shared/ui/twips.cpp
  shared/ui/twips.h
  shared/ui/window_messages.cpp
  shared/ui/window_messages.h
)

qt_add_resources(famenu_gui "pictures"
  PREFIX "/"
  BASE shared/ui
  FILES
    shared/ui/pictures/background.svg
    shared/ui/pictures/backup.svg
    shared/ui/pictures/backup_icon.svg
    shared/ui/pictures/banner.svg
    shared/ui/pictures/login_icon.svg
    shared/ui/pictures/lower_left.svg
    shared/ui/pictures/main_icon.svg
    shared/ui/pictures/toolbar_check.svg
    shared/ui/pictures/toolbar_exit.svg
    shared/ui/pictures/toolbar_login.svg
    shared/ui/pictures/toolbar_repair.svg
    shared/ui/pictures/welcome_icon.svg
)
