// Starting a report run: the printer template's tables and settings, the dialog's page and rate choices,
// the first sections, page and item, and the resource categories.

#include "report/ReportRunState.h"

#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OpenCheck.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/PaperRoom.h"
#include "report/RateExplosion.h"
#include "report/ReportDispatch.h"
#include "report/ReportShared.h"
#include "report/TemplateLookups.h"

#include <QFileInfo>
#include <algorithm>

namespace {

constexpr int kErrOverflow = 6;
constexpr int kErrTypeMismatch = 13;
using reportshared::kErrObjectNotSet;
constexpr int kErrInvalidUseOfNull = 94;

QString ErrorText(int number) {
    switch (number) {
    case kErrOverflow:
        return QStringLiteral("Overflow");
    case kErrTypeMismatch:
        return QStringLiteral("Type mismatch");
    case kErrObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case kErrInvalidUseOfNull:
        return QStringLiteral("Invalid use of Null");
    case jet::kErrNoCurrentRecord:
        return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                              "operation requires a current record.");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

// Initialise's statements: each that fails is reported with its step's number and the next one runs, the
// variable it was to set keeping its value.
class Steps {
public:
    void At(int line) { line_ = line; }

    void Fail(int number, const QString& description) const {
        ui::MsgBox("sub initialise. Error in line " + QString::number(line_) + "-" + description,
                   ui::vbOKOnly);
        ReportError(number, description, QStringLiteral("CreateBQ"), QStringLiteral("initialise"),
                    QStringLiteral("  "), line_);
    }
    void Fail(int number) const { Fail(number, ErrorText(number)); }

    // A template setting; false (reported) when it cannot be read.
    bool Setting(const jet::RecordsetPtr& store, const QString& key, QVariant& out,
                 const QVariant& defaultValue = QVariant(), const QString& kind = QString()) const {
        int err = 0;
        const QVariant value = GetInfoValue(store, key, defaultValue, kind, &err);
        if (err != 0) return Fail(err), false;
        out = value;
        return true;
    }
    void Double(const jet::RecordsetPtr& store, const QString& key, double& target,
                const QVariant& defaultValue = QVariant()) const {
        QVariant value;
        if (Setting(store, key, value, defaultValue)) Double(value, target);
    }
    // A value as a number: nothing (a key's Null is refused where it is read) is 0, a text is read in the
    // user's format.
    void Double(const QVariant& value, double& target) const {
        int err = 0;
        const double number = AsDouble(value, err);
        if (err != 0) return Fail(err);
        target = number;
    }
    // A value taken to the nearest whole number, a half going to the even one.
    void Long(const QVariant& value, qint32& target) const {
        int err = 0;
        double number = AsDouble(value, err);
        qint32 whole = 0;
        if (err == 0) whole = vb::CLng(number, &err);
        if (err != 0) return Fail(err);
        target = whole;
    }
    // A value as a truth value: a number (0 false) or "True"/"False" in any letter case.
    bool Truth(const QVariant& value, bool& target) const {
        if (!value.isValid()) return target = false, true;
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return target = true, true;
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return target = false, true;
        }
        int err = 0;
        const double number = AsDouble(value, err);
        if (err != 0) return Fail(err), false;
        target = number != 0;
        return true;
    }

private:
    static double AsDouble(const QVariant& value, int& err) {
        err = 0;
        if (!value.isValid()) return 0;
        if (value.typeId() == QMetaType::QString) return vb::CDblFormatted(value.toString(), &err);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok) err = kErrTypeMismatch;
        return number;
    }

    int line_ = 0;
};

const QString kPreview = QStringLiteral("preview");

} // namespace

