/*
 * Shows the modal dialog in which the user sets one bill's report options, and runs the report
 * from inside that dialog. The option state opts_ is the working copy: a click or list choice
 * first gathers the typed texts with TakeTexts, then changes opts_, and ShowOptions writes the
 * outcome back to the widgets. Load fills opts_ from tblOptions, cmdPrint_Click copies it into
 * run_ and calls CreateReport, and Form_Unload stores it again. Whether a run is in progress is
 * read from the Abort button being shown, and a close during a run is turned into a request to
 * stop.
 */
#include "report/frmReportPrint2.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/FileInUse.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "report/ReportDispatch.h"
#include "report/ReportShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sizes are in twips, 1440 to the inch. At 96 dots per inch 15 twips make a pixel, so 7800 by 7080
// is 520 by 472 pixels and the top of 1500 is 100 pixels down.
constexpr int kWidthTwips = 7800;
constexpr int kHeightTwips = 7080;
constexpr int kTopTwips = 1500;
using reportshared::kErrObjectNotSet;
// Index of the Excel page in SSTab1. It follows the order of the addTab calls in the constructor,
// and printing from that page overrides the output option, so the two must change together.
constexpr int kExcelTab = 1;

// A frame with a caption holding one widget.
QGroupBox* Framed(const QString& caption, QWidget* inner) {
    auto* box = new QGroupBox(caption);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(inner);
    return box;
}

// The object name is more than a label: the constructor finds the option controls by it to fill
// checks_ and texts_. A check box whose name differs from the one in ReportOptions::CheckBoxes
// would be entered as a null pointer, which ShowOptions then dereferences.
template <typename W> W* Named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

QLineEdit* LineBox(const QString& name) {
    return Named(new QLineEdit, name);
}

QPlainTextEdit* TextArea(const QString& name) {
    auto* t = Named(new QPlainTextEdit, name);
    // Tab moves on to the next control instead of putting a tab character into the header or
    // footer text.
    t->setTabChangesFocus(true);
    return t;
}

// The bill's connection when `ID` is the current bill's path.
jet::ConnectionPtr OptionsConnection(const QString& ID) {
    BillContext* bill = CurrentBill();
    // Paths are compared without regard to case. With no bill open, or another one current, the
    // result is null, and both callers treat that as options that cannot be read.
    if (!bill || bill->ID().compare(ID, Qt::CaseInsensitive) != 0) return nullptr;
    return bill->conData();
}

} // namespace

// The order matters. The tabs are built first so that findChild can see their controls, and the
// lists are filled before Wire connects them, so filling them sets off no handler. Load comes last
// because it writes through checks_ and texts_.
frmReportPrint2::frmReportPrint2(const QString& billId, QWidget* parent)
    : UnloadingWindow(parent), ID(billId) {
    setObjectName("frmReportPrint2");
    setWindowTitle("Create Report");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(vb::TwipsToPixels(kWidthTwips), vb::TwipsToPixels(kHeightTwips));

    auto* main = new QVBoxLayout(this);
    SSTab1 = Named(new QTabWidget, "SSTab1");
    auto* reportPage = new QWidget;
    auto* excelPage = new QWidget;
    SSTab1->addTab(reportPage, "Report");
    SSTab1->addTab(excelPage, "Excel Options");
    BuildReportTab(reportPage);
    BuildExcelTab(excelPage);
    main->addWidget(SSTab1, 1);

    auto* buttons = new QHBoxLayout;
    ProgressBar1 = Named(new QProgressBar, "ProgressBar1");
    ProgressBar1->hide();
    cmdAbort = Named(new QPushButton("&Abort"), "cmdAbort");
    cmdAbort->hide();
    cmdClose = Named(new QPushButton("&Close"), "cmdClose");
    cmdPrint = Named(new QPushButton("&Print"), "cmdPrint");
    // In a QDialog an auto-default button is pressed by Enter from a text box. With this off,
    // Enter in a heading does not start a print or close the dialog.
    for (QPushButton* b : {cmdAbort, cmdClose, cmdPrint})
        b->setAutoDefault(false);
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(cmdAbort);
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdPrint);
    main->addLayout(buttons);
    StatusBar1 = Named(new QStatusBar, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The index doubles as the stretch factor: panel 0 gets 0 and keeps its natural width, panel 1
    // gets 1 and takes the rest. Panel 1 is the one that shows the progress messages of a run.
    for (int i = 0; i < 2; ++i) {
        StatusPanel[size_t(i)] = new QLabel;
        StatusBar1->addWidget(StatusPanel[size_t(i)], i);
    }
    main->addWidget(StatusBar1);
    // The designed size, grown where this platform's fonts and frames need more to show every control.
    setFixedSize(size().expandedTo(main->minimumSize()));

    // These maps tie the names used by ReportOptions to the widgets, so loading, showing and
    // comparing can loop over names. A new option needs its name in the ReportOptions lists and a
    // widget with the same object name.
    for (const QString& c : ReportOptions::CheckBoxes())
        checks_[c] = findChild<QCheckBox*>(c);
    for (const QString& t : ReportOptions::TextControls())
        texts_[t] = findChild<QWidget*>(t);
    Wire();
    Load();
}

