#pragma once
// Small writing steps shared by the stand-alone workbooks: values from the database written as the cell
// should hold them, and the framed block (thin grid, medium outline) they draw round their tables.

#include "calc/Money.h"
#include "platform/excel/Workbook.h"

#include <QString>
#include <QVariant>

class ReportRunState;

namespace xlcells {

// The last sheet of the workbook in ExcelApp; nullptr when there is none.
excel::Worksheet* LastSheet();

// A text as a text, never read as a number or a formula; Null leaves the cell empty.
void WriteText(excel::Range cell, const QVariant& value);
// A stored number as a number; Null leaves the cell empty, a text that is no number is written as text.
void WriteNumber(excel::Range cell, const QVariant& value);

// Runs one step of a workbook; a call the workbook refuses ends the step and the run goes on. False when
// the step was refused.
template <class F> bool Step(F&& step) {
    try {
        step();
        return true;
    } catch (const excel::ExcelError&) {
        return false;
    }
}

// Starts a workbook made by section in ExcelApp, named "<project> - <report>" and shown. A first section name
// that is empty or holds "]" is refused with its message: nothing is shown, ExcelApp is released and the
// result is false.
bool StartSectionWorkbook(const QString& projectPath, const QString& report, const QString& firstSection);

// Lets the workbook in ExcelApp go: it is shown to the user (a failure to show it is said) and ExcelApp is
// released.
void ShowAndRelease();
// ShowAndRelease for a report run's workbook: where its sums are too large for a spreadsheet to add to the
// penny (the amounts the run counted in its Totals), its last sheet says so below what it holds, and so does
// a message once it is shown.
// A run's workbook whose money was too large to count (the run's MoneyTooLarge) is not shown: the run says so
// and the workbook is dropped.
void ShowAndRelease(ReportRunState& run);
// An amount a run's workbook adds (its Totals count it); one that whole pence cannot hold, or no number, is
// named `what` in the run's MoneyTooLarge, unless another was named first.
void CountFigure(ReportRunState& run, double amount, const QString& what);
// An item's amount added to the bill's `total` of a run's workbook: an amount or a total that whole pence
// cannot count is named in the run's MoneyTooLarge (the item by its `code`), which refuses the workbook.
void AddItemMoney(ReportRunState& run, itemamount::Money& total, itemamount::Money amount,
                  const QVariant& code);

// Both diagonals cleared, every edge and inside line thin, then the outer edges medium.
void GridInOutline(excel::Range range);

} // namespace xlcells
