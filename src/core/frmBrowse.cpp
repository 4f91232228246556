/*
 * A dialog for choosing a folder. FolderList shows the chain from the root to the open folder,
 * then its subfolders; each row carries its full path, so activating one lists again from there.
 * The drive box goes through the same SetPath. Close leaves the result in the global
 * BrowsedFolder, while Cancel does not touch it, so a caller has to look at the dialog's result.
 */
#include "core/frmBrowse.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {

constexpr int kPathRole = Qt::UserRole;

QString Clean(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    // The path is copied out of the item before SetPath runs, because clear() there deletes the
    // item.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetPath(item->data(kPathRole).toString()); });
}

bool FolderList::SetPath(const QString& folder) {
    const QString path = Clean(folder);
    const QFileInfo info(path);
    // Tested before anything changes: on false the old path and rows stay as they were.
    if (!info.isDir() || !info.isReadable()) return false;
    path_ = path;
    clear();
    QStringList chain;
    // Climbs to the root, putting each parent in front: /home/ann gives "/", "/home", "/home/ann".
    for (QDir d(path);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        // The root has no file name, so its path is shown instead.
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + name, this);
        item->setData(kPathRole, p);
        ++depth;
    }
    // Must come before the subfolders are added, while the last row is still the open folder.
    setCurrentRow(count() - 1);
    const QStringList children =
        QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& child : children) {
        // The depth is now one past the open folder: below /home/ann it is 3, so each subfolder is
        // indented by 6 blanks.
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + child, this);
        item->setData(kPathRole, QDir(path).filePath(child));
    }
    return true;
}

frmBrowse::frmBrowse(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Browse Directories"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(vb::TwipsToPixels(4305), vb::TwipsToPixels(3765));

    Dir1 = new FolderList(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid()) drives << volume.rootPath();
    drives << QDir::rootPath();
    drives.removeDuplicates();
    drives.sort();
    Drive1->addItems(drives);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* lists = new QVBoxLayout;
    lists->addWidget(Dir1, 1);
    lists->addWidget(Drive1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    CenterForm(this);
    const QString current = QDir::currentPath();
    Dir1->SetPath(current);
    Drive1->setCurrentText(QStorageInfo(current).rootPath());

    // textActivated answers only the user's choice, so the setCurrentText calls do not run
    // Drive1_Change again.
    connect(Drive1, &QComboBox::textActivated, this, [this](const QString& drive) { Drive1_Change(drive); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmBrowse::Drive1_Change(const QString& drive) {
    // A drive has no current folder of its own here: the list opens at its root.
    if (!Dir1->SetPath(drive)) ui::MsgBox(QStringLiteral("Device unavailable"), ui::vbOKOnly);
    Drive1->setCurrentText(drive);
}

void frmBrowse::cmdClose_Click() {
    QString folder = Dir1->Path();
    // A root such as "/" already ends in the slash and must not get a second one.
    if (!folder.endsWith(u'/')) folder += u'/';
    BrowsedFolder = folder;
    accept();
}
