#pragma once
// The warnings window "Warnings": the lines an operation collects while it runs, shown modally when it ends.
// "Cancel" asks the operation not to go on; "Close" lets it go on. Either discards the lines, so the next
// operation starts with an empty list. One instance; touching it loads it hidden.
//
// Its users: for each finding AddLine(text) and WarningsPending = true; at the end, when WarningsPending,
// ShowModal(), whose result tells that operation whether the user chose "Cancel".

#include <QDialog>

class QListWidget;
class QPushButton;

class frmWarnings : public QDialog {
    Q_OBJECT
public:
    static frmWarnings& Instance();
    static bool IsLoaded();
    static void Unload();
    // Shows the window modally; returns when "Cancel" or "Close" closed it: true for "Cancel".
    static bool ShowModal();

    QListWidget* List1 = nullptr;
    QPushButton* cmdCancel = nullptr; // hidden by users that offer no stopping
    QPushButton* cmdClose = nullptr;

    // Appends the text as the new last line.
    void AddLine(const QString& strText);

    void cmdCancel_Click();
    void cmdClose_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    frmWarnings();
    void Form_Load();
};
