#include "shared/app_state.h"

namespace famenu {

AppState& appState()
{
    static AppState state;
    return state;
}

}  // namespace famenu
