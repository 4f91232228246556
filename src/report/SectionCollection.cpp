// The collection page of a closed section: one line per page (or per second-level section) with its totals,
// continued on further pages, then the total line carried to the summary, between two rules.

#include "calc/ItemAmount.h"
#include "core/mdlGlobal.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/BillWorkbookSteps.h"
#include "report/CollectionLayout.h"
#include "report/PageEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

#include <exception>
#include <limits>

namespace {

using reportshared::kExcel;
using reportshared::kItemLevel;
using reportshared::kLine;
using reportshared::kMeasureTwipsPerCm;
using reportshared::kMoney;
constexpr double kCollectionLine = 1.5 * kLine;

// The text before the collection summary text on the total line.
QString TotalLineName(const QString& prevName, bool includeSectionInfo) {
    // Keeps the part after the first tilde, so "3~Roof" gives "Roof", while a name without a tilde
    // stays whole. The test for "Bill" is exact, so "Bill 2" is kept.
    QString name = prevName.trimmed();
    if (!includeSectionInfo || name == QLatin1String("Bill")) name.clear();
    const qsizetype tilde = name.indexOf(u'~');
    if (tilde >= 0) name = name.mid(tilde + 1);
    return name;
}

} // namespace

// With one figure per amount, the second and third amounts are printed where their columns have a
// position above zero. Otherwise only the first amount is printed, split into whole units and
// hundredths, with 5 hundredths shown as 05. A zero first amount holds back the other two as well,
// unless showZero is set.
void ReportRunState::WriteCollectionAmounts(itemamount::Money a1, itemamount::Money a2, itemamount::Money a3,
                                            double major, const CollectionMoney& money, bool showZero) {
    // A page or section of no money shows no figure, as its page's foot shows none.
    if (!showZero && a1.IsZero()) return;
    if (money.oneFigure) {
        WriteColumnFigure(money.minor, itemamount::Format(a1, kMoney));
        if (money.rate2 > 0) WriteColumnFigure(money.rate2, itemamount::Format(a2, kMoney));
        if (money.rate3 > 0) WriteColumnFigure(money.rate3, itemamount::Format(a3, kMoney));
        return;
    }
    QVariant cost;
    convert_cost(a1, cost, pounds, pence);
    WriteColumnFigure(major, PoundsText(pounds));
    WriteColumnFigure(money.minor, vb::Format(pence, QStringLiteral("00")));
}

void ReportRunState::WriteColumnFigure(double x, double top, const QString& text) {
    Out.WriteFigure(Out.DocHandle, x, FigureLeftEdge(x), top, text);
}

// Column edges are kept between figures, since finding them means searching the template's tables.
// Once the key no longer matches the four tables, the kept Units position and the edges by x are
// dropped together, so no figure is placed by an earlier template.
ReportRunState::FigureEdges& ReportRunState::KeptFigureEdges() {
    FigureEdges& e = figureEdges_;
    if (!e.from.Holds(TemplateLevels, TemplateLines, TemplateColumns, TemplateColContents))
        e = {TemplateTablesKey<4>::Of(TemplateLevels, TemplateLines, TemplateColumns, TemplateColContents),
             {},
             {}};
    return e;
}

double ReportRunState::UnitsColumnX() {
    FigureEdges& e = KeptFigureEdges();
    // A missing Units column is kept as NaN, so the search is not repeated. NaN equals nothing,
    // itself included, so a caller has to test with isnan and not with ==.
    if (!e.unitsX) {
        const QString units = Lookups().ColumnShowing(QStringLiteral("Units"));
        e.unitsX = TemplateLookups::NamesColumn(units) ? Lookups().ColumnX(units)
                                                       : std::numeric_limits<double>::quiet_NaN();
    }
    return *e.unitsX;
}

double ReportRunState::FigureLeftEdge(double x) {
    FigureEdges& e = KeptFigureEdges();
    const auto known = e.byX.find(x);
    if (known != e.byX.end()) return known->second;
    return e.byX[x] = ColumnLeftEdge(TemplateLines, Lookups(), x);
}

