#pragma once
// "Find": looks for a text in the descriptions or primary codes of the open bill (or of the list its lower
// grid shows) and replaces text in the bill's descriptions. Modeless and kept on top; each find command
// opens a window of its own. The search itself is FindSession's (FindReplace.h).

#include "tools/FindReplace.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmFind : public QWidget {
    Q_OBJECT
public:
    explicit frmFind(QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr; // page 0 "Find", page 1 "Replace"
    // Find page
    QLineEdit* txtFind = nullptr;
    QComboBox* cboMatch = nullptr;
    QRadioButton* optDescription = nullptr;
    QRadioButton* optkPrimaryCode = nullptr;
    QRadioButton* optUpper = nullptr;
    QRadioButton* optLower = nullptr;
    QCheckBox* chkWholeWord1 = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCancel = nullptr;
    // Replace page
    QLineEdit* txtFind2 = nullptr;
    QLineEdit* txtReplace = nullptr;
    QComboBox* cboMatch2 = nullptr;
    QRadioButton* optDescription2 = nullptr;
    QRadioButton* optPrimaryCode2 = nullptr;
    QRadioButton* optUpper2 = nullptr;
    QRadioButton* optLower2 = nullptr; // never shown
    QCheckBox* chkWholeWord0 = nullptr;
    QPushButton* cmdFind2 = nullptr;
    QPushButton* cmdCancel2 = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdReplaceAll = nullptr;

    FindSession& Session() { return session_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* BuildFindPage();
    QWidget* BuildReplacePage();
    void Connect();
    FindSession::Inputs FindInputs() const;
    FindSession::Inputs ReplaceInputs() const;
    // Runs one command; clicks that arrive while one runs (its messages and event pumps) are passed over.
    template <typename F> void Run(F&& command);
    void ShowUpper(bool upper);
    void WholeWordClicked(bool on);

    FindSession session_;
    bool busy_ = false;
    bool centred_ = false;
};

// The find command: a new Find window, shown and kept on top.
frmFind* frmFind_Show();
