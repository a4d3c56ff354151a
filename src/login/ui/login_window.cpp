#include "login/ui/login_window.h"

#include "db/account_label.h"
#include "db/account_values.h"
#include "db/db_error.h"
#include "db/login_queries.h"
#include "login/login_connection.h"
#include "login/ui/star_password_style.h"
#include "shared/handler_guard.h"
#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/system_colours.h"
#include "shared/ui/text_conversion.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

constexpr qreal kControlPoints = 9;

// Focus that moves because a window (a message box, a list's pop-up) came or went is no
// leaving or entering by the user.
bool isUsersFocusChange(const QEvent& event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

QLabel* addCaption(QWidget& window, const QString& name, const QString& text, const TwipsRect& box)
{
    QLabel* label = addLabel(window, name, text, box);
    label->setFont(songFont(kControlPoints));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

template <typename Control>
Control* addControl(QWidget& window, const QString& name, const TwipsRect& box)
{
    auto* control = new Control(&window);
    control->setObjectName(name);
    control->setFont(songFont(kControlPoints));
    placeInTwips(*control, box);
    return control;
}

}  // namespace

LoginWindow::LoginWindow(DbConnection& connection, AppState& state, Messages& messages)
    : connection_(connection), state_(state), messages_(messages)
{
    setUpWindow(*this, Qt::Dialog, u"frmLogin"_s, u"登陆"_s, u":/pictures/login_icon.png"_s);
    setFont(songFont(12));
    setBackgroundColour(*this, systemWindowColour());
    fixClientSizeInTwips(*this, 8100, 5160);
    buildControls();
    centreOnScreen(*this);
}

void LoginWindow::buildControls()
{
    addPicture(*this, u"Image1"_s, u":/pictures/background.png"_s, {0, -30, 8100, 5205});

    addCaption(*this, u"Label1"_s, u"服务器："_s, {2130, 1440, 1095, 180});
    txtServer_ = addControl<QLineEdit>(*this, u"txtServer"_s, {3180, 1365, 2685, 330});
    txtServer_->setText(u"(local)"_s);
    addCaption(*this, u"Label2"_s, u"SA密码："_s, {2130, 1960, 1095, 180});
    txtPass_ = addControl<QLineEdit>(*this, u"txtPass"_s, {3180, 1885, 2685, 330});
    auto* starStyle = new StarPasswordStyle;
    starStyle->setParent(txtPass_);
    txtPass_->setStyle(starStyle);
    txtPass_->setEchoMode(QLineEdit::Password);
    addCaption(*this, u"Label3"_s, u"帐套："_s, {2130, 2480, 1095, 180});
    cobAccount_ = addControl<QComboBox>(*this, u"Cob_Account"_s, {3180, 2430, 2685, 300});
    addCaption(*this, u"Label4"_s, u"会计年度："_s, {2325, 3000, 900, 180})->adjustSize();
    cobYear_ = addControl<QComboBox>(*this, u"Cob_Year"_s, {3180, 2940, 2685, 300});
    QPushButton* ok = addButton(*this, u"Cmd_OK"_s, u"确定"_s, {3000, 3750, 975, 375});
    ok->setFont(songFont(kControlPoints));
    ok->setDefault(true);
    QPushButton* exit = addButton(*this, u"Cmd_Exit"_s, u"退出"_s, {4380, 3750, 975, 375});
    exit->setFont(songFont(kControlPoints));

    setTabOrder(txtServer_, txtPass_);
    setTabOrder(txtPass_, cobAccount_);
    setTabOrder(cobAccount_, ok);
    setTabOrder(ok, exit);
    setTabOrder(exit, cobYear_);
    txtServer_->setFocus();

    txtServer_->installEventFilter(this);
    txtPass_->installEventFilter(this);
    cobAccount_->installEventFilter(this);
    connect(txtServer_, &QLineEdit::textChanged, this, &LoginWindow::emptyLists);
    connect(txtPass_, &QLineEdit::textChanged, this, &LoginWindow::emptyLists);
    connect(cobAccount_, qOverload<int>(&QComboBox::activated), this, &LoginWindow::takeAccount);
    connect(cobYear_, qOverload<int>(&QComboBox::activated), this, &LoginWindow::takeYear);
    connect(ok, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(exit, &QPushButton::clicked, this, &LoginWindow::exitLogin);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == txtServer_ || watched == txtPass_)) {
        if (!checkingServer_ && isUsersFocusChange(*event))
            checkServerOnLeave(*static_cast<QLineEdit*>(watched));
    } else if (event->type() == QEvent::FocusIn && watched == cobAccount_) {
        if (!checkingServer_ && isUsersFocusChange(*event))
            connectOnAccountListFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::keyPressEvent(QKeyEvent* event)
{
    // The window has no cancel button: Esc does not close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginWindow::checkServerOnLeave(QLineEdit& box)
{
    if (!txtServer_->text().isEmpty())
        return;
    checkingServer_ = true;
    messages_.show("请输入服务器名称！", MessageStyle::OkOnly, "登陆提示");
    box.setFocus();
    checkingServer_ = false;
}

void LoginWindow::connectOnAccountListFocus()
{
    if (cobAccount_->count() > 0)
        return;
    runHandler(messages_, [this] {
        if (OpenDbConnection(connection_, toUtf8(txtServer_->text()), "SA", toUtf8(txtPass_->text()),
                             messages_))
            getAccount();
    });
}

void LoginWindow::getAccount()
{
    cobAccount_->clear();
    ListRead accounts;
    try {
        accounts = readAccountLabels(connection_);
    } catch (const DbError&) {
        return;
    }
    if (accounts.complete && accounts.entries.empty()) {
        txtPass_->setFocus();
        return;
    }
    for (const std::string& entry : accounts.entries)
        cobAccount_->addItem(toQString(entry));
    cobAccount_->setCurrentIndex(-1);
    if (accounts.complete)
        selectAccount(0);
}

void LoginWindow::getYear()
{
    cobYear_->clear();
    ListRead years;
    bool failed = false;
    // An account id out of form is one more way the read fails: the same message.
    try {
        years = readFiscalYears(connection_, state_.accountId);
    } catch (const DbError&) {
        failed = true;
    } catch (const AccountValueError&) {
        failed = true;
    }
    for (const std::string& entry : years.entries)
        cobYear_->addItem(toQString(entry));
    cobYear_->setCurrentIndex(-1);
    if (failed || !years.complete || years.entries.empty()) {
        messages_.show(std::string(kNoYearMessage), MessageStyle::InformationOk, std::string(kNoYearTitle));
        return;
    }
    selectYear(cobYear_->count() - 1);
}

// Choosing an entry from code runs the list's click handler, as a user's choice does.
void LoginWindow::selectAccount(int index)
{
    cobAccount_->setCurrentIndex(index);
    takeAccount();
}

void LoginWindow::selectYear(int index)
{
    cobYear_->setCurrentIndex(index);
    takeYear();
}

void LoginWindow::takeAccount()
{
    runHandler(messages_, [this] {
        SetAccountFromLabel(state_, toUtf8(cobAccount_->currentText()));
        getYear();
    });
}

void LoginWindow::takeYear()
{
    state_.fiscalYear = toUtf8(cobYear_->currentText());
}

void LoginWindow::emptyLists()
{
    cobAccount_->clear();
    cobYear_->clear();
}

void LoginWindow::logIn()
{
    // An account set alone is not enough: without a year of its own the account
    // database would be named after an empty or another set's year.
    if (cobAccount_->currentIndex() < 0 || cobYear_->currentIndex() < 0)
        return;
    runHandler(messages_, [this] {
        useAccountDatabase(connection_, state_);
        emit loggedIn();
    });
}

void LoginWindow::exitLogin()
{
    CloseDbConnection(connection_);
    close();
}

}  // namespace famenu
