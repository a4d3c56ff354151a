# The windows and their pictures, added to famenu_gui.
if(WIN32)
  target_sources(famenu_gui PRIVATE app/ui/load_hardening_win32.cpp shared/ui/font_substitutes_win32.cpp
    shared/ui/system_colours_win32.cpp)
else()
  target_sources(famenu_gui PRIVATE app/ui/load_hardening_posix.cpp shared/ui/font_substitutes_posix.cpp
    shared/ui/system_colours_posix.cpp)
endif()
target_sources(famenu_gui PRIVATE
  app/ui/application_setup.cpp
  app/ui/application_setup.h
  app/ui/load_hardening.h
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
  survey/ui/survey_table_model.cpp
  survey/ui/survey_table_model.h
  survey/ui/survey_window.cpp
  survey/ui/survey_window.h
)

include(Pictures)
include(Resources)
set(picture_sources
  background backup backup_icon banner login_icon lower_left main_icon
  toolbar_check toolbar_check_all toolbar_exit toolbar_login toolbar_repair welcome_icon)
list(TRANSFORM picture_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/shared/ui/pictures/)
list(TRANSFORM picture_sources APPEND .svg)
set(rendered_dir ${CMAKE_CURRENT_BINARY_DIR}/rendered)
famenu_render_pictures(rendered_pictures ${rendered_dir}/pictures ${picture_sources})
famenu_add_resources(famenu_gui pictures
  PREFIX "/"
  BASE ${rendered_dir}
  FILES ${rendered_pictures})

# Qt's Chinese texts for the standard buttons (确定/是/否) travel inside the program, so
# that no installation needs Qt's translations folder.
set(FAMENU_QT_TRANSLATIONS_DIR "${FAMENU_QT_TRANSLATIONS}" CACHE PATH "Folder holding Qt's qtbase_zh_CN.qm")
if(NOT EXISTS "${FAMENU_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm")
  # Debian's, for the Qt major version built against (the files do not depend on the platform)
  set(FAMENU_QT_TRANSLATIONS_DIR /usr/share/qt${QT_VERSION_MAJOR}/translations CACHE PATH "" FORCE)
endif()
famenu_add_resources(famenu_gui translations
  PREFIX "/translations"
  BASE ${FAMENU_QT_TRANSLATIONS_DIR}
  FILES ${FAMENU_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm)
