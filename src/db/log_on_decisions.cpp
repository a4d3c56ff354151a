#include "db/log_on_decisions.h"

namespace famenu {
namespace {

bool cannotEncrypt(ServerEncryption probed)
{
    return probed == ServerEncryption::NotOffered || probed == ServerEncryption::OnlyOldTls;
}

}  // namespace

std::optional<EncryptionDoubt> doubtBeforeDriverThatCannotInsist(ServerEncryption probed)
{
    if (probed == ServerEncryption::Offered)
        return std::nullopt;
    return cannotEncrypt(probed) ? EncryptionDoubt::CannotEncrypt : EncryptionDoubt::CannotConfirm;
}

AfterEncryptedFailure afterEncryptedFailure(bool thisMachine, ServerEncryption probed,
                                            DriverEncryption driver)
{
    if (probed == ServerEncryption::Strict)
        return driver.canDemandStrict ? AfterEncryptedFailure::LogOnStrict
                                      : AfterEncryptedFailure::EndStrictNeeded;
    // Such a driver encrypts the log-in without being asked: a retry would repeat the handshake
    // that just failed.
    if (probed == ServerEncryption::OnlyOldTls && driver.alwaysEncryptsLogIn)
        return AfterEncryptedFailure::EndNoCommonTls;
    if (!cannotEncrypt(probed))
        return AfterEncryptedFailure::EndWithTheFailure;
    return thisMachine ? AfterEncryptedFailure::LogOnWithoutTls
                       : AfterEncryptedFailure::AskThenLogOnWithoutTls;
}

}  // namespace famenu