// Runs after the row that filled the page has been added to the sums. Rows of 100 and 50 carry 150
// forward; the next page opens with 150 and, after a further 30, carries 180.
void ReportRunState::CollectionOverflow(double major, double minor, const QString& fontName) {
    ClosingSection = true;
    // What a page carries forward is the collection's running sum, so that what it brought forward and its
    // own lines add up to it, page after page.
    Totals.PageSum1 = Totals.CollectionSum1;
    Totals.PageSum2 = Totals.CollectionSum2;
    Totals.PageSum3 = Totals.CollectionSum3;
    // Copied before PageTotal and NewPage, so the figure brought forward is the one carried,
    // whatever those calls do to the totals.
    const itemamount::Money carried = Totals.CollectionSum1;
    CollectionAdditions(QStringLiteral("Carried forward"));
    PageTotal();
    NewPage();
    ClosingSection = false;
    Out.WriteText(Out.DocHandle, Page.DescriptionRight, Page.y, print::kAlignRight,
                  QStringLiteral("Brought forward"));
    if (Options().Dialog.Checked(QStringLiteral("chkIncludePrices"))) {
        QVariant cost;
        convert_cost(carried, cost, pounds, pence);
        WriteColumnFigure(major, PoundsText(pounds));
        WriteColumnFigure(minor, vb::Format(pence, QStringLiteral("00")));
    }
    Page.y += kCollectionLine;
    // SectionCollection sets the row font once, before its loop, so it is set again here for the
    // rows after the page change.
    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    Printer().Font(Out.DocHandle, 0, 10, 0, fontName);
}

