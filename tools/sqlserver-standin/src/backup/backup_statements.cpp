#include "backup/backup_statements.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_tokenizer.h"
#include "tsql/tsql_types.h"

#include <charconv>
#include <vector>

namespace standin {
namespace {

constexpr int kDefaultStats = 10;

class CommandParser {
public:
    CommandParser(std::vector<Token> tokens, bool release2000)
        : tokens_(std::move(tokens)), release2000_(release2000)
    {
    }

    std::optional<BackupCommand> command()
    {
        if (accept("BACKUP")) {
            if (!accept("DATABASE"))
                fail();
            return backup();
        }
        if (accept("RESTORE")) {
            if (accept("VERIFYONLY"))
                return verify();
            if (accept("DATABASE"))
                return restore();
            fail();
        }
        return std::nullopt;
    }

private:
    BackupStatement backup()
    {
        BackupStatement statement;
        statement.database = name();
        expect("TO");
        statement.file = disk();
        options([&](const std::string& option) {
            if (option == "COPY_ONLY") {
                statement.copyOnly = true;
            } else if (option == "CHECKSUM") {
                statement.checksum = true;
            } else if (option == "NO_CHECKSUM") {
                statement.checksum = false;
            } else if (option == "INIT" || option == "NOINIT") {
                statement.init = option == "INIT";
            } else if (option == "FORMAT" || option == "NOFORMAT") {
                statement.format = option == "FORMAT";
            } else if (option == "MEDIANAME") {
                statement.mediaName = assignedText();
            } else if (option == "NAME") {
                statement.setName = assignedText();
            } else if (option == "DESCRIPTION") {
                assignedText();
            } else if (option == "STATS") {
                statement.stats = stats();
            } else {
                return option == "SKIP" || option == "NOSKIP";
            }
            return true;
        });
        return statement;
    }

    VerifyStatement verify()
    {
        VerifyStatement statement;
        expect("FROM");
        statement.file = disk();
        options([&](const std::string& option) {
            if (option == "CHECKSUM")
                statement.checksum = true;
            else if (option == "FILE")
                statement.fileNumber = number();
            else if (option == "STATS")
                statement.stats = stats();
            else
                return option == "NO_CHECKSUM";
            return true;
        });
        return statement;
    }

    RestoreStatement restore()
    {
        RestoreStatement statement;
        statement.database = name();
        expect("FROM");
        statement.file = disk();
        options([&](const std::string& option) {
            if (option == "REPLACE")
                statement.replace = true;
            else if (option == "FILE")
                statement.fileNumber = number();
            else if (option == "STATS")
                statement.stats = stats();
            else
                return option == "RECOVERY" || option == "CHECKSUM" || option == "NO_CHECKSUM";
            return true;
        });
        return statement;
    }

    // WITH option [, option]...; `take` reads what follows the option's word and says
    // whether it knew the option.
    template <typename Take>
    void options(Take take)
    {
        if (!accept("WITH")) {
            end();
            return;
        }
        do {
            const Token& word = advance();
            if (word.kind != TokenKind::Word)
                fail(word);
            const std::string option = upper(word.text);
            const bool newer = option == "COPY_ONLY" || option == "CHECKSUM" || option == "NO_CHECKSUM";
            if ((release2000_ && newer) || !take(option)) {
                throw TsqlError(
                    serverError(155, 15, "'" + word.text + "' is not a recognized " + verb() + " option."));
            }
        } while (acceptSymbol(","));
        end();
    }

    std::string verb() const { return isKeyword(tokens_.front(), "BACKUP") ? "BACKUP" : "RESTORE"; }

    std::string disk()
    {
        expect("DISK");
        expectSymbol("=");
        return text();
    }

    std::string assignedText()
    {
        expectSymbol("=");
        return text();
    }

    std::string name()
    {
        const Token& token = advance();
        if (token.kind != TokenKind::QuotedName && token.kind != TokenKind::Word)
            fail(token);
        return token.text;
    }

    std::string text()
    {
        const Token& token = advance();
        if (token.kind != TokenKind::String)
            fail(token);
        return token.text;
    }

    int number()
    {
        expectSymbol("=");
        const Token& token = advance();
        int value = 0;
        const auto [end, error] =
            std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
        if (token.kind != TokenKind::Number || error != std::errc{} ||
            end != token.text.data() + token.text.size() || value < 1)
            fail(token);
        return value;
    }

    int stats()
    {
        if (!isSymbol(peek(), "="))
            return kDefaultStats;
        const int value = number();
        return value > 100 ? 100 : value;
    }

    void end()
    {
        while (acceptSymbol(";")) {
        }
        if (peek().kind != TokenKind::End)
            fail(peek());
    }

    static std::string upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    }

    const Token& peek() const { return tokens_[std::min(pos_, tokens_.size() - 1)]; }
    const Token& advance()
    {
        const Token& token = peek();
        if (pos_ < tokens_.size() - 1)
            ++pos_;
        return token;
    }
    bool accept(std::string_view keyword)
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
    void expect(std::string_view keyword)
    {
        if (!accept(keyword))
            fail(peek());
    }
    void expectSymbol(std::string_view symbol)
    {
        if (!acceptSymbol(symbol))
            fail(peek());
    }
    [[noreturn]] void fail() const { fail(peek()); }
    [[noreturn]] void fail(const Token& token) const
    {
        throw TsqlError(incorrectSyntax(token.kind == TokenKind::End ? tokens_.front().text : token.text));
    }

    std::vector<Token> tokens_;
    bool release2000_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<BackupCommand> parseBackupCommand(std::string_view sql, bool release2000)
{
    // Every batch passes here: only these two first words are worth reading in full.
    const auto start = sql.find_first_not_of(" \t\r\n");
    const std::string_view first = start == std::string_view::npos ? "" : sql.substr(start, 7);
    if (!equalsIgnoringCase(first.substr(0, 6), "BACKUP") && !equalsIgnoringCase(first, "RESTORE"))
        return std::nullopt;
    std::vector<Token> tokens = tokenize(sql);
    if (tokens.empty() || tokens.front().kind == TokenKind::End)
        return std::nullopt;
    return CommandParser(std::move(tokens), release2000).command();
}

}  // namespace standin
