#pragma once
// Every event handler runs through runHandler: a failure that the handler does not
// catch itself ends the handler, the user sees the error's description with the
// exclamation icon and the application title, and the program goes on running.
#include "shared/messages.h"

#include <exception>
#include <string>
#include <utility>

namespace famenu {

template <typename Handler>
bool runHandler(Messages& messages, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        messages.show(error.what(), MessageStyle::ExclamationOk);
    } catch (...) {
        messages.show("未知错误", MessageStyle::ExclamationOk);
    }
    return false;
}

}  // namespace famenu
