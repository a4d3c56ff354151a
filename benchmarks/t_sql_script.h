#pragma once
// Pieces of the benchmarks' generated T-SQL scripts of many account sets.
#include <string>
#include <vector>

namespace famenu::bench {

// The three-digit account id of account set n ("001").
std::string accountId(int n);

// Appends rows as INSERT statements of at most a thousand rows each (as many as SQL Server
// takes in one VALUES list), head being "INSERT INTO … VALUES", then a GO.
void appendInserts(std::string& script, const std::string& head, const std::vector<std::string>& rows);

}  // namespace famenu::bench
