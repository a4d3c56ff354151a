/*
 * Shows the confirmation dialog before a repair: a red warning, a tick that enables "确定", and
 * "取消". "立即备份…" runs ServerBackup::run on worker_, while progress and the result return to the
 * window's thread as queued calls to showProgress and finish. A cancel goes through canceller_ so
 * that the driver's cancel never blocks the window. running() holds as long as worker_ has not
 * been joined, and finish joins it. While a backup runs, showBackupArea disables every other
 * control and grows the window, sized in twips, to show the progress and later the files.
 */
#include "repair/ui/backup_window.h"

#include "shared/handler_guard.h"
#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"
#include "shared/ui/stretched_picture.h"
#include "shared/ui/text_conversion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace famenu {
namespace {

// The window's client size in twips.
constexpr int kWidth = 6030;
constexpr int kHeight = 2820;
// Below the buttons while a backup runs or after one: the progress, then the files.
constexpr int kBackupAreaHeight = 960;

}  // namespace

BackupWindow::BackupWindow(QWidget* owner, DbConnection& connection, std::string accountDatabase,
                           Messages& messages)
    : QDialog(owner),
      backup_(connection, accountDatabase),
      accountDatabase_(std::move(accountDatabase)),
      messages_(messages)
{
    setUpWindow(*this, Qt::Dialog, u"Dialog"_s, u"备份提示"_s, u":/pictures/backup_icon.png"_s);
    fixClientSizeInTwips(*this, kWidth, kHeight);

    addPicture(*this, u"Image1"_s, u":/pictures/backup.png"_s, {30, 30, 2835, 1905});
    background_ = addPicture(*this, u"Background"_s, u":/pictures/background.png"_s, {0, 0, kWidth, kHeight});

    QLabel* heading = addLabel(*this, u"Label1"_s, u"重要提示："_s, {2880, 750, 1275, 240});
    heading->setFont(songFont(12, true));
    setTextColour(*heading, Qt::red);
    heading->adjustSize();
    QLabel* warning =
        addLabel(*this, u"Label2"_s, u"    执行该操作将对后台数据库进行修改！请确认您已经做好数据备份！"_s,
                 {2940, 1230, 2910, 360});
    warning->setWordWrap(true);
    setTextColour(*warning, Qt::red);

    confirmed_ = new QCheckBox(u"已确认做好数据备份"_s, this);
    confirmed_->setObjectName(u"Check1"_s);
    placeInTwips(*confirmed_, {2880, 1860, 2085, 285});
    ok_ = addButton(*this, u"OKButton"_s, u"确定"_s, {3330, 2370, 1215, 375});
    ok_->setEnabled(false);
    cancel_ = addButton(*this, u"CancelButton"_s, u"取消"_s, {4740, 2370, 1215, 375});
    buildBackupControls();
    withoutDefaultButton(*this);

    connect(confirmed_, &QCheckBox::toggled, ok_, &QPushButton::setEnabled);
    // A change of the tick by hand means it no longer stands for a backup's files.
    connect(confirmed_, &QCheckBox::toggled, this, [this] { tickedByBackup_ = false; });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &BackupWindow::reject);
}

BackupWindow::~BackupWindow()
{
    // A window deleted while its backup runs (the program ending) must not leave the thread
    // working on the connection.
    if (running())
        backup_.cancel();
    // Waits for the worker after the cancel, since its thread uses backup_ and this window.
    joinThreads();
}

void BackupWindow::joinThreads()
{
    // Both threads are joined at the end of each run, so the next run can start new ones.
    if (worker_.joinable())
        worker_.join();
    if (canceller_.joinable())
        canceller_.join();
}

void BackupWindow::cancelInBackground()
{
    // One cancel thread per run; further requests do nothing.
    if (!canceller_.joinable())
        canceller_ = std::thread([this] { backup_.cancel(); });
}

void BackupWindow::buildBackupControls()
{
    backUpNow_ = addButton(*this, u"cmdBackupNow"_s, u"立即备份…"_s, {120, 2370, 1455, 375});
    connect(backUpNow_, &QPushButton::clicked, this, &BackupWindow::backUp);

    step_ = addLabel(*this, u"labBackupStep"_s, {}, {120, 2880, 5790, 255});
    progress_ = new QProgressBar(this);
    progress_->setObjectName(u"prgBackup"_s);
    progress_->setRange(0, 100);
    placeInTwips(*progress_, {120, 3210, 4455, 300});
    cancelBackup_ = addButton(*this, u"cmdBackupCancel"_s, u"取消"_s, {4740, 3180, 1215, 375});
    connect(cancelBackup_, &QPushButton::clicked, this, [this] {
        // Disabled first, so that showProgress stops overwriting "正在取消…".
        cancelBackup_->setEnabled(false);
        step_->setText(u"正在取消…"_s);
        cancelInBackground();
    });
    // The paths, for the user to copy.
    files_ = addLabel(*this, u"labBackupFiles"_s, {}, {120, 2880, 5790, kBackupAreaHeight - 120});
    files_->setWordWrap(true);
    files_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    for (QWidget* control : {static_cast<QWidget*>(step_), static_cast<QWidget*>(progress_),
                             static_cast<QWidget*>(cancelBackup_), static_cast<QWidget*>(files_)})
        control->hide();
}

