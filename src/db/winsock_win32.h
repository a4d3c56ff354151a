#pragma once
// Winsock must be started once per process before any other socket call; the probe's TCP
// link and the browser service's UDP question share the one start.
#include <winsock2.h>

namespace famenu {

inline bool winsockStarted()
{
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace famenu
