#pragma once
// What the windows use of Qt 6 that Qt 5.15 lacks. The Linux build runs on Qt 6 and the
// Windows package on Qt 5.15, the Qt that still runs on Windows 7; the differences live
// here so that no window carries a version test.
#include <QString>
#include <QtGlobal>
#include <cstddef>

#if QT_VERSION < QT_VERSION_CHECK(6, 4, 0)
// u"…"_s, as Qt 6.4 spells a QString from UTF-16 text.
namespace Qt {
inline namespace Literals {
inline namespace StringLiterals {

inline QString operator""_s(const char16_t* text, std::size_t size)
{
    return QString(reinterpret_cast<const QChar*>(text), static_cast<int>(size));
}

}  // namespace StringLiterals
}  // namespace Literals
}  // namespace Qt
#endif
