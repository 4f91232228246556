#pragma once
// "Spell Check": walks the descriptions of the open bill word by word and stops at each word its word list
// does not hold, with the words that sound alike. Modeless and kept on top; the run (SpellSession,
// SpellCheck.h) waits for its buttons.

#include "tools/SpellCheck.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class frmSpellCheck : public QWidget {
    Q_OBJECT
public:
    explicit frmSpellCheck(QWidget* parent = nullptr);

    QLineEdit* txtWord = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdIgnore = nullptr;
    QPushButton* cmdInsert = nullptr; // "&Change"
    QPushButton* cmdSkip = nullptr;
    QPushButton* cmdSuggest = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPlainTextEdit* Text1 = nullptr; // the description under examination, hidden

    SpellSession& Session() { return session_; }
    // The whole run over the bill `ID`; returns when it is over.
    void InitSpell(const QString& ID);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void Connect();
    // Shows the session's state in the controls (their own change events held back).
    void ShowState();
    // Makes the window active with the word box focused, while the run waits for an answer.
    void TakeKeyboard();
    // Runs a button; clicks that arrive while one runs are passed over.
    template <typename F> void Press(F&& button);

    SpellSession session_;
    bool busy_ = false;
};

// The spell-check command past its check of the word list: a new window for the bill `ID`, shown, kept on
// top, and its run. While a run waits, a further command brings that window to the front instead.
void frmSpellCheck_Show(const QString& ID);
// The window whose run is waiting, or nullptr.
frmSpellCheck* RunningSpellCheck();
