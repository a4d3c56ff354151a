#pragma once
// Set-up scripts as batches: a line holding only GO (any case) ends a batch.
#include <string>
#include <string_view>
#include <vector>

namespace standin {

std::vector<std::string> splitBatches(std::string_view script);

}  // namespace standin