void BackupWindow::showBackupArea(bool runningNow)
{
    // Grows the window by the backup area while a backup runs.
    fixClientSizeInTwips(*this, kWidth, kHeight + kBackupAreaHeight);
    if (!runningNow && !files_->text().isEmpty()) {
        // Long server paths wrap: the window grows to show every line.
        const QRect box = toPixels(*this, {120, 2880, 5790, 0});
        files_->setGeometry(box.x(), box.y(), box.width(), files_->heightForWidth(box.width()));
        // The window grows to fit the label but never shrinks below the size with the backup area.
        setFixedSize(width(), std::max(height(), files_->geometry().bottom() + twipsToPixelsY(*this, 120)));
    }
    background_->setGeometry(0, 0, width(), height());
    step_->setVisible(runningNow);
    progress_->setVisible(runningNow);
    cancelBackup_->setVisible(runningNow);
    files_->setVisible(!runningNow && !files_->text().isEmpty());
    // Nothing else may use the connection while the backup does: the repair least of all.
    for (QWidget* control : {static_cast<QWidget*>(confirmed_), static_cast<QWidget*>(ok_),
                             static_cast<QWidget*>(cancel_), static_cast<QWidget*>(backUpNow_)})
        control->setEnabled(!runningNow);
    // After the loop, "确定" again follows the tick.
    ok_->setEnabled(!runningNow && confirmed_->isChecked());
    // A run without files returns the window to its first size.
    if (!runningNow && files_->text().isEmpty())
        fixClientSizeInTwips(*this, kWidth, kHeight);
}

void BackupWindow::backUp()
{
    // A second click while a backup runs is ignored.
    if (running())
        return;
    bool ask = false;
    // shiftsDifferentialBase asks the server and can throw DbError; when runHandler returns false,
    // no backup starts.
    if (!runHandler(messages_, [&] { ask = backup_.shiftsDifferentialBase(); }))
        return;
    // Only Yes goes on; No is the default answer.
    if (ask && messages_.show(std::string(kSqlServer2000BackupQuestion), MessageStyle::YesNoDefaultNo) !=
                   MessageAnswer::Yes)
        return;

    // Nothing of an earlier backup may pass for this one's result: its paths go, and a tick
    // that stood for its files.
    files_->clear();
    if (tickedByBackup_)
        confirmed_->setChecked(false);
    progress_->setValue(0);
    step_->setText({});
    cancelBackup_->setEnabled(true);
    showBackupArea(true);
    cancelBackup_->setFocus();
    // Here, not in the thread: an Esc straight after the click must not be forgotten.
    backup_.forgetCancel();
    // The thread uses this window; the destructor and finish join it.
    worker_ = std::thread([this] {
        // Everything the thread learns goes to the window's thread as a queued call.
        const auto onProgress = [this](const BackupProgress& progress) {
            QMetaObject::invokeMethod(
                this, [this, progress] { showProgress(progress); }, Qt::QueuedConnection);
        };
        try {
            // run throws only BackupFailure; catching std::exception still passes on any other
            // text.
            const BackupFiles files = backup_.run(onProgress);
            QMetaObject::invokeMethod(
                this, [this, files] { finish(&files, {}); }, Qt::QueuedConnection);
        } catch (const std::exception& failure) {
            const std::string text = failure.what();
            QMetaObject::invokeMethod(
                this, [this, text] { finish(nullptr, text); }, Qt::QueuedConnection);
        }
    });
}

void BackupWindow::showProgress(const BackupProgress& progress)
{
    progress_->setValue(progress.percent);
    if (cancelBackup_->isEnabled())
        step_->setText(toQString(progress.step));
}

void BackupWindow::finish(const BackupFiles* files, const std::string& failure)
{
    // Posting this call is the worker's last act, so the join waits only for the thread to return;
    // the cancel thread is joined too.
    joinThreads();
    if (files != nullptr) {
        files_->setText(u"备份文件（服务器上的完整路径）：\nQMSYSTEM：%1\n%2：%3"_s.arg(
            toQString(files->systemDatabase), toQString(accountDatabase_),
            toQString(files->accountDatabase)));
    }
    showBackupArea(false);
    if (files != nullptr) {
        // As a tick by hand: the user may still take it back.
        confirmed_->setChecked(true);
        tickedByBackup_ = true;
        ok_->setFocus();
    } else {
        backUpNow_->setFocus();
        // The failure is shown after the window has returned to its size without files.
        messages_.show(failure, MessageStyle::ExclamationOk);
    }
}

void BackupWindow::reject()
{
    if (running()) {
        // While a backup runs, this goes through the cancel button; after the first cancel that
        // button is disabled, and the click does nothing.
        cancelBackup_->click();
        return;
    }
    QDialog::reject();
}

void BackupWindow::closeEvent(QCloseEvent* event)
{
    if (running()) {
        // The close is refused, so the window stays open until the run ends.
        event->ignore();
        cancelBackup_->click();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace famenu
