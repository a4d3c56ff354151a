#pragma once
// T-SQL batches as statements. The whole batch is read before anything runs, so a
// syntax error anywhere runs nothing, as on SQL Server.
#include "tsql/tsql_ast.h"

#include <string_view>
#include <vector>

namespace standin {

// Throws TsqlError (102 and the other syntax errors).
std::vector<Statement> parseBatch(std::string_view sql);

}  // namespace standin
