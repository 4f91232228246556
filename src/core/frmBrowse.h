#pragma once
// The folder browser "Browse Directories": a folder list above a drive list; "Close" answers the open folder
// in BrowsedFolder (with one trailing "/"), "Cancel" leaves BrowsedFolder as it was.

#include <QDialog>
#include <QListWidget>

class QComboBox;
class QPushButton;

// A folder list: the open folder's ancestors from the root down, the open folder, then its subfolders.
// Activating an entry (double click, Enter) opens it.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);
    QString Path() const { return path_; }
    // False (nothing changes) when the folder cannot be read.
    bool SetPath(const QString& folder);

private:
    QString path_;
};

class frmBrowse : public QDialog {
    Q_OBJECT
public:
    explicit frmBrowse(QWidget* parent = nullptr);

    FolderList* Dir1 = nullptr;
    QComboBox* Drive1 = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Choosing a drive (as the drive list does when the user picks one).
    void Drive1_Change(const QString& drive);

private:
    void cmdClose_Click();
};
