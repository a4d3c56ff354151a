#include "db/sql_literal.h"

namespace famenu {

std::string quotedLiteral(std::string_view value)
{
    std::string literal = "'";
    for (char c : value) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    literal += '\'';
    return literal;
}

}  // namespace famenu
