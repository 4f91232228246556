/*
 * Runs a four-page dialog that takes a workbook and a project path, maps sheet columns to eight
 * bill fields, imports the rows and shows the result. SetCurrentStep is the hub: it swaps the
 * pages, and moving forward triggers that page's work through ProcessStep, which may itself call
 * SetCurrentStep to send the user back or on. The import object does the reading and writing,
 * while the dialog serves as its sheet view. A cell clicked in that view travels through the
 * import object and comes back as SelectionChanged, which sets the heading row or a field's column
 * according to the current page.
 */
#include "import/frmExcelImportMap.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "import/ImportShared.h"
#include "platform/excel/SheetViewer.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace {

const QString kTitle = QStringLiteral("Dunvary");
const QString kSwitchTip = QStringLiteral(
    "Not sure which column to choose? Click here to switch to excel and select it on the sheet...");

// Positions and sizes throughout the form are given in twips, 1440 to the inch, and become pixels
// only here and in the setFixedSize call, so new controls must be given in twips too.
QRect TwipsRect(int left, int top, int width, int height) {
    return {vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width),
            vb::TwipsToPixels(height)};
}

// Returns the widget with its own type, so that creating, naming and placing a control fit in one
// expression. Ownership comes from the parent the caller gave the constructor, not from here.
template <class W> W* PlaceNamed(W* w, const QString& name, int left, int top, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(TwipsRect(left, top, width, height));
    return w;
}

