#pragma once
// The "Create Report" dialog: the report's output option, printer template, page texts, collection and
// summary choices, extra rate columns and workbook header and footer texts of the open bill. It loads the
// project's stored options when it opens and stores them when it closes (ReportOptions holds the logic);
// it owns the state of a report run (ReportRunState).
//
// The main window's print command shows it modally on the current bill with ShowReportDialog.

#include "platform/jet/Jet.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/ui/UnloadingWindow.h"
#include "report/ReportOptions.h"
#include "report/ReportRunState.h"

#include <QDialog>
#include <QMap>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;

class frmReportPrint2 : public ui::UnloadingWindow<QDialog> {
    Q_OBJECT
public:
    // Builds the dialog and runs its load on the bill at `ID` (the current bill's path).
    explicit frmReportPrint2(const QString& ID, QWidget* parent = nullptr);
    ~frmReportPrint2() override;

    // Path of the bill being reported.
    QString ID;
    // "Select * from tblOptions" on the bill's connection, writable, while the dialog is loaded.
    jet::RecordsetPtr OptionsRecordset;

    QTabWidget* SSTab1 = nullptr;
    QComboBox* cboOutputOption = nullptr;
    QCheckBox* chkIncludePrimaryCode = nullptr;
    QLineEdit* txtPrinterTemplate = nullptr;
    QPushButton* cmdModify = nullptr;
    QLineEdit* txtReportHeading = nullptr;
    QLineEdit* txtFinalSummary = nullptr;
    QLineEdit* txtCollectionSummary = nullptr;
    QLineEdit* txtProjReference = nullptr;
    QCheckBox* chkIncludeSectionInfo = nullptr;
    QCheckBox* chkSuppressColHeading = nullptr;
    QCheckBox* chkIncludePrices = nullptr;
    QCheckBox* chkPageTotals = nullptr;
    QCheckBox* chkItemRate = nullptr;
    QCheckBox* chkCollSumm1 = nullptr;
    QCheckBox* chkCollSumm2 = nullptr;
    QComboBox* cboRepStyle = nullptr;
    QLabel* lblUnderlineText = nullptr;
    QLineEdit* txtUnderlineTextLevel = nullptr;
    QLineEdit* txtRepeatHeadingLevel = nullptr;
    QLineEdit* txtStartingPage = nullptr;
    QLineEdit* txtSectionText = nullptr;
    QCheckBox* chkPrintRef = nullptr;
    QPlainTextEdit* txtHeaderLeft = nullptr;
    QPlainTextEdit* txtHeaderCentre = nullptr;
    QPlainTextEdit* txtHeaderRight = nullptr;
    QPlainTextEdit* txtFooterLeft = nullptr;
    QPlainTextEdit* txtFooterCentre = nullptr;
    QPlainTextEdit* txtFooterRight = nullptr;
    std::array<QCheckBox*, 7> chkRate{}; // 2 to 6
    std::array<QLineEdit*, 7> txtRate{}; // 1 to 6
    QPushButton* cmdAbort = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPrint = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 2> StatusPanel{}; // the status bar's two panels
    ui::CommonDialog CommonDialog1;

    // The options as the controls show them (texts typed so far included).
    const ReportOptions& Options();
    ReportRunState& RunState() { return run_; }

    // A control's text as the dialog holds it, and typing one.
    QString ControlText(const QString& control) const;
    void TypeText(const QString& control, const QString& text);

    void LoadSettings();
    void SaveSettings();
    void cmdModify_Click();
    void cmdAbort_Click();
    void cmdClose_Click();
    // Runs the report of the chosen output option on a copy of the controls, with the controls locked but
    // Abort and Close, then closes the dialog. Nothing while a run is in progress.
    void cmdPrint_Click();
    // A run is in progress (Abort shows).
    bool Running() const;

    // Every close of the dialog unloads it: the options are stored, the run's template connection released
    // and the window's place kept. During a run a close asks the run to stop; the dialog closes when the
    // run has returned.
    void done(int result) override;

protected:
    // A dialog unloads in done(), which every way of closing it passes through.
    void closeEvent(QCloseEvent* e) override { QDialog::closeEvent(e); }

private:
    // Closing during a run asks the run to stop and keeps the dialog.
    bool QueryUnload() override;
    void Form_Unload() override;
    void BuildReportTab(QWidget* page);
    void BuildExcelTab(QWidget* page);
    void Wire();
    void Load();
    void ShowOptions(); // the option state into the widgets
    void TakeTexts();   // the widgets' texts into the option state
    void LockControls(bool running);
    // The template the run will print with is a file here: a bare name or another computer's path is
    // looked up in the templates folder; one still missing is named, and the standard template offered
    // (false when the user declines, or there is none: nothing is printed).
    bool TemplateOnThisComputer();
    // Says which file a template named by a path not on this computer is printed with (LocatedTemplate).
    void SayTemplateFoundByName(const QString& typed, const QString& used);
    // The bill's stored options, when another program held the bill as the dialog opened: read now, under
    // what the user has changed since. False, said, while the bill still cannot be read.
    bool ReadOptionsHeldAtLoad();

    ReportOptions opts_;
    ReportOptions opened_; // as the dialog showed them on opening: unchanged, a refusal loses nothing
    // The options shown while the bill's own could not be read; none once they are.
    std::optional<ReportOptions> shownWhileHeld_;
    ReportRunState run_;
    QMap<QString, QCheckBox*> checks_;
    QMap<QString, QWidget*> texts_;
};

// The print command: the dialog on the bill at `ID`, shown modally.
void ShowReportDialog(const QString& ID, QWidget* parent = nullptr);