frmReportPrint2::~frmReportPrint2() = default;

void frmReportPrint2::BuildReportTab(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);

    cboOutputOption = Named(new QComboBox, "cboOutputOption");
    cboOutputOption->setEditable(true);
    // Text typed into the box is not added to the list. It still counts, because cmdPrint_Click
    // reads currentText and not the selected entry.
    cboOutputOption->setInsertPolicy(QComboBox::NoInsert);
    cboOutputOption->addItems(ReportOutputOptions());
    chkIncludePrimaryCode = Named(new QCheckBox("Include Primary Code"), "chkIncludePrimaryCode");
    auto* output = new QWidget;
    auto* ol = new QHBoxLayout(output);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->addWidget(cboOutputOption, 1);
    ol->addWidget(chkIncludePrimaryCode);
    grid->addWidget(Framed("Output Option", output), 0, 0, 1, 2);

    txtPrinterTemplate = LineBox("txtPrinterTemplate");
    cmdModify = Named(new QPushButton("&Modify..."), "cmdModify");
    cmdModify->setAutoDefault(false);
    auto* templ = new QWidget;
    auto* tl = new QHBoxLayout(templ);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(txtPrinterTemplate, 1);
    tl->addWidget(cmdModify);
    grid->addWidget(Framed("Printer template", templ), 1, 0, 1, 2);

    txtReportHeading = LineBox("txtReportHeading");
    txtFinalSummary = LineBox("txtFinalSummary");
    txtCollectionSummary = LineBox("txtCollectionSummary");
    txtProjReference = LineBox("txtProjReference");
    grid->addWidget(Framed("Report Heading", txtReportHeading), 2, 0);
    grid->addWidget(Framed("Project Reference", txtProjReference), 2, 1);
    grid->addWidget(Framed("Final Summary Text", txtFinalSummary), 3, 0);
    QGroupBox* colSumm = Framed("Collection Summary Text", txtCollectionSummary);
    colSumm->setObjectName("FraColSummText");
    grid->addWidget(colSumm, 3, 1);

    auto* options = new QGroupBox("Report Options");
    auto* optl = new QVBoxLayout(options);
    optl->setSpacing(0);
    chkIncludeSectionInfo = Named(new QCheckBox("Include Section Information"), "chkIncludeSectionInfo");
    chkSuppressColHeading = Named(new QCheckBox("Suppress collection headings"), "chkSuppressColHeading");
    chkIncludePrices = Named(new QCheckBox("Include Prices"), "chkIncludePrices");
    chkPageTotals = Named(new QCheckBox("Page Totals"), "chkPageTotals");
    chkItemRate = Named(new QCheckBox("Print Item Rate"), "chkItemRate");
    for (QCheckBox* c :
         {chkIncludeSectionInfo, chkSuppressColHeading, chkIncludePrices, chkPageTotals, chkItemRate})
        optl->addWidget(c);
    auto* collSumm = Named(new QGroupBox("Collection Summaries"), "FraCollSumm");
    auto* csl = new QHBoxLayout(collSumm);
    chkCollSumm1 = Named(new QCheckBox("Sort 1"), "chkCollSumm1");
    chkCollSumm2 = Named(new QCheckBox("Sort 2"), "chkCollSumm2");
    csl->addWidget(chkCollSumm1);
    csl->addWidget(chkCollSumm2);
    optl->addWidget(collSumm);
    grid->addWidget(options, 4, 0);

    auto* levels = new QWidget;
    auto* ll = new QGridLayout(levels);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setVerticalSpacing(2);
    cboRepStyle = Named(new QComboBox, "cboRepStyle");
    cboRepStyle->setEditable(true);
    cboRepStyle->setInsertPolicy(QComboBox::NoInsert);
    cboRepStyle->addItems(ReportStyles());
    lblUnderlineText = Named(new QLabel("Underline text before level"), "lblUnderlineText");
    txtUnderlineTextLevel = LineBox("txtUnderlineTextLevel");
    txtRepeatHeadingLevel = LineBox("txtRepeatHeadingLevel");
    txtStartingPage = LineBox("txtStartingPage");
    txtSectionText = LineBox("txtSectionText");
    // The row number is raised by the second call of a pair, so a caption and its field share a
    // row. After the last control it points at the empty row below, which gets the stretch and
    // keeps the controls packed at the top.
    int row = 0;
    ll->addWidget(new QLabel("Report style"), row, 0);
    ll->addWidget(cboRepStyle, row++, 1);
    ll->addWidget(lblUnderlineText, row, 0);
    ll->addWidget(txtUnderlineTextLevel, row++, 1);
    ll->addWidget(new QLabel("Repeat headings to level"), row, 0);
    ll->addWidget(txtRepeatHeadingLevel, row++, 1);
    ll->addWidget(new QLabel("Starting Page Number"), row, 0);
    ll->addWidget(txtStartingPage, row++, 1);
    ll->addWidget(new QLabel("Section info"), row, 0);
    ll->addWidget(txtSectionText, row++, 1);
    chkPrintRef = Named(new QCheckBox("Print reference"), "chkPrintRef");
    chkPrintRef->setLayoutDirection(Qt::RightToLeft); // the caption left of the box
    ll->addWidget(chkPrintRef, row++, 0, 1, 2);
    ll->setRowStretch(row, 1);
    grid->addWidget(levels, 4, 1);
}

