#pragma once
// The survey's table: its columns, each row's cells, the rows in the order the window
// shows them, the summary line, and the whole table as tab-separated text for a spreadsheet.
#include "survey/survey_row.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

const std::vector<std::string_view>& surveyColumnTitles();

// The text of one column of a row, on one line: a spreadsheet would take a tab or a line
// break inside a cell for the next cell or row.
std::string surveyCell(const SurveyRow& row, std::size_t column);

// Rows needing repair first, then those that could not be checked, then those in order;
// each group in the order read, so that rows already shown keep their relative places.
class SurveyTable {
public:
    // Where a row with this verdict goes when it is added next.
    std::size_t positionFor(SurveyVerdict verdict) const;
    void add(SurveyRow row);

    std::size_t size() const;
    const SurveyRow& row(std::size_t position) const;
    std::size_t needingRepair() const;
    // "共检测 N 个账套年度，其中 K 个需要修复".
    std::string summary() const;
    // The titles and the rows, cells separated by tabs, lines ending in CR LF.
    std::string text() const;

private:
    std::array<std::vector<SurveyRow>, 3> groups_;  // by verdict, in the verdicts' order
};

}  // namespace famenu
