/*
 * Reads the three backup commands out of a batch into the statement structs. parseBackupCommand
 * first checks the batch's opening word cheaply, then tokenizes the batch and hands the tokens to
 * CommandParser. CommandParser walks them once through TokenCursor: command() picks the statement
 * by its leading keywords, each statement reader takes the database name and the DISK file, and
 * options() reads the WITH list through a lambda of that statement. An unknown option, or one
 * newer than SQL Server 2000 when release2000 is set, raises error 155 naming the word; any other
 * unexpected token is a syntax error.
 */
#include "backup/backup_statements.h"

#include "tsql/tsql_errors.h"
#include "tsql/tsql_token_cursor.h"
#include "tsql/tsql_tokenizer.h"
#include "tsql/tsql_types.h"

#include <charconv>
#include <vector>

namespace standin {
namespace {

// The percent step that STATS gives when it is written without '= n'.
constexpr int kDefaultStats = 10;

class CommandParser : private TokenCursor {
public:
    CommandParser(std::vector<Token> tokens, bool release2000)
        : TokenCursor(std::move(tokens)), release2000_(release2000)
    {
    }

    // Returns nullopt only when the first token is neither BACKUP nor RESTORE; once either is
    // seen, anything but a complete statement ends in an error.
    std::optional<BackupCommand> command()
    {
        if (acceptKeyword("BACKUP")) {
            if (!acceptKeyword("DATABASE"))
                fail();
            return backup();
        }
        if (acceptKeyword("RESTORE")) {
            if (acceptKeyword("VERIFYONLY")) {
                // Set before verify() so that options() counts STATS as newer than SQL Server 2000
                // on VERIFYONLY alone.
                verifyOnly_ = true;
                return verify();
            }
            if (acceptKeyword("DATABASE"))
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
        expectKeyword("TO");
        statement.file = disk();
        // Each lambda returns false for a word it does not know, which options() turns into error
        // 155. SKIP and NOSKIP are accepted and ignored, and DESCRIPTION's text is read only to
        // get past it. INIT/NOINIT and FORMAT/NOFORMAT set their flag either way, so the last one
        // written wins.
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
        expectKeyword("FROM");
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
        expectKeyword("FROM");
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
        // Without WITH, only semicolons may follow. With it, options are read for as long as a
        // comma follows each one, and then the same end check applies.
        if (!acceptKeyword("WITH")) {
            end();
            return;
        }
        do {
            // The option must be a plain word; a string or a symbol here is a syntax error, not
            // 155. The match ignores case through upper(), while the message quotes the word as
            // written: 'with stats' on RESTORE VERIFYONLY under release2000 gives "'stats' is not
            // a recognized RESTORE option."
            const Token& word = taken(peek().kind == TokenKind::Word);
            const std::string option = upper(word.text);
            // SQL Server 2005 brought these; VERIFYONLY took no STATS before either.
            const bool newer = option == "COPY_ONLY" || option == "CHECKSUM" || option == "NO_CHECKSUM" ||
                               (option == "STATS" && verifyOnly_);
            // Under release2000 a newer option fails before take runs, so any value it has is
            // never read.
            if ((release2000_ && newer) || !take(option)) {
                throw TsqlError(
                    serverError(155, 15, "'" + word.text + "' is not a recognized " + verb() + " option."));
            }
        } while (acceptSymbol(","));
        end();
    }

    // The next token, when it is what the statement wants there; else the syntax error that names it.
    const Token& taken(bool wanted)
    {
        if (!wanted)
            fail();
        return advance();
    }

    // Decided by the batch's first token, so both VERIFYONLY and RESTORE DATABASE report RESTORE.
    std::string verb() const { return isKeyword(first(), "BACKUP") ? "BACKUP" : "RESTORE"; }

    std::string disk()
    {
        expectKeyword("DISK");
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
        return taken(peek().kind == TokenKind::QuotedName || peek().kind == TokenKind::Word).text;
    }

    std::string text() { return taken(peek().kind == TokenKind::String).text; }

    // The token after '=' must be a Number whose whole text parses as an int of at least 1. 'FILE
    // = 0', 'FILE = 2.5' and a value beyond int's range are syntax errors.
    int number()
    {
        expectSymbol("=");
        const std::string& digits = peek().text;
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        taken(peek().kind == TokenKind::Number && error == std::errc{} &&
              end == digits.data() + digits.size() && value >= 1);
        return value;
    }

    int stats()
    {
        // STATS alone gives 10, STATS = 250 is capped at 100, and STATS = 0 fails in number().
        if (!isSymbol(peek(), "="))
            return kDefaultStats;
        const int value = number();
        return value > 100 ? 100 : value;
    }

    void end()
    {
        // Any number of trailing semicolons may follow. The token after them must be the end, so a
        // second statement in the batch is a syntax error.
        while (acceptSymbol(";")) {
        }
        if (peek().kind != TokenKind::End)
            fail();
    }

    // Upper-cases ASCII letters only, whatever the locale.
    static std::string upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    }

    bool release2000_;
    bool verifyOnly_ = false;
};

}  // namespace

// The quick test compares the first six characters after leading white space with BACKUP, and the
// first seven with RESTORE, ignoring case. A batch of only white space gives an empty word and
// nullopt.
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