void frmReportPrint2::BuildExcelTab(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    txtHeaderLeft = TextArea("txtHeaderLeft");
    txtHeaderCentre = TextArea("txtHeaderCentre");
    txtHeaderRight = TextArea("txtHeaderRight");
    txtFooterLeft = TextArea("txtFooterLeft");
    txtFooterCentre = TextArea("txtFooterCentre");
    txtFooterRight = TextArea("txtFooterRight");
    grid->addWidget(Framed("Header Left", txtHeaderLeft), 0, 0);
    grid->addWidget(Framed("Header Centre", txtHeaderCentre), 0, 1);
    grid->addWidget(Framed("Header Right", txtHeaderRight), 0, 2);
    grid->addWidget(Framed("Footer Left", txtFooterLeft), 1, 0);
    grid->addWidget(Framed("Footer Centre", txtFooterCentre), 1, 1);
    grid->addWidget(Framed("Footer Right", txtFooterRight), 1, 2);

    auto* rates = Named(new QGroupBox("Rates"), "FraRates");
    auto* rl = new QGridLayout(rates);
    rl->setVerticalSpacing(1);
    // Indexed by rate number, so the two blanks stand for 0 and 1, which have no check box. Rate n
    // sits in grid row n - 1: rate 2 takes captions[2] and row 1.
    const QStringList captions = {"", "", "Rate 2", "Rate3 ", "Rate 4", "Rate 5", "Rate 6"};
    for (int n = 1; n <= 6; ++n) {
        rl->addWidget(new QLabel(QStringLiteral("Rate %1").arg(n)), n - 1, 0);
        txtRate[size_t(n)] = LineBox(QStringLiteral("txtRate%1").arg(n));
        rl->addWidget(txtRate[size_t(n)], n - 1, 1);
        // Rate 1 has a text box but no check box, so chkRate[0] and chkRate[1] stay null. Code
        // that loops over chkRate must start at 2.
        if (n < 2) continue;
        chkRate[size_t(n)] = Named(new QCheckBox(captions[n]), QStringLiteral("chkRate%1").arg(n));
        rl->addWidget(chkRate[size_t(n)], n - 1, 2);
    }
    grid->addWidget(rates, 2, 0, 1, 2);

    auto* codes = new QGroupBox("Item codes");
    auto* cl = new QVBoxLayout(codes);
    cl->setSpacing(0);
    for (const char* text : {"User the following item codes in the header / footer", "&&Projref", "&&Heading",
                             "&&Section", "&&date", "&&filename"}) {
        // A QLabel without a buddy draws an ampersand as it stands, so the doubled mark is halved:
        // "&&date" is shown as "&date", the form the user has to type.
        auto* label = new QLabel(QString::fromLatin1(text).replace("&&", "&"));
        label->setWordWrap(true);
        cl->addWidget(label);
    }
    grid->addWidget(codes, 2, 2);
}