void ReportRunState::Initialise(const QString& mode) {
    PageStyle = clsTextStyle();
    SectionRefs = {};

    // Nothing is read from a file that is not a sound printer template: the editor refuses the same files.
    // A check that could not finish stops the run too: the template is not known to be sound.
    // The check's connection is held until the template is opened to be read, which then shares it.
    jet::ConnectionPtr checked;
    if (const jet::Error refused = SoundFileRefusal(CurrentTemplatePath, FileKind::PrinterTemplate, &checked);
        IsRefusedFile(refused) || refused.number == kErrUnchecked) {
        SayRefusedOpen(refused);
        LastDbResult = refused.number; // the run stops
        return;
    }
    // Only read: other reports may print with the same template at the same time.
    LastDbResult = OpenReadConnection(ReportTemplateConnection, CurrentTemplatePath);
    checked.reset();
    if (LastDbResult != 0) {
        const QString why = CurrentTemplatePath.isEmpty() ? QStringLiteral("no template was chosen")
                            : !QFileInfo(CurrentTemplatePath).isFile()
                                ? QStringLiteral("there is no such file")
                                : LastErrorText;
        ui::MsgBox("The printer template \"" + CurrentTemplatePath + "\" could not be opened: " + why +
                       ". Please ensure that a valid template has been selected",
                   ui::vbExclamation, QStringLiteral("Dunvary"));
        return;
    }
    // One read transaction for all of the template's reads: each statement would otherwise take and drop
    // the file's lock (and look for a journal) on its own. Without it they still run, each on its own.
    const bool together = ReportTemplateConnection->BeginTrans() == 0;
    OpenTemplateTables();
    if (together) ReportTemplateConnection->CommitTrans();
    ListSubsections = false;
    if (mode == kPreview) return;
    // Told once before anything prints: a column without a position prints over the page's left edge.
    if (const QStringList missing = ColumnsWithoutPosition(TemplateColumns, TemplateColContents);
        !missing.isEmpty())
        ui::MsgBox(QStringLiteral("The printer template has no position for column ") + missing.join(", ") +
                       QStringLiteral(": what it shows prints at the left edge of the page."),
                   ui::vbExclamation, QStringLiteral("Dunvary"));

    XLRowTableIndex = 1;
    ItemIndex = 0;
    ReadDialog();
    FirstSectionsAndPage();
    ReadTemplateSettings();
    SetExcelColumns();
    Totals.ClearPageSums();
    Page.FirstLetterCode = 65;
    RateExplosion* explosion = Service<RateExplosion>::Get();
    if (explosion && !TrialRun && ReportBillWritable()) {
        QStringList leftOut;
        const int rc = explosion->RebuildRateTable(leftOut);
        // A failure the rebuild did not report itself is told here; the run goes on without current rates.
        if (const QString said = RatesNotRebuiltText(rc, LastErrorText); !said.isEmpty()) {
            ui::MsgBox(said + " The report shows the rates as they were last worked out.",
                       ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
        } else if (rc != 0 && !LastErrorText.isEmpty()) {
            Steps steps;
            steps.At(22);
            steps.Fail(rc, LastErrorText);
        } else if (rc == 0 && !leftOut.isEmpty()) {
            ui::MsgBox(ResourcesLeftOutText(leftOut, QStringLiteral("The report")),
                       ui::vbExclamation + ui::vbOKOnly, reportshared::kTitle);
        }
    }
    ReadResourceNames();
    FirstItem();
}

void ReportRunState::OpenTemplateTables() {
    const QString general = TableExists(QStringLiteral("General"), ReportTemplateConnection)
                                ? QStringLiteral("General")
                                : QStringLiteral("tblGeneral");
    const std::pair<jet::RecordsetPtr*, QString> tables[] = {
        {&TemplateLevels, QStringLiteral("Select * from [Levels]")},
        {&TemplateLines, QStringLiteral("Select * from [Lines] ORDER BY X1")},
        {&TemplateColumns, QStringLiteral("select * from columns")},
        {&TemplateColContents, QStringLiteral("select * from colcontents")},
        {&TemplateFixedText, QStringLiteral("select * from FixedText")},
        {&TemplateGeneral, "select * from [" + general + "]"},
        {&TemplateCollectionText, QStringLiteral("select * from CollectionText")},
        {&TemplateProjectText, QStringLiteral("select * from ProjectText")},
        {&TemplateSectionText, QStringLiteral("select * from sectiontext")},
        {&TemplateCollectionLines, QStringLiteral("select * from CollectionLines")},
    };
    for (const auto& [recordset, statement] : tables) {
        LastDbResult = OpenRecordset(*recordset, ReportTemplateConnection, statement, false);
        if (LastDbResult != 0) {
            recordset->reset(); // a later use fails in the part that uses it
            ReportError(LastDbResult, LastErrorText, QStringLiteral("Initialise"),
                        QStringLiteral("frmReportPrint"), "Recordset failed " + statement, 0);
        }
    }
}

void ReportRunState::ReadWorkbookSettings() {
    ReadTemplateSettings();
    SetExcelColumns();
    XLSheetNumber = 1;
}

void ReportRunState::ReadDialog() {
    const QString startingPage = Options().Dialog.Text(QStringLiteral("txtStartingPage"));
    // The run goes on with the number the text starts with, as before; the message says which.
    if (!vb::IsNumeric(startingPage))
        ui::MsgBox("Invalid value entered in starting page: \"" + vb::Trim(startingPage) +
                       "\" is not a number. The pages are numbered from " +
                       QString::number(qint64(vb::Val(startingPage))) + ".",
                   ui::vbExclamation, QStringLiteral("Dunvary"));
    SectionCode = vb::Left(vb::Trim(Options().Dialog.Text(QStringLiteral("txtSectionText"))), 2);
    ItemNumber = 1;
    XLSheetNumber = 1;
    Steps steps;
    steps.At(10);
    steps.Long(vb::Val(startingPage), Page.StartingPage);
    Page.PageNo = Page.StartingPage;
}

void ReportRunState::FirstSectionsAndPage() {
    Steps steps;
    steps.At(11);
    if (!ReportRecordset || !ReportRecordset->IsOpen()) {
        steps.Fail(kErrObjectNotSet);
    } else {
        ReportRecordset->MoveFirst();
        steps.At(12);
        CurrentSort1Section->SetCurrName(fnGetCurrentSection(1));
        CurrentSort2Section->SetCurrName(fnGetCurrentSection(2));
    }
    for (const auto& section : {CurrentSort1Section, CurrentSort2Section}) {
        section->SetPrevName(section->CurrName());
        section->SetStartPage(1);
    }
    CurrentPage = std::make_shared<clsPage>();
    Pages.push_back(CurrentPage);
    CurrentPage->SetNo(Page.PageNo);
    CurrentPage->SetRef1(SectionRefs[1]);
    CurrentPage->SetRef2(SectionRefs[2]);
}

void ReportRunState::ReadTemplateSettings() {
    Steps steps;
    steps.At(14);
    int err = 0;
    // A template without columns (a new one) has no description column: the check before the run says so.
    const bool noColumns =
        TemplateColContents && TemplateColContents->IsOpen() && TemplateColContents->RecordCount() == 0;
    const QVariant column =
        noColumns ? QVariant()
                  : GetNameByValue(TemplateColContents, QStringLiteral("Description"), QVariant(), &err);
    if (err != 0)
        steps.Fail(err);
    else if (!noColumns)
        steps.Double(TemplateColumns, column.toString(), Page.DescriptionX);

    steps.At(15);
    const jet::RecordsetPtr& g = TemplateGeneral;
    // The centimetre settings are read as the check before the run reads them, which refuses one that is no
    // number by its name (TemplateLeavesRoom); here such a one is 0.
    const auto centimetres = [&g](const char* key) {
        return TemplateCentimetres(
                   GetInfoValue(g, QString::fromLatin1(key), QVariant(), QStringLiteral("string")))
            .value_or(0);
    };
    Page.MarginBottom = centimetres("BottomMargin");
    Page.MarginTop = centimetres("TopMargin");
    Page.PictureX1 = centimetres("x1");
    Page.PictureX2 = centimetres("x2");
    Page.PictureY1 = centimetres("y1");
    Page.PictureY2 = centimetres("y2");
    Page.DescriptionWidth = centimetres("col2width");
    Page.DescriptionRight = Page.DescriptionX + Page.DescriptionWidth;
    // A path is text: one that begins with digits keeps them.
    steps.Setting(g, QStringLiteral("picturename"), Page.PictureName, QStringLiteral("0"),
                  QStringLiteral("string"));
    steps.Setting(g, QStringLiteral("pagex"), Page.PageLabelX);
    steps.Setting(g, QStringLiteral("pagey"), Page.PageLabelY);

    steps.At(16);
    steps.Double(g, QStringLiteral("txtleft"), XLLeftMargin, 1.5);
    steps.Double(g, QStringLiteral("txtright"), XLRightMargin, 1.5);
    steps.Double(g, QStringLiteral("txttop"), XLTopMargin, 1.5);
    steps.Double(g, QStringLiteral("txtbottom"), XLBottomMargin, 1.5);
    steps.Double(g, QStringLiteral("txtheader"), XLHeaderMargin, 1);
    steps.Double(g, QStringLiteral("txtfooter"), XLFooterMargin, 1);
    QVariant value;
    if (steps.Setting(g, QStringLiteral("txtpageheight"), value, 760)) steps.Long(value, XLPageHeight);

    steps.At(17);
    Page.IsPortrait = false;
    bool landscape = false;
    if (steps.Setting(g, QStringLiteral("Landscape"), value, 0) && steps.Truth(value, landscape))
        Page.IsPortrait = !landscape;

    steps.At(18);
    XLPageHeadingRow = 1;

    steps.At(19);
    if (steps.Setting(g, QStringLiteral("PageFontName"), value, QStringLiteral("Arial")))
        PageStyle.SetFontName(value);
    if (steps.Setting(g, QStringLiteral("PageFontSize"), value, QStringLiteral("10")))
        PageStyle.SetFontSize(value);
    bool flag = false;
    if (steps.Setting(g, QStringLiteral("PageBold"), value, QStringLiteral("0")) && steps.Truth(value, flag))
        PageStyle.SetBold(flag ? -1 : 0);
    if (steps.Setting(g, QStringLiteral("PageItalics"), value, QStringLiteral("0")) &&
        steps.Truth(value, flag))
        PageStyle.SetItalics(flag ? -1 : 0);
}

void ReportRunState::SetExcelColumns() {
    // Rate k stands in column 4 + k; the totals of rates 1 to m follow the highest ticked rate m. Only the
    // rates up to m are set, the rate-2 column only when rate 2 itself is ticked.
    XLRateColumns[1] = 5;
    XLTotalColumns[1] = 6;
    for (int rate = 2; rate <= 6; ++rate) {
        if (!Options().Dialog.Checked(QStringLiteral("chkRate%1").arg(rate))) continue;
        for (int k = (rate == 2 ? 2 : 3); k <= rate; ++k)
            XLRateColumns[size_t(k)] = 4 + k;
        for (int k = 1; k <= rate; ++k)
            XLTotalColumns[size_t(k)] = 4 + rate + k;
    }
}

void ReportRunState::ReadResourceNames() {
    // One list for the fixed texts, the resource columns and the page foot's totals: the bill's resource
    // categories, alphabetical without regard to case, at most five.
    ResourceNames.fill(QString());
    BillContext* bill = CurrentBill();
    if (!bill || !bill->conData()) return;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    // A line without a category names none: such lines are passed over in the file, not each read.
    if (rs->Open(QStringLiteral("SELECT DISTINCT Cat1 FROM tblRatesTemp WHERE Cat1 IS NOT NULL"),
                 bill->conData(), true) != 0)
        return;
    QStringList names;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QVariant cat = rs->Value(0);
        if (!cat.isValid()) continue;
        const QString name = cat.toString();
        const bool known = std::any_of(names.cbegin(), names.cend(), [&](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!vb::Trim(name).isEmpty() && !known) names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (int k = 0; k < 5 && k < names.size(); ++k)
        ResourceNames[size_t(k + 1)] = names[k];
}

void ReportRunState::FirstItem() {
    Steps steps;
    steps.At(23);
    if (!ReportRecordset || !ReportRecordset->IsOpen()) return steps.Fail(kErrObjectNotSet);
    ReportRecordset->MoveLast();
    ItemCount = ReportRecordset->RecordCount();
    ReportRecordset->MoveFirst();
    steps.At(24);
    CurrentItem = clsItem();
    CurrentItem.SetProperties(ReportRecordset, TemplateLevels);
}
