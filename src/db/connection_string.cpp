#include "db/connection_string.h"

#include "db/db_error.h"
#include "db/odbc_text.h"
#include "db/suite_names.h"
#include "text/ascii_case.h"
#include "text/trim.h"

#include <algorithm>
#include <array>

namespace famenu {
namespace {

constexpr std::string_view kDefaultPort = "1433";
constexpr std::string_view kLocalAddress = "127.0.0.1";
constexpr std::string_view kPasswordMask = "********";
constexpr std::size_t kMaxServerNameCharacters = 255;
constexpr std::size_t kMaxPasswordCharacters = 128;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// What the user typed, without any white space around it.
std::string_view trimmed(std::string_view typed)
{
    return text::trimmed(typed, text::kAsciiWhiteSpace);
}

bool isLocalName(std::string_view host)
{
    constexpr std::array<std::string_view, 4> kLocalNames = {"(local)", ".", "localhost", "127.0.0.1"};
    return std::any_of(kLocalNames.begin(), kLocalNames.end(),
                       [&](std::string_view name) { return equalsIgnoringCase(host, name); });
}

// The standard ODBC quoting: braces, a closing brace doubled.
std::string bracedDoublingBraces(std::string_view value)
{
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}')
            out += '}';
    }
    out += '}';
    return out;
}

// FreeTDS takes everything up to the first "};" literally and does not undo a doubled
// brace; a value that ends with '}' is fine because every pair is followed by ';'.
std::string bracedForFreeTds(std::string_view value, std::string_view keyword)
{
    if (value.find("};") != std::string_view::npos)
        throw DbError("连接参数 " + std::string(keyword) +
                          " 含有 \"};\"，FreeTDS 驱动程序无法接收。\n"
                          "The " +
                          std::string(keyword) +
                          " value contains \"};\", which the FreeTDS driver cannot receive.",
                      "HY024", 0);
    return "{" + std::string(value) + "}";
}

class ConnectionStringWriter {
public:
    explicit ConnectionStringWriter(bool freeTds) : freeTds_(freeTds) {}

    void add(std::string_view keyword, std::string_view value)
    {
        text_ += keyword;
        text_ += '=';
        text_ += freeTds_ ? bracedForFreeTds(value, keyword) : bracedDoublingBraces(value);
        // FreeTDS fails on a braced value that ends the string without ';'.
        text_ += ';';
    }

    std::string text() && { return std::move(text_); }

private:
    bool freeTds_;
    std::string text_;
};

struct EncryptionSettings {
    std::string_view keyword;
    std::string_view whole;
    std::string_view withoutTls;
};

// The drivers that can be told to insist on encryption and still accept the suite's
// self-signed certificates. FreeTDS checks a certificate only when a CA file is
// configured for it, and none is.
constexpr std::array<std::pair<std::string_view, EncryptionSettings>, 2> kMicrosoftDrivers = {{
    {"ODBC Driver 18 for SQL Server", {"Encrypt", "Mandatory", "Optional"}},
    {"ODBC Driver 17 for SQL Server", {"Encrypt", "yes", "no"}},
}};

std::string build(const ConnectionSettings& settings, std::string_view driver, std::string_view password,
                  EncryptionDemand demand)
{
    const bool freeTds = isFreeTdsDriver(driver);
    const bool whole = demand == EncryptionDemand::WholeConnection;
    const std::string_view database =
        settings.database.empty() ? suite::kMasterDatabase : std::string_view(settings.database);
    ConnectionStringWriter writer(freeTds);
    writer.add("DRIVER", driver);
    if (freeTds) {
        const ServerAddress address = resolveServerAddress(settings.server);
        writer.add("SERVER",
                   address.instance.empty() ? address.host : address.host + "\\" + address.instance);
        if (!address.port.empty())
            writer.add("PORT", address.port);
    } else {
        writer.add("Server", trimmed(settings.server));
    }
    writer.add("UID", settings.user);
    writer.add("PWD", password);
    writer.add("DATABASE", database);
    if (freeTds) {
        // Without an explicit version FreeTDS may fall back to a login that hangs.
        writer.add("TDS_Version", "7.4");
        writer.add("ClientCharset", "UTF-8");
        // require: PRELOGIN asks for encryption and FreeTDS gives up, before its log-in
        // record, when the server offers none. off: the only way past a server whose TLS
        // the client will not speak.
        writer.add("Encryption", whole ? "require" : "off");
        return std::move(writer).text();
    }
    for (const auto& [name, encryption] : kMicrosoftDrivers) {
        if (equalsIgnoringCase(driver, name)) {
            writer.add(encryption.keyword, whole ? encryption.whole : encryption.withoutTls);
            writer.add("TrustServerCertificate", "yes");
        }
    }
    // The built-in "SQL Server" driver keeps its defaults: the log-in record encrypted
    // where the server offers TLS, the rest in clear.
    return std::move(writer).text();
}

}  // namespace

ServerAddress resolveServerAddress(std::string_view serverText)
{
    std::string_view text = trimmed(serverText);
    if (startsWithIgnoringCase(text, "tcp:"))
        text = trimmed(text.substr(4));

    ServerAddress address;
    if (const auto comma = text.find(','); comma != std::string_view::npos) {
        address.port = std::string(trimmed(text.substr(comma + 1)));
        text = trimmed(text.substr(0, comma));
    }
    if (const auto backslash = text.find('\\'); backslash != std::string_view::npos) {
        address.instance = std::string(text.substr(backslash + 1));
        text = text.substr(0, backslash);
    }
    address.host = isLocalName(text) ? std::string(kLocalAddress) : std::string(text);
    if (address.port.empty() && address.instance.empty())
        address.port = std::string(kDefaultPort);
    return address;
}

bool isFreeTdsDriver(std::string_view driver)
{
    constexpr std::string_view kName = "freetds";
    for (std::size_t i = 0; i + kName.size() <= driver.size(); ++i)
        if (equalsIgnoringCase(driver.substr(i, kName.size()), kName))
            return true;
    return false;
}

bool canRequireEncryption(std::string_view driver)
{
    return isFreeTdsDriver(driver) ||
           std::any_of(kMicrosoftDrivers.begin(), kMicrosoftDrivers.end(),
                       [&](const auto& known) { return equalsIgnoringCase(driver, known.first); });
}

std::string buildConnectionString(const ConnectionSettings& settings, std::string_view driver,
                                  EncryptionDemand demand)
{
    return build(settings, driver, settings.password, demand);
}

void requireLoggableLengths(const ConnectionSettings& settings)
{
    // Characters as the log-in record counts them: UTF-16 units.
    if (odbc::toWide(settings.server).size() > kMaxServerNameCharacters)
        throw DbError("服务器名称超过 255 个字符。\nThe server name is longer than 255 characters.", "HY090",
                      0);
    if (odbc::toWide(settings.password).size() > kMaxPasswordCharacters)
        throw DbError("SA 密码超过 128 个字符。\nThe SA password is longer than 128 characters.", "HY090", 0);
}

std::string maskedConnectionString(const ConnectionSettings& settings, std::string_view driver,
                                   EncryptionDemand demand)
{
    return build(settings, driver, kPasswordMask, demand);
}

}  // namespace famenu
