# The SQL engine: T-SQL batches translated onto SQLite, one SQLite database per
# SQL Server database.
target_sources(standin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite_engine_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite_engine_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite_engine_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_expression_translator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_sqlite_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_translator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql_types.cpp
)
