# The SQL engine's tests: the engine called directly, no network.
add_executable(standin_engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/engine_tool_statements_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_conversion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_errors_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_transaction_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_data_directory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_sample_data_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_join_test.cpp)
target_include_directories(standin_engine_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(standin_engine_tests PRIVATE standin GTest::gtest GTest::gtest_main)
target_compile_definitions(standin_engine_tests PRIVATE
  STANDIN_SAMPLE_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/../../../sample-data")
gtest_discover_tests(standin_engine_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
