# GoogleTest for a cross build: Debian ships its sources (package googletest), built
# here with the cross compiler, as no Windows build of the libraries exists.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

set(FAMENU_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Defines GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main.
add_subdirectory(${FAMENU_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
