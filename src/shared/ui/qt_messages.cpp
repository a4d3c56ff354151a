#include "shared/ui/qt_messages.h"

#include "shared/messages.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/text_conversion.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

// The messages write line breaks as CR LF; a lone CR would show as a stray glyph.
QString displayText(const std::string& text)
{
    QString shown = toQString(text);
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(u'\r', u'\n');
    return shown;
}

void applyStyle(QMessageBox& box, MessageStyle style)
{
    switch (style) {
        case MessageStyle::OkOnly:
            box.setIcon(QMessageBox::NoIcon);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageStyle::YesNo:
            box.setIcon(QMessageBox::NoIcon);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MessageStyle::YesNoDefaultNo:
            box.setIcon(QMessageBox::NoIcon);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            break;
        case MessageStyle::ExclamationOk:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageStyle::InformationOk:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
}

}  // namespace

MessageAnswer QtMessages::show(const Message& message)
{
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr)
        owner = QApplication::activeWindow();
    QMessageBox box(owner);
    box.setObjectName(u"messageBox"_s);
    box.setWindowTitle(toQString(message.title.empty() ? std::string(kApplicationTitle) : message.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(message.text));
    applyStyle(box, message.style);
    if (!message.details.empty())
        box.setDetailedText(displayText(message.details));

    switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return isQuestion(message.style) ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

}  // namespace famenu
