#pragma once
// A server with 999 account sets, each with fiscal years of its own account database, for
// the survey of every account set and year: one set and year in ten needs repair.
#include <string>

namespace famenu::bench {

inline constexpr int kSurveyedAccountSets = 999;
inline constexpr int kSurveyedYearsPerAccountSet = 2;
inline constexpr int kSurveyedFirstYear = 2020;  // after the sample's years, whose databases stay

// T-SQL (GO-separated) that replaces the sample's account sets with these.
std::string surveyedAccountSetsScript();

}  // namespace famenu::bench
