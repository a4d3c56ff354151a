// What a log-on does about encryption, from the probe's answer and the server's place.
#include "db/log_on_decisions.h"

#include <gtest/gtest.h>
#include <optional>

namespace famenu {
namespace {

using enum ServerEncryption;

// probed is the probe's reading of the server. doubt is the question to put to the user before
// logging on, and nullopt means no question is asked.
struct DoubtCase {
    const char* name;
    ServerEncryption probed;
    std::optional<EncryptionDoubt> doubt;
};

class DriverThatCannotInsist : public ::testing::TestWithParam<DoubtCase> {};

// Towards another machine, such a driver logs on without a question only where the server
// was seen offering TLS.
TEST_P(DriverThatCannotInsist, AsksUnlessTheServerWasSeenOfferingTls)
{
    // Offered is the only reading that asks nothing. A server seen without TLS, or with old TLS
    // only, gives CannotEncrypt, while Undetermined gives CannotConfirm.
    EXPECT_EQ(doubtBeforeDriverThatCannotInsist(GetParam().probed), GetParam().doubt);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, DriverThatCannotInsist,
    ::testing::Values(DoubtCase{"TlsOffered", Offered, std::nullopt},
                      DoubtCase{"NoTls", NotOffered, EncryptionDoubt::CannotEncrypt},
                      DoubtCase{"OnlyOldTls", OnlyOldTls, EncryptionDoubt::CannotEncrypt},
                      DoubtCase{"NoTelling", Undetermined, EncryptionDoubt::CannotConfirm}),
    [](const auto& row) { return std::string(row.param.name); });

// thisMachine says whether the server runs on this machine. next is the expected step after an
// encrypted log-on has failed.
struct AfterFailureCase {
    const char* name;
    bool thisMachine;
    ServerEncryption probed;
    AfterEncryptedFailure next;
};

class AfterEncryptedLogOnFailed : public ::testing::TestWithParam<AfterFailureCase> {};

TEST_P(AfterEncryptedLogOnFailed, RetriesWithoutTlsOnlyWhereTheServerCannotEncrypt)
{
    // On this machine, NotOffered or OnlyOldTls is retried without TLS at once; elsewhere the user
    // is asked first. Offered and Undetermined end with the failure wherever the server runs, and
    // Strict elsewhere ends with EndStrictNeeded.
    EXPECT_EQ(afterEncryptedFailure(GetParam().thisMachine, GetParam().probed), GetParam().next);
}

using enum AfterEncryptedFailure;
INSTANTIATE_TEST_SUITE_P(
    Probe, AfterEncryptedLogOnFailed,
    ::testing::Values(AfterFailureCase{"HandshakeFailedHere", true, Offered, EndWithTheFailure},
                      AfterFailureCase{"StrictElsewhere", false, Strict, EndStrictNeeded},
                      AfterFailureCase{"HandshakeFailedElsewhere", false, Offered, EndWithTheFailure},
                      AfterFailureCase{"NoTellingHere", true, Undetermined, EndWithTheFailure},
                      AfterFailureCase{"NoTellingElsewhere", false, Undetermined, EndWithTheFailure},
                      AfterFailureCase{"NoTlsHere", true, NotOffered, LogOnWithoutTls},
                      AfterFailureCase{"OldTlsHere", true, OnlyOldTls, LogOnWithoutTls},
                      AfterFailureCase{"NoTlsElsewhere", false, NotOffered, AskThenLogOnWithoutTls},
                      AfterFailureCase{"OldTlsElsewhere", false, OnlyOldTls, AskThenLogOnWithoutTls}),
    [](const auto& row) { return std::string(row.param.name); });

struct DriverCase {
    const char* name;
    ServerEncryption probed;
    DriverEncryption driver;
    AfterEncryptedFailure next;
};

class AfterFailureWithTheDriverAtHand : public ::testing::TestWithParam<DriverCase> {};

// A driver that always encrypts the log-in has no retry without TLS against old TLS; a
// server that demands TLS before any TDS is asked again only by a driver that can.
TEST_P(AfterFailureWithTheDriverAtHand, SaysWhatWillHappenWithIt)
{
    // Three-argument form with the driver at hand, checked per row for a server elsewhere.
    EXPECT_EQ(afterEncryptedFailure(false, GetParam().probed, GetParam().driver), GetParam().next);
    // On this machine, no driver and no reading may ever lead to the question, whatever the row
    // expects elsewhere.
    EXPECT_EQ(afterEncryptedFailure(true, GetParam().probed, GetParam().driver) == AskThenLogOnWithoutTls,
              false);
}

// With the first flag set, old TLS ends in EndNoCommonTls, whereas kBuiltInOrFreeTds is offered
// the asked retry without TLS.
constexpr DriverEncryption kDriver17{true, false};
// The only constant with the second flag set, and the only one the rows give LogOnStrict against a
// Strict server.
constexpr DriverEncryption kDriver18{true, true};
constexpr DriverEncryption kBuiltInOrFreeTds{false, false};

INSTANTIATE_TEST_SUITE_P(
    Drivers, AfterFailureWithTheDriverAtHand,
    ::testing::Values(DriverCase{"OldTlsDriver17", OnlyOldTls, kDriver17, EndNoCommonTls},
                      DriverCase{"OldTlsFreeTds", OnlyOldTls, kBuiltInOrFreeTds, AskThenLogOnWithoutTls},
                      DriverCase{"NoTlsDriver17", NotOffered, kDriver17, AskThenLogOnWithoutTls},
                      DriverCase{"StrictDriver18", Strict, kDriver18, LogOnStrict},
                      DriverCase{"StrictDriver17", Strict, kDriver17, EndStrictNeeded},
                      DriverCase{"StrictFreeTds", Strict, kBuiltInOrFreeTds, EndStrictNeeded}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu
