/*
 * Writes database values into cells and carries a workbook in the shared ExcelApp from its start
 * to its release. A report run's amounts are counted while its rows are written, and the run keeps
 * the outcome until ShowAndRelease acts on it. Counting must therefore be finished before the
 * release, after which ExcelApp is empty.
 */
#include "excel/WorkbookCells.h"

#include "calc/Money.h"
#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/prompt/Prompt.h"
#include "report/ReportRunState.h"

#include <QFileInfo>
#include <cmath>

namespace xlcells {

// Sheets are numbered from 1, so the count is also the last sheet's index.
excel::Worksheet* LastSheet() {
    if (!ExcelApp) return nullptr;
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    return book ? book->Sheet(book->Count()) : nullptr;
}

void WriteText(excel::Range cell, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        cell.SetValue(QVariant());
        return;
    }
    const QString text = value.toString();
    // The leading apostrophe is Excel's mark for text: "007" keeps its zeros and "=A1" stays a
    // text. An empty string clears the cell instead of leaving a lone apostrophe.
    cell.SetValue(text.isEmpty() ? QVariant() : QVariant("'" + text));
}

void WriteNumber(excel::Range cell, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        cell.SetValue(QVariant());
        return;
    }
    bool ok = false;
    // A string converts only with a decimal point, whatever the user's locale: "12.50" becomes
    // 12.5, while "1,5" fails and is written as text.
    const double number = value.toDouble(&ok);
    if (ok)
        cell.SetValue(number);
    else
        WriteText(cell, value);
}

bool StartSectionWorkbook(const QString& projectPath, const QString& report, const QString& firstSection) {
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->SetReportName(QFileInfo(projectPath).completeBaseName() + " - " + report);
    ExcelApp->AddWorkbook();
    ExcelApp->SetVisible(true);
    // On success ExcelApp stays set, and the caller must release it when the sections are written.
    if (!firstSection.isEmpty() && !firstSection.contains(u']')) return true;
    ui::MsgBox(
        QStringLiteral("Unable to initialise Excel - the Section name is not setup properly. Check your "
                       "sort order and ensure you have no ']' characters in the section name."),
        ui::vbCritical, QStringLiteral("Dunvary"));
    // Nothing was written: the empty workbook is not shown.
    ExcelApp->SetVisible(false);
    ExcelApp.reset();
    return false;
}

void ShowAndRelease() {
    if (!ExcelApp) return;
    // A folder already chosen is kept; the default is filled in before Quit runs.
    if (excel::WorkbooksFolder().isEmpty()) excel::SetWorkbooksFolder(DataFolder + "Workbooks");
    // LastError belongs to the application object, so it is read before the reset.
    if (!ExcelApp->Quit()) ui::MsgBox(ExcelApp->LastError(), ui::vbExclamation);
    ExcelApp.reset();
}

void ShowAndRelease(ReportRunState& run) {
    if (ExcelApp && !run.MoneyTooLarge.isEmpty()) {
        // Its sums would hold no figure: nothing of it is written.
        ExcelApp->SetVisible(false);
        // Takes the first workbook each time, relying on Close to lower the count.
        while (ExcelApp->WorkbookCount() > 0)
            ExcelApp->Close(ExcelApp->GetWorkbook(1));
        ExcelApp.reset();
        run.MoneyCounted();
        return;
    }
    // Worked out and noted while the workbook is still there, since the plain ShowAndRelease
    // empties ExcelApp; the message waits until the user has the workbook.
    const bool inexact = ExcelApp && !run.Totals.SpreadsheetAddsExactly();
    if (inexact) run.NoteInexactSums();
    ShowAndRelease();
    if (inexact)
        ui::MsgBox(ReportRunState::InexactSumsText() + ".", ui::vbInformation, QStringLiteral("Dunvary"));
}

// A refused amount is left out of Totals. An infinity, for example, only sets MoneyTooLarge, and a
// later refusal keeps the first name.
void CountFigure(ReportRunState& run, double amount, const QString& what) {
    if (!std::isfinite(amount) || !itemamount::FitsMoney(amount)) {
        if (run.MoneyTooLarge.isEmpty()) run.MoneyTooLarge = what;
        return;
    }
    run.Totals.CountAdded(itemamount::Money::FromAmount(amount));
}

void AddItemMoney(ReportRunState& run, itemamount::Money& total, itemamount::Money amount,
                  const QVariant& code) {
    // The name is chosen before the addition: if the amount itself counts, only the total can
    // fail, so the total is named, otherwise the item.
    run.AddMoney(total, amount,
                 amount.Counts() ? QStringLiteral("the bill's total")
                                 : "the amount of the item \"" + code.toString() + "\"");
}

void GridInOutline(excel::Range range) {
    using namespace excel;
    range.SetBorder(xlDiagonalDown, xlLineStyleNone);
    range.SetBorder(xlDiagonalUp, xlLineStyleNone);
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal})
        range.SetBorder(edge, xlContinuous, xlThin);
    // Has to follow the thin pass, which also covers these four edges and would overwrite the
    // medium outline.
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight})
        range.SetBorder(edge, xlContinuous, xlMedium);
}

} // namespace xlcells
