// The tool's question to a server's browser service: the answers it reads, and the
// stand-in's browser service over UDP.
#include "db/server_browser.h"

#include "db/udp_exchange.h"
#include "server/browser.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace famenu {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> answer(const std::string& text)
{
    const std::string header{'\x05', static_cast<char>(text.size() & 0xFF),
                             static_cast<char>(text.size() >> 8)};
    return bytes(header + text);
}

TEST(ServerBrowser, AsksForTheInstanceByName)
{
    EXPECT_EQ(instanceRequest("W7SQL"), (std::vector<std::uint8_t>{0x04, 'W', '7', 'S', 'Q', 'L', 0x00}));
}

struct AnswerCase {
    const char* name;
    std::vector<std::uint8_t> answer;
    std::optional<std::string> port;
};

class BrowserAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(BrowserAnswer, GivesTheTcpPortOfTheInstanceAskedFor)
{
    EXPECT_EQ(instanceTcpPort(GetParam().answer, "w7sql"), GetParam().port);
}

const std::string kAnswer =
    "ServerName;HOST;InstanceName;W7SQL;IsClustered;No;Version;16.0.1000.6;tcp;14365;;";

INSTANTIATE_TEST_SUITE_P(
    Answers, BrowserAnswer,
    ::testing::Values(
        AnswerCase{"AsSqlServerBrowserGivesIt", answer(kAnswer), "14365"},
        AnswerCase{
            "WithNamedPipesToo",
            answer("ServerName;HOST;InstanceName;W7SQL;IsClustered;No;Version;8.00.194;np;\\\\HOST\\pipe\\"
                   "sql\\query;tcp;1500;;"),
            "1500"},
        AnswerCase{"AnotherInstance",
                   answer("ServerName;HOST;InstanceName;OTHER;IsClustered;No;Version;16.0;tcp;14365;;"),
                   std::nullopt},
        AnswerCase{"NoTcp", answer("ServerName;HOST;InstanceName;W7SQL;IsClustered;No;Version;16.0;;"),
                   std::nullopt},
        AnswerCase{"PortOutOfRange",
                   answer("ServerName;HOST;InstanceName;W7SQL;IsClustered;No;Version;16.0;tcp;70000;;"),
                   std::nullopt},
        AnswerCase{"PortNotANumber",
                   answer("ServerName;HOST;InstanceName;W7SQL;IsClustered;No;Version;16.0;tcp;14x;;"),
                   std::nullopt},
        AnswerCase{"LongerThanSent",
                   [] {
                       auto a = answer(kAnswer);
                       a[1] = 0xFF;
                       return a;
                   }(),
                   std::nullopt},
        AnswerCase{"NotAnAnswer", bytes("\x04W7SQL"), std::nullopt}, AnswerCase{"Nothing", {}, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// 127.0.0.3 is this test's alone among the browser tests.
TEST(ServerBrowser, TheStandinAnswersForItsInstanceAndIsSilentForOthers)
{
    const standin::Browser browser("127.0.0.3", 1434, "W7SQL", 14365);
    EXPECT_EQ(lookUpInstancePort("127.0.0.3", "w7sql"), "14365");
    EXPECT_EQ(lookUpInstancePort("127.0.0.3", "NOSUCH"), std::nullopt);
}

TEST(ServerBrowser, NoBrowserAtAllIsNoPort)
{
    EXPECT_EQ(lookUpInstancePort("127.0.0.3", "W7SQL"), std::nullopt);
}

TEST(ServerBrowser, ABrowserThatNeverAnswersIsWaitedForBriefly)
{
    // A browser for another name is a UDP socket that never answers this request.
    const standin::Browser silent("127.0.0.3", 1434, "OTHER", 14365);
    EXPECT_EQ(lookUpInstancePort("127.0.0.3", "W7SQL"), std::nullopt);
    // The same socket answers its own name: the wait above was not for a closed port.
    EXPECT_EQ(udpExchange("127.0.0.3", "1434", instanceRequest("OTHER"), std::chrono::seconds(2)),
              bytes(standin::browserAnswer("OTHER", 14365)));
}

}  // namespace
}  // namespace famenu