// Works on the last section of the list, which the section ends push there before the call, with
// its end number set before the collection page is opened. ListSubsections decides whether its
// start and end numbers count pages or second-level sections. The sums of the rows become the
// section's own totals, and a first-level collection later reads those totals for its rows.
void ReportRunState::SectionCollection(std::vector<std::shared_ptr<clsSection>>& sections) {
    if (sections.empty()) return;
    const qint32 idx = qint32(sections.size());
    clsSection& record = *sections.back();
    BillWorkbookSteps* steps = Service<BillWorkbookSteps>::Get();
    const bool excel = Options().OutputOption == kExcel && steps;
    const bool pageTotals = Options().Dialog.Checked(QStringLiteral("chkPageTotals"));

    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    const QString fontName = LevelFont(TemplateLevels).name;
    Out.SelectFont(Out.DocHandle, print::kBold, 12, 0, fontName);
    Page.y = CollectionNumber(Page.MarginTop);
    CollectionMoney money = FindCollectionMoney(Lookups());
    // Without any money column the amounts stand in the column named "7".
    if (money.majorColumn == QLatin1String("0")) money.major = Lookups().ColumnX(QStringLiteral("7"));
    if (money.minorColumn == QLatin1String("0")) money.minor = Lookups().ColumnX(QStringLiteral("7"));
    Totals.ClearCollectionSums();
    // The collection page's own sums: amounts of bill pages left untotalled (without "Page Totals") belong to
    // none of its pages.
    Totals.ClearPageSums();

    Out.WriteText(Out.DocHandle, Page.DescriptionRight, Page.y, print::kAlignRight,
                  QStringLiteral("Collection From"));
    Page.y += kCollectionLine;
    if (excel) RunSwallowingErrors([&] { steps->CollectionHeading(*this); });
    XLBlockStartRow = XLCurrentRow;
    Out.SelectFont(Out.DocHandle, 0, 10, 0, fontName);

    // A working copy, as the loop may move it. With both columns at 18 the first row sets it to
    // 16; it then differs from money.minor, so it moves only once, and the overflow, the total and
    // the rules use 16 too.
    double major = money.major;
    const QString sectionText = Options().Dialog.Text(QStringLiteral("txtSectionText"));
    const bool printRef = Options().Dialog.Checked(QStringLiteral("chkPrintRef"));
    for (qint32 i = record.StartPage(); i <= record.EndPage(); ++i) {
        QString text;
        itemamount::Money a1, a2, a3;
        if (!ListSubsections) {
            // Numbers count from 1. The test for i < 1 catches 0, which would pass the size test
            // and then index far outside the list.
            if (i < 1 || size_t(i) > Pages.size()) continue;
            const clsPage& page = *Pages[size_t(i - 1)];
            // Section text "Page", reference A and number 3 give "Page/A /3", or "Page/3" without
            // the reference.
            text = sectionText + "/";
            if (printRef) text += page.Ref1() + " /";
            text += QString::number(page.No());
            a1 = page.Total();
            a2 = page.Total2();
            a3 = page.Total3();
        } else {
            if (i < 1 || size_t(i) > Sort2Sections.size()) continue;
            const clsSection& sub = *Sort2Sections[size_t(i - 1)];
            text = sub.PrevName();
            a1 = sub.Total();
        }
        Out.WriteText(Out.DocHandle, Page.DescriptionRight, Page.y, print::kAlignRight, text);
        // Whole units and hundredths in one column: the whole units stand 2 cm to the left.
        if (major == money.minor) major = money.minor - 2;
        if (pageTotals) {
            WriteCollectionAmounts(a1, a2, a3, major, money);
            const QString what = QStringLiteral("the collection's total of \"%1\"").arg(record.PrevName());
            AddMoney(Totals.PageSum1, a1, what);
            AddMoney(Totals.PageSum2, a2, what);
            AddMoney(Totals.PageSum3, a3, what);
            AddMoney(Totals.CollectionSum1, a1, what);
            AddMoney(Totals.CollectionSum2, a2, what);
            AddMoney(Totals.CollectionSum3, a3, what);
        }
        Page.y += kCollectionLine;
        // Tested after the row is printed and y moved on, so it can also fire on the last row; the
        // total line then stands on a new page, under the amount brought forward.
        if (Page.y > CollectionNumber(Page.PageBottom)) CollectionOverflow(major, money.minor, fontName);
        if (excel) RunSwallowingErrors([&] { steps->CollectionLine(*this, text, i); });
    }

    // Taken after the loop, so a collection that runs over several pages is recorded under its
    // last one, where the total stands.
    record.SetCollectionPage(Page.PageNo);
    if (excel) RunSwallowingErrors([&] { steps->CollectionClose(*this, record, idx); });
    record.SetTotal(Totals.CollectionSum1);
    record.SetTotal2(Totals.CollectionSum2);
    record.SetTotal3(Totals.CollectionSum3);

    Page.y += kLine;
    Out.SetFont(TemplateLevels, Out.DocHandle, kItemLevel);
    // A section named "3~Roof" and the summary text "to Summary" give "Roof to Summary" when
    // section names are included.
    txtTest.Text =
        TotalLineName(record.PrevName(), Options().Dialog.Checked(QStringLiteral("chkIncludeSectionInfo"))) +
        " " + Options().Dialog.Text(QStringLiteral("txtCollectionSummary"));
    // Reset first, so that no style from an earlier use of the box stays on the total line.
    txtTest.Font = print::PrintFont{};
    txtTest.Font.name = fontName;
    txtTest.Font.size = 10;
    txtTest.SetWidth(Page.DescriptionWidth * kMeasureTwipsPerCm);
    qint32 noRow = 0;
    Out.WriteTextBox(Out.DocHandle, txtTest, Page.DescriptionRight, Page.y, print::kAlignRight,
                     TemplateLevels, kItemLevel, noRow);
    if (pageTotals)
        WriteCollectionAmounts(Totals.CollectionSum1, Totals.CollectionSum2, Totals.CollectionSum3, major,
                               money);

    const RuleEnds rules = TotalRuleEnds(TemplateLines, Lookups(), major, money.minor, FirstLineEnd::AtMajor);
    if (rules.any) DrawTotalRules(rules);
}

// Draws one rule 0.6 below and one 0.4 above the current height: at 10 they lie at 10.6 and 9.6.
// Page.y itself is not moved.
void ReportRunState::DrawTotalRules(const RuleEnds& rules) {
    for (const double at : {Page.y + 0.6, Page.y - 0.4}) {
        Out.Drawline(Out.DocHandle, rules.left, at, rules.right, at, 1.0, 1);
    }
}
