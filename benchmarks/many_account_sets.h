#pragma once
// A system database far larger than the sample's: many account sets, each with many
// fiscal years of twelve periods, to time the login window's lists at scale.
#include <string>

namespace famenu::bench {

inline constexpr int kAccountSets = 999;
inline constexpr int kYearsPerAccountSet = 20;
inline constexpr int kFirstYear = 2001;

// T-SQL (GO-separated) that replaces the sample's account sets and periods.
std::string manyAccountSetsScript();

}  // namespace famenu::bench
