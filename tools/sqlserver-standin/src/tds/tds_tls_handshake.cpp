/*
 * Passes each PRELOGIN payload from the client to the TLS session. Whatever records the session
 * returns go back framed as PRELOGIN packets of 4096 bytes with SPID 0. The loop repeats until the
 * session reports the handshake established, and it checks this before reading each message.
 */
#include "tds/tds_tls_handshake.h"

namespace standin {

void runTlsHandshake(PacketReader& reader, ClientStream& stream, TlsSession& session)
{
    while (!session.established()) {
        const auto message = reader.read();
        if (!message)
            throw ConnectionClosed("client left during the TLS handshake");
        if (message->type != packet_type::preLogin)
            throw ProtocolError("expected a TLS handshake packet");
        const Bytes reply = session.handshake(message->payload);
        if (!reply.empty())
            stream.writeAll(frameMessage(packet_type::preLogin, reply, defaultPacketSize, 0));
    }
}

}  // namespace standin
