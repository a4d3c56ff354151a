#pragma once
// The application's style, except that a password box shows each character as "*".
#include <QProxyStyle>

namespace famenu {

class StarPasswordStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace famenu
