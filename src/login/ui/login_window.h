#pragma once
// The login window: server, SA password, account set and fiscal year; its OK makes the
// chosen year's account database the connection's default.
#include "db/db_connection.h"
#include "shared/app_state.h"
#include "shared/messages.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace famenu {

class LoginWindow final : public QDialog {
    Q_OBJECT
public:
    // connection: the one it logs on; state: where the chosen account set and year go.
    LoginWindow(DbConnection& connection, AppState& state, Messages& messages);

    // Fills the account-set list and selects its first entry.
    void getAccount();
    // Fills the fiscal-year list of the current account set and selects the latest year.
    void getYear();

signals:
    // OK with an account set and a year: the connection now works in their account database.
    void loggedIn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void checkServerOnLeave(QLineEdit& box);
    void connectOnAccountListFocus();
    void emptyLists();
    void selectAccount(int index);
    void selectYear(int index);
    void takeAccount();
    void takeYear();
    void logIn();
    void exitLogin();

    DbConnection& connection_;
    AppState& state_;
    Messages& messages_;
    QLineEdit* txtServer_ = nullptr;
    QLineEdit* txtPass_ = nullptr;
    QComboBox* cobAccount_ = nullptr;
    QComboBox* cobYear_ = nullptr;
    // Set while the server check runs, so that the focus it hands back (and the message
    // box it shows) do not raise the other box's check.
    bool checkingServer_ = false;
};

}  // namespace famenu
