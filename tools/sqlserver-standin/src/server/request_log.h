#pragma once
// Every batch and transaction request the stand-in receives, kept in memory and, when
// a file is given, written to it as one JSON object a line.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

struct LoggedRequest {
    int connection = 0;
    std::string database;  // the current database when the request arrived
    std::string sql;       // empty for transaction requests
    std::string tm;        // "begin", "commit" or "rollback"; empty for batches
};

// {"conn":1,"db":"master","sql":"…"} or {"conn":1,"db":"master","tm":"begin"}
std::string toJsonLine(const LoggedRequest& request);

class RequestLog {
public:
    // Starts the file afresh; std::runtime_error when it cannot be written.
    void writeTo(const std::filesystem::path& file);
    void record(LoggedRequest request);
    std::vector<LoggedRequest> all() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LoggedRequest> requests_;
    std::ofstream file_;
};

}  // namespace standin
