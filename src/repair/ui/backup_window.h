#pragma once
// The last question before the repair statements run: has the data been backed up?
#include "repair/repair_fa.h"

#include <QDialog>

namespace famenu {

// Its result is its answer: Accepted only when left through "确定", which the tick enables.
class BackupWindow final : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* owner);
};

// Shows a fresh backup window modally each time the repair asks.
class ModalBackupConfirmation final : public BackupConfirmation {
public:
    explicit ModalBackupConfirmation(QWidget* owner) : owner_(owner) {}
    bool confirmBackup() override;

private:
    QWidget* owner_;
};

}  // namespace famenu