void frmReportPrint2::Wire() {
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) {
        const QString name = it.key();
        // The signal is clicked, which setChecked from code does not send. The texts are taken
        // first because ShowOptions rewrites the text controls from opts_, and a heading typed but
        // not yet taken would be replaced by its old value.
        connect(it.value(), &QCheckBox::clicked, this, [this, name](bool on) {
            TakeTexts();
            opts_.SetChecked(name, on);
            ShowOptions();
        });
    }
    connect(cboOutputOption, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means that the list has no current entry. Nothing was chosen then, and
        // itemText would give an empty option.
        if (index < 0) return;
        TakeTexts();
        opts_.ChooseOutputOption(cboOutputOption->itemText(index));
        ShowOptions();
    });
    connect(cboRepStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        TakeTexts();
        opts_.ChooseReportStyle(cboRepStyle->itemText(index));
        ShowOptions();
    });
    connect(cmdModify, &QPushButton::clicked, this, &frmReportPrint2::cmdModify_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &frmReportPrint2::cmdAbort_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmReportPrint2::cmdClose_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmReportPrint2::cmdPrint_Click);
}

// Opens the bill's options, reports a failure, and fills the controls either way. The dialog
// therefore still opens when the bill cannot be read, with OptionsRecordset left null.
void frmReportPrint2::Load() {
    RestoreFormPosition(this);
    // The lists start on their first entries (the option state chose them so).
    const jet::ConnectionPtr con = OptionsConnection(ID);
    // No connection is turned into an error code and text of its own, so it takes the same
    // reporting path below as a failed open. It does not count as held, since that test needs a
    // connection.
    if (!con) {
        LastDbResult = kErrObjectNotSet;
        LastErrorText = "Object variable or With block variable not set";
        OptionsRecordset.reset();
    } else {
        LastDbResult = OpenRecordset(OptionsRecordset, con, "Select * from tblOptions", false);
        if (LastDbResult != 0) OptionsRecordset.reset();
    }
    // A bill that another program holds cannot be read: said in words, and the last template is kept.
    const bool held = LastDbResult != 0 && con && jet::IsInUse({LastDbResult, LastErrorText});
    if (held)
        ui::MsgBox(
            BillUnreadableText(ID) +
                ": its report options cannot be shown, and no report can be made until no other program "
                "is using it.",
            ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
    else if (LastDbResult != 0)
        ReportError(LastDbResult, LastErrorText, "Load", "frmReportPrint", "Recordset failed ");
    LoadSettings();
    if (held) {
        opts_.TakeLastTemplate();
        ShowOptions();
    }
    // The second sort key goes in before the last ShowOptions, which enables or disables Sort 2
    // from the state.
    run_.Reset();
    opts_.SetSecondSortKey(SortField2);
    ShowOptions();
    if (held) shownWhileHeld_ = Options(); // as the controls show them, for what the user changes next
    // Taken through Options(), so it holds the texts as the widgets give them back. SaveSettings
    // later compares against texts read in the same way, and an untouched dialog compares as
    // equal.
    opened_ = Options();
    CenterForm(this);
    // Keeps the horizontal place that CenterForm gave and replaces the vertical one with the fixed
    // top.
    move(x(), vb::TwipsToPixels(kTopTwips));
}

namespace {

// Compares just the named check boxes and text controls. Other state inside ReportOptions, such as
// the template found by name, does not count as a change.
bool SameOptions(const ReportOptions& a, const ReportOptions& b) {
    for (const QString& c : ReportOptions::CheckBoxes())
        if (a.Checked(c) != b.Checked(c)) return false;
    for (const QString& t : ReportOptions::TextControls())
        if (a.Text(t) != b.Text(t)) return false;
    return true;
}

} // namespace

void frmReportPrint2::LoadSettings() {
    opts_.LoadSettings(OptionsRecordset);
    ShowOptions();
}

void frmReportPrint2::SaveSettings() {
    // Typing sends nothing to opts_, so what was typed since the last click or list choice would
    // be missing from the stored options without this.
    TakeTexts();
    // Options the bill did not take are said, as every refused write is; the dialog goes all the same.
    // Left as they opened, the bill keeps what it had and nothing is lost to say.
    if (const QString refused = opts_.SaveSettings(OptionsRecordset);
        !refused.isEmpty() && !SameOptions(opts_, opened_))
        ui::MsgBox(refused, ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
}

const ReportOptions& frmReportPrint2::Options() {
    TakeTexts();
    return opts_;
}

// The cast picks the way to read the widget. An unknown name gives a null pointer from the map,
// the casts fail on it, and the result is an empty string.
QString frmReportPrint2::ControlText(const QString& control) const {
    QWidget* w = texts_.value(control);
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    return QString();
}

void frmReportPrint2::TypeText(const QString& control, const QString& text) {
    QWidget* w = texts_.value(control);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->clear();
        line->insert(text);
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        area->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Changes the shown text without moving the current index, so it does not count as
        // choosing an entry from the list.
        combo->setEditText(text);
    }
}

// Signals are blocked for each widget while it is written. Without that, setCurrentIndex would run
// the handler from Wire, which changes opts_ and calls this method again in the middle of the
// loop.
void frmReportPrint2::ShowOptions() {
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) {
        const QSignalBlocker block(it.value());
        it.value()->setChecked(opts_.Checked(it.key()));
    }
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
        const QSignalBlocker block(it.value());
        const QString text = opts_.Text(it.key());
        if (auto* combo = qobject_cast<QComboBox*>(it.value())) {
            // A stored text that is in the list selects its entry. One that is not gives -1: the
            // index stays where it was and the text is put into the edit box, so the index alone
            // does not tell what is shown.
            const int index = combo->findText(text, Qt::MatchExactly);
            if (index >= 0 && combo->currentIndex() != index) combo->setCurrentIndex(index);
            if (combo->currentText() != text) combo->setEditText(text);
        } else if (ControlText(it.key()) != text) {
            // Written just when the text differs, so a click elsewhere in the dialog does not
            // disturb the cursor or undo history of a box that already shows the right text.
            TypeText(it.key(), text);
        }
    }
    chkIncludePrimaryCode->setVisible(opts_.PrimaryCodeShown());
    lblUnderlineText->setVisible(opts_.UnderlineLevelShown());
    txtUnderlineTextLevel->setVisible(opts_.UnderlineLevelShown());
    chkCollSumm2->setEnabled(opts_.Sort2Enabled());
}

