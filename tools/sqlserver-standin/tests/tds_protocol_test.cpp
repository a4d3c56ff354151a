// The wire layer on its own: packet framing and reassembly, the LOGIN7 fields, and a
// server that meets garbage and half-finished logins.
#include "server_test_support.h"
#include "tds/tds_encryption.h"
#include "tds/tds_login.h"
#include "tds/tds_packets.h"
#include "tds/tds_requests.h"
#include "tds/text_encoding.h"

#include <algorithm>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>

namespace standin::test {
namespace {

// A connected AF_UNIX stream pair lets the packet reader be tested without a listening server.
std::pair<Socket, Socket> connectedPair()
{
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    return {Socket(fds[0]), Socket(fds[1])};
}

// Builds the 8-byte header by hand: type, status, big-endian length including the header, two zero
// bytes, the packet id, then a zero. The default id is 1.
Bytes packet(std::uint8_t type, std::uint8_t status, const Bytes& body, std::uint8_t id = 1)
{
    const std::size_t length = body.size() + packetHeaderSize;
    Bytes out = {
        type, status, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0, id, 0};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The first two packets have status 0, so the message continues. The third has the end-of-message
// bit set. The attention packet that follows must come back as a separate, empty message.
TEST(TdsPackets, MessageIsReassembledUntilEndOfMessageWhateverTheIds)
{
    auto [client, server] = connectedPair();
    const Bytes first(300, 0x11), second(7, 0x22), third(1, 0x33);
    client.writeAll(
        concat({packet(packet_type::sqlBatch, 0x00, first), packet(packet_type::sqlBatch, 0x00, second),
                packet(packet_type::sqlBatch, 0x01, third), packet(packet_type::attention, 0x01, {})}));

    ClientStream stream(server);
    PacketReader reader(stream);
    const auto message = reader.read();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, packet_type::sqlBatch);
    EXPECT_EQ(message->payload, concat({first, second, third}));
    const auto attention = reader.read();
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->type, packet_type::attention);
    EXPECT_TRUE(attention->payload.empty());
}

TEST(TdsPackets, FramedRepliesUseTheNegotiatedSizeAndReadBackWhole)
{
    Bytes payload(2000);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    // Packets of 512 bytes leave 504 for payload. 2000 bytes therefore split as 504 + 504 + 504 +
    // 488, giving four headers.
    const Bytes framed = frameMessage(packet_type::sqlBatch, payload, 512, 3);

    ASSERT_EQ(framed.size(), payload.size() + 4 * packetHeaderSize);  // 504 + 504 + 504 + 488
    EXPECT_EQ(framed[1], 0x00);
    EXPECT_EQ((framed[2] << 8 | framed[3]), 512);
    // Offset 3 × 512 + 1 is the status byte of the fourth packet, the only one that should carry
    // end-of-message.
    EXPECT_EQ(framed[3 * 512 + 1], 0x01);
    auto [writer, reader] = connectedPair();
    writer.writeAll(framed);
    ClientStream stream(reader);
    const auto message = PacketReader(stream).read();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->payload, payload);
}

TEST(TdsPackets, BrokenStreamsEndTheMessage)
{
    {
        auto [client, server] = connectedPair();
        // The length field says 4, which is less than the 8-byte header, so no body length can
        // follow from it.
        client.writeAll(Bytes{0x01, 0x01, 0x00, 0x04, 0, 0, 1, 0});  // length shorter than its header
        ClientStream stream(server);
        PacketReader reader(stream);
        EXPECT_THROW(reader.read(), ProtocolError);
    }
    {
        auto [client, server] = connectedPair();
        // The message starts as sqlBatch and continues with an rpc packet. A type change in the
        // middle of a message must be rejected.
        client.writeAll(concat(
            {packet(packet_type::sqlBatch, 0x00, Bytes(10)), packet(packet_type::rpc, 0x01, Bytes(4))}));
        ClientStream stream(server);
        PacketReader reader(stream);
        EXPECT_THROW(reader.read(), ProtocolError);
    }
    {
        auto [client, server] = connectedPair();
        const Bytes whole = packet(packet_type::sqlBatch, 0x01, Bytes(100));
        client.writeAll(std::span(whole).first(50));
        // Replacing the socket closes the writer end. After half a packet, read returns no message
        // rather than throwing.
        client = Socket();  // gone in the middle of a packet
        ClientStream stream(server);
        EXPECT_FALSE(PacketReader(stream).read());
    }
}

