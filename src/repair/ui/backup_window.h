#pragma once
// The last question before the repair statements run: has the data been backed up? Its
// button "立即备份…" takes the backup on the server, off the window's thread, with the
// server's progress and a cancel.
#include "db/db_connection.h"
#include "repair/server_backup.h"
#include "shared/messages.h"

#include <QDialog>
#include <string>
#include <thread>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace famenu {

// Its result is its answer: Accepted only when left through "确定", which the tick enables.
class BackupWindow final : public QDialog {
    Q_OBJECT
public:
    // connection: the open connection the backup uses, by nothing else while it runs.
    BackupWindow(QWidget* owner, DbConnection& connection, std::string accountDatabase, Messages& messages);
    ~BackupWindow() override;
    BackupWindow(const BackupWindow&) = delete;
    BackupWindow& operator=(const BackupWindow&) = delete;

    // "取消", Esc: while a backup runs they cancel it and the window stays.
    void reject() override;

protected:
    // The close box, likewise.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBackupControls();
    void backUp();
    void showProgress(const BackupProgress& progress);
    void finish(const BackupFiles* files, const std::string& failure);
    void showBackupArea(bool running);
    void cancelInBackground();
    void joinThreads();
    bool running() const { return worker_.joinable(); }

    ServerBackup backup_;
    std::string accountDatabase_;
    Messages& messages_;
    std::thread worker_;
    // The driver's cancel may wait for the call it ends: never on the window's thread.
    std::thread canceller_;
    bool tickedByBackup_ = false;  // the tick stands for the files of the last backup

    QCheckBox* confirmed_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* backUpNow_ = nullptr;
    QLabel* step_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelBackup_ = nullptr;
    QLabel* files_ = nullptr;
    QWidget* background_ = nullptr;
};

}  // namespace famenu
