# The TDS side of the stand-in, from the top down: the server loop with its faults, log and
# command line (server/); BACKUP and RESTORE, which stream their progress (backup/); packets, tokens, login, requests and the TLS handshake that TDS
# carries (tds/); a client's bytes on the socket, in clear or through TLS (wire/).
target_sources(standin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/backup/backup_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/backup/backup_media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/backup/backup_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/backup/backup_statements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/wire/byte_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/wire/client_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/wire/socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/wire/tls_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/wire/tls_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/result_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/message_language.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/server_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_encryption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_packets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_tls_handshake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/tds_tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tds/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/browser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/client_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/fault_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/request_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/request_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/server/server.cpp)

add_executable(sqlserver-standin ${CMAKE_CURRENT_LIST_DIR}/src/server/main.cpp)
target_link_libraries(sqlserver-standin PRIVATE standin)
set_target_properties(sqlserver-standin PROPERTIES OUTPUT_NAME sqlserver-standin)
