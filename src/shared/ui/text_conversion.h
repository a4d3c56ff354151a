#pragma once
// The lower layer speaks UTF-8 std::string; the windows speak QString.
#include <QString>
#include <string>
#include <string_view>

namespace famenu {

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toUtf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace famenu