// The height is always one line of 255 twips and word wrap is off. A caller with longer text turns
// wrapping on and sets the geometry again, as the progress and completion pages do.
QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width, bool bold = false) {
    auto* l = PlaceNamed(new QLabel(text, parent), QString(), left, top, width, 255);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QString Instructions(int step) {
    switch (step) {
    case 0:
        return QStringLiteral(
            "Select the Excel and Dunvary files and set all other options and click next...");
    case 1:
        return QStringLiteral(
            "Select the Excel columns that correspond to the Dunvary columns...\r\n\r\nTIP: If "
            "your not sure which column to select then click the button next to the list and "
            "select the column on the Excel sheet.");
    case 2:
        return QStringLiteral("Please wait while the Excel file is converted to a Dunvary project...");
    default:
        return QStringLiteral("Import Complete!");
    }
}

// The version is packed as major * 10000 + minor * 100 + revision. For example, 20513 gives 20513
// / 10000 = 2, 205 % 100 = 5 and 20513 % 100 = 13, shown as 2.5.13 without padding zeros.
QString VersionText() {
    return QStringLiteral(" Version: %1.%2.%3")
        .arg(VersionNumber / 10000)
        .arg(VersionNumber / 100 % 100)
        .arg(VersionNumber % 100);
}

// The absolute paths are compared first because they also work for files that do not exist yet.
// The canonical paths catch one file reached by two routes, such as a symbolic link. Both files
// must exist for that, since Qt returns an empty canonical path for a missing file and two missing
// files would otherwise compare equal.
bool SameFileTrimmed(const QString& a, const QString& b) {
    const QFileInfo fa(a.trimmed()), fb(b.trimmed());
    return fa.absoluteFilePath() == fb.absoluteFilePath() ||
           (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

} // namespace

frmExcelImportMap::frmExcelImportMap(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExcelImportMap"));
    setWindowTitle(QStringLiteral("Excel Import Map"));
    // A fixed border and no control box: Cancel and Finish are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(vb::TwipsToPixels(6825), vb::TwipsToPixels(5205));
    BuildSide();
    BuildPage0();
    BuildPage1();
    BuildPages2And3();
    cmdBack = PlaceNamed(new QPushButton(QStringLiteral("< &Back"), this), "cmdBack", 3120, 4440, 1095, 375);
    cmdNext = PlaceNamed(new QPushButton(QStringLiteral("&Next >"), this), "cmdNext", 4260, 4440, 1095, 375);
    cmdCancel =
        PlaceNamed(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel", 5520, 4440, 1095, 375);
    // Back never repeats a page's work, because SetCurrentStep processes a page only when the step
    // number rises.
    connect(cmdBack, &QPushButton::clicked, this, [this] { SetCurrentStep(currentStep_ - 1); });
    // One button serves as Next and Finish, and its caption is what tells them apart. The text
    // compared here must stay identical to the one SetCurrentStep assigns on the last page, or
    // Finish would merely ask for step 4, which is ignored.
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        if (cmdNext->text() == QLatin1String("&Finish"))
            accept();
        else
            SetCurrentStep(currentStep_ + 1);
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This needs the pages and the three buttons to exist, so it follows their construction.
    SetCurrentStep(0);
    // The handlers connected in BuildPage0 use this object, so nothing may change the two path
    // boxes before it is created. The dialog is its parent and deletes it.
    xlImport = new clsImport(this);
    xlImport->SetSheetView(this);
    connect(xlImport, &clsImport::WorksheetSelectionChange, this, &frmExcelImportMap::SelectionChanged);
    connect(xlImport, &clsImport::ImportProgressUpdate, this, &frmExcelImportMap::ProgressUpdate);
    lblVersion->setText(VersionText());
    CommonDialog1.CancelError = true;
}

frmExcelImportMap::~frmExcelImportMap() {
    // The import outlives this part of the wizard (a child, deleted with the dialog's children).
    xlImport->SetSheetView(nullptr);
}

excel::SheetViewer* frmExcelImportMap::Viewer() const {
    return viewer_;
}

// Called by the import object, normally as a result of SwitchToExcel. The window is made once and
// then reused, so the title of the first call stays until CloseSheet.
void frmExcelImportMap::PresentSheet(const excel::Worksheet& sheet, const QString& title) {
    if (!viewer_) {
        // Having the wizard as parent keeps the sheet usable while the wizard runs modally, since
        // Qt does not block a modal dialog's own child windows. The Window flag below makes it a
        // separate window instead of a widget drawn inside the dialog.
        viewer_ = new excel::SheetViewer(this);
        viewer_->setWindowFlags(Qt::Window);
        viewer_->setWindowTitle(title);
        connect(viewer_.data(), &excel::SheetViewer::SelectionChange, xlImport, &clsImport::SelectCell);
        viewer_->resize(900, 600);
    }
    // The sheet belongs to the page that asked for it last. Opened on page 0 and asked for again
    // on page 1, it belongs to page 1 and no longer reappears on a return to page 0.
    viewerPage_ = currentStep_;
    RefillSheet(sheet);
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
}

void frmExcelImportMap::RefillSheet(const excel::Worksheet& sheet) {
    if (!viewer_) return;
    // Filling the view moves its current cell; that is no choice of the user's.
    const QSignalBlocker quiet(viewer_.data());
    viewer_->ShowSheet(sheet);
}

// After this there is no viewer, and the next PresentSheet makes a new one.
void frmExcelImportMap::CloseSheet() {
    delete viewer_;
}

// Hiding keeps the window and its contents for a later return. Whether it was visible is noted
// first, so that a sheet the user had closed is not reopened by ReturnSheetOfPage.
void frmExcelImportMap::LeaveSheetOfPage(int page) {
    if (!viewer_ || page != viewerPage_) return;
    viewerLeftOpen_ = viewer_->isVisible();
    viewer_->hide();
}

void frmExcelImportMap::ReturnSheetOfPage(int page) {
    if (viewer_ && page == viewerPage_ && viewerLeftOpen_) viewer_->show();
}

void frmExcelImportMap::BuildSide() {
    fraSide = PlaceNamed(new QWidget(this), "fraSide", 0, 0, 2175, 5205);
    // A plain child widget does not paint its background by default; without this the white set in
    // the palette would not show.
    fraSide->setAutoFillBackground(true);
    QPalette p = fraSide->palette();
    p.setColor(QPalette::Window, Qt::white);
    fraSide->setPalette(p);
    lblVersion = PlaceNamed(new QLabel(fraSide), "lblVersion", 120, 4560, 1935, 255);
    lblInstructions = PlaceNamed(new QLabel(fraSide), "lblInstructions", 120, 1320, 1935, 3000);
    lblInstructions->setWordWrap(true);
    lblInstructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInstructions->setFont(QFont(QStringLiteral("Verdana"), 8));
}

void frmExcelImportMap::BuildPage0() {
    // All four pages share this same rectangle to the right of the side panel, which ends at 2175.
    // Only one may be visible at a time, and SetCurrentStep sees to that.
    QWidget* page = fraSteps[0] = PlaceNamed(new QWidget(this), "fraSteps0", 2295, 120, 4410, 4200);
    Label(page, QStringLiteral("Excel File:"), 0, 0, 4200);
    txtStep1_ExcelFilePath = PlaceNamed(new QLineEdit(page), "txtStep1_ExcelFilePath", 0, 270, 3960, 315);
    cmdStep1_BrowseExcel =
        PlaceNamed(new QPushButton(QStringLiteral("..."), page), "cmdStep1_BrowseExcel", 4020, 270, 375, 315);
    Label(page, QStringLiteral("Dunvary Project File:"), 0, 720, 4200);
    txtStep1_DunvaryFilePath = PlaceNamed(new QLineEdit(page), "txtStep1_DunvaryFilePath", 0, 990, 3960, 315);
    cmdStep1_BrowseDunvary = PlaceNamed(new QPushButton(QStringLiteral("..."), page),
                                        "cmdStep1_BrowseDunvary", 4020, 990, 375, 315);
    Label(page, QStringLiteral("Get Column Headers from Row:"), 0, 1500, 4200);
    cboStep1_HeaderRow = PlaceNamed(new QComboBox(page), "cboStep1_HeaderRow", 0, 1770, 2600, 315);
    // Each entry's index equals its row number, with 0 for no heading row. SelectionChanged passes
    // a sheet row straight in as an index, so no entry may be inserted, removed or sorted without
    // changing it as well.
    cboStep1_HeaderRow->addItem(QStringLiteral("<Don't Get Column Headers>"), 0);
    // A table may start well down its sheet, below titles and notes.
    for (int r = 1; r <= 100; ++r)
        cboStep1_HeaderRow->addItem(QString::number(r), r);
    // The first row is chosen to start with: leaving the page with no row chosen could only fail.
    cboStep1_HeaderRow->setCurrentIndex(1);
    // Index 8 is the button for the heading row; 0 to 7 belong to the fields on the column page.
    cmdSwitchToExcel[8] =
        PlaceNamed(new QPushButton(QStringLiteral("XL"), page), "cmdSwitchToExcel8", 2660, 1770, 375, 315);
    cmdSwitchToExcel[8]->setToolTip(kSwitchTip);
    Label(page, QStringLiteral("Worksheet"), 0, 2280, 1200);
    txtWorksheet = PlaceNamed(new QLineEdit(QStringLiteral("1"), page), "txtWorksheet", 1260, 2250, 600, 315);
    txtWorksheet->setAlignment(Qt::AlignRight);
    chkRatesOnly = PlaceNamed(new QCheckBox(QStringLiteral("Import rates only"), page), "chkRatesOnly", 0,
                              2760, 2600, 255);
    chkRatesOnly->hide();
    // The import object follows the boxes as they are typed in, because the XL button can open the
    // workbook before EnterMapping has checked or stored the paths.
    connect(txtStep1_ExcelFilePath, &QLineEdit::textChanged, this,
            [this](const QString& t) { xlImport->XLFilePath = t; });
    connect(txtStep1_DunvaryFilePath, &QLineEdit::textChanged, this,
            [this](const QString& t) { xlImport->ProjectFilePath = t; });
    connect(cmdStep1_BrowseExcel, &QPushButton::clicked, this, &frmExcelImportMap::BrowseExcel);
    connect(cmdStep1_BrowseDunvary, &QPushButton::clicked, this, &frmExcelImportMap::BrowseDunvary);
    connect(cmdSwitchToExcel[8], &QPushButton::clicked, this, [this] { SwitchToExcel(8); });
}

void frmExcelImportMap::BuildPage1() {
    QWidget* page = fraSteps[1] = PlaceNamed(new QWidget(this), "fraSteps1", 2295, 120, 4410, 4200);
    const auto& names = clsImport::FieldNames();
    // The index k ties together the field name, the list, its button and its entry in picks_.
    // RunImport reads the lists by the same numbers, so the order of FieldNames must not change on
    // its own. Rows are 480 twips apart: the last, k = 7, starts at 60 + 3360 = 3420 and ends at
    // 3735, within the page's 4200.
    for (int k = 0; k < 8; ++k) {
        const int top = 60 + k * 480;
        Label(page, names[size_t(k)] + ":", 0, top + 30, 1200, true);
        cboStep2_Fields[size_t(k)] =
            PlaceNamed(new QComboBox(page), QString("cboStep2_Fields%1").arg(k), 1260, top, 2520, 315);
        cmdSwitchToExcel[size_t(k)] = PlaceNamed(new QPushButton(QStringLiteral("XL"), page),
                                                 QString("cmdSwitchToExcel%1").arg(k), 3840, top, 375, 315);
        cmdSwitchToExcel[size_t(k)]->setToolTip(kSwitchTip);
        connect(cmdSwitchToExcel[size_t(k)], &QPushButton::clicked, this, [this, k] { SwitchToExcel(k); });
        // Only the user's own choice is kept: filling the list chooses without a signal of this kind.
        connect(cboStep2_Fields[size_t(k)], &QComboBox::activated, this, [this, k](int entry) {
            // A choice of "N/A" is stored as 0, which differs from an empty pick: 0 keeps the
            // field unmapped, while an empty pick lets ChooseColumns guess.
            picks_[size_t(k)] = cboStep2_Fields[size_t(k)]->itemData(entry).toInt();
        });
    }
}

void frmExcelImportMap::BuildPages2And3() {
    QWidget* progress = fraSteps[2] = PlaceNamed(new QWidget(this), "fraSteps2", 2295, 120, 4410, 4200);
    lblProgressStatus = Label(progress, QStringLiteral("Progress:"), 0, 1200, 4400, true);
    lblProgressStatus->setObjectName(QStringLiteral("lblProgressStatus"));
    lblProgressStatus->setWordWrap(true);
    // Room above the bar for a refusal that names its sheet, row and column; a short status sits on the bar.
    lblProgressStatus->setGeometry(TwipsRect(0, 280, 4400, 1200));
    lblProgressStatus->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ProgressBar1 = PlaceNamed(new QProgressBar(progress), "ProgressBar1", 0, 1560, 4400, 315);
    ProgressBar1->setRange(0, 100);
    QWidget* done = fraSteps[3] = PlaceNamed(new QWidget(this), "fraSteps3", 2295, 120, 4410, 4200);
    auto* text =
        Label(done, QStringLiteral("Your Excel file has successfully been imported into a Dunvary project."),
              0, 240, 4400, true);
    text->setWordWrap(true);
    text->setGeometry(TwipsRect(0, 240, 4400, 600));
    // The summary names every unit added and may run longer than the page: it scrolls rather than being cut.
    auto* summaryArea = PlaceNamed(new QScrollArea(done), "scrSummary", 0, 960, 4400, 3200);
    summaryArea->setFrameShape(QFrame::NoFrame);
    summaryArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summaryArea->setWidgetResizable(true);
    // The label is made without a parent because setWidget hands it to the scroll area, which then
    // owns it. As the area is resizable, the label takes the area's width and wraps to it.
    lblSummary = new QLabel;
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    lblSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryArea->setWidget(lblSummary);
}

// This can be re-entered from ProcessStep. If Next from page 0 is refused, the outer call has step
// 1, the inner one sets step 0 and finishes, and the outer one then finds currentStep_ changed and
// leaves the sheet alone. Anything added after ProcessStep must make the same check.
void frmExcelImportMap::SetCurrentStep(int step) {
    if (step < 0 || step > 3) return;
    const int before = currentStep_;
    currentStep_ = step;
    cmdBack->setEnabled(step == 1 || step == 2);
    cmdNext->setEnabled(true);
    cmdNext->setText(step == 3 ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
    cmdCancel->setEnabled(step != 3);
    lblInstructions->setText(Instructions(step));
    for (QWidget* f : fraSteps)
        f->hide();
    // The page is shown before its work starts, so the progress page is already up when the import
    // begins.
    fraSteps[size_t(step)]->show();
    if (step != before) LeaveSheetOfPage(before);
    // The import disabled the button that had the focus: Enter on the last page is Finish.
    if (step == 3) cmdNext->setFocus();
    // Only a forward move does work. Going back from a failed import to the column page therefore
    // keeps the lists as they were, and Next from there runs the import again.
    if (step > before) ProcessStep(step);
    // Processing may have sent the wizard back a page, which brought that page's view already.
    if (currentStep_ == step && step != before) ReturnSheetOfPage(step);
}

void frmExcelImportMap::ProcessStep(int step) {
    if (step == 1) {
        if (!EnterMapping()) return;
    } else if (step == 2) {
        RunImport();
    }
}

// Checks page 0 and loads the columns for page 1. On false the wizard is already back on page 0
// and the user has been told why or has declined to replace the project, so the caller has nothing
// left to do.
bool frmExcelImportMap::EnterMapping() {
    auto back = [this](const QString& message, int icon, const QString& title) {
        ui::MsgBox(message, icon, title);
        SetCurrentStep(0);
        return false;
    };
    const QString book = txtStep1_ExcelFilePath->text(), typed = txtStep1_DunvaryFilePath->text();
    if (book.trimmed().isEmpty())
        return back(QStringLiteral("Please enter the path for the Excel file."), ui::vbExclamation,
                    QStringLiteral("Validation"));
    if (typed.trimmed().isEmpty())
        return back(QStringLiteral("Please enter the path for the Dunvary project file."), ui::vbExclamation,
                    QStringLiteral("Validation"));
    // A typed name is completed as the save dialog completes it, so that File > Open offers the project.
    const QString project = ui::WithExtension(
        InDocumentFolder(typed.trimmed(), Setting(settings::keys::DefBills)), QStringLiteral(".dvp"));
    // The project is written in the workbook's place only over the user's own choice of another file.
    if (SameFileTrimmed(book, typed) || SameFileTrimmed(book, project))
        return back(QStringLiteral("Please choose a Dunvary project file other than the Excel file."),
                    ui::vbExclamation, QStringLiteral("Validation"));
    // The completed path goes back into the box, so the user sees the real destination and a
    // second pass starts from it.
    txtStep1_DunvaryFilePath->setText(project);
    const bool ratesOnly = chkRatesOnly->isChecked();
    // A full import may replace an existing project after the user agrees, whereas rates-only mode
    // needs the project to exist and writes into it, so it is not asked about replacement. A
    // project that is the currently open bill is refused in both modes.
    if (QFileInfo::exists(project)) {
        if (BillContext* open = CurrentBill(); open && SameFileTrimmed(open->ID(), project))
            return back(FileOpenText(project), ui::vbExclamation, QStringLiteral("File Open"));
        // Said and sent back like every refusal here: the column page's Next would import into the box.
        if (!ratesOnly && SaidReadOnly(project)) {
            SetCurrentStep(0);
            return false;
        }
        // Yes replaces the project only when the import has succeeded.
        if (!ratesOnly &&
            ui::MsgBox(project + " already exists!\nDo you want to replace it?",
                       ui::vbExclamation + ui::vbYesNo, QStringLiteral("Project Exists")) == ui::vbNo) {
            SetCurrentStep(0);
            return false;
        }
    } else if (ratesOnly) {
        return back(QStringLiteral("The bill must exist to import rates"), ui::vbCritical, kTitle);
    }
    // Path, mode and worksheet must be set before the columns are listed, since the listing reads
    // the workbook and sheet chosen here. ExcelSelectColumnsStart shows its own failures and
    // returns nothing, so the wizard stays on the column page either way.
    xlImport->XLFilePath = book;
    xlImport->ProjectFilePath = project;
    xlImport->RatesOnly = ratesOnly;
    xlImport->SetWorksheet(WorksheetNumber());
    xlImport->ExcelSelectColumnsStart(std::nullopt, cboStep1_HeaderRow->currentData().toInt());
    FillFieldLists();
    return true;
}

int frmExcelImportMap::WorksheetNumber() const {
    return int(vb::Val(txtWorksheet->text()));
}

void frmExcelImportMap::FillFieldLists() {
    // Choices made on another workbook or worksheet say nothing of this one's columns.
    const QString sheet =
        QFileInfo(xlImport->XLFilePath).absoluteFilePath() + u'\n' + QString::number(xlImport->Worksheet());
    // The key joins the absolute path and the worksheet number. Changing only the heading row
    // leaves it equal, so the user's picks survive and just the labels and guesses are renewed.
    if (sheet != picksSheet_) {
        picks_ = {};
        picksSheet_ = sheet;
    }
    const auto chosen = clsImport::ChooseColumns(xlImport->HeaderEntries, picks_);
    for (int k = 0; k < 8; ++k) {
        QComboBox* list = cboStep2_Fields[size_t(k)];
        list->clear();
        list->addItem(QStringLiteral("N/A"), 0);
        for (const HeaderEntry& e : xlImport->HeaderEntries)
            list->addItem(e.label, e.column);
        // "N/A" takes index 0, so every entry sits one place further down: a choice of -1 selects
        // 0, and entry 2 selects 3. The column number is carried as item data and need not match
        // the index.
        list->setCurrentIndex(chosen[size_t(k)] + 1);
    }
}

void frmExcelImportMap::RunImport() {
    // All three buttons are off during the run, so that a click cannot change the page or start a
    // second import. On success SetCurrentStep(3) turns Next back on as Finish; after a failure
    // only Back and Cancel return, and the way to retry is Back and then Next.
    cmdBack->setEnabled(false);
    cmdNext->setEnabled(false);
    cmdCancel->setEnabled(false);
    auto column = [this](int k) { return cboStep2_Fields[size_t(k)]->currentData().toInt(); };
    ImportColumns c;
    // Every optional column is given a value here, even for "N/A", which passes 0 for no column.
    // Leaving one unset would mean something else: the import would then take a column counted on
    // from the bill column.
    c.bill = column(0);
    c.section = column(1);
    c.page = column(2);
    c.itemRef = column(3);
    c.description = column(4);
    c.quantity = column(5);
    c.units = column(6);
    c.rate = column(7);
    c.headerRow = cboStep1_HeaderRow->currentData().toInt();
    c.worksheet = xlImport->Worksheet();
    const ImportOutcome outcome = xlImport->ExcelImport(c);
    if (outcome.number == 0) {
        lblSummary->setText(outcome.Summary());
        SetCurrentStep(3);
        return;
    }
    // The failure has been shown; the page says so and the wizard can be left or tried again.
    lblProgressStatus->setText(QStringLiteral("The import failed: ") + outcome.description);
    cmdBack->setEnabled(true);
    cmdCancel->setEnabled(true);
}

void frmExcelImportMap::BrowseExcel() {
    CommonDialog1.DialogTitle = QStringLiteral("Select Microsoft Excel Document to Import");
    CommonDialog1.Filter = QStringLiteral("Microsoft Excel (*.xlsx;*.xls)|*.xlsx;*.xls");
    // A result other than 0 means no file was chosen, and both boxes keep their text.
    if (CommonDialog1.ShowOpen() != 0) return;
    const QString book = CommonDialog1.FileName;
    txtStep1_ExcelFilePath->setText(book);
    // Choosing a workbook replaces any destination already entered with the name derived from the
    // workbook.
    txtStep1_DunvaryFilePath->setText(clsImport::ProposedProjectPath(book));
}

void frmExcelImportMap::BrowseDunvary() {
    CommonDialog1.DialogTitle = QStringLiteral("Select Dunvary Project File Destination");
    CommonDialog1.Filter = QStringLiteral("Dunvary Projects (*.dvp)|*.dvp");
    CommonDialog1.FileName = txtStep1_DunvaryFilePath->text();
    CommonDialog1.ConfirmOverwrite = false; // the import asks about an existing project when it starts
    // A name typed without the extension still makes a project that File > Open offers.
    if (CommonDialog1.ShowSaveDocument(QStringLiteral(".dvp")) != 0) return;
    txtStep1_DunvaryFilePath->setText(CommonDialog1.FileName);
}

void frmExcelImportMap::SwitchToExcel(int index) {
    // Remembered so that a later click on the sheet reaches the right list, since the selection
    // signal carries only a row and a column.
    switchIndex_ = index;
    // The sheet shown is the one the import will read: the Worksheet box's, not a guess made without it.
    xlImport->SetWorksheet(WorksheetNumber());
    QString why;
    if (xlImport->ViewExcel(&why) != 0) ui::MsgBox(why, ui::vbExclamation, kTitle);
}

// On page 0 only the row matters, and rows past the list's last entry, 100, are ignored. On the
// column page only the column matters, and it goes to the field whose button was pressed last.
void frmExcelImportMap::SelectionChanged(int row, int column) {
    if (currentStep_ == 0) {
        if (row >= 0 && row < cboStep1_HeaderRow->count()) cboStep1_HeaderRow->setCurrentIndex(row);
    } else if (currentStep_ == 1 && switchIndex_ >= 0 && switchIndex_ < 8) {
        // The list starts where the sheet's columns do, not at column A: the entry is found by its column.
        QComboBox* list = cboStep2_Fields[size_t(switchIndex_)];
        // With columns C to F listed, a click in D looks for 4 and finds index 2, after "N/A" and
        // C. A column that is not listed gives -1 and changes nothing. Values below 1 are excluded
        // because 0 would match "N/A".
        if (const int entry = column >= 1 ? list->findData(column) : -1; entry >= 0) {
            list->setCurrentIndex(entry);
            // Setting the index in code does not emit activated, so the pick must be stored here
            // or the next FillFieldLists would go back to the guess.
            picks_[size_t(switchIndex_)] = column;
        }
    }
}

void frmExcelImportMap::ProgressUpdate(int percent, const QString& status) {
    // Qt ignores a value outside the bar's range of 0 to 100, leaving the bar where it was while
    // the text still changes.
    ProgressBar1->setValue(percent);
    lblProgressStatus->setText(status);
}

void frmExcelImportMap_Show() {
    frmExcelImportMap wizard(QApplication::activeWindow());
    CenterForm(&wizard);
    // Blocks until the wizard closes. The result is not needed, because the import has already
    // been written by the time Finish can be pressed.
    wizard.exec();
}
