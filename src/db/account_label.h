#pragma once
// The account id inside an account-set label of the login window's list.
#include "shared/app_state.h"

#include <string>
#include <string_view>

namespace famenu {

// Characters 2 to 4 of an account-set label: "[001]name" gives "001".
std::string accountIdFromLabel(std::string_view label);

// AccountId := accountIdFromLabel(label).
void SetAccountFromLabel(AppState& state, std::string_view label);

}  // namespace famenu
