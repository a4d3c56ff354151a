/*
 * Turns the English text of a server message into the wording a Simplified Chinese installation
 * gives, or leaves it as it is. Each English wording in the table is compiled once into a regular
 * expression whose groups capture what the message names. wordedIn picks the entry with the
 * message's number whose expression matches the whole text, then copies the Chinese wording,
 * putting each captured value where its placeholder stands. For the backup device errors, the
 * operating system's reason is also put into Chinese from a short table.
 */
#include "tds/message_language.h"

#include <array>
#include <regex>
#include <vector>

namespace standin {
namespace {

// English and Chinese wordings, %1… for what the message names.
struct Wording {
    // The message number a wording belongs to; wordedIn uses an entry only when this equals the
    // message's number.
    std::int32_t number;
    std::string_view english;
    // Chinese placeholders may come in any order, because each names its group by digit: 4208 uses
    // %1, %3, %2. Only a single digit is read after each %.
    std::string_view chinese;
};

// Each English wording must name its placeholders left to right as %1, %2 and so on, because
// compile turns every placeholder into the next capture group whatever its digit.
constexpr std::array kWordings = {
    Wording{102, "Incorrect syntax near '%1'.", "'%1' 附近有语法错误。"},
    Wording{105, "Unclosed quotation mark after the character string '%1'.", "字符串 '%1' 后的引号不完整。"},
    Wording{207, "Invalid column name '%1'.", "列名 '%1' 无效。"},
    Wording{208, "Invalid object name '%1'.", "对象名 '%1' 无效。"},
    Wording{911, "Database '%1' does not exist. Make sure that the name is entered correctly.",
            "数据库 '%1' 不存在。请确保正确地输入了该名称。"},
    Wording{2714, "There is already an object named '%1' in the database.",
            "数据库中已存在名为 '%1' 的对象。"},
    Wording{3013, "%1 is terminating abnormally.", "%1 正在异常终止。"},
    Wording{3014, "%1 successfully processed %2 pages in %3 seconds (%4 MB/sec).",
            "%1 成功处理了 %2 页，花费 %3 秒(%4 MB/秒)。"},
    Wording{3021, "Cannot perform a backup or restore operation within a transaction.",
            "无法在事务内执行备份或还原操作。"},
    Wording{3101, "Exclusive access could not be obtained because the database is in use.",
            "因为数据库正在使用，所以无法获得对数据库的独占访问权。"},
    Wording{3187,
            "RESTORE WITH CHECKSUM cannot be specified because the backup set does not contain checksum "
            "information.",
            "无法指定 RESTORE WITH CHECKSUM，因为备份集不包含校验和信息。"},
    Wording{3201, "Cannot open backup device '%1'. Operating system error %2(%3).",
            "无法打开备份设备 '%1'。出现操作系统错误 %2(%3)。"},
    Wording{3202, "Write on \"%1\" failed: %2(%3).", "在 \"%1\" 上写入失败: %2(%3)。"},
    Wording{3211, "%1 percent processed.", "已处理百分之 %1。"},
    Wording{
        3241,
        "The media family on device '%1' is incorrectly formed. SQL Server cannot process this media family.",
        "设备 '%1' 上的介质簇的格式不正确。SQL Server 无法处理此介质簇。"},
    Wording{3242, "The file on device '%1' is not a valid Microsoft Tape Format backup set.",
            "设备 '%1' 上的文件不是有效的 Microsoft 磁带格式备份集。"},
    Wording{3262, "The backup set on file %1 is valid.", "文件 %1 上的备份集有效。"},
    Wording{
        3266,
        "The backup data at the end of \"%1\" is incorrectly formatted. Backup sets on the media might be "
        "damaged and unusable.",
        "\"%1\" 末尾的备份数据格式不正确。介质上的备份集可能已损坏，无法使用。"},
    Wording{4035, "Processed %1 pages for database '%2', file '%3' on file %4.",
            "已为数据库 '%2'，文件 '%3' (位于文件 %4 上)处理了 %1 页。"},
    Wording{4060, "Cannot open database \"%1\" requested by the login. The login failed.",
            "无法打开登录所请求的数据库 \"%1\"。登录失败。"},
    Wording{
        4208,
        "The media name '%1' does not match the name '%2' of the media on device '%3'. The media was not written.",
        "介质名称 '%1' 与设备 '%3' 上的介质名称 '%2' 不匹配。未写入介质。"},
    Wording{5701, "Changed database context to '%1'.", "已将数据库上下文更改为 '%1'。"},
    Wording{8134, "Divide by zero error encountered.", "遇到以零作除数错误。"},
    Wording{18456, "Login failed for user '%1'.", "用户 '%1' 登录失败。"},
};

// The operating system's own words, as a Chinese Windows gives them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSystemErrors = {{
    {"No such file or directory", "系统找不到指定的文件。"},
    {"No space left on device", "磁盘空间不足。"},
    {"Permission denied", "拒绝访问。"},
    {"Is a directory", "拒绝访问。"},
}};

