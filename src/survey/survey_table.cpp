#include "survey/survey_table.h"

#include <algorithm>
#include <stdexcept>

namespace famenu {
namespace {

std::string_view verdictText(SurveyVerdict verdict)
{
    switch (verdict) {
        case SurveyVerdict::NeedsRepair:
            return "需要修复";
        case SurveyVerdict::NotChecked:
            return "无法检测";
        case SurveyVerdict::InOrder:
            return "正常";
    }
    return {};
}

std::string joinedNotes(const std::vector<std::string>& notes)
{
    std::string joined;
    for (std::size_t i = 0; i < notes.size(); ++i)
        joined += (i == 0 ? "" : " ") + notes[i];
    return joined;
}

std::string cellText(const SurveyRow& row, std::size_t column)
{
    const PeriodState& values = row.values;
    switch (column) {
        case 0:
            return std::string(verdictText(row.verdict));
        case 1:
            return row.accountLabel;
        case 2:
            return row.fiscalYear;
        case 3:
            return values.latestModifiableMonth;
        case 4:
            return values.latestClosedMonth;
        case 5:
            return values.latestAccountingDate;
        case 6:
            return values.latestAccountingPeriod;
        case 7:
            return values.startDate;
        case 8:
            return values.lastDepreciationPeriod;
        case 9:
            return joinedNotes(row.notes);
        default:
            return {};
    }
}

std::size_t groupOf(SurveyVerdict verdict)
{
    return static_cast<std::size_t>(verdict);
}

}  // namespace

const std::vector<std::string_view>& surveyColumnTitles()
{
    static const std::vector<std::string_view> titles = {
        "状态",         "账套",         "会计年度",     "最新可修改月份",   "最新已结账月份",
        "最新会计日期", "最新会计期间", "开始使用日期", "最后分配折旧期间", "检测结果"};
    return titles;
}

std::string surveyCell(const SurveyRow& row, std::size_t column)
{
    std::string text = cellText(row, column);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::size_t SurveyTable::positionFor(SurveyVerdict verdict) const
{
    std::size_t position = 0;
    for (std::size_t group = 0; group <= groupOf(verdict); ++group)
        position += groups_[group].size();
    return position;
}

void SurveyTable::add(SurveyRow row)
{
    groups_[groupOf(row.verdict)].push_back(std::move(row));
}

std::size_t SurveyTable::size() const
{
    std::size_t rows = 0;
    for (const auto& group : groups_)
        rows += group.size();
    return rows;
}

const SurveyRow& SurveyTable::row(std::size_t position) const
{
    for (const auto& group : groups_) {
        if (position < group.size())
            return group[position];
        position -= group.size();
    }
    throw std::out_of_range("survey row " + std::to_string(position));
}

std::size_t SurveyTable::needingRepair() const
{
    return groups_[groupOf(SurveyVerdict::NeedsRepair)].size();
}

std::string SurveyTable::summary() const
{
    return "共检测 " + std::to_string(size()) + " 个账套年度，其中 " + std::to_string(needingRepair()) +
           " 个需要修复";
}

std::string SurveyTable::text() const
{
    const std::size_t columns = surveyColumnTitles().size();
    std::string text;
    for (std::size_t column = 0; column < columns; ++column)
        text += (column == 0 ? "" : "\t") + std::string(surveyColumnTitles()[column]);
    text += "\r\n";
    for (const auto& group : groups_) {
        for (const SurveyRow& row : group) {
            for (std::size_t column = 0; column < columns; ++column)
                text += (column == 0 ? "" : "\t") + surveyCell(row, column);
            text += "\r\n";
        }
    }
    return text;
}

}  // namespace famenu
