#pragma once
// The "Add Item to Library" tool window: modeless, kept on top, one instance loaded on first use. It shows
// the bill grid's current item (the bill's row change writes it in) and its "Add Item" button copies that
// item, with the headings the library lacks, into the library of the bill window's lower grid.

#include "library/AddItemToLib.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class frmAddItemToLib : public QDialog {
    Q_OBJECT
public:
    // The one window, loaded when needed, made visible.
    static frmAddItemToLib& ShowDialog();
    static frmAddItemToLib* Current();

    AddItemToLib logic;

    QGroupBox* frmCode = nullptr;
    QLineEdit* txtCode = nullptr;
    QLineEdit* txtDescription = nullptr;
    QCheckBox* chkKeepParent = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The bill grid's row change: its code and description shown ("Bill Code").
    void ShowItem(const QString& code, const QString& description);
    // "Add Item" on the bill window's current item.
    void CopyItemToLibrary();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    frmAddItemToLib();
    void Form_Load();
};

// The CESMM rogue conversion of the current bill item: "Convert to Rogue 9", "Convert to Rogue 0" and
// "Cancel". Nothing in the program opens it.
class frmRogueConversion : public QDialog {
    Q_OBJECT
public:
    explicit frmRogueConversion(QWidget* parent = nullptr);
    QPushButton* cmdConvertRogue9 = nullptr;
    QPushButton* cmdConvertRogue0 = nullptr;
    QPushButton* cmdCancel = nullptr;
    // A convert button, by its index (the rogue digit 0 or 9).
    void cmdConvertRogue_Click(int index);
};
