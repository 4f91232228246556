/*
 * Walks the user from two file paths to a finished library, with SetCurrentStep as the one place
 * that changes page. Moving forward onto page 1 runs ProcessStep, which checks the paths and then
 * imports before SetCurrentStep returns. A refused or failed import goes back to page 0 with the
 * paths still in their boxes. A successful one stays on page 1 until Next is pressed, its notes
 * already placed on page 2. The buttons are disabled while the import runs, because its progress
 * callback processes events.
 */
#include "import/frmImportExcelLibrary.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "import/ExcelLibraryImport.h"
#include "import/ImportShared.h"
#include "platform/excel/SheetViewer.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/os/Os.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Takes positions in the form's design units, which Px converts, and returns the widget so that
// creating and placing it fit in one expression. Coordinates are relative to the widget's parent.
template <class W> W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return w;
}

QLabel* BoldLabel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Indexed by page number, so the entries must stay in page order and match the range
// SetCurrentStep accepts.
const char* const kInstructions[] = {
    "Select the Excel and Dunvary files and set all other options and click next...",
    "Please wait while the Excel file is converted to a Dunvary project...",
    "Import Complete!",
};

} // namespace

frmImportExcelLibrary::frmImportExcelLibrary(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImportExcelLibrary"));
    setWindowTitle(QStringLiteral("Import Excel Library"));
    setFixedSize(Px(7050), Px(5280) - Px(400)); // the client area under the caption
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);

    // The panel's height of 4880 is the 5280 less 400 of the fixed size above, so it fills the
    // left edge from top to bottom.
    auto* fraSide = Place(new QFrame(this), 0, 0, 2175, 4880);
    fraSide->setObjectName(QStringLiteral("fraSide"));
    // Without this the frame would not paint the white window colour set in its palette.
    fraSide->setAutoFillBackground(true);
    QPalette p = fraSide->palette();
    p.setColor(QPalette::Window, Qt::white);
    fraSide->setPalette(p);
    lblVersion = Place(new QLabel(" Version: " + os::VersionText(), fraSide), 0, 120, 2175, 255);
    lblInstructions = Place(new QLabel(fraSide), 120, 600, 1935, 3000);
    lblInstructions->setWordWrap(true);
    lblInstructions->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblInstructions->setFont(QFont(QStringLiteral("Verdana"), 8));

    // The three frames share one rectangle and SetCurrentStep shows one at a time. They must exist
    // before the BuildPage calls, which use them as parents. Across, 2295 leaves 120 after the
    // side panel's 2175, and 2295 + 4635 = 6930 leaves 120 before the right edge at 7050.
    for (int i = 0; i < 3; ++i) {
        fraSteps[i] = Place(new QFrame(this), 2295, 120, 4635, 4080);
        fraSteps[i]->setObjectName(QStringLiteral("fraSteps%1").arg(i));
    }
    BuildPage0();
    BuildPage1();
    BuildPage2();

    cmdBack = Place(new QPushButton(QStringLiteral("< &Back"), this), 3360, 4320, 1095, 375);
    cmdNext = Place(new QPushButton(QStringLiteral("&Next >"), this), 4560, 4320, 1095, 375);
    cmdCancel = Place(new QPushButton(QStringLiteral("&Cancel"), this), 5835, 4320, 1095, 375);
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return pressed in a path box then acts as Next.
    cmdNext->setDefault(true);
    // Comes last because it touches the buttons, the instructions and all the frames. The step is
    // already 0, so this lays out the page without processing it.
    SetCurrentStep(0);
}

