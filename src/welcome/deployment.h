#pragma once
// What one deployment of the tool fills in for its customer: the product codes under which
// the suite's editions register themselves, and the texts of the welcome window.
#include <array>
#include <string_view>

namespace famenu::deployment {

// Uninstall product codes of the suite's editions, "code 1" to "code 9". These are
// placeholders: a deployment puts its real ones here (the scripts and tests ask them from
// famenu-editions, tools/edition-table, which is built from this file).
inline constexpr std::array<std::string_view, 9> kProductCodes{
    "{6F1C2A40-1D3B-4E57-9A01-10A7E0000001}",  // code 1: W7.10, W7.10SP
    "{6F1C2A40-1D3B-4E57-9A01-11A7E0000002}",  // code 2: W7.11
    "{6F1C2A40-1D3B-4E57-9A01-11A7E0000003}",  // code 3: W7.11A
    "{6F1C2A40-1D3B-4E57-9A01-12A7E0000004}",  // code 4: W7.12
    "{6F1C2A40-1D3B-4E57-9A01-20B7E0000005}",  // code 5: Vela, Vela2.0, Vela(2.0)
    "{6F1C2A40-1D3B-4E57-9A01-20A7E0000006}",  // code 6: W7.20
    "{6F1C2A40-1D3B-4E57-9A01-20A7E0000007}",  // code 7: W7.20SP
    "{6F1C2A40-1D3B-4E57-9A01-21A7E0000008}",  // code 8: W7.21
    "{6F1C2A40-1D3B-4E57-9A01-30A7E0000009}",  // code 9: W7.30SP
};

inline constexpr std::string_view kThanksText =
    "感谢您选择本公司的产品与服务。我们始终致力于为您提供稳定、可靠的财务管理软件，"
    "帮助您的企业更加高效地开展日常核算工作。";

inline constexpr std::string_view kServiceText =
    "我们承诺为您提供及时、专业的技术支持与售后服务。如您在使用过程中遇到任何问题，"
    "欢迎随时通过客户服务热线或技术支持网站与我们联系，我们将竭诚为您服务。";

inline constexpr std::string_view kCompanyName = "示例软件有限公司";
inline constexpr std::string_view kHotline = "客户服务热线：400-000-0000";
inline constexpr std::string_view kWebSite = "技术支持网站：www.example.com";

}  // namespace famenu::deployment