// Check boxes need no such step, because their clicks go into opts_ at once.
void frmReportPrint2::TakeTexts() {
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it)
        opts_.SetText(it.key(), ControlText(it.key()));
}

void frmReportPrint2::cmdModify_Click() {
    CommonDialog1.InitDir = Setting(settings::keys::DefTemplates);
    // Where the template chosen is not on this computer, an emptied templates folder gets the shipped
    // templates back, as the first start put them there, and the dialog opens on them.
    const QStringList dvt = {QStringLiteral("*.dvt")};
    if (!QFileInfo(LocatedTemplate(txtPrinterTemplate->text())).isFile() && CopyShippedTemplates() &&
        QDir(CommonDialog1.InitDir).entryList(dvt, QDir::Files).isEmpty())
        CommonDialog1.InitDir = DataFolder + QStringLiteral("Templates/");
    CommonDialog1.Filter = "Printer Templates (*.dvt)|*.dvt|All Files (*.*)|*.*";
    // A name left from an earlier choice must not come back when this one is cancelled.
    CommonDialog1.FileName.clear();
    CommonDialog1.ShowOpen();
    const QString chosen = QDir::fromNativeSeparators(CommonDialog1.FileName);
    // FileName was emptied before the dialog opened, so an empty name here means that nothing was
    // chosen, and the template box and stored folder stay as they are.
    if (chosen.isEmpty()) return;
    txtPrinterTemplate->setText(chosen);
    // Keeps the folder with its closing slash: for "C:/T/a.dvt" the last slash is at 4, and
    // left(5) gives "C:/T/". The separators were turned to forward slashes above, which this
    // search relies on.
    SaveSetting(settings::keys::DefTemplates, chosen.left(chosen.lastIndexOf(u'/') + 1));
}

void frmReportPrint2::cmdAbort_Click() {
    // This just raises the request. The tidying up and the closing are done by cmdPrint_Click once
    // CreateReport returns.
    run_.Stop.Request();
}