void frmImportExcelLibrary::BuildPage0() {
    QFrame* page = fraSteps[0];
    Place(BoldLabel(page, QStringLiteral("Excel File:")), 0, 240, 4500, 255);
    txtStep1_ExcelFilePath = Place(new QLineEdit(page), 0, 540, 4080, 315);
    cmdStep1_BrowseExcel = Place(new QPushButton(QStringLiteral("..."), page), 4140, 525, 435, 345);
    Place(BoldLabel(page, QStringLiteral("Dunvary Library File:")), 0, 1140, 4500, 255);
    txtStep1_DunvaryFilePath = Place(new QLineEdit(page), 0, 1440, 4080, 315);
    cmdStep1_BrowseDunvary = Place(new QPushButton(QStringLiteral("..."), page), 4140, 1425, 435, 345);
    cmdStep1_BrowseExcel->setToolTip(QStringLiteral("Browse for the Excel file"));
    cmdStep1_BrowseDunvary->setToolTip(QStringLiteral("Browse for the library file"));
    connect(cmdStep1_BrowseExcel, &QPushButton::clicked, this, [this] { cmdStep1_BrowseExcel_Click(); });
    connect(cmdStep1_BrowseDunvary, &QPushButton::clicked, this, [this] { cmdStep1_BrowseDunvary_Click(); });
}

void frmImportExcelLibrary::BuildPage1() {
    lblProgressStatus = Place(BoldLabel(fraSteps[1], QStringLiteral("Please wait will we process your file")),
                              0, 1200, 4500, 255);
    // ImportXLlib overwrites this with the row number each time the import reports progress.
    lblCount = Place(new QLabel(QStringLiteral("0"), fraSteps[1]), 0, 1560, 4500, 255);
}

void frmImportExcelLibrary::BuildPage2() {
    auto* done = Place(
        BoldLabel(fraSteps[2],
                  QStringLiteral("Your Excel file has succesfully been imported into a Dunvary library.")),
        0, 1200, 4500, 700);
    done->setWordWrap(true);
    // The rows named may run longer than the page: the note scrolls rather than being cut.
    auto* area = Place(new QScrollArea(fraSteps[2]), 0, 2000, 4500, 1800);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label is kept as wide as the viewport, so its text wraps there and only its height can
    // outgrow the area. This is what lets the horizontal scroll bar stay off.
    area->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    lblPassedOver = new QLabel;
    lblPassedOver->setObjectName(QStringLiteral("lblPassedOver"));
    lblPassedOver->setWordWrap(true);
    lblPassedOver->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Lets the user copy the notes out of the wizard before closing it.
    lblPassedOver->setTextInteractionFlags(Qt::TextSelectableByMouse);
    area->setWidget(lblPassedOver);
}

