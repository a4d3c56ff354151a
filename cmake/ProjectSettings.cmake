# One target that carries the language level and warnings for every target of the project.
option(FAMENU_WARNINGS_AS_ERRORS "Fail the build on any warning in the project's own code" OFF)
option(FAMENU_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(famenu_settings INTERFACE)
target_compile_features(famenu_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
if(MSVC)
  target_compile_options(famenu_settings INTERFACE /W4 /utf-8)
  if(FAMENU_WARNINGS_AS_ERRORS)
    target_compile_options(famenu_settings INTERFACE /WX)
  endif()
else()
  # Libraries (Qt, GoogleTest) come in as system headers, so only our own code is held to these.
  target_compile_options(famenu_settings INTERFACE -Wall -Wextra -pedantic -Wshadow -Wconversion
    -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
  if(FAMENU_WARNINGS_AS_ERRORS)
    target_compile_options(famenu_settings INTERFACE -Werror)
  endif()
endif()
if(FAMENU_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "FAMENU_SANITIZE is for the Linux build")
  endif()
  # Every object and the link, so the stand-in and the tests are checked as well as the program.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # GCC's flow analysis sees the sanitizers' checks and warns of uninitialised values inside
  # the standard library (std::regex) that are not there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
if(WIN32)
  # The Windows package runs from Windows 7 SP1 on: a call of ours to anything newer does
  # not compile.
  target_compile_definitions(famenu_settings INTERFACE _WIN32_WINNT=0x0601 WINVER=0x0601)
endif()
