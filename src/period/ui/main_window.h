#pragma once
// The main window: the six period values of the chosen account set and year, the
// check, the repair, back to the login and the end of the program.
#include <QWidget>

#include "shared/ui/twips.h"
#include "period/period_state.h"

class QLineEdit;
class QToolBar;

namespace famenu {

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    MainWindow();

    // Reads the period values into the boxes and resets the repair's choices. False
    // when a value was missing and the program has been ended: the window must not be
    // shown. Throws DbError or DateConversionError; the window is then not to be shown.
    bool load();

    // The toolbar's buttons act on their key: "LOGIN", "CHECK", "REP" or "EXIT".
    void onToolbarKey(const QString& key);

    // The outcome of the last check: a finding was reported.
    bool needsRepair() const { return needsRepair_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    QLineEdit* addValueBox(const QString& name, const TwipsRect& box);
    PeriodState shownState() const;
    void showState(const PeriodState& state);
    void check();
    void repair();
    void backToLogin();

    QToolBar* toolbar_ = nullptr;
    QLineEdit* txtdStartDate_ = nullptr;
    QLineEdit* lblFANewDate_ = nullptr;
    QLineEdit* lblCloseM_ = nullptr;
    QLineEdit* lblModifyM_ = nullptr;
    QLineEdit* lblFPPeriod_ = nullptr;
    QLineEdit* lblFANewPeriod_ = nullptr;
    bool needsRepair_ = false;
};

}  // namespace famenu
