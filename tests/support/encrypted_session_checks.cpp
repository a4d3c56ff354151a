/*
 * Shared checks for an encrypted log-in. Two helpers log on through OpenDbConnection, list the
 * accounts and run a month-3 repair of the sample set; the other functions examine what a
 * WireRecorder captured. expectOnTheWire looks for TLS application records, the password in plain,
 * UTF-16LE and LOGIN7 form, and the session's known query, statement and account name, each
 * required present or absent as WireExpectation says. packetTypes walks the TDS headers of an
 * unencrypted recording. expectSpoiledHandshakeIsNamed uses it to show that the client sent a
 * pre-login and no log-in record once the relay spoiled the handshake.
 */
#include "support/encrypted_session_checks.h"

#include "db/db_connection.h"
#include "db/login_queries.h"
#include "login/login_connection.h"
#include "period/regional_dates.h"
#include "repair/repair_fa.h"
#include "shared/app_state.h"
#include "support/scripted_messages.h"
#include "support/scripted_repair_windows.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace famenu::testing {
namespace {

// Packet types as they stand in the first byte of each TDS header, which packetTypes reads.
constexpr unsigned char kPreLoginPacket = 0x12;
constexpr unsigned char kLogin7Packet = 0x10;
// Name of account 001 in the sample data. It crosses the wire readable only when the session is in
// clear.
constexpr std::string_view kAccountName = "演示科技有限公司";
// Start of the repair's AccInformation update, looked for on the wire in UTF-16LE.
constexpr std::string_view kRepairStatementStart = "update AccInformation set cValue=";

bool contains(const std::string& bytes, const std::string& part)
{
    return bytes.find(part) != std::string::npos;
}

// An ASSERT here returns only from this helper. The caller still goes on to close the connection.
void listAndRepair(DbConnection& connection, ScriptedMessages& messages)
{
    const ListRead accounts = readAccountLabels(connection);
    ASSERT_FALSE(accounts.entries.empty());
    // List labels take the form "[id]name".
    EXPECT_EQ(accounts.entries.front(), "[001]" + std::string(kAccountName));
    connection.setDefaultDatabase("QMDATA_001_2008");
    AppState state;
    state.accountId = "001";
    state.fiscalYear = "2008";
    state.closedMonth = 3;
    ScriptedRepairWindows backedUp;
    const RepairContext context{state, connection, userRegionalDates(), messages};
    RepairFA(context, backedUp, repairInputs(context, "2008-03-15"));
    // A successful repair shows its success message and nothing else.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kRepairSucceededMessage)});
}

}  // namespace

void logOnListAndRepair(const std::string& serverText, const std::string& password)
{
    ScriptedMessages messages;
    DbConnection connection;
    // A log-on over an encrypted connection must show nothing: any question or notice fails the
    // test.
    if (OpenDbConnection(connection, serverText, "SA", password, messages)) {
        EXPECT_TRUE(messages.shown().empty())
            << "a log-on that asks and tells nothing: " << ::testing::PrintToString(messages.texts());
        listAndRepair(connection, messages);
    } else {
        ADD_FAILURE() << "log-on refused: " << ::testing::PrintToString(messages.texts());
    }
    // Closed in both branches, so a refused log-on leaves nothing open either.
    CloseDbConnection(connection);
}

bool hasTlsRecords(const std::string& bytes)
{
    // Application data (23) of TLS 1.0 to 1.2, as it follows the handshake on the socket.
    return contains(bytes, std::string("\x17\x03\x01", 3)) || contains(bytes, std::string("\x17\x03\x03", 3));
}

std::vector<unsigned char> packetTypes(const std::string& bytes)
{
    std::vector<unsigned char> types;
    // A TDS header is 8 bytes: the type at offset 0 and a big-endian length at offsets 2 and 3
    // that counts the header too. A length of 0x002f, for example, puts the next packet 47 bytes
    // on. The walk stops when fewer than 8 bytes remain.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        types.push_back(static_cast<unsigned char>(bytes[at]));
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
                                   static_cast<unsigned char>(bytes[at + 3]);
        // A length under 8 cannot cover its own header, and 0 would never advance, so the walk
        // ends there.
        if (length < 8)
            break;
        at += length;
    }
    return types;
}

