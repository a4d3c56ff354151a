#pragma once
// What the windows share over a run: the chosen account set and year, the connection, the
// message boxes, this build's edition and what the last repairs changed. The navigator owns it and hands each
// window the pieces that window uses.
#include "db/db_connection.h"
#include "repair/repair_record.h"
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
    // What the last repair of each server, account set and year changed, for its undo; kept
    // for the run of the program only.
    RepairRecords repairRecords;
};

}  // namespace famenu
