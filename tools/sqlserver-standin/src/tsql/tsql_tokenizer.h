#pragma once
// T-SQL text as tokens. A number runs only as far as its digits go, so "=4where" is a
// number then a word, as SQL Server reads it.
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class TokenKind {
    Word,        // a keyword or a plain name, as written
    QuotedName,  // [name] or "name", without the quotes
    Number,      // 001, 2008, 1.5, 1e3
    String,      // 'text' or N'text', without the quotes
    Symbol,      // = <> <= ( , . ; ...
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    bool national = false;  // N'...'
};

// Throws TsqlError for a quote or comment left open.
std::vector<Token> tokenize(std::string_view sql);

// A keyword in any letter case; never a quoted name.
bool isKeyword(const Token& token, std::string_view keyword);
bool isSymbol(const Token& token, std::string_view symbol);

}  // namespace standin
