#pragma once
// Reads what an executed statement returned.
#include "db/odbc_api.h"
#include "db/result_set.h"

#include <vector>

namespace famenu::odbc {

// The first result that has columns, every row and every value as text (NULL as
// nullopt), then the rest of the batch, so that a failure further on is not lost.
// Throws DbError.
ResultSet readWholeResult(SQLHSTMT statement);

// Every result that has columns, in the order the batch returned them. Throws DbError.
std::vector<ResultSet> readEveryResult(SQLHSTMT statement);

// Moves past every remaining result; throws DbError for a failed one.
void discardRemainingResults(SQLHSTMT statement);

}  // namespace famenu::odbc
