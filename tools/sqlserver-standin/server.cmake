# The TDS side of the stand-in: packets, TLS as TDS carries it, login, tokens, request
# handling, the server loop with its faults and log, and the command line.
target_sources(standin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/byte_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/client_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds_packets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds_encryption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds_tls_handshake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds_tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/result_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/request_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/fault_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/request_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/client_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/command_line.cpp)

add_executable(sqlserver-standin ${CMAKE_CURRENT_LIST_DIR}/src/main.cpp)
target_link_libraries(sqlserver-standin PRIVATE standin)
set_target_properties(sqlserver-standin PROPERTIES OUTPUT_NAME sqlserver-standin)
