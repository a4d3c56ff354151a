#pragma once
// The survey of every account set and fiscal year the login window would list: their
// period values read and checked one account set and year at a time, so that a window can
// run it in short steps between its events. It only reads, and never changes the
// connection's default database.
#include "db/db_connection.h"
#include "period/regional_dates.h"
#include "survey/survey_row.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace famenu {

inline constexpr std::string_view kNoFixedAssetsNote = "未启用固定资产";
inline constexpr std::string_view kNoYearNote = "该账套没有会计年度";

// The connection to the server was lost: the survey cannot go on.
class SurveyInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AccountYearSurvey {
public:
    AccountYearSurvey(DbConnection& connection, const RegionalDates& dates);

    // The next piece of work: the account list first, then for each account set its year
    // list and each year's values. Returns the row a piece completes, if it completes one.
    // A database error of one account set, or an id or year of it out of form, goes into its
    // row. Throws SurveyInterrupted when the connection is lost, and DbError when the account
    // list cannot be read.
    std::optional<SurveyRow> step();
    bool finished() const;

    std::size_t accountSetCount() const { return labels_.size(); }  // 0 until the list is read
    std::size_t accountSetsDone() const { return account_; }

private:
    std::optional<SurveyRow> readYears(const std::string& label);
    SurveyRow checkAccountYear(const std::string& label, const std::string& year) const;
    void nextAccountSet();

    DbConnection& connection_;
    const RegionalDates& dates_;
    bool listed_ = false;
    std::vector<std::string> labels_;
    std::size_t account_ = 0;
    std::optional<std::vector<std::string>> years_;  // of the current account set, once read
    std::size_t year_ = 0;
};

}  // namespace famenu
