#pragma once
// "Copy Items": the confirmation of a copy of bill items within the bill. It shows what is about to be
// copied, offers new classification values for the copies ("Copy to", each list headed by "As original")
// and holds the options "Copy Dims", "Copy Rates" and "Copy and Rogue", which it keeps in CopyDimsFlag,
// CopyRatesFlag and CopyRogueSetting (the last also in the setting "copyrogue"). Loaded at its first use and
// then only hidden, so its boxes keep their state from one copy to the next; its lists are read afresh from
// the open project at every showing.

#include "platform/jet/Jet.h"
#include "transfer/clsCopyItem.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class frmCopyMessage : public QDialog {
    Q_OBJECT
public:
    static frmCopyMessage& Instance();
    static bool IsLoaded();

    // Fills the lists from the project on `conData`, sets the message and the five boxes, hides "Copy Rates"
    // when `units` is empty text, and shows the dialog modally. True after OK, with `targets` read back.
    bool Ask(const QString& message, CopyTargets& targets, const QVariant& units,
             const jet::ConnectionPtr& conData);
    // The five lists filled from the project's classification tables (read-only), "As original" first.
    void FillLists(const jet::ConnectionPtr& conData);

    QLabel* lblMessage = nullptr;
    QComboBox* cboElement = nullptr;
    QComboBox* cboLocation = nullptr;
    QComboBox* cboGroup = nullptr;
    QComboBox* cboBill = nullptr;
    QComboBox* cboPlot = nullptr;
    QCheckBox* chkIncludeDims = nullptr;
    QCheckBox* chkIncludeRates = nullptr;
    QCheckBox* chkRogue = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

    void chkIncludeDims_Click();
    void chkIncludeRates_Click();
    void chkRogue_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    frmCopyMessage();
    void Form_Load();
    bool answer_ = false;
};

// The copier's questions answered by the windows: "Copy Items" here, the warnings by `showWarnings`.
class CopyItemsWindows : public CopyItemsUi {
public:
    explicit CopyItemsWindows(std::function<void(const QStringList&)> showWarnings)
        : showWarnings_(std::move(showWarnings)) {}
    bool ConfirmCopy(const QString& message, CopyTargets& targets, const QVariant& units,
                     const jet::ConnectionPtr& conData) override {
        return frmCopyMessage::Instance().Ask(message, targets, units, conData);
    }
    void ShowWarnings(const QStringList& lines) override { showWarnings_(lines); }

private:
    std::function<void(const QStringList&)> showWarnings_;
};
