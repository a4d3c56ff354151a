# The windows and their pictures, added to famenu_gui.
if(WIN32)
  target_sources(famenu_gui PRIVATE shared/ui/font_substitutes_win32.cpp shared/ui/system_colours_win32.cpp)
else()
  target_sources(famenu_gui PRIVATE shared/ui/font_substitutes_posix.cpp shared/ui/system_colours_posix.cpp)
endif()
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
  shared/ui/font_substitutes.h
  shared/ui/push_button.cpp
  shared/ui/push_button.h
  shared/ui/qt_messages.cpp
  shared/ui/qt_messages.h
  shared/ui/stretched_picture.cpp
  shared/ui/stretched_picture.h
  shared/ui/system_colours.h
  shared/ui/text_conversion.h
  shared/ui/twips.cpp
  shared/ui/twips.h
  shared/ui/window_messages.cpp
  shared/ui/window_messages.h
)

include(Pictures)
set(picture_sources
  background backup backup_icon banner login_icon lower_left main_icon
  toolbar_check toolbar_exit toolbar_login toolbar_repair welcome_icon)
list(TRANSFORM picture_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/shared/ui/pictures/)
list(TRANSFORM picture_sources APPEND .svg)
set(rendered_dir ${CMAKE_CURRENT_BINARY_DIR}/rendered)
famenu_render_pictures(rendered_pictures ${rendered_dir}/pictures ${picture_sources})
qt_add_resources(famenu_gui "pictures"
  PREFIX "/"
  BASE ${rendered_dir}
  FILES ${rendered_pictures})

# Qt's Chinese texts for the standard buttons (确定/是/否) travel inside the program, so
# that no installation needs Qt's translations folder.
set(FAMENU_QT_TRANSLATIONS_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" CACHE PATH
  "Folder holding Qt's qtbase_zh_CN.qm")
if(NOT EXISTS "${FAMENU_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm")
  set(FAMENU_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH "" FORCE)  # Debian's
endif()
qt_add_resources(famenu_gui "translations"
  PREFIX "/translations"
  BASE ${FAMENU_QT_TRANSLATIONS_DIR}
  FILES ${FAMENU_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm)
