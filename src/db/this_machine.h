#pragma once
// Whether a server name points at this machine, where a password that crosses no
// network needs no question.
#include <string>
#include <string_view>

namespace famenu {

// This machine's own name; one file per platform defines it.
std::string thisMachineName();

// host as the driver is given it (after "(local)" and "." became 127.0.0.1): localhost,
// 127.0.0.1, ::1 or the machine's own name, compared without regard to case. Any other
// name or address, 127.0.0.2 among them, is another machine.
bool isThisMachine(std::string_view host);

}  // namespace famenu