void logOnListAndRepairAfterYes(const std::string& serverText, const std::string& password)
{
    ScriptedMessages messages;
    // The scripted Yes answers the question asked about a machine that cannot encrypt.
    messages.answer({MessageAnswer::Yes});
    DbConnection connection;
    if (OpenDbConnection(connection, serverText, "SA", password, messages)) {
        // Exactly one message, and it is that question.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown().front().style, MessageStyle::YesNoDefaultNo);
        // Cleared so listAndRepair's check sees the success message alone.
        messages.clear();
        listAndRepair(connection, messages);
    } else {
        ADD_FAILURE() << "log-on refused: " << ::testing::PrintToString(messages.texts());
    }
    CloseDbConnection(connection);
}

void expectOnTheWire(const WireRecorder& wire, const std::string& password, WireExpectation expected)
{
    const std::string sent = wire.fromClient();
    const std::string received = wire.fromServer();
    // Over 500 bytes each way shows the recording holds the session, not just a handshake.
    ASSERT_GT(sent.size(), 500u) << "the recording holds the session";
    ASSERT_GT(received.size(), 500u) << "the recording holds the session";
    // TLS application records are expected in both directions unless the session is in clear.
    EXPECT_EQ(hasTlsRecords(sent), !expected.sessionInClear);
    EXPECT_EQ(hasTlsRecords(received), !expected.sessionInClear);
    // The password never appears plain or in UTF-16LE. Only its LOGIN7 form may appear, and only
    // where expected.
    EXPECT_FALSE(contains(sent, password));
    EXPECT_FALSE(contains(sent, utf16le(password)));
    EXPECT_EQ(contains(sent, obfuscatedAsInLogin7(password)), expected.obfuscatedPassword);
    // The account list query, the repair statement and the account name are readable only in a
    // session in clear.
    EXPECT_EQ(contains(sent, utf16le(kAccountListQuery)), expected.sessionInClear);
    EXPECT_EQ(contains(sent, utf16le(kRepairStatementStart)), expected.sessionInClear);
    EXPECT_EQ(contains(received, utf16le(kAccountName)), expected.sessionInClear);
}

void expectSpoiledHandshakeIsNamed(std::uint16_t serverPort, const std::string& password)
{
    WireRecorder wire(serverPort, Relay::SpoilTlsHandshake);
    ScriptedMessages messages;
    DbConnection connection;

    // The attempt is timed to show that it ended before kLoginTimeoutSeconds.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenDbConnection(connection, wire.serverText(), "SA", password, messages));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(connection.isOpen());
    CloseDbConnection(connection);

    // One message, naming TLS and 加密, keeping the driver's own text and leaving out the password.
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.shown().front().text;
    EXPECT_TRUE(contains(text, "TLS") && contains(text, "加密")) << text;
    EXPECT_TRUE(contains(text, "Adaptive Server connection failed")) << "the driver's words stay: " << text;
    EXPECT_FALSE(contains(text, password)) << text;
    EXPECT_LT(waited, std::chrono::seconds(kLoginTimeoutSeconds))
        << "the failure itself ends the attempt, not the log-in time-out";
    // The relay saw the attempt (a pre-login each way): on an empty recording the checks
    // below would pass whatever the driver did.
    const std::string sent = wire.fromClient();
    const auto types = packetTypes(sent);
    ASSERT_FALSE(types.empty()) << "the relay recorded the client's pre-login";
    EXPECT_EQ(types.front(), kPreLoginPacket);
    ASSERT_FALSE(packetTypes(wire.fromServer()).empty()) << "the relay recorded the server's answer";
    // No log-in packet among all the packets the client sent.
    EXPECT_EQ(std::count(types.begin(), types.end(), kLogin7Packet), 0)
        << "no log-in record: " << ::testing::PrintToString(types);
    // A retry without encryption would carry the LOGIN7 password, so its absence rules one out.
    EXPECT_FALSE(contains(sent, obfuscatedAsInLogin7(password))) << "no second attempt without encryption";
}

}  // namespace famenu::testing
