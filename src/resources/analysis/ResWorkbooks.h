#pragma once
// The resource analysis written out as workbooks: the category summaries at one, two or three levels, the
// per-resource detail with live formulas, the bill's composites with their build-ups, and the resource
// schedule by category. Each command fills a new workbook in a new application (kept in ExcelApp) and shows
// it; none writes to the bill.

#include "calc/Money.h"
#include "report/ReportTotals.h"
#include "resources/analysis/ResAnalysisModel.h"

#include <QVariant>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace excel {
class Worksheet;
}

class ResWorkbooks {
public:
    explicit ResWorkbooks(ResAnalysisModel& model);

    // The Reports menu: tCat1, tCat2, tCat3, tDetail, tComposite, tSchedule; false for any other key.
    // `refusal` gets the words of a workbook refused for money past what pence count, for the caller to say
    // ("The resource schedule was not made: …"); empty when none was.
    bool Tool(const QString& key, QString* refusal);

    void XLSummaryCat1();
    void XLSummaryCat2();
    void XLSummaryCat3();
    // The detail and the schedule refuse money past what pence count (the bill's, a row's, their total)
    // before anything is saved, the words kept for Tool's caller.
    void XLResourceDetail();
    // Runs the report strReportKind names ("composite" or "schedule").
    void ResReport();
    void ReportComposite();
    void ReportSchedule();

    qint32 intReportRow = 0; // the sheet row the next write goes to

private:
    struct Lookup;
    struct DetailLine;
    struct GroupMoney;
    // Column ranges ("A:A", "O:Z") and their widths.
    using Widths = std::vector<std::pair<const char*, double>>;
    // A new application and workbook with the named sheet last, the columns' widths, columns A:Q aligned
    // top and wrapped.
    excel::Worksheet* XLSetupResources(const QString& sheetName = QStringLiteral("Resources"),
                                       const Widths& widths = {{"A:A", 3.71},
                                                               {"B:B", 10},
                                                               {"C:C", 15},
                                                               {"D:D", 15},
                                                               {"E:E", 10},
                                                               {"F:F", 35},
                                                               {"J:J", 10},
                                                               {"O:Z", 15}});
    // Columns B.. of row `row` from SummaryArray row `from`, columns 1 to 4.
    void SummaryRow(excel::Worksheet* sheet, int row, int column, int from, double fontSize);
    // The top level's "Totals" row (Description to MCD) while that level is in SummaryArray, and that row
    // written bold one row below `row`, its description in `column`.
    using Totals = std::array<QVariant, 4>;
    Totals TotalsOfLevel1() const;
    void TotalsRow(excel::Worksheet* sheet, int row, int column, const Totals& totals);
    void XLDetailRows(excel::Worksheet* sheet, int row, const DetailLine& line, const GroupMoney& money);
    // The detail's totals row below row `lastRow`, and where they are not the bill's, why; false (refused)
    // when the rows' money is past what pence count.
    bool DetailTotals(excel::Worksheet* sheet, int lastRow);
    // Whether the bill's net over its resourced items counts in pence; refuses `workbook` when not.
    bool MoneyCounts(const QString& workbook);
    // Lets `workbook` go unsaved, keeping the words that say it was not made because `what` is too large to
    // count. False.
    bool Refuse(const QString& workbook, const QString& what);
    // From `row` down in `column`: `note` (when any), then, where the amounts the sheet adds are past a
    // spreadsheet's reach to the penny, the note that says so.
    void NoteBelow(excel::Worksheet* sheet, int row, int column, const QString& note);
    // Writes composite `lngDID`'s build-up below the current row, walked through CompositeTree: each resource
    // line with its quantity per `dblMultiplier` units, its unit rate, its percentages and its cost; each
    // sub-composite by name. The lines' cost, or nothing (said) when the build-up cannot be costed.
    std::optional<double> ReportCompBuild(qint32 lngDID, const QString& strSheetName, double dblMultiplier);
    // Beside composite row `row`: where the lines' `cost` is not the bill's stored rate, by how much and why.
    void CompositeNote(excel::Worksheet* sheet, int row, const QVariant& stored, std::optional<double> cost);
    // Below the schedule's last line: why its lines' money, `scheduled` (`unrounded` before any rounding),
    // is not the bill's, when it is not: each side's rounding and what it makes.
    void ScheduleNote(excel::Worksheet* sheet, const itemamount::Money& scheduled,
                      itemamount::Money unrounded);
    // Lets the workbook go: saved and opened for the user; a failure is shown.
    void Show();

    ResAnalysisModel& model_;
    const Lookup* lookup_ = nullptr;
    itemamount::ExactMoneySum detailNet_; // the detail rows' net so far
    ReportTotals added_;                  // the amounts the sheet's sums add
    QString refusal_;                     // why the last report was refused for money past what pence count
};