TEST(TdsRequests, BatchTextIsFoundWithOrWithoutAllHeaders)
{
    // The leading bytes form an ALL_HEADERS block whose first four bytes give its total length,
    // 22, which equals the vector's size.
    const Bytes text = utf8ToUtf16le("select N'中' -- x");
    const Bytes allHeaders = {0x16, 0, 0, 0, 0x12, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0};
    EXPECT_EQ(parseSqlBatch(concat({allHeaders, text})), "select N'中' -- x");
    EXPECT_EQ(parseSqlBatch(text), "select N'中' -- x");  // as a TDS 7.1 client sends it
    // Empty input yields an empty batch text and no error.
    EXPECT_EQ(parseSqlBatch(Bytes{}), "");
}

// A LOGIN7 laid out as FreeTDS lays it out: fixed part, then the UTF-16 fields.
struct LoginFields {
    std::string user = "sa";
    std::string password = "x";
    std::string database = "master";
};

// Swaps the two nibbles of each byte, then XORs with 0xA5, applied to the UTF-16LE password. For
// 'x' (0x78, 0x00) this gives 0x87 ^ 0xA5 = 0x22 and 0x00 ^ 0xA5 = 0xA5.
Bytes obfuscated(const Bytes& utf16)
{
    Bytes out;
    for (const std::uint8_t b : utf16)
        out.push_back(static_cast<std::uint8_t>((b << 4 | b >> 4) ^ 0xA5));
    return out;
}

