// The real message box behind the message seam.
#include "shared/ui/qt_messages.h"

#include "modal_answer.h"
#include "shared/messages.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/text_conversion.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu::testing {
namespace {

// One row of the style table: the style passed to QtMessages, the icon and button set the box must
// show, the button the handler presses, and the answer show must report for it. The name field
// labels the generated test.
struct StyleCase {
    const char* name;
    MessageStyle style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    MessageAnswer answer;
};

class QtMessagesStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(QtMessagesStyleTest, ShowsTheIconAndButtonsOfTheStyleAndReportsThePress)
{
    const StyleCase& c = GetParam();
    QtMessages messages;
    // answerNextModal runs the lambda on the next QMessageBox shown modally. Its result is kept in
    // a local so the handler stays in place while show runs below.
    const auto answer = answerNextModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.objectName(), u"messageBox"_s);
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.standardButtons(), c.buttons);
        EXPECT_EQ(box.windowTitle(), u"标题"_s);
        EXPECT_EQ(box.text(), u"正文"_s);
        // Pressing the chosen standard button closes the box; show then maps that button back to a
        // MessageAnswer.
        box.button(c.press)->click();
    });

    EXPECT_EQ(messages.show("正文", c.style, "标题"), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, QtMessagesStyleTest,
    ::testing::Values(StyleCase{"OkOnly", MessageStyle::OkOnly, QMessageBox::NoIcon, QMessageBox::Ok,
                                QMessageBox::Ok, MessageAnswer::Ok},
                      StyleCase{"YesNoAnsweredYes", MessageStyle::YesNo, QMessageBox::NoIcon,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, MessageAnswer::Yes},
                      StyleCase{"YesNoAnsweredNo", MessageStyle::YesNo, QMessageBox::NoIcon,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No, MessageAnswer::No},
                      StyleCase{"YesNoWithNoAsDefaultAnsweredYes", MessageStyle::YesNoDefaultNo,
                                QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                                MessageAnswer::Yes},
                      StyleCase{"Exclamation", MessageStyle::ExclamationOk, QMessageBox::Warning,
                                QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
                      StyleCase{"Information", MessageStyle::InformationOk, QMessageBox::Information,
                                QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(QtMessagesTest, UntitledBoxCarriesTheApplicationTitleAndShowsLineBreaksAndDetails)
{
    QtMessages messages;
    const auto answer = answerNextModal<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), toQString(kApplicationTitle));
        // The \r\n in the input becomes a single \n. In "第一行\r\n\n第二行" the two breaks therefore
        // survive as two newlines, which leaves a blank line between the two lines.
        EXPECT_EQ(box.text(), u"第一行\n\n第二行"_s);
        EXPECT_EQ(box.detailedText(), u"语句"_s);
        // Plain text format keeps characters such as < in a message from being read as rich text.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
        box.button(QMessageBox::No)->click();
    });

    // The empty third field leaves the title unset, so the box falls back to the application
    // title. The fourth field becomes the detailed text.
    EXPECT_EQ(messages.show(Message{"第一行\r\n\n第二行", MessageStyle::YesNo, {}, "语句"}),
              MessageAnswer::No);
}

TEST(QtMessagesTest, AQuestionWhoseSafeAnswerIsNoOffersNoAsTheDefaultAndAClosedBoxAnswersNo)
{
    QtMessages messages;
    const auto answer = answerNextModal<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        // reject() closes the box without pressing any button; show must report that as No.
        box.reject();
    });

    EXPECT_EQ(messages.show("问题", MessageStyle::YesNoDefaultNo), MessageAnswer::No);
}

TEST(QtMessagesTest, StandardButtonsReadInChinese)
{
    QtMessages messages;
    const auto yesNoAnswer = answerNextModal<QMessageBox>([](QMessageBox& box) {
        // Yes and No are checked only by their leading character, while OK is compared whole
        // below.
        EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(u"是"_s));
        EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(u"否"_s));
        box.button(QMessageBox::No)->click();
    });
    messages.show("问题", MessageStyle::YesNo);

    const auto okAnswer = answerNextModal<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), u"确定"_s);
        box.button(QMessageBox::Ok)->click();
    });
    messages.show("说明", MessageStyle::OkOnly);
}

}  // namespace
}  // namespace famenu::testing
