#include "survey/ui/survey_window.h"

#include "shared/handler_guard.h"
#include "shared/messages.h"
#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/text_conversion.h"
#include "shared/ui/twips.h"
#include "survey/ui/survey_table_model.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

// The reads run on this thread, in slices between the window's events: the program's one
// connection is used by the windows on this thread, and the driver's connection is not to be
// shared with a second one. A slice this short keeps the window answering.
constexpr qint64 kSliceMs = 10;

constexpr int kColumnWidthsTwips[] = {960, 2700, 960, 1500, 1500, 1440, 1350, 1440, 1740, 8400};

}  // namespace

SurveyWindow::SurveyWindow(QWidget* owner, DbConnection& connection, const RegionalDates& dates,
                           Messages& messages)
    : QDialog(owner), messages_(messages), survey_(connection, dates)
{
    setUpWindow(*this, Qt::Dialog, u"frmSurvey"_s, toQString(kApplicationTitle) + u"－全部检测"_s,
                u":/pictures/main_icon.png"_s);
    setFont(songFont(9));
    fixClientSizeInTwips(*this, 12000, 7200);
    buildControls();
    connect(&slices_, &QTimer::timeout, this, &SurveyWindow::runSlice);
    showProgress();
}

void SurveyWindow::buildControls()
{
    model_ = new SurveyTableModel(this);
    grdSurvey_ = new QTableView(this);
    grdSurvey_->setObjectName(u"grdSurvey"_s);
    grdSurvey_->setModel(model_);
    grdSurvey_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSurvey_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSurvey_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSurvey_->setWordWrap(false);
    grdSurvey_->verticalHeader()->hide();
    // Fixed row heights: the view never measures thousands of rows.
    grdSurvey_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdSurvey_->verticalHeader()->setDefaultSectionSize(grdSurvey_->fontMetrics().height() + 6);
    for (int column = 0; column < model_->columnCount(); ++column)
        grdSurvey_->setColumnWidth(column, twipsToPixelsX(*this, kColumnWidthsTwips[column]));
    placeInTwips(*grdSurvey_, {120, 120, 11760, 5640});

    lblSummary_ = addLabel(*this, u"lblSummary"_s, {}, {120, 5910, 11760, 255});
    prgSurvey_ = new QProgressBar(this);
    prgSurvey_->setObjectName(u"prgSurvey"_s);
    prgSurvey_->setFormat(u"%v / %m 个账套"_s);
    placeInTwips(*prgSurvey_, {120, 6510, 5400, 315});

    cmdCopy_ = addButton(*this, u"cmdCopy"_s, u"复制"_s, {6960, 6480, 1095, 375});
    cmdOpen_ = addButton(*this, u"cmdOpen"_s, u"打开"_s, {8160, 6480, 1095, 375});
    cmdCancel_ = addButton(*this, u"cmdCancel"_s, u"取消"_s, {9360, 6480, 1095, 375});
    QPushButton* close = addButton(*this, u"cmdClose"_s, u"关闭"_s, {10560, 6480, 1095, 375});
    withoutDefaultButton(*this);
    cmdOpen_->setEnabled(false);

    connect(cmdCopy_, &QPushButton::clicked, this, &SurveyWindow::copyTable);
    connect(cmdOpen_, &QPushButton::clicked, this, &SurveyWindow::openCurrentRow);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { stop(Stage::Cancelled); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdSurvey_, &QAbstractItemView::doubleClicked, this, &SurveyWindow::openRow);
    connect(grdSurvey_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SurveyWindow::updateOpenButton);
    // The whole table, wherever the focus is: the view's own copy would take one cell.
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &SurveyWindow::copyTable);
}

void SurveyWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (stage_ == Stage::Running && !slices_.isActive())
        slices_.start(0);
}

void SurveyWindow::runSlice()
{
    // No slice may start while a message box of this one is up.
    slices_.stop();
    QElapsedTimer clock;
    clock.start();
    const bool read = runHandler(messages_, [&] {
        do {
            if (auto row = survey_.step())
                model_->add(std::move(*row));
        } while (!survey_.finished() && clock.elapsed() < kSliceMs);
    });
    if (!read)
        stop(Stage::Interrupted);
    else if (survey_.finished())
        stop(Stage::Finished);
    else
        slices_.start(0);
    showProgress();
}

void SurveyWindow::stop(Stage stage)
{
    slices_.stop();
    stage_ = stage;
    showProgress();
}

void SurveyWindow::showProgress()
{
    const int accountSets = static_cast<int>(survey_.accountSetCount());
    // Until the account list is read its length is unknown: the bar shows that it is busy.
    prgSurvey_->setRange(0, survey_.accountSetCount() == 0 && stage_ == Stage::Running ? 0 : accountSets);
    prgSurvey_->setValue(static_cast<int>(survey_.accountSetsDone()));
    cmdCancel_->setEnabled(stage_ == Stage::Running);

    const QString summary = toQString(model_->table().summary());
    switch (stage_) {
        case Stage::Running:
            lblSummary_->setText(u"正在检测……"_s + summary);
            break;
        case Stage::Finished:
            lblSummary_->setText(summary);
            break;
        case Stage::Cancelled:
            lblSummary_->setText(u"检测已取消。"_s + summary);
            break;
        case Stage::Interrupted:
            lblSummary_->setText(u"检测已中断。"_s + summary);
            break;
    }
}

void SurveyWindow::copyTable()
{
    QApplication::clipboard()->setText(toQString(model_->table().text()));
}

void SurveyWindow::openCurrentRow()
{
    openRow(grdSurvey_->currentIndex());
}

void SurveyWindow::openRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const SurveyRow& row = model_->table().row(static_cast<std::size_t>(index.row()));
    if (!row.openable)
        return;
    slices_.stop();
    const QString accountId = toQString(row.accountId);
    const QString fiscalYear = toQString(row.fiscalYear);
    emit accountYearChosen(accountId, fiscalYear);
    accept();
}

void SurveyWindow::updateOpenButton()
{
    const QModelIndex current = grdSurvey_->currentIndex();
    cmdOpen_->setEnabled(current.isValid() &&
                         model_->table().row(static_cast<std::size_t>(current.row())).openable);
}

}  // namespace famenu
