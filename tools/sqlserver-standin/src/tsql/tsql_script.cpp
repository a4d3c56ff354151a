/*
 * Cuts a script into batches line by line: each line goes into the current batch with a newline
 * added back, and a line that trims to GO closes the batch. Batches holding only whitespace are
 * dropped, so consecutive GO lines yield nothing.
 */
#include "tsql/tsql_script.h"

#include "tsql/tsql_types.h"

namespace standin {
namespace {

std::string_view trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> splitBatches(std::string_view script)
{
    // Editors on Windows often start a script with a byte order mark.
    if (script.substr(0, 3) == "\xEF\xBB\xBF")
        script.remove_prefix(3);

    std::vector<std::string> batches;
    std::string batch;
    while (!script.empty()) {
        const auto end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        // The whole trimmed line must be GO, so a padded 'go' matches but 'GO 5' stays in the
        // batch as text.
        if (equalsIgnoringCase(trimmed(line), "GO")) {
            if (!trimmed(batch).empty())
                batches.push_back(std::move(batch));
            batch.clear();
        } else {
            batch.append(line);
            batch += '\n';
        }
    }
    // A last batch needs no closing GO.
    if (!trimmed(batch).empty())
        batches.push_back(std::move(batch));
    return batches;
}

}  // namespace standin
