#include "repair/ui/backup_window.h"

#include "shared/ui/controls.h"
#include "shared/ui/fonts.h"
#include "shared/ui/qt_compat.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace famenu {

BackupWindow::BackupWindow(QWidget* owner) : QDialog(owner)
{
    setUpWindow(*this, Qt::Dialog, u"Dialog"_s, u"备份提示"_s, u":/pictures/backup_icon.png"_s);
    fixClientSizeInTwips(*this, 6030, 2820);

    addPicture(*this, u"Image1"_s, u":/pictures/backup.png"_s, {30, 30, 2835, 1905});
    addPicture(*this, u"Background"_s, u":/pictures/background.png"_s, {0, 0, 6030, 2820});

    QLabel* heading = addLabel(*this, u"Label1"_s, u"重要提示："_s, {2880, 750, 1275, 240});
    heading->setFont(songFont(12, true));
    setTextColour(*heading, Qt::red);
    heading->adjustSize();
    QLabel* warning =
        addLabel(*this, u"Label2"_s, u"    执行该操作将对后台数据库进行修改！请确认您已经做好数据备份！"_s,
                 {2940, 1230, 2910, 360});
    warning->setWordWrap(true);
    setTextColour(*warning, Qt::red);

    auto* confirmed = new QCheckBox(u"已确认做好数据备份"_s, this);
    confirmed->setObjectName(u"Check1"_s);
    placeInTwips(*confirmed, {2880, 1860, 2085, 285});
    QPushButton* ok = addButton(*this, u"OKButton"_s, u"确定"_s, {3330, 2370, 1215, 375});
    ok->setEnabled(false);
    QPushButton* cancel = addButton(*this, u"CancelButton"_s, u"取消"_s, {4740, 2370, 1215, 375});
    withoutDefaultButton(*this);

    connect(confirmed, &QCheckBox::toggled, ok, &QPushButton::setEnabled);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ModalBackupConfirmation::confirmBackup()
{
    return (new BackupWindow(owner_))->exec() == QDialog::Accepted;
}

}  // namespace famenu
