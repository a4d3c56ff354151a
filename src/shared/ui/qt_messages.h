#pragma once
// The message seam as real message boxes.
#include "shared/messages.h"

namespace famenu {

// Message boxes as real, application-modal QMessageBox windows.
class QtMessages final : public Messages {
public:
    using Messages::show;
    MessageAnswer show(const Message& message) override;
};

}  // namespace famenu
