#pragma once
// A Messages seam for tests: records every message shown and answers from a script.
#include "shared/messages.h"

#include <deque>
#include <string>
#include <vector>

namespace famenu::testing {

class ScriptedMessages : public Messages {
public:
    using Messages::show;

    // Answers for the next questions, in order; questions beyond the script get Yes,
    // and OK-only boxes get Ok whatever the script says.
    void answer(std::initializer_list<MessageAnswer> answers)
    {
        answers_.insert(answers_.end(), answers.begin(), answers.end());
    }

    MessageAnswer show(const Message& message) override
    {
        Message shown = message;
        if (shown.title.empty())
            shown.title = std::string(kApplicationTitle);
        shown_.push_back(std::move(shown));
        if (!isQuestion(message.style))
            return MessageAnswer::Ok;
        if (answers_.empty())
            return MessageAnswer::Yes;
        const MessageAnswer next = answers_.front();
        answers_.pop_front();
        return next;
    }

    const std::vector<Message>& shown() const { return shown_; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto& m : shown_)
            result.push_back(m.text);
        return result;
    }
    void clear()
    {
        shown_.clear();
        answers_.clear();
    }

private:
    std::deque<MessageAnswer> answers_;
    std::vector<Message> shown_;
};

}  // namespace famenu::testing
