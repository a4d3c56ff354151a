#pragma once
// Helpers for the engine's tests: run batches and read results as short texts.
#include "engine/engine.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standin::testing {

// NULL, 42, 'text' (quotes mark text, so '4' and 4 differ), 1.5
inline std::string show(const SqlValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return "NULL";
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value))
        return std::to_string(*real);
    return "'" + std::get<std::string>(value) + "'";
}

using Rows = std::vector<std::vector<std::string>>;

inline Rows show(const StatementResult& result)
{
    Rows rows;
    for (const auto& row : result.rows) {
        rows.emplace_back();
        for (const auto& value : row)
            rows.back().push_back(show(value));
    }
    return rows;
}

inline std::string describe(const std::optional<ServerMessage>& error)
{
    return error ? std::to_string(error->number) + ": " + error->text : "no error";
}

// The last statement's result; the test fails when the batch reports an error.
inline StatementResult runOk(Session& session, std::string_view sql)
{
    BatchResult result = session.execute(sql);
    EXPECT_FALSE(result.error) << sql << "\n" << describe(result.error);
    if (result.statements.empty())
        return {};
    return result.statements.back();
}

inline Rows query(Session& session, std::string_view sql)
{
    return show(runOk(session, sql));
}

inline void runScriptOk(Engine& engine, std::string_view script)
{
    const auto error = engine.runScript(script);
    ASSERT_FALSE(error) << describe(error);
}

}  // namespace standin::testing
