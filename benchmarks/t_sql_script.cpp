/*
 * Formats account ids and batches row tuples into GO-terminated INSERT statements for the
 * generated benchmark scripts.
 */
#include "t_sql_script.h"

#include <cstdio>

namespace famenu::bench {
namespace {

constexpr std::size_t kRowsPerInsert = 1000;

}  // namespace

std::string accountId(int n)
{
    char id[4];
    // "%03d" pads with zeros, so 7 becomes "007". Four bytes hold three digits plus the NUL.
    std::snprintf(id, sizeof id, "%03d", n);
    return id;
}

void appendInserts(std::string& script, const std::string& head, const std::vector<std::string>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows 0, 1000, 2000 and so on each start a new INSERT with the head; the other rows are
        // joined by commas.
        script += i % kRowsPerInsert == 0 ? "\n" + head + "\n    (" : ",\n    (";
        script += rows[i] + ")";
    }
    script += "\nGO\n";
}

}  // namespace famenu::bench
