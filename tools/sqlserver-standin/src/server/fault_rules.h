#pragma once
// Faults that tests switch on: a batch whose text matches a rule fails, loses its
// connection, or waits. Regexes are ECMAScript, searched in the UTF-8 batch text.
#include "engine/engine.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct FaultAction {
    bool drop = false;                               // cut the connection before the batch runs
    std::optional<std::chrono::milliseconds> delay;  // wait before answering
    std::optional<ServerMessage> failure;            // answer with this error instead of running
};

class FaultRules {
public:
    // std::regex_error for a malformed regex. $1… in the error's text: the regex's groups.
    void failWhen(const std::string& regex, ServerMessage error);
    void dropWhen(const std::string& regex);
    void delayWhen(const std::string& regex, std::chrono::milliseconds delay);
    void clear();
    // The first matching rule of each kind counts.
    FaultAction match(const std::string& sql) const;

private:
    template <typename Payload>
    struct Rule {
        std::regex pattern;
        Payload payload;
    };

    mutable std::mutex mutex_;
    std::vector<Rule<ServerMessage>> failures_;
    std::vector<std::regex> drops_;
    std::vector<Rule<std::chrono::milliseconds>> delays_;
};

}  // namespace standin
