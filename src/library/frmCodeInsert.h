#pragma once
// "Automatic Code insertion": the modeless, topmost dialog in which the user types library codes, a
// quantity and the classification of new items, and inserts code after code into the open bill. It shows the
// rogue and "Replace *" dialogs for the walk.

#include "transfer/InsertCode.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmCodeInsert : public QWidget, public CodeInsertDialogs {
    Q_OBJECT
public:
    explicit frmCodeInsert(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* txtCode = nullptr;
    QLineEdit* txtQty = nullptr;
    QComboBox* cboElement = nullptr;
    QComboBox* cboLocation = nullptr;
    QComboBox* cboGroup = nullptr;
    QPushButton* cmdInsertCode = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* txtUseCode = nullptr; // hidden: the use-code the rogue dialog handed back
    QGroupBox* fraOptions = nullptr; // hidden "Insert Options"
    QRadioButton* optPrimary = nullptr;
    QRadioButton* optSecondary = nullptr;

    void cmdInsertCode_Click();

    // ---- The walk's dialogs ----
    std::optional<RogueDetails> EnterRogue(const QString& code, bool showUnits) override;
    std::optional<QString> ReplaceStar(const QString& description) override;
    void HideCodeInsert() override { hide(); }
    void ShowCodeInsert() override;

protected:
    void changeEvent(QEvent* e) override;

private:
    void BuildControls();
    void Form_Load();
    void Form_Activate();
};

// Shows the one code-insertion dialog (loading it first when needed), modeless and on top.
void frmCodeInsert_Show();
// The loaded dialog, or nullptr.
frmCodeInsert* CodeInsertWindow();
// Closes it; nothing when none is loaded.
void frmCodeInsert_Unload();
