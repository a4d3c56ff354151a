/*
 * Keeps every recorded request in memory and, once writeTo has opened a file, also appends each
 * one to it as a JSON line flushed at once, so the file is complete up to the last request. Every
 * method takes the same mutex, so client threads may record while a test reads. clear empties only
 * the in-memory list; the file keeps every line. Requests recorded before writeTo reach memory but
 * not the file.
 */
#include "server/request_log.h"

#include <cstdio>
#include <stdexcept>

namespace standin {
namespace {

// JSON string contents: quotes, backslashes and control characters escaped, everything
// else (UTF-8 included) as it is.
std::string jsonEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // The cast keeps bytes of 0x80 and above, which are negative where char is signed,
                // from counting as control characters; they are copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace

std::string toJsonLine(const LoggedRequest& request)
{
    std::string line = "{\"conn\":" + std::to_string(request.connection) + ",\"db\":\"" +
                       jsonEscaped(request.database) + "\",";
    // A request with tm set is written with tm only, and its sql is left out.
    if (request.tm.empty()) {
        line += "\"sql\":\"" + jsonEscaped(request.sql) + "\"}";
    } else {
        line += "\"tm\":\"" + jsonEscaped(request.tm) + "\"}";
    }
    return line;
}

void RequestLog::writeTo(const std::filesystem::path& file)
{
    const std::lock_guard lock(mutex_);
    file_.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file_)
        throw std::runtime_error("cannot write the log " + file.string());
}

void RequestLog::record(LoggedRequest request)
{
    const std::lock_guard lock(mutex_);
    if (file_.is_open())
        file_ << toJsonLine(request) << '\n' << std::flush;
    requests_.push_back(std::move(request));
}

std::vector<LoggedRequest> RequestLog::all() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

void RequestLog::clear()
{
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace standin
