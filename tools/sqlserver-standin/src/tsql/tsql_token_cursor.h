#pragma once
// A batch's tokens read one by one, as the stand-in's parsers read them.
#include "tsql/tsql_errors.h"
#include "tsql/tsql_tokenizer.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

class TokenCursor {
public:
    // tokens ends with an End token, as tokenize() gives them.
    explicit TokenCursor(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    const Token& peek(std::size_t ahead = 0) const
    {
        return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
    }

    const Token& advance()
    {
        const Token& token = peek();
        if (pos_ < tokens_.size() - 1)
            ++pos_;
        return token;
    }

    bool acceptKeyword(std::string_view keyword)
    {
        if (!isKeyword(peek(), keyword))
            return false;
        advance();
        return true;
    }

    bool acceptSymbol(std::string_view symbol)
    {
        if (!isSymbol(peek(), symbol))
            return false;
        advance();
        return true;
    }

    void expectKeyword(std::string_view keyword)
    {
        if (!acceptKeyword(keyword))
            fail();
    }

    void expectSymbol(std::string_view symbol)
    {
        if (!acceptSymbol(symbol))
            fail();
    }

    // SQL Server names the offending token, or the last one when the text ends early.
    [[noreturn]] void fail() const
    {
        if (peek().kind == TokenKind::End && pos_ > 0)
            throw TsqlError(incorrectSyntax(tokens_[pos_ - 1].text));
        throw TsqlError(incorrectSyntax(peek().text));
    }

    const Token& first() const { return tokens_.front(); }

private:
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

}  // namespace standin
