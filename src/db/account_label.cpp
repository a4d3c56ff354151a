#include "db/account_label.h"

#include "text/utf8.h"

namespace famenu {
namespace {

// count characters of text from the character at index first (both in code points); a
// malformed sequence counts as one character.
std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
{
    std::size_t begin = 0;
    for (std::size_t skipped = 0; skipped < first && begin < text.size(); ++skipped)
        text::decodeUtf8(text, begin);
    std::size_t end = begin;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken)
        text::decodeUtf8(text, end);
    return text.substr(begin, end - begin);
}

}  // namespace

std::string accountIdFromLabel(std::string_view label)
{
    return std::string(characters(label, 1, 3));
}

void SetAccountFromLabel(AppState& state, std::string_view label)
{
    state.accountId = accountIdFromLabel(label);
}

}  // namespace famenu