// An entry paired with its English wording as a regex; the pointer refers into kWordings, which
// has static storage and so outlives every use.
struct CompiledWording {
    const Wording* wording;
    std::regex english;
};

// Builds each pattern character by character: a % followed by any character becomes a lazy group
// matching any text, newlines included, and that next character is skipped; regex metacharacters
// are escaped; everything else is copied. For "Invalid column name '%1'." the pattern is Invalid
// column name '([\s\S]*?)'\. and regex_match must match it in full.
std::vector<CompiledWording> compile()
{
    std::vector<CompiledWording> out;
    for (const Wording& wording : kWordings) {
        std::string pattern;
        for (std::size_t i = 0; i < wording.english.size(); ++i) {
            const char c = wording.english[i];
            // A % as the last character has nothing after it, so it falls through and is copied
            // literally.
            if (c == '%' && i + 1 < wording.english.size()) {
                pattern += "([\\s\\S]*?)";
                ++i;
            } else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
                pattern += '\\';
                pattern += c;
            } else {
                pattern += c;
            }
        }
        out.push_back({&wording, std::regex(pattern)});
    }
    return out;
}

// Exact, case-sensitive lookup; a reason not in the table is returned unchanged, in English.
std::string chineseSystemError(const std::string& text)
{
    for (const auto& [english, chinese] : kSystemErrors)
        if (text == english)
            return std::string(chinese);
    return text;
}

}  // namespace

// Only these two exact texts are recognised; any other spelling or case gives nullopt.
std::optional<MessageLanguage> parseMessageLanguage(std::string_view text)
{
    if (text == "us_english")
        return MessageLanguage::usEnglish;
    if (text == "简体中文")
        return MessageLanguage::simplifiedChinese;
    return std::nullopt;
}

std::string wordedIn(MessageLanguage language, const ServerMessage& message)
{
    if (language == MessageLanguage::usEnglish)
        return message.text;
    // Compiled on first use only; as a function-local static, its initialisation runs once even
    // when several sessions call this at the same time.
    static const std::vector<CompiledWording> wordings = compile();
    for (const CompiledWording& compiled : wordings) {
        std::smatch match;
        // Both the number and the whole text must agree, so a message whose text differs from the
        // table's wording keeps its English text.
        if (compiled.wording->number != message.number ||
            !std::regex_match(message.text, match, compiled.english))
            continue;
        std::string out;
        const std::string_view chinese = compiled.wording->chinese;
        for (std::size_t i = 0; i < chinese.size(); ++i) {
            if (chinese[i] == '%' && i + 1 < chinese.size()) {
                // The digit after % selects the capture group; for example, 3014's %2 takes the
                // page count, which is the second value in the English text.
                const auto group = static_cast<std::size_t>(chinese[++i] - '0');
                std::string value = match[group].str();
                // For 3201 and 3202 the third value is the operating system's reason, which gets
                // its Chinese wording from kSystemErrors when it is listed there.
                if ((message.number == 3201 || message.number == 3202) && group == 3)
                    value = chineseSystemError(value);
                out += value;
            } else {
                out += chinese[i];
            }
        }
        return out;
    }
    // There is no entry for this number, or none whose wording matched, so the English text
    // stands.
    return message.text;
}

}  // namespace standin