// A step outside 0 to 2 is ignored, so callers may add or subtract one without checking. Back is
// open on page 1 alone, and page 2 offers nothing but Finish.
void frmImportExcelLibrary::SetCurrentStep(int s) {
    if (s < 0 || s >= 3) return;
    const int before = step_;
    step_ = s;
    cmdBack->setEnabled(s == 1);
    cmdNext->setEnabled(true);
    cmdNext->setText(s == 2 ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
    cmdCancel->setEnabled(s != 2);
    lblInstructions->setText(QString::fromLatin1(kInstructions[s]));
    for (QFrame* f : fraSteps)
        f->hide();
    fraSteps[s]->show();
    // Must stay the last statement, since ProcessStep can call back into this method to return to
    // page 0 and that inner layout has to stand. Going from 0 to 1 processes the page; the return
    // from 1 to 0 does not, so the nesting ends there.
    if (s > before) ProcessStep();
}

void frmImportExcelLibrary::cmdNext_Click() {
    // The caption set by SetCurrentStep decides what the button does, so the two texts must stay
    // identical.
    if (cmdNext->text() == QStringLiteral("&Finish")) {
        accept();
        return;
    }
    SetCurrentStep(step_ + 1);
}

void frmImportExcelLibrary::cmdBack_Click() {
    SetCurrentStep(step_ - 1);
}

void frmImportExcelLibrary::GoBack() {
    SetCurrentStep(step_ - 1);
}

// Page 1 is the only one with work to do. Going back after an import and pressing Next again runs
// the whole of it once more, including the question about an existing library.
void frmImportExcelLibrary::ProcessStep() {
    if (step_ != 1) return;
    // Trimming makes a box holding only spaces count as empty in the checks.
    const QString excelPath = txtStep1_ExcelFilePath->text().trimmed();
    const QString typed = txtStep1_DunvaryFilePath->text().trimmed();
    // A typed name is completed as the save dialog completes it, so that File > Open offers the library; the
    // workbook's own name stays as typed, to be refused.
    const QString libraryPath =
        xllib::SamePath(excelPath, typed)
            ? typed
            : ui::WithExtension(InDocumentFolder(typed, Setting(settings::keys::DefDlibs)),
                                QStringLiteral(".dvl"));
    if (!ValidatePaths(excelPath, libraryPath)) {
        GoBack();
        return;
    }
    // Written back only once the checks have passed, so the box shows the file that will really be
    // made, while a refused name stays as the user typed it.
    txtStep1_DunvaryFilePath->setText(libraryPath);
    lblCount->setText(QStringLiteral("0"));
    if (!ImportXLlib(excelPath, libraryPath)) GoBack();
}

// The empty paths are tested first so that each gets its own message, and the tests of an existing
// file come last because they need a usable path.
bool frmImportExcelLibrary::ValidatePaths(const QString& excelPath, const QString& libraryPath) {
    const QString validation = QStringLiteral("Validation");
    if (excelPath.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter the path for the Excel file."), ui::vbExclamation,
                   validation);
        return false;
    }
    if (libraryPath.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter the path for the Dunvary library file."), ui::vbExclamation,
                   validation);
        return false;
    }
    if (xllib::SamePath(excelPath, libraryPath)) {
        ui::MsgBox(QStringLiteral("The library file cannot be the Excel file itself."), ui::vbExclamation,
                   validation);
        return false;
    }
    // With no file at the path there is nothing to replace, so the remaining checks do not apply.
    if (!QFileInfo(libraryPath).isFile()) return true;
    // Tested before the question, so the user is not asked to agree to a replacement that would
    // then be refused.
    if (SaidReadOnly(libraryPath)) return false;
    if (ui::MsgBox(libraryPath + " already exists!\r\nDo you want to replace it?",
                   ui::vbYesNo + ui::vbExclamation, QStringLiteral("Library Exists")) == ui::vbNo)
        return false;
    if (jet::IsFileInUse(libraryPath)) {
        ui::MsgBox(FileOpenText(libraryPath), ui::vbExclamation, QStringLiteral("File Open"));
        return false;
    }
    return true; // the old library is replaced only when the new one is complete
}

// Runs the import to its end and returns true once the completion page's text is ready. On failure
// the user has been told by the time it returns false, and the caller only has to change the page.
bool frmImportExcelLibrary::ImportXLlib(const QString& sourceFile, const QString& destFile) {
    // DoEvents in the callback repaints the row count but also delivers clicks, so the buttons
    // must be off or one could change the page or start a second import from inside this one.
    SetBusy(true);
    const xllib::ImportOutcome o = xllib::ImportXLlib(sourceFile, destFile, [this](int row) {
        lblCount->setText(QString::number(row));
        ui::DoEvents();
    });
    SetBusy(false);
    if (o.ok) {
        QStringList notes = o.notes;
        // The note on what was passed over goes ahead of the other notes, and is left out when
        // empty so that no blank paragraph appears.
        if (const QString passedOver = xllib::PassedOverNote(o.passedOver); !passedOver.isEmpty())
            notes.prepend(passedOver);
        lblPassedOver->setText(notes.join(QStringLiteral("\n\n")));
        return true;
    }
    // Number 0 marks a failure whose description is fit to show as it stands; other numbers go
    // through the unexpected-error question.
    if (o.number == 0)
        ui::MsgBox(o.description, ui::vbExclamation, QStringLiteral("Import Excel Library"));
    else
        ShowUnexpectedError(o.number, o.description, QStringLiteral("ImportXLlib"));
    return false;
}

