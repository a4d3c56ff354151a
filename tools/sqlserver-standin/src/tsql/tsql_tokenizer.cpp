/*
 * Turns T-SQL text into tokens of words, numbers, strings, quoted names and symbols, skipping
 * whitespace and both comment styles. Tokenizer walks the text once, alternating
 * skipBlanksAndComments and next, and always ends the list with an End token of empty text, as
 * TokenCursor expects. Unclosed strings, quoted names and block comments throw TsqlError with SQL
 * Server's numbers.
 */
#include "tsql/tsql_tokenizer.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_types.h"

namespace standin {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes of multi-byte UTF-8 characters count as letters, so Chinese names need no quotes.
bool startsWord(char c)
{
    // '@' and '#' start words, so variables and temporary names come out as one Word including the
    // sign.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool continuesWord(char c)
{
    // Digits and '$' only continue a word, so '1abc' gives a number then a word.
    return startsWord(c) || isDigit(c) || c == '$';
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view sql) : sql_(sql) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        while (skipBlanksAndComments())
            tokens.push_back(next());
        tokens.push_back(Token{TokenKind::End, "", false});
        return tokens;
    }

private:
    // Returns '\0' past the end, so lookahead needs no bounds checks.
    char at(std::size_t offset) const { return pos_ + offset < sql_.size() ? sql_[pos_ + offset] : '\0'; }

    // False at the end of the text.
    bool skipBlanksAndComments()
    {
        while (pos_ < sql_.size()) {
            const char c = sql_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '-' && at(1) == '-') {
                const auto end = sql_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? sql_.size() : end + 1;
            } else if (c == '/' && at(1) == '*') {
                skipBlockComment();
            } else {
                return true;
            }
        }
        return false;
    }

    // Block comments nest in T-SQL.
    void skipBlockComment()
    {
        int depth = 0;
        while (pos_ < sql_.size()) {
            if (at(0) == '/' && at(1) == '*') {
                ++depth;
                pos_ += 2;
            } else if (at(0) == '*' && at(1) == '/') {
                pos_ += 2;
                if (--depth == 0)
                    return;
            } else {
                ++pos_;
            }
        }
        // Text ending at any nesting depth throws 113.
        throw TsqlError(serverError(113, 15, "Missing end comment mark '*/'."));
    }

    Token next()
    {
        const char c = sql_[pos_];
        // The N sets the token's flag and is not part of the text.
        if ((c == 'N' || c == 'n') && at(1) == '\'') {
            ++pos_;
            return Token{TokenKind::String, quoted('\''), true};
        }
        if (c == '\'')
            return Token{TokenKind::String, quoted('\''), false};
        if (c == '[')
            return Token{TokenKind::QuotedName, quoted(']'), false};
        if (c == '"')
            return Token{TokenKind::QuotedName, quoted('"'), false};
        // A dot starts a number only before a digit, so 't.col' yields a dot symbol.
        if (isDigit(c) || (c == '.' && isDigit(at(1))))
            return number();
        if (startsWord(c)) {
            const std::size_t start = pos_;
            while (pos_ < sql_.size() && continuesWord(sql_[pos_]))
                ++pos_;
            return Token{TokenKind::Word, std::string(sql_.substr(start, pos_ - start)), false};
        }
        return symbol();
    }

    // The closing quote doubled stands for itself.
    std::string quoted(char close)
    {
        // Skips the opening character; with close ']', '[a]]b]' gives 'a]b'.
        ++pos_;
        std::string text;
        while (pos_ < sql_.size()) {
            const char c = sql_[pos_++];
            if (c != close) {
                text += c;
            } else if (at(0) == close) {
                text += close;
                ++pos_;
            } else {
                return text;
            }
        }
        throw TsqlError(
            serverError(105, 15, "Unclosed quotation mark after the character string '" + text + "'."));
    }

    Token number()
    {
        const std::size_t start = pos_;
        while (isDigit(at(0)))
            ++pos_;
        // A trailing dot joins the number, so '1.' is one token.
        if (at(0) == '.') {
            ++pos_;
            while (isDigit(at(0)))
                ++pos_;
        }
        // An exponent only when digits follow, so "1end" stays a number and a word.
        if ((at(0) == 'e' || at(0) == 'E') &&
            (isDigit(at(1)) || ((at(1) == '+' || at(1) == '-') && isDigit(at(2))))) {
            pos_ += 2;
            while (isDigit(at(0)))
                ++pos_;
        }
        return Token{TokenKind::Number, std::string(sql_.substr(start, pos_ - start)), false};
    }

    Token symbol()
    {
        // Two-character operators are tried first so '<=' stays whole; any other character, such
        // as ';', is a one-character symbol.
        static constexpr std::string_view kTwoCharacterSymbols[] = {"<=", ">=", "<>", "!=", "!<", "!>"};
        for (std::string_view candidate : kTwoCharacterSymbols) {
            if (sql_.substr(pos_, 2) == candidate) {
                pos_ += 2;
                return Token{TokenKind::Symbol, std::string(candidate), false};
            }
        }
        return Token{TokenKind::Symbol, std::string(1, sql_[pos_++]), false};
    }

    std::string_view sql_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view sql)
{
    return Tokenizer(sql).run();
}

bool isKeyword(const Token& token, std::string_view keyword)
{
    // Only Word tokens match, so [select] is never a keyword.
    return token.kind == TokenKind::Word && equalsIgnoringCase(token.text, keyword);
}

bool isSymbol(const Token& token, std::string_view symbol)
{
    return token.kind == TokenKind::Symbol && token.text == symbol;
}

}  // namespace standin
