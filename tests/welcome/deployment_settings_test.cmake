# The deployment settings file at configure time: every bad entry ends the configuration with
# a message naming it, and a different good file changes what the build was given (the
# product codes famenu-editions prints) with no source file edited.
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P deployment_settings_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${SOURCE_DIR}/deployment.ini" example)
set(failures 0)

# Configures the lower layer alone (the settings are read before anything is built).
function(configure_with content result_var output_var)
  file(WRITE "${WORK_DIR}/settings.ini" "${content}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -DFAMENU_BUILD_GUI=OFF
            -DFAMENU_BUILD_STANDIN=OFF -DFAMENU_BUILD_TESTS=OFF -DFAMENU_WARNINGS_AS_ERRORS=ON
            "-DFAMENU_DEPLOYMENT_FILE=${WORK_DIR}/settings.ini"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")  # CMake wraps its messages
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# expect_refused(<case> <text in the example> <replacement> <words the message must hold>)
function(expect_refused name from to expected)
  string(FIND "${example}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the example file no longer holds \"${from}\"")
  endif()
  string(REPLACE "${from}" "${to}" content "${example}")
  configure_with("${content}" result output)
  string(FIND "${output}" "${expected}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    message(SEND_ERROR "${name}: expected the configuration to fail with \"${expected}\"; exit ${result}:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  else()
    message(STATUS "${name}: refused, \"${expected}\"")
  endif()
endfunction()

set(code2 "{6F1C2A40-1D3B-4E57-9A01-11A7E0000002}")
set(code9 "code9 = {6F1C2A40-1D3B-4E57-9A01-30A7E0000009}")
expect_refused(EightCodes "${code9}" "" "[product-codes] code9: missing")
expect_refused(LowerCaseCode "code2 = ${code2}" "code2 = {6f1c2a40-1d3b-4e57-9a01-11a7e0000002}"
  "[product-codes] code2 = {6f1c2a40-1d3b-4e57-9a01-11a7e0000002}: not a product code")
expect_refused(CodeWithoutBraces "code2 = ${code2}" "code2 = 6F1C2A40-1D3B-4E57-9A01-11A7E0000002"
  "[product-codes] code2 = 6F1C2A40-1D3B-4E57-9A01-11A7E0000002: not a product code")
expect_refused(CodeOneDigitShort "code2 = ${code2}" "code2 = {6F1C2A40-1D3B-4E57-9A01-11A7E000002}"
  "[product-codes] code2 = {6F1C2A40-1D3B-4E57-9A01-11A7E000002}: not a product code")
expect_refused(DuplicatedCode "${code9}" "code9 = ${code2}" "[product-codes] code9 = ${code2}: the same code as code2")
expect_refused(CodeGivenTwice "${code9}" "${code9}\n${code9}" "[product-codes] code9: given twice")
expect_refused(UnknownKey "${code9}" "${code9}\ncode10 = {6F1C2A40-1D3B-4E57-9A01-30A7E0000010}"
  "[product-codes] code10: unknown key")
expect_refused(OverlongCompany "company = 示例软件有限公司" "company = 示例软件有限公司示例软件有限"
  "[welcome] company: too long for its label: 28 columns, room for 27")
expect_refused(OverlongHotline "hotline = 客户服务热线：400-000-0000"
  "hotline = 客户服务热线：400-000-0000 转 1 号键，工作日 9:00 至 18:00"
  "[welcome] hotline: too long for its label")
expect_refused(EmptyText "website = 技术支持网站：www.example.com" "website =" "[welcome] website: missing or empty")
string(ASCII 202 190 192 253 gbk)  # 示例 as the Chinese ANSI code page writes it
expect_refused(TextNotUtf8 "company = 示例软件有限公司" "company = ${gbk}" "[welcome] company: not UTF-8")
expect_refused(UnknownSection "[welcome]" "[welcom]" "unknown section [welcom]")

# A good file of another deployment, as Windows' Notepad saves it (byte-order mark, CRLF),
# with texts that hold what C++ and CMake quote (a quotation mark, a backslash, a semicolon),
# a backslash before an n as a person types a path, and two question marks that would start a
# trigraph: it configures, the build (its warnings errors, as the packages are built) prints
# its codes in the edition table's order, and the header holds the texts as typed.
string(ASCII 239 187 191 bom)
string(REPLACE "A7E000000" "B8F000000" other "${example}")
string(REPLACE "company = 示例软件有限公司" "company = \"另一家\"\\公司;有限" other "${other}")
string(REPLACE "website = 技术支持网站：www.example.com" "website = 网站：www.example.com（??=见 C:\\new）"
  other "${other}")
string(REPLACE "\n" "\r\n" other "${bom}${other}")
configure_with("${other}" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "AnotherGoodFile: the configuration failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/build" --target famenu-editions -j2
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "AnotherGoodFile: famenu-editions did not build:\n${output}")
endif()
execute_process(COMMAND "${WORK_DIR}/build/tools/edition-table/famenu-editions" --product-codes
                OUTPUT_VARIABLE printed RESULT_VARIABLE result)
set(expected "W7.10\t{6F1C2A40-1D3B-4E57-9A01-10B8F0000001}
W7.10SP\t{6F1C2A40-1D3B-4E57-9A01-10B8F0000001}
W7.11(A)\t{6F1C2A40-1D3B-4E57-9A01-11B8F0000003}\t{6F1C2A40-1D3B-4E57-9A01-11B8F0000002}
W7.11\t{6F1C2A40-1D3B-4E57-9A01-11B8F0000002}
W7.11A\t{6F1C2A40-1D3B-4E57-9A01-11B8F0000003}
W7.12\t{6F1C2A40-1D3B-4E57-9A01-12B8F0000004}
Vela\t{6F1C2A40-1D3B-4E57-9A01-20B7E0000005}
Vela2.0\t{6F1C2A40-1D3B-4E57-9A01-20B7E0000005}
Vela(2.0)\t{6F1C2A40-1D3B-4E57-9A01-20B7E0000005}
W7.20\t{6F1C2A40-1D3B-4E57-9A01-20B8F0000006}
W7.20SP\t{6F1C2A40-1D3B-4E57-9A01-20B8F0000007}
W7.21\t{6F1C2A40-1D3B-4E57-9A01-21B8F0000008}
W7.30SP\t{6F1C2A40-1D3B-4E57-9A01-30B8F0000009}
")
if(NOT result EQUAL 0 OR NOT printed STREQUAL expected)
  message(SEND_ERROR "AnotherGoodFile: famenu-editions --product-codes printed (exit ${result}):\n${printed}")
  math(EXPR failures "${failures} + 1")
endif()
file(READ "${WORK_DIR}/build/src/welcome/generated/welcome/deployment.h" header)
string(FIND "${header}" "kCompanyName = \"\\\"另一家\\\"\\\\公司;有限\";" found)
if(found EQUAL -1)
  message(SEND_ERROR "AnotherGoodFile: the company text is not quoted for C++:\n${header}")
  math(EXPR failures "${failures} + 1")
endif()
string(FIND "${header}" "kWebSite = \"网站：www.example.com（\\?\\?=见 C:\\\\new）\";" found)
if(found EQUAL -1)
  message(SEND_ERROR "AnotherGoodFile: the website text is not quoted for C++:\n${header}")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
