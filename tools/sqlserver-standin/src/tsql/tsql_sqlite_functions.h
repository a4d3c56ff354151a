#pragma once
// The SQL functions and the collation the translated statements call: conversions
// that follow SQL Server's rules and raise its errors, and TSQL_CI for texts.
#include "engine/engine.h"

#include <optional>
#include <sqlite3.h>

namespace standin {

// An error a function raises is stored into *raised (which must outlive the
// connection) before SQLite fails the statement, so the caller can report it as is.
void registerTsqlFunctions(sqlite3* db, std::optional<ServerMessage>* raised);

}  // namespace standin
