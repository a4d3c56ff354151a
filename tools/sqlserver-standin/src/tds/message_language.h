#pragma once
// The language a server installation words its messages in: the same numbers, the texts of
// that language's message catalogue. Clients must go by the numbers.
#include "engine/engine.h"

#include <optional>
#include <string>
#include <string_view>

namespace standin {

enum class MessageLanguage { usEnglish, simplifiedChinese };

// "us_english" or "简体中文", as the server names its languages; nullopt for another text.
std::optional<MessageLanguage> parseMessageLanguage(std::string_view text);

// The message's text as a server of that language words it. The stand-in words its messages
// in English; a message it has no other wording for keeps its English text.
std::string wordedIn(MessageLanguage language, const ServerMessage& message);

}  // namespace standin
