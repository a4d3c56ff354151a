#include "shared/ui/window_messages.h"

#include "shared/ui/qt_messages.h"

namespace famenu {
namespace {

Messages*& installed()
{
    static Messages* messages = nullptr;
    return messages;
}

}  // namespace

Messages& windowMessages()
{
    static QtMessages real;
    return installed() != nullptr ? *installed() : real;
}

void installWindowMessages(Messages& messages)
{
    installed() = &messages;
}

void resetWindowMessages()
{
    installed() = nullptr;
}

}  // namespace famenu
