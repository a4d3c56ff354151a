// famenu-editions: the edition table and the product codes, printed from the same data the
// seven programs are built with, for the scripts and tests that need them.
//   famenu-editions                  one line per deliverable: NAME<TAB>EDITION<TAB>TOOL NUMBER
//   famenu-editions --product-codes  one line per edition name the installed-edition gate
//                                    knows: EDITION<TAB>PRODUCT CODE[<TAB>ALTERNATIVE]
#include "editions/edition_table.h"
#include "welcome/edition_installed.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void printDeliverables()
{
    for (const auto& row : famenu::kEditionTable) {
        const std::string line = std::string(row.deliverable) + '\t' + std::string(row.editionName) + '\t' +
                                 std::to_string(row.toolNumber);
        std::puts(line.c_str());
    }
}

void printProductCodes()
{
    for (const auto& row : famenu::kEditionProductCodes) {
        std::string line = std::string(row.editionName) + '\t' + std::string(row.productCode);
        if (!row.alternativeProductCode.empty())
            line += '\t' + std::string(row.alternativeProductCode);
        std::puts(line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 2 ? std::string_view(argv[1]) : std::string_view();
    if (argc == 1) {
        printDeliverables();
    } else if (mode == "--product-codes") {
        printProductCodes();
    } else {
        std::fputs("usage: famenu-editions [--product-codes]\n", stderr);
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
