// What a log-on does about encryption, from the probe's answer and the server's place.
#include "db/log_on_decisions.h"

#include <gtest/gtest.h>
#include <optional>

namespace famenu {
namespace {

using enum ServerEncryption;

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
    EXPECT_EQ(doubtBeforeDriverThatCannotInsist(GetParam().probed), GetParam().doubt);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, DriverThatCannotInsist,
    ::testing::Values(DoubtCase{"TlsOffered", Offered, std::nullopt},
                      DoubtCase{"NoTls", NotOffered, EncryptionDoubt::CannotEncrypt},
                      DoubtCase{"OnlyOldTls", OnlyOldTls, EncryptionDoubt::CannotEncrypt},
                      DoubtCase{"NoTelling", Undetermined, EncryptionDoubt::CannotConfirm}),
    [](const auto& row) { return std::string(row.param.name); });

struct AfterFailureCase {
    const char* name;
    bool thisMachine;
    ServerEncryption probed;
    AfterEncryptedFailure next;
};

class AfterEncryptedLogOnFailed : public ::testing::TestWithParam<AfterFailureCase> {};

TEST_P(AfterEncryptedLogOnFailed, RetriesWithoutTlsOnlyWhereTheServerCannotEncrypt)
{
    EXPECT_EQ(afterEncryptedFailure(GetParam().thisMachine, GetParam().probed), GetParam().next);
}

using enum AfterEncryptedFailure;
INSTANTIATE_TEST_SUITE_P(
    Probe, AfterEncryptedLogOnFailed,
    ::testing::Values(AfterFailureCase{"HandshakeFailedHere", true, Offered, EndWithTheFailure},
                      AfterFailureCase{"HandshakeFailedElsewhere", false, Offered, EndWithTheFailure},
                      AfterFailureCase{"NoTellingHere", true, Undetermined, EndWithTheFailure},
                      AfterFailureCase{"NoTellingElsewhere", false, Undetermined, EndWithTheFailure},
                      AfterFailureCase{"NoTlsHere", true, NotOffered, LogOnWithoutTls},
                      AfterFailureCase{"OldTlsHere", true, OnlyOldTls, LogOnWithoutTls},
                      AfterFailureCase{"NoTlsElsewhere", false, NotOffered, AskThenLogOnWithoutTls},
                      AfterFailureCase{"OldTlsElsewhere", false, OnlyOldTls, AskThenLogOnWithoutTls}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace famenu
