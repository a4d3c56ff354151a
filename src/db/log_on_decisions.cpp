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

AfterEncryptedFailure afterEncryptedFailure(bool thisMachine, ServerEncryption probed)
{
    if (!cannotEncrypt(probed))
        return AfterEncryptedFailure::EndWithTheFailure;
    return thisMachine ? AfterEncryptedFailure::LogOnWithoutTls
                       : AfterEncryptedFailure::AskThenLogOnWithoutTls;
}

}  // namespace famenu