void frmReportPrint2::cmdClose_Click() {
    if (Running()) run_.Stop.Request();
    ui::DoEvents();
    // reject() leads to done(). During a run QueryUnload turns the close down, so the dialog stays
    // until the run has ended and cmdPrint_Click closes it.
    reject();
}

bool frmReportPrint2::Running() const {
    // isHidden tells whether the button itself was hidden, whereas isVisible would also be false
    // while the dialog is not on screen. The button's show and hide calls are thus the run flag,
    // and must not be used for looks alone.
    return !cmdAbort->isHidden();
}

// Merges three versions: what was shown while the bill was held, what the controls hold now, and
// what is stored. If the heading was shown empty and the user typed "B", "B" wins over a stored
// "A"; left empty, it becomes "A".
bool frmReportPrint2::ReadOptionsHeldAtLoad() {
    if (!shownWhileHeld_) return true;
    const jet::ConnectionPtr con = OptionsConnection(ID);
    jet::RecordsetPtr store;
    if (!con || OpenRecordset(store, con, "Select * from tblOptions", false) != 0) {
        // Printed without them, the report would lack the bill's own texts and choices.
        ui::MsgBox(BillUnreadableText(ID) +
                       ", so the report was not made. Try again when no other program is using it.",
                   ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
        return false;
    }
    // Both are copies, not references: LoadSettings below overwrites opts_, and the reset destroys
    // the snapshot. With the snapshot gone, a later call returns true at once and does not merge
    // again.
    const ReportOptions typed = Options();
    const ReportOptions shown = *shownWhileHeld_;
    shownWhileHeld_.reset();
    OptionsRecordset = store;
    opts_.LoadSettings(OptionsRecordset);
    // What the user changed while the bill was held is kept over what is stored.
    for (const QString& c : ReportOptions::CheckBoxes())
        if (typed.Checked(c) != shown.Checked(c)) opts_.SetState(c, typed.Checked(c));
    for (const QString& t : ReportOptions::TextControls())
        if (typed.Text(t) != shown.Text(t)) opts_.SetText(t, typed.Text(t));
    ShowOptions();
    return true;
}

void frmReportPrint2::cmdPrint_Click() {
    // A click that arrives while a run is in progress must not start a second one on the same
    // run_.
    if (Running()) return;
    if (!ReadOptionsHeldAtLoad()) {
        LastDbResult = 0;
        accept();
        return;
    }
    // Must come before the options are copied, since it may put another path into the template
    // box, and the run has to get that one.
    if (!TemplateOnThisComputer()) return;
    // The run reads the dialog as it stood now: the controls are copied and locked until it returns.
    ReportRunOptions& options = run_.EditOptions();
    options.Dialog = Options();
    options.OutputOption = SSTab1->currentIndex() == kExcelTab ? QStringLiteral("Preview + Excel")
                                                               : cboOutputOption->currentText();
    run_.Stop = os::RunStop(); // this run's own: no earlier Abort or Close reaches it
    // From here Running() is true, so a close asks the run to stop instead of unloading the dialog
    // under it.
    cmdAbort->show();
    LockControls(true);
    StatusPanel[1]->setText("Sorting your bill - please wait");
    options.ReportType = ReportTypeFor(options.OutputOption);
    if (TakesTemplatePath(run_.Options().OutputOption)) CurrentTemplatePath = txtPrinterTemplate->text();
    run_.Display.Status = [this](const QString& text) { StatusPanel[1]->setText(text); };
    run_.Display.Progress = [this](int percent) { ProgressBar1->setValue(percent); };
    run_.Display.ProgressVisible = [this](bool on) { ProgressBar1->setVisible(on); };
    CreateReport(run_, ID);
    // The callbacks hold a pointer to this dialog, so they are dropped as soon as the run has
    // returned.
    run_.Display = {};
    StatusPanel[1]->clear();
    ProgressBar1->hide();
    // Has to happen before accept(): while Abort shows, QueryUnload refuses the close and the
    // dialog would stay open.
    cmdAbort->hide();
    LockControls(false);
    LastDbResult = 0;
    accept();
}

bool frmReportPrint2::TemplateOnThisComputer() {
    // The same choice as in cmdPrint_Click. The two must agree, or the check would be made for a
    // different output than the one that runs.
    const QString output = SSTab1->currentIndex() == kExcelTab ? QStringLiteral("Preview + Excel")
                                                               : cboOutputOption->currentText();
    const QString typed = txtPrinterTemplate->text();
    const QString chosen = LocatedTemplate(typed);
    // An output that takes no template passes even when the file is missing. The box gets the
    // located path in both cases.
    if (!TakesTemplatePath(output) || QFileInfo(chosen).isFile()) {
        txtPrinterTemplate->setText(chosen);
        if (TakesTemplatePath(output)) SayTemplateFoundByName(typed, chosen);
        return true;
    }
    const QString standard = StandardTemplatePath();
    const QString missing = "The printer template \"" + chosen +
                            "\" is not on this computer, nor in its templates folder " + DataFolder +
                            QStringLiteral("Templates/");
    // The standard template taken out of the templates folder is offered as the program ships it.
    const bool shipped = !QFileInfo(standard).isFile() && QFileInfo(ShippedStandardTemplatePath()).isFile();
    // Nothing can be offered when the standard template is neither in its folder nor among the
    // shipped files, or when it is the very template found missing.
    if (!shipped && (!QFileInfo(standard).isFile() || QFileInfo(standard) == QFileInfo(chosen))) {
        ui::MsgBox(missing + ". Choose a template with Modify and print again.", ui::vbExclamation,
                   reportshared::kTitle);
        return false;
    }
    const QString offer =
        shipped ? "Print with the standard template the program comes with, copied to \"" + standard + "\"?"
                : "Print with the standard template \"" + standard + "\" instead?";
    // No (or Esc) prints nothing: the dialog stays for another template to be chosen.
    if (ui::MsgBox(missing + ".\n\n" + offer, ui::vbQuestion | ui::vbYesNo, reportshared::kTitle) !=
        ui::vbYes)
        return false;
    // The templates folder may itself be gone, so it is made first; mkpath also succeeds when it
    // exists. TryCopyFile returns 0 on success.
    if (shipped && (!QDir().mkpath(DataFolder + QStringLiteral("Templates")) ||
                    TryCopyFile(ShippedStandardTemplatePath(), standard) != 0)) {
        ui::MsgBox("The standard template could not be copied to \"" + standard +
                       "\". Choose a template with Modify and print again.",
                   ui::vbExclamation, reportshared::kTitle);
        return false;
    }
    txtPrinterTemplate->setText(standard);
    return true;
}

void frmReportPrint2::SayTemplateFoundByName(const QString& typed, const QString& used) {
    // Found now for the text typed, or when the bill's options were loaded and left as they were shown.
    const auto& loaded = opts_.TemplateFoundByName();
    // If the path used differs from the text typed, the typed text is named. If they are equal,
    // the box may already hold a path swapped in at loading: when the loaded pair ends in this
    // file, its first part, the original name, is given. Otherwise the name stays empty and
    // nothing is said.
    const QString named = used != typed                      ? typed
                          : loaded && loaded->second == used ? loaded->first
                                                             : QString();
    if (named.isEmpty()) return;
    ui::MsgBox(TemplateFoundByNameText(named, used), ui::vbInformation + ui::vbOKOnly, reportshared::kTitle);
}

// Unlocking does not simply enable everything: Sort 2 comes back just when the options allow it.
// The tab bar is locked too, so the page cannot be switched during a run.
void frmReportPrint2::LockControls(bool running) {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == cmdAbort || w == cmdClose || w->isWindow()) continue;
        // Only the controls themselves: their frames and pages keep Abort and Close reachable.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QTabBar*>(w))
            w->setEnabled(!running && (w != chkCollSumm2 || opts_.Sort2Enabled()));
    }
}

void frmReportPrint2::done(int result) {
    // When the unload is refused, QDialog::done is not called, and the dialog stays open with its
    // event loop running.
    if (RunUnload()) QDialog::done(result);
}

bool frmReportPrint2::QueryUnload() {
    if (!Running()) return true;
    // The dialog closes once the run has returned to Print.
    run_.Stop.Request();
    return false;
}

void frmReportPrint2::Form_Unload() {
    // Comes first because it writes through OptionsRecordset, which is released at the end.
    SaveSettings();
    run_.CloseTemplate();
    SaveFormPosition(this);
    OptionsRecordset.reset();
}

void ShowReportDialog(const QString& ID, QWidget* parent) {
    frmReportPrint2 dialog(ID, parent);
    // exec() returns when the dialog has closed. The dialog lives on the stack, so it is destroyed
    // here and not left to its parent.
    dialog.exec();
}
