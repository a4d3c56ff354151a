#pragma once
// The survey window: every account set and year of the server checked in one pass, read
// only, shown in a table with the rows needing repair first; the table can be copied, and
// a row opened in the main window.
#include "shared/messages.h"
#include "survey/account_year_survey.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QTableView;

namespace famenu {

class SurveyTableModel;

class SurveyWindow final : public QDialog {
    Q_OBJECT
public:
    SurveyWindow(QWidget* owner, DbConnection& connection, const RegionalDates& dates, Messages& messages);

signals:
    // "打开" or a double-click on a row whose values were all read; the window then closes.
    void accountYearChosen(const QString& accountId, const QString& fiscalYear);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Stage { Running, Finished, Cancelled, Interrupted };

    void buildControls();
    void runSlice();
    void stop(Stage stage);
    void showProgress();
    void copyTable();
    void openCurrentRow();
    void openRow(const QModelIndex& index);
    void updateOpenButton();

    Messages& messages_;
    AccountYearSurvey survey_;
    Stage stage_ = Stage::Running;
    QTimer slices_;
    SurveyTableModel* model_ = nullptr;
    QTableView* grdSurvey_ = nullptr;
    QLabel* lblSummary_ = nullptr;
    QProgressBar* prgSurvey_ = nullptr;
    QPushButton* cmdCopy_ = nullptr;
    QPushButton* cmdOpen_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace famenu
