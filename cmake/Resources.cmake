# famenu_add_resources(<target> <name> PREFIX <prefix> BASE <folder> FILES <file>...):
# Qt resources (":<prefix>/<path below BASE>") built into every program that links
# <target>, with Qt 5.15 and Qt 6 alike. The resource registers itself from a static
# initialiser, which a static library would drop as unreferenced: its object goes to each
# program that links <target> instead, as Qt 6's own target-based resources do.
function(famenu_add_resources target name)
  cmake_parse_arguments(arg "" "PREFIX;BASE" "FILES" ${ARGN})
  set(entries "")
  foreach(file IN LISTS arg_FILES)
    file(RELATIVE_PATH alias "${arg_BASE}" "${file}")
    string(APPEND entries "    <file alias=\"${alias}\">${file}</file>\n")
  endforeach()
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.qrc")
  file(CONFIGURE OUTPUT "${qrc}"
    CONTENT "<RCC>\n  <qresource prefix=\"${arg_PREFIX}\">\n${entries}  </qresource>\n</RCC>\n")
  qt_add_resources(generated "${qrc}" OPTIONS --name ${target}_${name})
  set(objects ${target}_${name}_resources)
  add_library(${objects} OBJECT ${generated})
  target_link_libraries(${objects} PRIVATE Qt::Core)
  target_link_libraries(${target} INTERFACE "$<TARGET_OBJECTS:${objects}>")
  # The objects reach the target's users through its link line only, which orders no build:
  # without this, a build of one program from another folder finds no rule for them.
  add_dependencies(${target} ${objects})
endfunction()
