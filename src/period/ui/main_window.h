#pragma once
// The main window: the six period values of the chosen account set and year, the
// check, the repair, back to the login, the end of the program, and the way to the
// check of every account set and year.
#include "db/db_connection.h"
#include "period/period_state.h"
#include "shared/app_state.h"
#include "shared/messages.h"
#include "shared/ui/twips.h"

#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QToolBar;

namespace famenu {

class RegionalDates;

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    // What the repair button and the toolbar key "REP" run on the values shown once the
    // window's own check of them has found something; the repair's windows belong to owner.
    // Given from outside, so that this window knows none of them.
    using RunRepair = std::function<void(QWidget& owner, const PeriodState& shown)>;
    // The undo of the last repair, given from outside like the repair: whether the program
    // holds a record for the account set and year shown, and the undo with its question.
    // Empty functions: the toolbar's "UNDO" stays disabled.
    struct UndoRepair {
        std::function<bool()> available;
        std::function<void()> run;
    };

    // connection: where the values are read; state: the account set and year read, and where
    // the start month goes and the chosen month is cleared.
    MainWindow(DbConnection& connection, AppState& state, Messages& messages, const RegionalDates& dates,
               RunRepair runRepair, UndoRepair undoRepair = {});

    enum class Load { Done, Failed, ValueMissing };
    // Reads the period values into the boxes and clears the chosen month. Failed: the failure
    // has been shown. ValueMissing: each missing value has been reported and the program is
    // to end. The window is shown only after Done.
    Load load();

    // The toolbar's buttons act on their key: "LOGIN", "CHECK", "REP", "EXIT", and after them
    // "ALL", the check of every account set and year, and "UNDO", the undo of the last repair
    // while it is enabled.
    void onToolbarKey(const QString& key);

    // The outcome of the last check: a finding was reported.
    bool needsRepair() const { return needsRepair_; }

signals:
    // The toolbar's "LOGIN".
    void logInAgainRequested();
    // "退出" and the toolbar's "EXIT".
    void exitRequested();
    // The toolbar's "ALL".
    void surveyRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    QLineEdit* addValueBox(const QString& name, const TwipsRect& box);
    PeriodState shownState() const;
    void showState(const PeriodState& state);
    // The check with its messages; its outcome is kept in needsRepair_ and returned.
    bool checkShownValues();
    void check();
    void repair();
    void undo();
    // "UNDO" is enabled exactly while the program holds a record for the account set and year.
    void refreshUndo();

    DbConnection& connection_;
    AppState& state_;
    Messages& messages_;
    const RegionalDates& dates_;
    RunRepair runRepair_;
    UndoRepair undoRepair_;
    QToolBar* toolbar_ = nullptr;
    QAction* undoAction_ = nullptr;
    QLineEdit* txtdStartDate_ = nullptr;
    QLineEdit* lblFANewDate_ = nullptr;
    QLineEdit* lblCloseM_ = nullptr;
    QLineEdit* lblModifyM_ = nullptr;
    QLineEdit* lblFPPeriod_ = nullptr;
    QLineEdit* lblFANewPeriod_ = nullptr;
    bool needsRepair_ = false;
};

}  // namespace famenu
