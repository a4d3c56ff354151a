# The SQL engine: its face to the server (engine/engine.h), and behind it T-SQL batches read
# and translated (tsql/) onto SQLite (sqlite/), one SQLite database per SQL Server database.
target_sources(standin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite/sqlite_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite/sqlite_engine_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite/sqlite_engine_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sqlite/sqlite_engine_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_expression_translator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_sqlite_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_translator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tsql/tsql_types.cpp
)