Bytes login7(const LoginFields& fields)
{
    // Field data starts right after the 94-byte fixed part. Each field is an offset/length pair in
    // the fixed part, with the length counted in UTF-16 characters.
    constexpr std::size_t kFixed = 94;
    Bytes out(kFixed, 0);
    auto put16 = [&](std::size_t at, std::size_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto field = [&](std::size_t at, const Bytes& utf16) {
        put16(at, out.size());
        put16(at + 2, utf16.size() / 2);
        out.insert(out.end(), utf16.begin(), utf16.end());
    };
    // Version bytes are read little-endian, so 0x04 at byte 4 and 0x74 at byte 7 give 0x74000004.
    // The 0x10 at byte 9 gives a packet size of 0x1000, or 4096.
    out[4] = 0x04, out[7] = 0x74;  // 7.4
    out[9] = 0x10;                 // packet size 4096
    field(36, utf8ToUtf16le("host"));
    field(40, utf8ToUtf16le(fields.user));
    field(44, obfuscated(utf8ToUtf16le(fields.password)));
    field(48, utf8ToUtf16le("app"));
    field(68, utf8ToUtf16le(fields.database));
    // The total length is written last, once every field has been appended, so it equals the
    // buffer size.
    put16(0, out.size());
    return out;
}

TEST(TdsLogin, PasswordObfuscationIsUndone)
{
    // Undoes the worked example above: 0x22, 0xA5 decodes back to "x".
    EXPECT_EQ(decodePassword(Bytes{0x22, 0xa5}), "x");
    EXPECT_EQ(decodePassword(obfuscated(utf8ToUtf16le("Pa;ss{w0rd}中"))), "Pa;ss{w0rd}中");
}

TEST(TdsLogin, FieldsAreReadFromTheirOffsets)
{
    // The user name keeps its upper case, and the database name keeps its underscores and digits,
    // exactly as sent.
    const LoginRequest login = parseLogin7(login7({"SA", "s3cret", "QMDATA_001_2008"}));
    EXPECT_EQ(login.tdsVersion, 0x74000004u);
    EXPECT_EQ(login.packetSize, 4096u);
    EXPECT_EQ(login.hostName, "host");
    EXPECT_EQ(login.userName, "SA");
    EXPECT_EQ(login.password, "s3cret");
    EXPECT_EQ(login.appName, "app");
    EXPECT_EQ(login.database, "QMDATA_001_2008");
}

struct Corruption {
    const char* name;
    std::function<void(Bytes&)> apply;
};

void PrintTo(const Corruption& c, std::ostream* out)
{
    *out << c.name;
}

class MalformedLogin : public ::testing::TestWithParam<Corruption> {};

TEST_P(MalformedLogin, IsRejected)
{
    // Each corruption starts from a valid default login, so only the one damaged field can cause
    // the rejection.
    Bytes login = login7({});
    GetParam().apply(login);
    EXPECT_THROW(parseLogin7(login), ProtocolError);
}

// Cases damage a length or offset in turn. User length sits at bytes 42–43, password offset at
// 44–45 and database offset at 68–69. Setting the database offset to 2 points into the fixed part.
// TruncatedAfterHeader drops 3 bytes, so the stated total length and the database field both run
// past the end.
INSTANTIATE_TEST_SUITE_P(
    Lengths, MalformedLogin,
    ::testing::Values(Corruption{"TotalLengthBeyondPacket", [](Bytes& b) { b[0] = 0xff, b[1] = 0xff; }},
                      Corruption{"TotalLengthInsideFixedPart", [](Bytes& b) { b[0] = 10, b[1] = 0; }},
                      Corruption{"ShorterThanFixedPart", [](Bytes& b) { b.resize(40); }},
                      Corruption{"UserLengthBeyondEnd", [](Bytes& b) { b[42] = 0xff; }},
                      Corruption{"PasswordOffsetBeyondEnd", [](Bytes& b) { b[44] = 0xf0, b[45] = 0xff; }},
                      Corruption{"DatabaseOffsetIntoFixedPart", [](Bytes& b) { b[68] = 2, b[69] = 0; }},
                      Corruption{"TruncatedAfterHeader", [](Bytes& b) { b.erase(b.end() - 3, b.end()); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TdsLogin, PreLoginRequestGivesItsEncryptionAndBrokenTablesAreRejected)
{
    // VERSION at 11, ENCRYPTION (request: 0x00) at 17, as FreeTDS orders them.
    const Bytes request = {0x00, 0x00, 0x0b, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00,
                           0x01, 0xff, 9,    0,    0,    0,    0,    0,    0x00};
    EXPECT_EQ(requestedEncryption(request), prelogin_encryption::off);
    const Bytes withoutEncryption = {0x00, 0x00, 0x06, 0x00, 0x06, 0xff, 9, 0, 0, 0, 0, 0};
    // A table holding only VERSION and the terminator means the client said nothing about
    // encryption. That reads as notSupported.
    EXPECT_EQ(requestedEncryption(withoutEncryption), prelogin_encryption::notSupported);
    // The reply ends with the encryption byte, so back() shows the server's answer.
    EXPECT_EQ(preLoginReply(prelogin_encryption::on, currentServerVersion()).back(), prelogin_encryption::on);
    // The broken tables are rejected: one has an option whose offset runs past the buffer, one has
    // a table cut off mid-entry, and one is empty.
    EXPECT_THROW(requestedEncryption(Bytes{0x00, 0x00, 0x06, 0x00, 0x40, 0xff}), ProtocolError);
    EXPECT_THROW(requestedEncryption(Bytes{0x00, 0x00, 0x06}), ProtocolError);
    EXPECT_THROW(requestedEncryption(Bytes{}), ProtocolError);
}

// The server setting and the client's prelogin byte go in. The reply byte sent back and the
// protection applied to the connection come out.
struct EncryptionCase {
    const char* name;
    EncryptionSetting server;
    std::uint8_t clientAsks;
    std::uint8_t reply;
    Protection protection;
};

class EncryptionAnswerTest : public ::testing::TestWithParam<EncryptionCase> {};

TEST_P(EncryptionAnswerTest, FollowsSqlServersTable)
{
    const EncryptionCase& c = GetParam();
    const EncryptionAnswer answer = answerEncryption(c.server, c.clientAsks);
    EXPECT_EQ(answer.reply, c.reply);
    EXPECT_EQ(answer.protection, c.protection);
}

namespace e = prelogin_encryption;
// With Off the server always answers notSupported. With Login it encrypts only the login unless
// the client asks, and then it protects the whole connection. With Required it forces encryption,
// and a client that cannot encrypt is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, EncryptionAnswerTest,
    ::testing::Values(
        EncryptionCase{"OffAsked", EncryptionSetting::Off, e::on, e::notSupported, Protection::None},
        EncryptionCase{"OffNotAsked", EncryptionSetting::Off, e::off, e::notSupported, Protection::None},
        EncryptionCase{"LoginNotAsked", EncryptionSetting::Login, e::off, e::off, Protection::LoginOnly},
        EncryptionCase{"LoginAsked", EncryptionSetting::Login, e::on, e::on, Protection::Whole},
        EncryptionCase{"LoginRequired", EncryptionSetting::Login, e::required, e::on, Protection::Whole},
        EncryptionCase{"LoginClientCannot", EncryptionSetting::Login, e::notSupported, e::notSupported,
                       Protection::None},
        EncryptionCase{"RequiredNotAsked", EncryptionSetting::Required, e::off, e::on, Protection::Whole},
        EncryptionCase{"RequiredAsked", EncryptionSetting::Required, e::on, e::on, Protection::Whole},
        EncryptionCase{"RequiredClientCannot", EncryptionSetting::Required, e::notSupported, e::required,
                       Protection::Refused}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TdsLogin, UnknownEncryptionValueIsAProtocolError)
{
    // 0x04 is outside the values this table knows, so it throws instead of choosing an answer.
    EXPECT_THROW(answerEncryption(EncryptionSetting::Login, 0x04), ProtocolError);
}

// Clients that misbehave, one after another; the server must still serve the next one.
class RawClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A scripted engine is enough here: these tests only exercise the wire layer and the login
        // path.
        server = std::make_unique<Server>(localOptions(), std::make_unique<ScriptedEngine>());
        server->start();
    }

    Socket rawConnection() const
    {
        // A plain TCP socket to loopback bypasses the ODBC driver, so any bytes can be sent.
        Socket socket(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }

    // True when the server closed the connection (after any reply bytes).
    static bool closedByServer(Socket& socket)
    {
        std::uint8_t buffer[4096];
        // Drains any reply bytes until recv reports end of stream or an error. If nothing arrives
        // within 10 s, the server is taken to have kept the connection open.
        while (socket.waitReadable(std::chrono::seconds(10))) {
            if (::recv(socket.fd(), buffer, sizeof buffer, 0) <= 0)
                return true;
        }
        return false;
    }

    // One whole reply message; empty when the server closed the connection instead.
    static Bytes readReply(Socket& socket)
    {
        Bytes reply;
        for (;;) {
            std::uint8_t header[packetHeaderSize];
            if (!socket.readExact(header))
                return {};
            EXPECT_EQ(header[0], packet_type::reply);
            // The body size is the header's big-endian length minus the 8-byte header.
            Bytes body(static_cast<std::size_t>(header[2] << 8 | header[3]) - packetHeaderSize);
            if (!socket.readExact(body))
                return {};
            reply.insert(reply.end(), body.begin(), body.end());
            // Status bit 0x01 marks the last packet of the reply. Until it appears, bodies keep
            // being appended.
            if (header[1] & 0x01)
                return reply;
        }
    }

    Socket loggedIn() const
    {
        Socket socket = rawConnection();
        // The login goes out without a prelogin, as in LoginWithoutPreLoginIsAccepted. A non-empty
        // reply shows the server took it.
        socket.writeAll(packet(packet_type::login7, 0x01, login7({"sa", saPassword, "master"})));
        EXPECT_FALSE(readReply(socket).empty());
        return socket;
    }

    void expectServerStillServes() const
    {
        // A full connection through the real driver shows that the listener survived the earlier
        // clients.
        OdbcConnection client(connectionTo(*server));
        EXPECT_TRUE(client.connected()) << client.connectOutcome().describe();
    }

    std::unique_ptr<Server> server;
};

TEST_F(RawClientTest, GarbageIsAnsweredByClosingTheConnection)
{
    // Each entry goes on its own fresh connection. The default LoginFields password differs from
    // the one the server expects, so that login is refused.
    const std::vector<Bytes> garbage = {
        Bytes(64, 0xee),                                                           // not a header at all
        packet(packet_type::login7, 0x01, Bytes(30, 0)),                           // LOGIN7 cut short
        packet(packet_type::login7, 0x01, login7({})),                             // wrong password: refused
        packet(packet_type::sqlBatch, 0x01, utf8ToUtf16le("select 1")),            // a batch before login
        packet(packet_type::preLogin, 0x01, Bytes{0x00, 0x00, 0x40, 0x00, 0x40}),  // option outside PRELOGIN
    };
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        SCOPED_TRACE("garbage " + std::to_string(i));
        const Bytes& bytes = garbage[i];
        Socket socket = rawConnection();
        socket.writeAll(bytes);
        EXPECT_TRUE(closedByServer(socket));
    }
    expectServerStillServes();
}

TEST_F(RawClientTest, ClientsThatLeaveDuringTheLoginDoNoHarm)
{
    const Bytes preLogin =
        packet(packet_type::preLogin, 0x01, {0x00, 0x00, 0x06, 0x00, 0x06, 0xff, 9, 0, 0, 0, 0, 0});
    const Bytes login = packet(packet_type::login7, 0x01, login7({"sa", saPassword, "master"}));
    // The sockets close at the end of each iteration. The server therefore sees connections
    // dropped: with nothing sent, partway through a prelogin header, after a whole prelogin, and
    // partway through the login.
    const std::vector<Bytes> partial = {{},
                                        Bytes(preLogin.begin(), preLogin.begin() + 5),
                                        preLogin,
                                        concat({preLogin, Bytes(login.begin(), login.begin() + 60)})};
    for (const auto& bytes : partial) {
        Socket socket = rawConnection();
        socket.writeAll(bytes);
    }
    expectServerStillServes();
}

TEST_F(RawClientTest, LoginWithoutPreLoginIsAccepted)
{
    Socket socket = rawConnection();
    socket.writeAll(packet(packet_type::login7, 0x01, login7({"sa", saPassword, "other"})));
    const Bytes reply = readReply(socket);
    ASSERT_FALSE(reply.empty());
    // The reply should name the requested database in UTF-16LE, showing that the login switched to
    // it.
    const Bytes expectedDatabase = utf8ToUtf16le("other");
    EXPECT_NE(std::search(reply.begin(), reply.end(), expectedDatabase.begin(), expectedDatabase.end()),
              reply.end());
    // At this TDS version a DONE token is 13 bytes long (1 token byte, 2 status, 2 command, 8 row
    // count), so its token byte sits 13 from the end.
    EXPECT_EQ(reply[reply.size() - 13], 0xFD);  // ends with DONE
}

// Random requests of every type after a good login: each is answered or ends its
// connection, and the server goes on.
TEST_F(RawClientTest, RandomRequestsAfterLoginNeverBringTheServerDown)
{
    const std::uint8_t types[] = {packet_type::sqlBatch, packet_type::rpc, packet_type::transactionManager,
                                  packet_type::attention};
    // A fixed seed makes the 300 requests the same on every run, so a failure can be reproduced.
    std::mt19937 random(20080331);
    Socket socket = loggedIn();
    for (int i = 0; i < 300; ++i) {
        // Payloads are 0 to 63 bytes long, and about a quarter of their bytes are zero.
        Bytes payload(random() % 64);
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
        if (random() % 2 == 0 && payload.size() >= 4) {
            // A plausible ALL_HEADERS length, so that the parsers behind it get some input too.
            payload[0] = static_cast<std::uint8_t>(payload.size() / 2);
            // The length is written little-endian in the first four bytes. For a 40-byte payload
            // it is 20.
            payload[1] = payload[2] = payload[3] = 0;
        }
        socket.writeAll(packet(types[random() % std::size(types)], 0x01, payload));
        // An empty reply means the server closed the connection, so the test logs in again on a
        // fresh socket and carries on.
        if (readReply(socket).empty())
            socket = loggedIn();
    }
    expectServerStillServes();
}

}  // namespace
}  // namespace standin::test
