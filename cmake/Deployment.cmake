# Reads and checks a deployment settings file (deployment.ini is the example and default):
#
#   [product-codes]  code1 ... code9   the suite's uninstall product codes
#   [welcome]        thanks service company hotline website   the welcome window's texts
#
# UTF-8 (a byte-order mark and CRLF line ends, as Windows editors write them, are accepted),
# `key = value` lines, blanks around both trimmed, lines starting with ; or # are comments.
# Anything wrong ends the configuration with a message naming the file, section and key.
#
# famenu_read_deployment(<file>) sets FAMENU_DEPLOYMENT_<KEY> (CODE1 ... CODE9, THANKS, ...)
# in the caller's scope. Run as a script, it checks a file without configuring a build and
# prints one value (the packaging script takes the publisher from there):
#   cmake -DFAMENU_DEPLOYMENT_FILE=FILE [-DPRINT=KEY] -P cmake/Deployment.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(FAMENU_DEPLOYMENT_CODE_KEYS code1 code2 code3 code4 code5 code6 code7 code8 code9)
set(FAMENU_DEPLOYMENT_TEXT_KEYS thanks service company hotline website)

# The room each text has on the welcome window, in columns of half a Chinese character: the
# wrapping paragraphs in the window's 9-point 宋体 (90 twips a column, 2 and 3 lines of
# 7800 twips), the contact lines in 10.5-point bold 黑体 (105 twips a column) from where each
# label starts to the window's right edge (8700 twips). A paragraph's line is kept one
# character short of its width, since a break cannot always fall on the last column; a
# contact line keeps one column clear of the edge.
set(FAMENU_DEPLOYMENT_ROOM_thanks 168)
set(FAMENU_DEPLOYMENT_ROOM_service 252)
set(FAMENU_DEPLOYMENT_ROOM_company 27)
set(FAMENU_DEPLOYMENT_ROOM_hotline 53)
set(FAMENU_DEPLOYMENT_ROOM_website 53)

function(_famenu_deployment_fail file where what)
  message(FATAL_ERROR "deployment settings ${file}: ${where}: ${what}")
endfunction()

