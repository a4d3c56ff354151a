#pragma once
// The TLS handshake as TDS carries it: the records of both sides travel as the payload
// of PRELOGIN packets until the handshake is done; only then does TLS run on the socket.
#include "tds/tds_packets.h"
#include "wire/client_stream.h"
#include "wire/tls_session.h"

namespace standin {

// Runs the server's side to the end. TlsError when the handshake fails, ProtocolError for
// another packet in its midst, ConnectionClosed when the client goes.
void runTlsHandshake(PacketReader& reader, ClientStream& stream, TlsSession& session);

}  // namespace standin
