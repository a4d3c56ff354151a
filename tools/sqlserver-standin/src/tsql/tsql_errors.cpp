/*
 * Builds the ServerMessage records that carry SQL Server's error number, severity class, state and
 * text, and the TsqlError exception that wraps one. Each named helper fixes one number and class
 * and formats its text around the name it is given, and callers throw the result inside TsqlError.
 */
#include "tsql/tsql_errors.h"

#include <string>
#include <utility>

namespace standin {

// The text is passed to runtime_error so what() reads like the server's message, and the whole
// record is also kept so the number, class and state can be read back through message().
TsqlError::TsqlError(ServerMessage message) : std::runtime_error(message.text), message_(std::move(message))
{
}

// State comes last because the header defaults it to 1, so most callers give only number, class
// and text.
ServerMessage serverError(std::int32_t number, std::uint8_t severity, std::string text, std::uint8_t state)
{
    ServerMessage message;
    message.number = number;
    message.state = state;
    message.severity = severity;
    message.text = std::move(text);
    return message;
}

ServerMessage incorrectSyntax(std::string_view near)
{
    // Example: incorrectSyntax("FROM") yields number 102, class 15, state 1 and the text
    // "Incorrect syntax near 'FROM'.".
    return serverError(102, 15, "Incorrect syntax near '" + std::string(near) + "'.");
}

ServerMessage invalidColumnName(std::string_view column)
{
    return serverError(207, 16, "Invalid column name '" + std::string(column) + "'.");
}

ServerMessage invalidObjectName(std::string_view object)
{
    return serverError(208, 16, "Invalid object name '" + std::string(object) + "'.");
}

ServerMessage unknownDatabase(std::string_view database)
{
    return serverError(911, 16,
                       "Database '" + std::string(database) +
                           "' does not exist. Make sure that the name is entered correctly.");
}

ServerMessage notBooleanCondition(std::string_view near)
{
    return serverError(4145, 15,
                       "An expression of non-boolean type specified in a context where a condition is "
                       "expected, near '" +
                           std::string(near) + "'.");
}

ServerMessage conversionFailed(std::string_view fromType, std::string_view value, std::string_view toType)
{
    return serverError(245, 16,
                       "Conversion failed when converting the " + std::string(fromType) + " value '" +
                           std::string(value) + "' to data type " + std::string(toType) + ".");
}

ServerMessage notAllowedInTransaction(std::string_view statement)
{
    return serverError(226, 16,
                       std::string(statement) + " statement not allowed within multi-statement transaction.");
}

}  // namespace standin
