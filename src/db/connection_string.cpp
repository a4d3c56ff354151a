#include "db/connection_string.h"

#include "db/db_error.h"
#include "db/driver_traits.h"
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

// A driver whose documentation gives no escape for '}' inside a braced value would end the
// value there and send the rest as keywords: the password must not go cut.
void requireNoClosingBrace(const ConnectionSettings& settings, std::string_view password,
                           std::string_view driver)
{
    for (const std::string_view value : {std::string_view(settings.server), std::string_view(settings.user),
                                         password, std::string_view(settings.database)}) {
        if (value.find('}') != std::string_view::npos)
            throw DbError(
                "SA 密码或服务器名称中含有 \"}\"，驱动程序 \"" + std::string(driver) +
                    "\" 无法接收。请安装 ODBC Driver 18 for SQL Server，或在服务器上更改 SA 密码。\n"
                    "The SA password or the server name contains \"}\", which the driver \"" +
                    std::string(driver) +
                    "\" cannot receive. Install ODBC Driver 18 for SQL Server, or change the SA "
                    "password on the server.",
                "HY024", 0);
    }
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

std::string build(const ConnectionSettings& settings, std::string_view driver, std::string_view password,
                  EncryptionDemand demand)
{
    const bool freeTds = isFreeTdsDriver(driver);
    const bool whole = demand != EncryptionDemand::ServerCannotEncrypt;
    if (const auto traits = driverTraits(driver); traits && traits->refusesBracesInValues)
        requireNoClosingBrace(settings, password, driver);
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
    // The built-in "SQL Server" driver keeps its defaults: the log-in record encrypted
    // where the server offers TLS, the rest in clear.
    const auto traits = driverTraits(driver);
    if (traits && !traits->encryptKeyword.empty()) {
        std::string_view value = whole ? traits->encryptWhole : traits->encryptWithoutTls;
        if (demand == EncryptionDemand::Strict)
            value = traits->encryptStrict;
        writer.add(traits->encryptKeyword, value);
        // The suite's servers have self-signed certificates.
        writer.add("TrustServerCertificate", "yes");
    }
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
    const auto traits = driverTraits(driver);
    return isFreeTdsDriver(driver) || (traits && !traits->encryptKeyword.empty());
}

bool canDemandStrictEncryption(std::string_view driver)
{
    const auto traits = driverTraits(driver);
    return traits && !traits->encryptStrict.empty();
}

bool alwaysEncryptsLogIn(std::string_view driver)
{
    const auto traits = driverTraits(driver);
    return traits && traits->alwaysEncryptsLogIn;
}

std::string buildConnectionString(const ConnectionSettings& settings, std::string_view driver,
                                  EncryptionDemand demand)
{
    return build(settings, driver, settings.password, demand);
}

void requireReceivableByDriver(const ConnectionSettings& settings, std::string_view driver)
{
    // The refusals depend on the values alone, not on the encryption asked for.
    static_cast<void>(build(settings, driver, settings.password, EncryptionDemand::WholeConnection));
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
