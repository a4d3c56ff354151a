#pragma once
// A backup cancelled in the middle as the backup window's 取消 does it: from another thread,
// once the server has said how far it is, while the statement runs on this one.
#include "repair/server_backup.h"

#include <future>
#include <optional>
#include <thread>

namespace famenu::testing {

struct CancelledBackup {
    bool progressed = false;               // a progress message arrived before the cancel
    std::optional<BackupFailure> failure;  // how the run ended; nullopt: it ran to its end
};

inline CancelledBackup cancelOnceProgressed(ServerBackup& backup)
{
    CancelledBackup result;
    std::promise<void> progressed;
    std::thread canceller([&backup, future = progressed.get_future()] {
        future.wait();
        backup.cancel();
    });
    try {
        backup.run([&](const BackupProgress& progress) {
            if (progress.percent > 0 && !result.progressed) {
                result.progressed = true;
                progressed.set_value();
            }
        });
    } catch (const BackupFailure& failure) {
        result.failure = failure;
    }
    if (!result.progressed)
        progressed.set_value();
    canceller.join();
    return result;
}

}  // namespace famenu::testing
