/*
 * Turns the program's argument list into a CommandLine. Options that take a value consume the next
 * argument, the two flag options do not, and each value is checked as it is read, so the first bad
 * one throws CommandLineError. Fault-rule regexes are compiled here only to reject bad ones early;
 * the strings themselves are what gets stored. Checks that involve two options run after the loop,
 * once every option has been seen, so the order of options on the command line does not matter to
 * them. usage() is the text main prints for --help or after an error.
 */
#include "server/command_line.h"

#include "wire/socket.h"

#include <charconv>
#include <regex>
#include <tuple>

namespace standin {
namespace {

// Accepts only a whole string of optional minus and decimal digits that fits in an int: "12x", "",
// "+5", " 5" and "99999999999" all throw, with `what` naming the option in the message.
int parseNumber(const std::string& text, const std::string& what)
{
    int value = 0;
    // from_chars reports invalid_argument when no digits are found and result_out_of_range when
    // the value does not fit.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The `end` check catches trailing characters, such as the "x" in "12x", which from_chars
    // itself would leave unread.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw CommandLineError(what + ": not a number: " + text);
    return value;
}

// Fault rules are compiled when the server gets them; a bad one is a command-line error.
std::string checkedRegex(const std::string& regex, const std::string& option)
{
    // The compiled regex is thrown away. Building it is only a syntax check with the same
    // ECMAScript grammar that FaultRules compiles with, so a regex that passes here does not throw
    // later when the server adds the rule.
    try {
        std::regex compiled(regex, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw CommandLineError(option + ": bad regex " + regex + ": " + e.what());
    }
    return regex;
}

std::pair<std::string, std::uint16_t> parseAddress(const std::string& value, const std::string& option)
{
    // rfind puts the port after the last colon: "[::1]:1433" splits into "[::1]" and "1433", and
    // "localhost:0" gives port 0, meaning any free port.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos)
        throw CommandLineError(option + " wants HOST:PORT, got " + value);
    std::string host = value.substr(0, colon);
    // Brackets around an IPv6 host are stripped, so "[::1]" becomes "::1". A bare "[]" becomes
    // empty and is rejected below.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // parseNumber rejects anything but an int; the range check below keeps the cast to uint16_t
    // exact, so "70000" or "-1" is an error rather than a wrapped port.
    const int port = parseNumber(value.substr(colon + 1), option + " port");
    if (host.empty() || port < 0 || port > 65535)
        throw CommandLineError(option + " wants HOST:PORT, got " + value);
    return {host, static_cast<std::uint16_t>(port)};
}

// REGEX=NUMBER:TEXT, split at the first '=' that a number and ':' follow.
std::pair<std::string, ServerMessage> parseFailure(const std::string& value)
{
    // The lazy first group ends at the first '=' that is followed by an optional minus, digits and
    // a colon, so the regex may itself contain '=' and the text may contain ':'. For example,
    // "a=b=50001:x:y" gives regex "a=b", number 50001 and text "x:y".
    static const std::regex form(R"(^(.*?)=(-?\d+):(.*)$)");
    std::smatch match;
    if (!std::regex_match(value, match, form))
        throw CommandLineError("--fail wants REGEX=NUMBER:TEXT, got " + value);
    // The error number must fit in an int; the text is kept as given, and any $1-style references
    // in it are expanded later by FaultRules::match.
    return {checkedRegex(match[1].str(), "--fail"),
            ServerMessage{parseNumber(match[2].str(), "--fail number"), 1, 16, match[3].str()}};
}

std::pair<std::string, std::chrono::milliseconds> parseDelay(const std::string& value)
{
    // Splits at the last '=', so "a=b=250" gives regex "a=b" and 250 ms.
    const auto equals = value.rfind('=');
    if (equals == std::string::npos)
        throw CommandLineError("--delay wants REGEX=MS, got " + value);
    const int ms = parseNumber(value.substr(equals + 1), "--delay milliseconds");
    // Zero is accepted and means no wait; only negative values are refused.
    if (ms < 0)
        throw CommandLineError("--delay wants REGEX=MS, got " + value);
    return {checkedRegex(value.substr(0, equals), "--delay"), std::chrono::milliseconds(ms)};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    std::string languageText;
    // The port is set before the loop so that it stays 1433 unless --listen replaces it.
    line.options.port = 1433;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        if (option == "--browser-beyond-loopback") {
            line.options.browserBeyondLoopback = true;
            continue;
        }
        // Every remaining option takes a value. When none follows, a name starting with "--" is
        // reported as needing a value, and anything else, such as "-x", is reported as unknown.
        if (i + 1 >= arguments.size())
            throw CommandLineError(option +
                                   (option.starts_with("--") ? " needs a value" : ": unknown option"));
        // Pre-increment consumes the value, so the loop does not read it again as an option.
        const std::string& value = arguments[++i];
        if (option == "--listen") {
            // std::tie assigns the returned pair to the host and port fields in one step.
            std::tie(line.options.host, line.options.port) = parseAddress(value, option);
        } else if (option == "--browser") {
            std::tie(line.options.browserHost, line.options.browserPort) = parseAddress(value, option);
        } else if (option == "--instance") {
            line.options.instanceName = value;
        } else if (option == "--sa-password") {
            line.options.saPassword = value;
        } else if (option == "--script") {
            // Repeatable; the scripts are kept in command-line order, which is the order they run
            // in at start.
            line.options.scripts.emplace_back(value);
        } else if (option == "--data") {
            line.options.dataDirectory = value;
        } else if (option == "--backup-dir") {
            line.options.backupDirectory = value;
        } else if (option == "--log") {
            line.options.logFile = value;
        } else if (option == "--encryption") {
            const auto setting = parseEncryptionSetting(value);
            if (!setting)
                throw CommandLineError("--encryption wants off, login, required or strict, got " + value);
            line.options.encryption = *setting;
        } else if (option == "--server-version") {
            const auto version = parseServerVersion(value);
            if (!version)
                throw CommandLineError("--server-version wants 2000, 2005, 2008, 2012 or 2019, got " + value);
            line.options.version = *version;
        } else if (option == "--language") {
            // Only the text is stored here; it is parsed and applied after the loop.
            languageText = value;
        } else if (option == "--pre-login-version") {
            const auto version = parseServerVersion(value);
            if (!version)
                throw CommandLineError("--pre-login-version wants 2000, 2005, 2008, 2012 or 2019, got " +
                                       value);
            line.options.preLoginVersion = *version;
        } else if (option == "--tls-cert") {
            line.options.tlsCertificate = value;
        } else if (option == "--tls-key") {
            line.options.tlsKey = value;
        } else if (option == "--fail") {
            // Rules of each kind are kept in command-line order. Because FaultRules uses the first
            // match of each kind, an earlier --fail or --delay wins over a later one that also
            // matches.
            line.failures.push_back(parseFailure(value));
        } else if (option == "--drop") {
            line.drops.push_back(checkedRegex(value, "--drop"));
        } else if (option == "--delay") {
            line.delays.push_back(parseDelay(value));
        } else {
            throw CommandLineError("unknown option " + option);
        }
    }
    // After the loop: --server-version brings its release's defaults.
    if (!languageText.empty()) {
        const auto language = parseMessageLanguage(languageText);
        if (!language)
            throw CommandLineError("--language wants us_english or 简体中文, got " + languageText);
        // Replaces only the language of whichever version the loop settled on: "--language 简体中文
        // --server-version 2005" still plays 2005, with Chinese messages.
        line.options.version.language = *language;
    }
    // Comparing the two empty() results is true when exactly one of the pair was given.
    if (line.options.tlsCertificate.empty() != line.options.tlsKey.empty())
        throw CommandLineError("--tls-cert and --tls-key go together");
    if (line.options.browserHost.empty() != line.options.instanceName.empty())
        throw CommandLineError("--browser and --instance go together");
    // The flag alone would have no browser to widen.
    if (line.options.browserBeyondLoopback && line.options.browserHost.empty())
        throw CommandLineError("--browser-beyond-loopback needs --browser");
    // Anyone who reaches the address could log on as sa.
    if (line.options.saPassword.empty() && !isLoopbackHost(line.options.host))
        throw CommandLineError("an empty --sa-password is refused when listening beyond loopback");
    return line;
}

// The exit codes it lists are main's kExit constants, and port 0 is the any-free-port case that
// parseAddress allows.
std::string usage()
{
    return R"(usage: sqlserver-standin [options]
A TDS server on SQLite that stands in for SQL Server in tests and demos.
  --listen HOST:PORT        address to listen on (default 127.0.0.1:1433; port 0: any free port)
  --sa-password TEXT        the password of the login sa; required beyond loopback
  --browser HOST:PORT       answer as SQL Server's browser service on this UDP address
                            (1434 as on Windows), for the instance of --instance
  --instance NAME           the instance name the browser answers for, with the server's port
  --browser-beyond-loopback let the browser answer on an address beyond loopback (refused
                            otherwise: it answers anyone, with more than they sent)
  --script FILE.sql         T-SQL with GO separators, run at start (repeatable, in order)
  --data DIR                keep the databases in DIR (default: in memory)
  --backup-dir DIR          where BACKUP and RESTORE put a relative file name (default: backup
                            in the --data folder, or a temporary folder when the data is in memory);
                            they read and write nowhere else
  --log FILE                write every request received to FILE, one JSON object a line
  --encryption MODE         off: no encryption offered; login (default): offered, and the log-in
                            record is encrypted even for a client that asks for none; required:
                            the whole connection is encrypted, a client that cannot is refused;
                            strict: TLS before any TDS (TDS 8.0), a PRELOGIN in clear is refused
  --server-version YEAR     play an older SQL Server: 2000 (TDS 7.1, no encryption at all),
                            2005 (TDS 7.2) or 2008 (TDS 7.3) with TLS 1.0 only, 2012 or 2019
                            (TDS 7.4, TLS 1.2); default: a current one (16.0, TDS 7.4, TLS 1.2)
  --language NAME           word every message as a server installed in NAME does: us_english
                            (default) or 简体中文; the numbers stay
  --pre-login-version YEAR  the version the PRELOGIN answer reports, where it differs from the
                            release played (a server whose pre-login and log-in disagree)
  --tls-cert FILE           the certificate (PEM) for TLS, with --tls-key; without them a
  --tls-key FILE            self-signed certificate is made at start
  --fail REGEX=NUMBER:TEXT  batches matching REGEX fail with error NUMBER and TEXT (repeatable)
  --drop REGEX              the connection is cut when a batch matches REGEX (repeatable)
  --delay REGEX=MS          the reply to a batch matching REGEX waits MS milliseconds (repeatable)
  --help                    show this text
Once it accepts connections it prints "listening on HOST:PORT". SIGINT or SIGTERM stop it.
Exit codes: 1 bad command line, 2 a start-up script failed, 3 cannot listen or use the certificate.
)";
}

}  // namespace standin
