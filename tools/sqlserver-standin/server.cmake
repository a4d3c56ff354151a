# The TDS side of the stand-in: packets, tokens, login and requests (tds/), a client's bytes
# on the socket, in clear or through TLS as TDS carries it (tls/), and the server loop with
# its faults, log and command line (server/).
target_sources(standin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/byte_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/result_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/server_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_encryption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_packets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls/client_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls/socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls/tds_tls_handshake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls/tls_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tls/tls_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/client_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/fault_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/request_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/request_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/server.cpp)

add_executable(sqlserver-standin ${CMAKE_CURRENT_LIST_DIR}/src/server/main.cpp)
target_link_libraries(sqlserver-standin PRIVATE standin)
set_target_properties(sqlserver-standin PROPERTIES OUTPUT_NAME sqlserver-standin)
