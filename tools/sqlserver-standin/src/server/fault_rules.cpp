/*
 * Holds the fault rules that tests add while the server runs, and reports which of them apply to a
 * batch text. Each kind is a list searched in the order the rules were added. Adding, clearing and
 * matching all take the same mutex, so a test thread may change rules while client threads call
 * match. Each regex is compiled before the lock is taken, so a malformed one throws
 * std::regex_error and nothing is added.
 */
#include "server/fault_rules.h"

#include <algorithm>

namespace standin {
namespace {

std::regex compiled(const std::string& regex)
{
    return std::regex(regex, std::regex::ECMAScript);
}

// Returns a pointer to the first rule whose pattern is found anywhere in sql (a search, not a full
// match), or null. The pointer is only meaningful while the caller holds mutex_.
template <typename Rules>
const auto* firstMatch(const Rules& rules, const std::string& sql)
{
    for (const auto& rule : rules)
        if (std::regex_search(sql, rule.pattern))
            return &rule;
    // The cast gives the null return the same pointer type as the one inside the loop, so `auto`
    // deduces a single return type.
    return static_cast<decltype(&rules.front())>(nullptr);
}

}  // namespace

void FaultRules::failWhen(const std::string& regex, ServerMessage error)
{
    auto rule = Rule<ServerMessage>{compiled(regex), std::move(error)};
    const std::lock_guard lock(mutex_);
    failures_.push_back(std::move(rule));
}

void FaultRules::dropWhen(const std::string& regex)
{
    auto pattern = compiled(regex);
    const std::lock_guard lock(mutex_);
    drops_.push_back(std::move(pattern));
}

void FaultRules::delayWhen(const std::string& regex, std::chrono::milliseconds delay)
{
    auto rule = Rule<std::chrono::milliseconds>{compiled(regex), delay};
    const std::lock_guard lock(mutex_);
    delays_.push_back(std::move(rule));
}

void FaultRules::clear()
{
    const std::lock_guard lock(mutex_);
    failures_.clear();
    drops_.clear();
    delays_.clear();
}

FaultAction FaultRules::match(const std::string& sql) const
{
    const std::lock_guard lock(mutex_);
    FaultAction action;
    // Every drop rule is tried; a match by any one of them sets drop.
    action.drop = std::any_of(drops_.begin(), drops_.end(),
                              [&](const std::regex& pattern) { return std::regex_search(sql, pattern); });
    if (const auto* rule = firstMatch(delays_, sql))
        action.delay = rule->payload;
    if (const auto* rule = firstMatch(failures_, sql)) {
        // $1… in the text: what the regex's groups found in the batch (a file the batch names).
        std::smatch found;
        // Searches again with the winning rule to capture its groups. With regex "FROM DISK =
        // '(.*)'" and text "cannot open $1", the error names the file the batch gave.
        std::regex_search(sql, found, rule->pattern);
        action.failure = rule->payload;
        action.failure->text = found.format(rule->payload.text);
    }
    return action;
}

}  // namespace standin
