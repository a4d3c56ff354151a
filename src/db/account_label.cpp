#include "db/account_label.h"

#include <algorithm>

namespace famenu {
namespace {

// Length in bytes of the UTF-8 sequence that starts with lead.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// count characters of text from the character at index first (both in code points).
std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
{
    std::size_t begin = 0;
    for (std::size_t skipped = 0; skipped < first && begin < text.size(); ++skipped)
        begin += sequenceLength(static_cast<unsigned char>(text[begin]));
    begin = std::min(begin, text.size());
    std::size_t end = begin;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken)
        end += sequenceLength(static_cast<unsigned char>(text[end]));
    end = std::min(end, text.size());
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
