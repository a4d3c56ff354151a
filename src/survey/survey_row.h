#pragma once
// What the survey found for one account set and year: one row of its table.
#include "period/period_state.h"

#include <string>
#include <vector>

namespace famenu {

// In the order the table lists them: what needs the user first.
enum class SurveyVerdict { NeedsRepair, NotChecked, InOrder };

struct SurveyRow {
    std::string accountLabel;  // "[001]name", as the login window lists it
    std::string accountId;
    std::string fiscalYear;  // empty for an account set without a year to list
    PeriodState values;      // "" where a value is missing or was not read
    SurveyVerdict verdict = SurveyVerdict::NotChecked;
    // The check's own messages, or why the row could not be checked (in the server's words
    // for a database error).
    std::vector<std::string> notes;
    // All six values were read, so the main window can load this account set and year.
    bool openable = false;
};

}  // namespace famenu
