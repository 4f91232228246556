// The final summary of a bill of quantities run: every first-level section with its collection page and the
// totals carried from it, the grand total between two rules, and with "Preview + Excel" a summary sheet whose
// lines link to the sections' collection totals.

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/CollectionLayout.h"
#include "report/PageEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

#include <exception>

namespace {

using reportshared::kItemLevel;
using reportshared::kLine;
// A summary line is wrapped at this many twips a centimetre of the Description column.
constexpr double kSummaryTwipsPerCm = 580;
using reportshared::kExcel;
const QString kSheetMoney = QStringLiteral("#,##0.00");

// The sheet the summary writes: the last of the workbook, the one made for it.
excel::Worksheet* LastSheet() {
    if (!ExcelApp) return nullptr;
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    return book && book->Count() > 0 ? book->Sheet(book->Count()) : nullptr;
}

// A reference to a cell of another sheet, in the R1C1 form the workbook turns into A1.
QString SheetLink(const QString& sheetName, qint32 row, qint32 column) {
    QString quoted = sheetName;
    quoted.replace(u'\'', QStringLiteral("''"));
    return "='" + quoted + "'!R" + QString::number(row) + "C" + QString::number(column);
}

// The printed name of a summary line: the section's name (the part after a "~"), or the bill's when the
// section has none, and its collection page.
QString SummaryLineText(const clsSection& section, const QString& billName) {
    QString name = section.PrevName();
    const qsizetype tilde = name.indexOf(u'~');
    if (tilde >= 0) name = name.mid(tilde + 1);
    if (name.trimmed().isEmpty()) name = billName;
    return name + " / " + QString::number(section.CollectionPage());
}

} // namespace

void ReportRunState::SummaryHeading(const QString& fontName) {
    Out.SelectFont(Out.DocHandle, print::kBold, 12, 0, fontName);
    Out.WriteText(Out.DocHandle, Page.DescriptionRight, Page.y, print::kAlignRight,
                  QStringLiteral("Summary"));
    Page.y += kLine;
}

void ReportRunState::SummaryLine(const clsSection& section, qint32 position, const CollectionMoney& money,
                                 std::array<itemamount::Money, 3>& grand, excel::Worksheet* sheet) {
    txtTest.Text = SummaryLineText(section, BillTitle());
    txtTest.Font = print::PrintFont{};
    txtTest.Font.name = LevelFont(TemplateLevels).name;
    txtTest.Font.size = 10;
    txtTest.SetWidth(Page.DescriptionWidth * kSummaryTwipsPerCm);
    Out.WriteTextBox(Out.DocHandle, txtTest, Page.DescriptionRight, Page.y, print::kAlignRight,
                     TemplateLevels, kItemLevel, XLCurrentRow);
    if (Options().Dialog.Checked(QStringLiteral("chkPageTotals"))) {
        WriteCollectionAmounts(section.Total(), section.Total2(), section.Total3(), money.major, money);
        const QString what = QStringLiteral("the bill's total");
        AddMoney(grand[0], section.Total(), what);
        AddMoney(grand[1], section.Total2(), what);
        AddMoney(grand[2], section.Total3(), what);
    }
    Page.y += kLine;
    if (!sheet) return;

    RunSwallowingErrors([&] {
        excel::Range name = sheet->Cells(XLCurrentRow, 2);
        name.SetValue("'" + (section.PrevName().trimmed().isEmpty() ? BillTitle() : section.PrevName()));
        name.SetHorizontalAlignment(excel::xlRight);
    });
    // The row of the section's collection total on its own sheet.
    qint32 totalRow = 0;
    const auto kept = XLCollectionTotalRows.find(position);
    if (kept != XLCollectionTotalRows.end())
        totalRow = kept->second;
    else if (section.xlCollectionRow().isValid())
        totalRow = section.xlCollectionRow().toInt();
    for (int k = 1; k <= 6; ++k) {
        if (k > 1 && !Options().Dialog.Checked(QStringLiteral("chkRate%1").arg(k))) continue;
        const qint32 column = XLTotalColumns[size_t(k)];
        RunSwallowingErrors([&] {
            excel::Range cell = sheet->Cells(XLCurrentRow, column);
            if (totalRow > 0) cell.SetFormula(SheetLink(section.xlSheetName(), totalRow, column));
            cell.SetNumberFormat(kSheetMoney);
        });
    }
    ++XLCurrentRow;
}