function(famenu_read_deployment file)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "deployment settings ${file}: no such file")
  endif()
  file(READ "${file}" content)
  string(ASCII 239 187 191 bom)
  string(REGEX REPLACE "^${bom}" "" content "${content}")
  set(section "")
  set(number 0)
  set(seen "")
  # Line by line without CMake lists, which would split a text at its semicolons.
  while(NOT content STREQUAL "")
    math(EXPR number "${number} + 1")
    string(FIND "${content}" "\n" end)
    if(end EQUAL -1)
      set(line "${content}")
      set(content "")
    else()
      string(SUBSTRING "${content}" 0 ${end} line)
      math(EXPR next "${end} + 1")
      string(SUBSTRING "${content}" ${next} -1 content)
    endif()
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^[;#]")
      continue()
    endif()
    if(line MATCHES "^\\[(.*)\\]$")
      set(section "${CMAKE_MATCH_1}")
      if(NOT section STREQUAL "product-codes" AND NOT section STREQUAL "welcome")
        _famenu_deployment_fail("${file}" "line ${number}" "unknown section [${section}]; the sections are [product-codes] and [welcome]")
      endif()
      continue()
    endif()
    string(FIND "${line}" "=" equals)
    if(equals EQUAL -1)
      _famenu_deployment_fail("${file}" "line ${number}" "not a `key = value` line")
    endif()
    string(SUBSTRING "${line}" 0 ${equals} key)
    math(EXPR after "${equals} + 1")
    string(SUBSTRING "${line}" ${after} -1 value)
    string(STRIP "${key}" key)
    string(STRIP "${value}" value)
    if(section STREQUAL "")
      _famenu_deployment_fail("${file}" "line ${number}" "${key} stands before any section")
    endif()
    if(section STREQUAL "product-codes")
      set(keys ${FAMENU_DEPLOYMENT_CODE_KEYS})
    else()
      set(keys ${FAMENU_DEPLOYMENT_TEXT_KEYS})
    endif()
    if(NOT key IN_LIST keys)
      list(JOIN keys ", " known)
      _famenu_deployment_fail("${file}" "[${section}] ${key}" "unknown key; [${section}] holds ${known}")
    endif()
    if(key IN_LIST seen)
      _famenu_deployment_fail("${file}" "[${section}] ${key}" "given twice (again on line ${number})")
    endif()
    list(APPEND seen ${key})
    set(value_${key} "${value}")
  endwhile()

  # The product codes: each a braced upper-case GUID, as the suite's installer names its key,
  # and nine distinct ones (the edition table shares a code only where its rows say so).
  set(hex4 "[0-9A-F][0-9A-F][0-9A-F][0-9A-F]")
  set(guid "^{${hex4}${hex4}-${hex4}-${hex4}-${hex4}-${hex4}${hex4}${hex4}}$")
  set(codes "")
  foreach(key IN LISTS FAMENU_DEPLOYMENT_CODE_KEYS)
    if(NOT key IN_LIST seen)
      _famenu_deployment_fail("${file}" "[product-codes] ${key}" "missing; the file needs code1 to code9")
    endif()
    set(code "${value_${key}}")
    if(NOT code MATCHES "${guid}")
      _famenu_deployment_fail("${file}" "[product-codes] ${key} = ${code}"
        "not a product code: a GUID in braces, 38 characters, upper-case hexadecimal digits grouped 8-4-4-4-12, such as {6F1C2A40-1D3B-4E57-9A01-10A7E0000001}")
    endif()
    foreach(earlier IN LISTS codes)
      if(code STREQUAL "${value_${earlier}}")
        _famenu_deployment_fail("${file}" "[product-codes] ${key} = ${code}" "the same code as ${earlier}; the nine codes must differ")
      endif()
    endforeach()
    list(APPEND codes ${key})
    string(TOUPPER "${key}" name)
    set(FAMENU_DEPLOYMENT_${name} "${code}" PARENT_SCOPE)
  endforeach()

  foreach(key IN LISTS FAMENU_DEPLOYMENT_TEXT_KEYS)
    if(NOT key IN_LIST seen OR value_${key} STREQUAL "")
      _famenu_deployment_fail("${file}" "[welcome] ${key}" "missing or empty; the window shows it")
    endif()
    set(text "${value_${key}}")
    # JSON escapes every character beyond ASCII as \uXXXX (a character beyond the BMP as a
    # pair, two columns all the same), invalid UTF-8 as \ufffd and control characters as
    # \uXXXX below 0080 or \t and the like: one walk over the escaped text counts and checks.
    string(JSON escaped SET "{}" t "\"\"")
    string(REPLACE "\\" "\\\\" quoted "${text}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(JSON escaped SET "${escaped}" t "\"${quoted}\"")
    string(REGEX MATCH "\"t\" : \"(.*)\"" ignored "${escaped}")
    set(escaped "${CMAKE_MATCH_1}")
    # A backslash the person typed comes back doubled: one column, and never the start of an
    # escape (C:\new is a path, not a line break).
    string(REPLACE "\\\\" "/" escaped "${escaped}")
    if(escaped MATCHES "\\\\u[fF][fF][fF][dD]")
      _famenu_deployment_fail("${file}" "[welcome] ${key}" "not UTF-8; save the file as UTF-8")
    endif()
    if(escaped MATCHES "\\\\u00[0-7]|\\\\[bfnrt]")
      _famenu_deployment_fail("${file}" "[welcome] ${key}" "holds a control character")
    endif()
    string(REGEX MATCHALL "\\\\u" wide "${escaped}")
    list(LENGTH wide wide_count)
    string(REGEX REPLACE "\\\\u[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]" "" narrow "${escaped}")
    string(REGEX REPLACE "\\\\(.)" "\\1" narrow "${narrow}")
    string(LENGTH "${narrow}" narrow_count)
    math(EXPR columns "${narrow_count} + 2 * ${wide_count}")
    if(columns GREATER FAMENU_DEPLOYMENT_ROOM_${key})
      _famenu_deployment_fail("${file}" "[welcome] ${key}"
        "too long for its label: ${columns} columns, room for ${FAMENU_DEPLOYMENT_ROOM_${key}} (a Chinese character takes 2)")
    endif()
    string(TOUPPER "${key}" name)
    set(FAMENU_DEPLOYMENT_${name} "${text}" PARENT_SCOPE)
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  famenu_read_deployment("${FAMENU_DEPLOYMENT_FILE}")
  if(DEFINED PRINT)
    string(TOUPPER "${PRINT}" name)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${FAMENU_DEPLOYMENT_${name}}")
  endif()
endif()
