#include "survey/account_year_survey.h"

#include "db/account_label.h"
#include "db/account_values.h"
#include "db/db_error.h"
#include "db/login_queries.h"
#include "period/check_period_state.h"
#include "survey/account_year_reads.h"

namespace famenu {
namespace {

SurveyInterrupted interrupted(const DbError& error)
{
    return SurveyInterrupted("与服务器的连接已断开，全部检测已停止，已检测的结果保留在表中。\n" +
                             std::string(error.what()));
}

std::string missingNote(const std::vector<std::string_view>& missing)
{
    std::string names;
    for (std::size_t i = 0; i < missing.size(); ++i)
        names += (i == 0 ? "" : "、") + std::string(missing[i]);
    return std::string(kNoFixedAssetsNote) + "（缺少" + names + "）";
}

SurveyRow emptyRow(const std::string& label, const std::string& fiscalYear)
{
    SurveyRow row;
    row.accountLabel = label;
    row.accountId = accountIdFromLabel(label);
    row.fiscalYear = fiscalYear;
    return row;
}

}  // namespace

AccountYearSurvey::AccountYearSurvey(DbConnection& connection, const RegionalDates& dates)
    : connection_(connection), dates_(dates)
{
}

bool AccountYearSurvey::finished() const
{
    return listed_ && account_ >= labels_.size();
}

std::optional<SurveyRow> AccountYearSurvey::step()
{
    if (!listed_) {
        try {
            labels_ = readAccountLabels(connection_).entries;
        } catch (const DbError& error) {
            if (connection_.linkLost())
                throw interrupted(error);
            throw;
        }
        listed_ = true;
        return std::nullopt;
    }
    if (finished())
        return std::nullopt;

    const std::string& label = labels_[account_];
    if (!years_) {
        if (auto row = readYears(label))
            return row;
    }
    SurveyRow row = checkAccountYear(label, (*years_)[year_]);
    if (++year_ == years_->size())
        nextAccountSet();
    return row;
}

// Reads the account set's years; the row when there is none to check.
std::optional<SurveyRow> AccountYearSurvey::readYears(const std::string& label)
{
    SurveyRow row = emptyRow(label, {});
    try {
        years_ = readFiscalYears(connection_, row.accountId).entries;
    } catch (const DbError& error) {
        if (connection_.linkLost())
            throw interrupted(error);
        row.notes = {error.what()};
        nextAccountSet();
        return row;
    } catch (const AccountValueError& error) {  // nothing was sent
        row.notes = {error.what()};
        nextAccountSet();
        return row;
    }
    if (years_->empty()) {
        row.notes = {std::string(kNoYearNote)};
        nextAccountSet();
        return row;
    }
    return std::nullopt;
}

SurveyRow AccountYearSurvey::checkAccountYear(const std::string& label, const std::string& year) const
{
    SurveyRow row = emptyRow(label, year);
    AccountYearValues read;
    try {
        read = readAccountYearValues(connection_, row.accountId, year);
    } catch (const DbError& error) {
        if (connection_.linkLost())
            throw interrupted(error);
        row.notes = {error.what()};
        return row;
    } catch (const AccountValueError& error) {  // nothing was sent
        row.notes = {error.what()};
        return row;
    }
    row.values = read.state;
    if (!read.missing.empty()) {
        row.notes = {missingNote(read.missing)};
        return row;
    }
    row.openable = true;
    try {
        const std::vector<Finding> findings = CheckPeriodState(row.values, dates_);
        for (Finding finding : findings)
            row.notes.emplace_back(findingMessage(finding));
        if (findings.empty())
            row.notes = {std::string(kNoFindingMessage)};
        row.verdict = findings.empty() ? SurveyVerdict::InOrder : SurveyVerdict::NeedsRepair;
    } catch (const PeriodValueError& error) {
        row.notes = {error.what()};
    }
    return row;
}

void AccountYearSurvey::nextAccountSet()
{
    ++account_;
    years_.reset();
    year_ = 0;
}

}  // namespace famenu