void ReportRunState::SummarySheetTotal(excel::Worksheet* sheet, qint32 firstRow) {
    QString letter = excel::ColumnLetters(XLTotalColumns[1]);
    if (XLTotalColumns[2] != 0) letter = excel::ColumnLetters(XLTotalColumns[2]);
    if (XLTotalColumns[3] != 0) letter = excel::ColumnLetters(XLTotalColumns[3]);
    RunSwallowingErrors([&] { XLFillPage(); });
    RunSwallowingErrors([&] {
        excel::Range text = sheet->Cells(XLCurrentRow, 2);
        text.SetValue("'" + Options().Dialog.Text(QStringLiteral("txtFinalSummary")));
        text.SetHorizontalAlignment(excel::xlRight);
        text.SetBold(true);
    });
    for (int k = 1; k <= 6; ++k) {
        if (k > 1 && !Options().Dialog.Checked(QStringLiteral("chkRate%1").arg(k))) continue;
        const qint32 column = XLTotalColumns[size_t(k)];
        RunSwallowingErrors([&] {
            excel::Range cell = sheet->Cells(XLCurrentRow, column);
            const QString c = "C" + QString::number(column);
            cell.SetFormulaR1C1("=sum(R" + QString::number(firstRow) + c + ":R" +
                                QString::number(XLCurrentRow - 1) + c + ")");
            cell.SetNumberFormat(kSheetMoney);
            cell.SetBold(true);
        });
    }
    const auto borders = [&](qint32 row, bool top) {
        RunSwallowingErrors([&] {
            excel::Range line =
                sheet->GetRange("A" + QString::number(row) + ":" + letter + QString::number(row));
            for (int k = excel::xlDiagonalDown; k <= excel::xlInsideHorizontal; ++k)
                line.SetBorderLineStyle(k, top && k == excel::xlEdgeTop ? excel::xlContinuous
                                                                        : excel::xlLineStyleNone);
        });
    };
    borders(XLCurrentRow, true);
    ++XLCurrentRow;
    borders(XLCurrentRow, false);
}

QString ReportRunState::BillTitle() const {
    const QString heading = Options().Dialog.Text(QStringLiteral("txtReportHeading")).trimmed();
    return heading.isEmpty() ? QStringLiteral("Bill") : heading;
}

const std::vector<std::shared_ptr<clsSection>>& ReportRunState::SummarisedSections() const {
    // Collected by the second level alone, the whole bill is one first-level section whose collection is
    // that of its second-level sections.
    const bool sort2Alone = !Options().Dialog.Checked(QStringLiteral("chkCollSumm1")) &&
                            Options().Dialog.Checked(QStringLiteral("chkCollSumm2"));
    return sort2Alone ? Sort2Sections : Sort1Sections;
}

bool ReportRunState::MainCollection() {
    const bool pageTotals = Options().Dialog.Checked(QStringLiteral("chkPageTotals"));
    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    const QString fontName = LevelFont(TemplateLevels).name;
    Out.SelectFont(Out.DocHandle, print::kBold, 12, 0, fontName);
    Page.y = CollectionNumber(Page.MarginTop);

    CollectionMoney money = FindCollectionMoney(Lookups());
    for (const auto& [column, part] :
         {std::pair{money.majorColumn, "ExtCostMajor"}, {money.minorColumn, "ExtCostMinor"}})
        if (column == QLatin1String("0")) {
            ui::MsgBox(
                QStringLiteral("An error occured in collSummary. %1 is not setup in the template. Aborting "
                               "report")
                    .arg(QLatin1String(part)),
                ui::vbCritical + ui::vbOKCancel, QStringLiteral("Dunvary"));
            return false;
        }

    Out.WriteText(Out.DocHandle, Page.DescriptionRight, Page.y, print::kAlignRight,
                  QStringLiteral("Summary"));
    Page.y += kLine;

    // The summary sheet; when it cannot be made nothing is written into the sheet made before it.
    excel::Worksheet* sheet = nullptr;
    if (Options().OutputOption == kExcel) {
        try {
            if (XLNewSectionSheet(QStringLiteral("Summary")) == 0) sheet = LastSheet();
            if (sheet) {
                ++XLCurrentRow;
                excel::Range heading = sheet->Cells(XLCurrentRow, 2);
                heading.SetValue(QStringLiteral("Collection from:-"));
                heading.SetHorizontalAlignment(excel::xlRight);
                heading.SetBold(true);
                ++XLCurrentRow;
            }
        } catch (const std::bad_alloc&) {
            throw; // a shortage of memory ends the run, said once where the report began
        } catch (const std::exception& e) {
            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbOKOnly, QStringLiteral("Dunvary"));
            return true; // the printed summary is left out; the run goes on
        }
    }
    const qint32 firstRow = XLCurrentRow;
    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    Out.SelectFont(Out.DocHandle, 0, 10, 0, fontName);

    std::array<itemamount::Money, 3> grand{};
    const std::vector<std::shared_ptr<clsSection>>& sections = SummarisedSections();
    const size_t count = sections.size();
    for (size_t i = 1; i <= count; ++i) {
        // A line that would start below the page's foot goes on a further summary page.
        if (Page.y > CollectionNumber(Page.PageBottom)) {
            NewPage();
            SummaryHeading(fontName);
            Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
            Out.SelectFont(Out.DocHandle, 0, 10, 0, fontName);
        }
        SummaryLine(*sections[i - 1], qint32(i), money, grand, sheet);
    }
    if (sheet) SummarySheetTotal(sheet, firstRow);

    Page.y += 2 * kLine;
    Out.WriteText(Out.DocHandle, Page.DescriptionRight, Page.y, print::kAlignRight,
                  Options().Dialog.Text(QStringLiteral("txtFinalSummary")));
    // The bill's total shows even when it is nothing.
    if (pageTotals) WriteCollectionAmounts(grand[0], grand[1], grand[2], money.major, money, true);
    const RuleEnds rules =
        TotalRuleEnds(TemplateLines, Lookups(), money.major, money.minor, FirstLineEnd::AtFirstLine);
    if (rules.any) DrawTotalRules(rules);
    return true;
}