// Releasing the buttons does not simply enable them all: Back also needs page 1, as in
// SetCurrentStep. The path boxes need no handling because their page is hidden during the import.
void frmImportExcelLibrary::SetBusy(bool busy) {
    for (QPushButton* b : {cmdBack, cmdNext, cmdCancel, cmdStep1_BrowseExcel, cmdStep1_BrowseDunvary})
        b->setEnabled(!busy && (b != cmdBack || step_ == 1));
}

void frmImportExcelLibrary::cmdStep1_BrowseExcel_Click() {
    ui::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("Select Microsoft Excel Document to Import");
    dlg.Filter = QStringLiteral("Microsoft Excel (*.xls;*.xlsx)|*.xls;*.xlsx");
    dlg.CancelError = true;
    // A nonzero result, as after Cancel, leaves both boxes as they were.
    if (dlg.ShowOpen() != 0) return;
    txtStep1_ExcelFilePath->setText(dlg.FileName);
    // Replaces whatever library path was there, including one the user typed, so that the proposal
    // follows the newly chosen workbook.
    txtStep1_DunvaryFilePath->setText(xllib::ProposedLibraryPath(dlg.FileName));
}

void frmImportExcelLibrary::cmdStep1_BrowseDunvary_Click() {
    ui::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("Select Dunvary Library File Destination");
    dlg.Filter = QStringLiteral("Dunvary Libraries (*.dvl)|*.dvl");
    dlg.FileName = txtStep1_DunvaryFilePath->text();
    dlg.CancelError = true;
    dlg.ConfirmOverwrite = false; // the import asks about an existing library when it starts
    // A name typed without the extension still makes a library that File > Open offers.
    if (dlg.ShowSaveDocument(QStringLiteral(".dvl")) != 0) return;
    txtStep1_DunvaryFilePath->setText(dlg.FileName);
}

// The column is only stored; the view opened is the same for any value. Each call reads the
// workbook afresh from the path now in the box.
void frmImportExcelLibrary::SwitchToExcel(int column) {
    switchColumn_ = column;
    QString why;
    const QString path = txtStep1_ExcelFilePath->text().trimmed();
    if (path.isEmpty()) why = QStringLiteral("File path is missing.");
    std::shared_ptr<excel::Workbook> book;
    if (why.isEmpty()) book = excel::OpenWorkbook(path, &why);
    // One test covers a missing path, a workbook that did not open and one without a first sheet.
    // When no reason was given, the message falls back to the missing worksheet.
    if (!book || !book->Sheet(1)) {
        ui::MsgBox(why.isEmpty() ? "The workbook " + path + " has no worksheet." : why, ui::vbExclamation,
                   QStringLiteral("Import Excel Library"));
        return;
    }
    // As a child of the wizard the window stays usable while the wizard is modal. It is shown
    // without blocking and deletes itself when closed, so no pointer to it is kept.
    auto* view = new QDialog(this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QFileInfo(path).fileName());
    auto* sheet = new excel::SheetViewer(view);
    sheet->ShowSheet(*book->Sheet(1));
    (new QVBoxLayout(view))->addWidget(sheet);
    view->resize(800, 500);
    view->show();
}

// Static, since it uses nothing of the wizard. The technical details appear only after Yes; any
// other answer ends it.
void frmImportExcelLibrary::ShowUnexpectedError(int number, const QString& description,
                                                const QString& source) {
    if (ui::MsgBox(
            QStringLiteral("An unexpected error occured please inform your IT administrator or contact your "
                           "vendor!\r\n\r\nWould you like to see detailed error information?"),
            ui::vbYesNo + ui::vbExclamation, QStringLiteral("Unexpected Error")) != ui::vbYes)
        return;
    ui::MsgBox("Error Description:\r\n" + description + "\r\n\r\nError Number:\r\n" +
                   QString::number(number) + "\r\n\r\nError Source:\r\n" + source,
               ui::vbInformation, QStringLiteral("Detailed Error Information"));
}

void frmImportExcelLibrary_Show() {
    // The wizard lives on the stack and exec blocks until it is finished or cancelled. The result
    // is not needed, because the import has already done its work by then.
    frmImportExcelLibrary wizard(QApplication::activeWindow());
    wizard.exec();
}
