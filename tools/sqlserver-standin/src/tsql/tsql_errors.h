#pragma once
// SQL Server's errors as the engine raises them: the number, class and text a client
// of the real server would see.
#include "engine/engine.h"

#include <stdexcept>
#include <string_view>

namespace standin {

class TsqlError : public std::runtime_error {
public:
    explicit TsqlError(ServerMessage message);
    const ServerMessage& message() const { return message_; }

private:
    ServerMessage message_;
};

ServerMessage serverError(std::int32_t number, std::uint8_t severity, std::string text,
                          std::uint8_t state = 1);

ServerMessage incorrectSyntax(std::string_view near);      // 102
ServerMessage invalidColumnName(std::string_view column);  // 207
ServerMessage invalidObjectName(std::string_view object);  // 208
ServerMessage unknownDatabase(std::string_view database);  // 911
ServerMessage notBooleanCondition(std::string_view near);  // 4145
ServerMessage conversionFailed(std::string_view fromType, std::string_view value,
                               std::string_view toType);            // 245
ServerMessage notAllowedInTransaction(std::string_view statement);  // 226

}  // namespace standin
