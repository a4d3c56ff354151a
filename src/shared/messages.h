#pragma once
// The one seam through which every modal message box is shown. The windows install
// a Qt implementation; tests install a scripted one that records and answers.
#include <string>
#include <string_view>

namespace famenu {

// The title of every message box that has no title of its own, the same in every build.
inline constexpr std::string_view kApplicationTitle = "固定资产菜单修复工具";

// The button-and-icon values the program uses, with their classic numeric values.
enum class MessageStyle : int {
    OkOnly = 0,
    YesNo = 4,
    YesNoDefaultNo = 4 + 256,  // No is the default button: a question whose safe answer is No
    ExclamationOk = 48,
    InformationOk = 64,
};

enum class MessageAnswer { Ok, Yes, No };

inline bool isQuestion(MessageStyle style)
{
    return style == MessageStyle::YesNo || style == MessageStyle::YesNoDefaultNo;
}

struct Message {
    std::string text;
    MessageStyle style = MessageStyle::OkOnly;
    std::string title;    // empty: the application title
    std::string details;  // optional extra text the user may unfold
};

class Messages {
public:
    virtual ~Messages() = default;
    virtual MessageAnswer show(const Message& message) = 0;

    MessageAnswer show(std::string text, MessageStyle style = MessageStyle::OkOnly, std::string title = {})
    {
        return show(Message{std::move(text), style, std::move(title), {}});
    }
};

}  // namespace famenu
