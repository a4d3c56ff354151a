# The edition table: one row per deliverable. The only place where the seven builds differ.
#               deliverable suffix  edition name   tool number
set(FAMENU_EDITIONS
  "10sp|W7.10SP|38"
  "11a|W7.11(A)|39"
  "12|W7.12|40"
  "vela20|Vela(2.0)|41"
  "20sp|W7.20SP|42"
  "21|W7.21|43"
  "30sp|W7.30SP|44"
)

# famenu_edition_fields(<row> <suffix-var> <name-var> <number-var>)
function(famenu_edition_fields row suffix_var name_var number_var)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 suffix)
  list(GET fields 1 name)
  list(GET fields 2 number)
  set(${suffix_var} "${suffix}" PARENT_SCOPE)
  set(${name_var} "${name}" PARENT_SCOPE)
  set(${number_var} "${number}" PARENT_SCOPE)
endfunction()

# The icon every build carries in its version resource: the welcome window's picture.
set(FAMENU_PROGRAM_ICON "${CMAKE_BINARY_DIR}/src/rendered/famenu-repair.ico")
if(WIN32)
  include(Pictures)
  famenu_render_icon("${FAMENU_PROGRAM_ICON}" "${CMAKE_CURRENT_LIST_DIR}/../shared/ui/pictures/welcome_icon.svg")
  add_custom_target(famenu_program_icon DEPENDS "${FAMENU_PROGRAM_ICON}")
endif()

# famenu_edition_object(<target> <row>): an object library that carries one edition's
# row into whatever links it (this_build.cpp) and, on Windows, its version resource.
function(famenu_edition_object target row)
  famenu_edition_fields("${row}" suffix name number)
  set(deliverable "famenu-repair-${suffix}")
  add_library(${target} OBJECT ${FAMENU_EDITIONS_DIR}/this_build.cpp)
  target_link_libraries(${target} PRIVATE famenu_settings)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE
    FAMENU_DELIVERABLE="${deliverable}"
    FAMENU_EDITION_NAME="${name}"
    FAMENU_TOOL_NUMBER=${number})
  set(FAMENU_INTERNAL_NAME "${deliverable}")
  set(FAMENU_ORIGINAL_FILENAME "${deliverable}.exe")
  set(FAMENU_ICON_FILE "${FAMENU_PROGRAM_ICON}")
  set(FAMENU_MANIFEST_FILE "${FAMENU_EDITIONS_DIR}/famenu-repair.manifest")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/version/${deliverable}.rc")
  configure_file(${FAMENU_EDITIONS_DIR}/version.rc.in "${rc}" @ONLY)
  if(WIN32)
    target_sources(${target} PRIVATE "${rc}")
    set_source_files_properties("${rc}" PROPERTIES
      OBJECT_DEPENDS "${FAMENU_PROGRAM_ICON};${FAMENU_MANIFEST_FILE}")
    add_dependencies(${target} famenu_program_icon)
  endif()
endfunction()
