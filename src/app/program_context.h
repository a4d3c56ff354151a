#pragma once
// What the windows share over a run: the chosen account set and year, the connection, the
// message boxes and this build's edition. The navigator owns it and hands each window the
// pieces that window uses.
#include "db/db_connection.h"
#include "shared/app_state.h"
#include "shared/messages.h"
#include "welcome/edition_profile.h"

namespace famenu {

struct ProgramContext {
    explicit ProgramContext(Messages& shownThrough) : messages(shownThrough) {}

    AppState state;
    DbConnection connection;
    Messages& messages;
    EditionProfile profile;
};

}  // namespace famenu
