// The encryption probe against a server that answers one byte at a time: one deadline for
// the whole probe, however the answer trickles in.
#include "db/server_encryption_probe.h"

#include "support/loopback_socket.h"
#include "support/standin_fixture.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace famenu {
namespace {

namespace loopback = testing::loopback;

// A whole PRELOGIN answer: "encryption not supported".
const std::vector<unsigned char> kNoEncryptionAnswer = {0x04, 0x01, 0x00, 0x0F, 0x00, 0x00, 0x01, 0x00,
                                                        0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, 0x02};

// Accepts one client, reads its PRELOGIN and answers with pause between the bytes.
class SlowServer {
public:
    explicit SlowServer(std::chrono::milliseconds pause)
    {
        listening_ = loopback::listenOnFreePort(port_);
        thread_ = std::thread([this, pause] {
            const loopback::Socket client = loopback::acceptClient(listening_);
            std::vector<unsigned char> request(512);
            loopback::receiveSome(client, request.data(), request.size());
            for (const unsigned char byte : kNoEncryptionAnswer) {
                if (!loopback::sendAll(client, &byte, 1))
                    break;
                for (auto waited = std::chrono::milliseconds{0}; waited < pause && !stopping_;
                     waited += std::chrono::milliseconds{50})
                    std::this_thread::sleep_for(std::chrono::milliseconds{50});
            }
            loopback::closeSocket(client);
        });
    }
    ~SlowServer()
    {
        stopping_ = true;
        thread_.join();
        loopback::closeSocket(listening_);
    }
    SlowServer(const SlowServer&) = delete;
    SlowServer& operator=(const SlowServer&) = delete;

    std::string port() const { return std::to_string(port_); }

private:
    std::uint16_t port_ = 0;
    loopback::Socket listening_ = loopback::kNoSocket;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

TEST(EncryptionProbe, ReadsAWholeAnswerSentAtOnce)
{
    const SlowServer server(std::chrono::milliseconds{0});
    EXPECT_EQ(probeServerEncryption("127.0.0.1", server.port()), ServerEncryption::NotOffered);
}

// Fifteen bytes two seconds apart: each read alone would wait in time, the whole would take
// half a minute. The probe gives up at its one deadline and cannot tell.
TEST(EncryptionProbe, AServerFeedingOneByteEveryFewSecondsCannotHoldItBeyondItsDeadline)
{
    const SlowServer server(std::chrono::seconds{2});
    EXPECT_EQ(probeServerEncryption("127.0.0.1", server.port()), ServerEncryption::Undetermined);
}

// A server forcing strict encryption (TDS 8.0) answers no PRELOGIN in clear, and a bare
// TLS greeting with its ServerHello.
TEST(EncryptionProbe, RecognisesAServerThatDemandsTlsBeforeAnyTds)
{
    const testing::StandinFixture strict(
        testing::StandinConfig{.encryption = standin::EncryptionSetting::Strict});
    EXPECT_EQ(probeServerEncryption("127.0.0.1", std::to_string(strict.port())), ServerEncryption::Strict);
    const testing::StandinFixture stock;
    const ServerAnswer answer = probeServer("127.0.0.1", std::to_string(stock.port()));
    EXPECT_EQ(answer.encryption, ServerEncryption::Offered);
    EXPECT_EQ(answer.release, 16) << "the stand-in plays a current release";
}

// PRELOGIN payloads: VERSION (option 0) at offset 11, six bytes, then ENCRYPTION.
std::vector<std::uint8_t> preLoginWithVersion(std::uint8_t major)
{
    return {0x00, 0x00, 0x0B,  0x00, 0x06, 0x01, 0x00, 0x11, 0x00,
            0x01, 0xFF, major, 0,    0x07, 0xF7, 0,    0,    0x00};
}

struct ReleaseCase {
    const char* name;
    std::vector<std::uint8_t> payload;
    std::optional<ServerRelease> release;
};

class PreLoginRelease : public ::testing::TestWithParam<ReleaseCase> {};

// A release the answer does not give, or gives as no release has it, is unknown: every
// driver keeps its place.
TEST_P(PreLoginRelease, IsReadFromTheVersionOption)
{
    EXPECT_EQ(readPreLoginRelease(GetParam().payload), GetParam().release);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PreLoginRelease,
    ::testing::Values(
        ReleaseCase{"SqlServer2000", preLoginWithVersion(8), 8},
        ReleaseCase{"SqlServer2019", preLoginWithVersion(15), 15},
        ReleaseCase{"VersionZero", preLoginWithVersion(0), std::nullopt},
        ReleaseCase{"Version99", preLoginWithVersion(99), std::nullopt},
        ReleaseCase{"NoVersionOption", {0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, 0x00}, std::nullopt},
        ReleaseCase{"VersionBeyondThePayload", {0x00, 0x00, 0x40, 0x00, 0x06, 0xFF}, std::nullopt},
        ReleaseCase{"CutShort", {0x00, 0x00}, std::nullopt}, ReleaseCase{"Empty", {}, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu
