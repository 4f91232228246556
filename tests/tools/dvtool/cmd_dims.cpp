// The dimension sheet of a bill item without the window: the item made the bill's current row as the bill's
// row change does (the sheet loaded, the quantity written back), then one edit, then the item left.
#include "CommandHelpers.h"
#include "DimsSession.h"
#include "DvTool.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "measure/ColumnGridEditing.h"
#include "measure/DimensionPaper.h"
#include "measure/DimensionSheet.h"
#include "measure/cDims.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

using dimsdriver::Cell;
using dimsdriver::DimsSession;
using dimsdriver::Line;

namespace {

// Writes to the options of the open bill. Callers therefore use it after Open, and before the
// sheet is loaded, so that loading already sees the chosen view.
void StoreDimStyle(const QString& style) {
    SetInfoValue(BillOptionsRecordset, QStringLiteral("DimStyle"), style);
}

// Expects a decimal point whatever the locale: "1.5" is accepted, "1,5" and an empty text are not.
// On failure value is set to 0, so the result has to be checked before it is used.
bool ParseNumber(const QString& text, double* value) {
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

using cmdhelp::Usage;

// The session on the item with the row of that OrderNo current in the column grid and column `col` current.
bool ArriveAtCell(DimsSession& s, const QString& orderNoText, int col, QTextStream& err) {
    double orderNo = 0;
    if (!ParseNumber(orderNoText, &orderNo)) return false;
    // The item has to be current and its sheet loaded before a row can be looked for. The column
    // is set only once the row is found.
    s.Arrive();
    if (!s.FindRow(orderNo)) {
        err << "no row " << orderNoText << "\n";
        return false;
    }
    s.window.gridCol = col;
    return true;
}

} // namespace

// The optional words may come in any order, but the steps run in a fixed one: store the view, load
// as the window does, make the item current, unload, print.
DV_COMMAND(
    dims, "dims FILE CODE [grid|sheet] [open] [close]",
    "opens the project FILE headless, makes the item CODE the bill's current row as the bill's row change "
    "does (the sheet loaded, the quantity written back); grid or sheet first stores that view, open first "
    "runs the data steps of showing the window (the unit's rule for B and C among them), close then "
    "unloads the sheet; prints the item's rows, status texts, sheet lines and quantities") {
    const char* usage = "dims FILE CODE [grid|sheet] [open] [close]";
    if (args.size() < 2) return Usage(err, usage);
    QString style;
    bool open = false, close = false;
    for (const QString& a : args.mid(2)) {
        if (a == "grid" || a == "sheet")
            style = a == "grid" ? "Grid" : "DimSheet";
        else if (a == "open")
            open = true;
        else if (a == "close")
            close = true;
        else
            return Usage(err, usage);
    }
    // The second argument is the answer given to questions; here it is No.
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    if (!style.isEmpty()) StoreDimStyle(style);
    if (open) {
        DimensionSheet& sheet = s.Sheet();
        // The flag is raised around both steps and lowered before the item is made current. The
        // unit's rule comes second, as it works on the sheet that LoadData has just filled.
        sheet.blnProcessing = true;
        sheet.LoadData();
        sheet.ApplyUnitDims();
        sheet.blnProcessing = false;
    }
    s.Arrive();
    // Unloading comes before the item is left, so what is printed shows its effect. The result is
    // dropped on purpose, as the command goes on either way.
    if (close) (void)s.Sheet().Unload(false);
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// The sheet is loaded a second time after the row is added, so that the lines printed include it.
DV_COMMAND(dims_add, "dims-add FILE CODE", "adds a unit row after the item's last row, then prints as dims") {
    if (args.size() != 2) return Usage(err, "dims-add FILE CODE");
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    s.Sheet().AddRecord2();
    s.Sheet().LoadData();
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// Rebuilds the state the window would have before its delete, which differs between the two views,
// and then calls the same DeleteRecord. All OrderNos are parsed before the file is opened, so
// "1,,2" gives the usage text without touching the bill.
DV_COMMAND(
    dims_delete, "dims-delete FILE CODE ORDERNOS yes|no",
    "selects the rows of those OrderNos (comma-separated, in that order; in the sheet view the first line "
    "of the row) and deletes as the window's delete does, answering its question; prints the current "
    "row's OrderNo, then as dims") {
    if (args.size() != 4 || (args[3] != "yes" && args[3] != "no"))
        return Usage(err, "dims-delete FILE CODE ORDERNOS yes|no");
    QList<double> orderNos;
    for (const QString& t : args[2].split(QLatin1Char(','))) {
        double n = 0;
        if (!ParseNumber(t, &n)) return Usage(err, "dims-delete FILE CODE ORDERNOS yes|no");
        orderNos << n;
    }
    DimsSession s(out, args[3] == "yes");
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    DimensionSheet& sheet = s.Sheet();
    for (const double n : orderNos) {
        if (!s.FindRow(n)) {
            err << "no row " << n << "\n";
            return 1;
        }
        // One row is deleted as the current row and needs no selection. With two or more, each
        // row's bookmark is added in the order typed.
        if (orderNos.size() > 1) s.window.SelectGridRow(sheet.cCalcs->GetBookmark());
    }
    if (!sheet.GridShown) {
        // In the sheet view the place comes from the cell and not from the row cursor, so only the
        // first OrderNo given sets it.
        s.window.SetSheetCell(s.FirstLineOf(orderNos.first()), kPaperTimesIn);
        sheet.cCalcs->MoveLast();
        sheet.cCalcs->MoveNext(); // the sheet leaves its rows past their end
    }
    sheet.DeleteRecord();
    const jet::RecordsetPtr rows = sheet.cCalcs;
    // Deleting can leave no current row, for instance when none remain. An empty value is then
    // printed instead of reading past the ends.
    const bool current = rows && !rows->Eof() && !rows->Bof();
    out << Line(QStringLiteral("current"), {current ? rows->Value(QStringLiteral("OrderNo")) : QVariant()})
        << "\n";
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// Sets the text directly instead of typing into a control, so the changed mark also has to be set
// by hand. Both are done before the item is left.
DV_COMMAND(dims_desc, "dims-desc FILE CODE TEXT",
           "types TEXT into the description box (marked changed), then prints as dims") {
    if (args.size() != 3) return Usage(err, "dims-desc FILE CODE TEXT");
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    s.Sheet().Description = args[2];
    DimsChanged = true;
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// Plays the grid's sequence by hand: ask whether the cell may be edited, let the rules check and
// rewrite the text, store it, then run the follow-up. The rules return true to refuse, hence the
// negations.
DV_COMMAND(
    dims_edit, "dims-edit FILE CODE ORDERNO COLUMN TEXT [yes|no]",
    "types TEXT into the column grid's column COLUMN (its caption) of the row of that OrderNo and commits "
    "it through the grid's editing rules (an item without a unit is not loaded), answering the link "
    "question; prints accepted or refused, then as dims") {
    const char* usage = "dims-edit FILE CODE ORDERNO COLUMN TEXT [yes|no]";
    if (args.size() < 5 || args.size() > 6 || (args.size() == 6 && args[5] != "yes" && args[5] != "no"))
        return Usage(err, usage);
    double orderNo = 0;
    const int col = DimGridColumnOf(args[3]);
    if (!ParseNumber(args[2], &orderNo) || col < 0) return Usage(err, usage);
    // The answer is Yes only if the word is given; left out, it is No.
    DimsSession s(out, args.size() == 6 && args[5] == "yes");
    if (!s.Open(args[0], args[1], err)) return 1;
    DimensionSheet& sheet = s.Sheet();
    ColumnGridEditing editing(sheet, s.window);
    // The computed Total takes nothing.
    bool accepted = col != kDimTotal;
    // What the grid stores: the typed text, as the editing rules rewrite it.
    QVariant value = args[4];
    // An item without a unit is not made current first; only the question whether editing may
    // begin is asked. For the Total column neither branch runs and the edit is refused straight
    // away.
    if (accepted && sheet.BillItemUnits().trimmed().isEmpty()) {
        accepted = !editing.BeforeColEdit(col);
    } else if (accepted) {
        if (!ArriveAtCell(s, args[2], col, err)) return 1;
        // The second rule runs only if the first allows editing, and it may change value, so what
        // is stored below can differ from the text typed.
        accepted = !editing.BeforeColEdit(col) && !editing.BeforeColUpdate(col, value);
    }
    out << (accepted ? "accepted" : "refused") << "\n";
    if (accepted) {
        // The value has to be in the row before AfterColUpdate runs, as that is the step that
        // follows a stored change.
        sheet.cCalcs->SetValue(DimGridField(col), value);
        editing.AfterColUpdate(col);
    }
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// The clipboard text is passed to the mouse handler as an argument, so the system clipboard is not
// used. An unknown column is refused before the file is opened.
DV_COMMAND(
    dims_paste, "dims-paste FILE CODE ORDERNO COLUMN CLIPTEXT [yes|no]",
    "the right mouse button on column COLUMN of the row of that OrderNo with CLIPTEXT on the clipboard, "
    "answering the question; prints as dims") {
    const char* usage = "dims-paste FILE CODE ORDERNO COLUMN CLIPTEXT [yes|no]";
    if (args.size() < 5 || args.size() > 6 || (args.size() == 6 && args[5] != "yes" && args[5] != "no"))
        return Usage(err, usage);
    const int col = DimGridColumnOf(args[3]);
    if (col < 0) return Usage(err, usage);
    DimsSession s(out, args.size() == 6 && args[5] == "yes");
    // The order of the two conditions matters: the cell can be reached only once the bill is open,
    // and a failed Open skips the second.
    if (!s.Open(args[0], args[1], err) || !ArriveAtCell(s, args[2], col, err)) return 1;
    ColumnGridEditing(s.Sheet(), s.window).MouseUp(Qt::RightButton, args[4]);
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// Asks no questions that could be answered from the command line, so the session is fixed to No.
// The row and column must be current first, as KeyDown is told only the key.
DV_COMMAND(dims_f3, "dims-f3 FILE CODE ORDERNO COLUMN",
           "F3 in column COLUMN of the row of that OrderNo (the cell above copied); prints as dims") {
    const char* usage = "dims-f3 FILE CODE ORDERNO COLUMN";
    if (args.size() != 4) return Usage(err, usage);
    const int col = DimGridColumnOf(args[3]);
    if (col < 0) return Usage(err, usage);
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err) || !ArriveAtCell(s, args[2], col, err)) return 1;
    ColumnGridEditing(s.Sheet(), s.window).KeyDown(Qt::Key_F3);
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// Types into the sheet view: the view is stored, the item made current, the cell checked, and only
// then the text is put in and accepted.
DV_COMMAND(dims_sheet_edit, "dims-sheet-edit FILE CODE LINE COLUMN TEXT",
           "shows the sheet view (stored), types TEXT into the cell of sheet line LINE (0-based) and column "
           "COLUMN (\"Times In\", \"Dims\" or \"Notes\") and accepts it; then prints as dims") {
    if (args.size() != 5) return Usage(err, "dims-sheet-edit FILE CODE LINE COLUMN TEXT");
    const QStringList captions{"Times In", "Dims", "Notes"};
    // Runs parallel to captions, so both lists have to keep the same order. "dims" matches index
    // 1, in either case, and so picks kPaperDims.
    const int columns[] = {kPaperTimesIn, kPaperDims, kPaperNotes};
    int which = -1;
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i].compare(args[3], Qt::CaseInsensitive) == 0) which = i;
    bool ok = false;
    const int line = args[2].toInt(&ok);
    if (which < 0 || !ok) return Usage(err, "dims-sheet-edit FILE CODE LINE COLUMN TEXT");
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    // Has to come before the item is made current, because the sheet is then loaded in the stored
    // view.
    StoreDimStyle(QStringLiteral("DimSheet"));
    s.Arrive();
    DimensionSheet& sheet = s.Sheet();
    const int col = columns[which];
    const auto paper = sheet.Sheet();
    // The range is tested first, since the line's type can be read only from a line that exists.
    // The type then decides which column may be edited; if that is not the one asked for, nothing
    // is written.
    if (!paper->InRange(line, col) || SheetEditColumn(paper->Value(line, kPaperTypeId), col) != col) {
        err << "line " << line << " has no editable " << args[3] << " cell\n";
        return 1;
    }
    paper->SetValue(line, col, args[4]);
    s.window.SetSheetCell(line, col);
    // Setting the paper's value does not run the grid's event, so the update is called by hand,
    // after the cell has been made current.
    sheet.TDBGrid1_AfterColUpdate(col);
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// The word row or line chooses both the view that is stored and the way the place is given: by the
// current row in the column view, by the current cell in the sheet view. InsertRow itself takes no
// position.
DV_COMMAND(dims_insert, "dims-insert FILE CODE row ORDERNO | dims-insert FILE CODE line LINE",
           "inserts a row as the window's Insert does: in the column view (stored) before the row of that "
           "OrderNo, or in the sheet view (stored) on sheet line LINE (0-based); then prints as dims") {
    const char* usage = "dims-insert FILE CODE row ORDERNO | dims-insert FILE CODE line LINE";
    double at = 0;
    if (args.size() != 4 || (args[2] != "row" && args[2] != "line") || !ParseNumber(args[3], &at))
        return Usage(err, usage);
    const bool row = args[2] == "row";
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    StoreDimStyle(row ? QStringLiteral("Grid") : QStringLiteral("DimSheet"));
    s.Arrive();
    if (row && !s.FindRow(at)) {
        err << "no row " << args[3] << "\n";
        return 1;
    }
    if (!row) s.window.SetSheetCell(int(at), kPaperTimesIn);
    s.Sheet().InsertRow();
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

// Needs no bill: the registry is new and local, so each run starts the sequence afresh. A fraction
// in N is cut off, so 2.9 prints two keys, and 0 prints none.
DV_COMMAND(dims_keys, "dims-keys N",
           "the keys of N calls of a new dimension-window registry's NewKey, one a line") {
    double n = 0;
    if (args.size() != 1 || !ParseNumber(args[0], &n) || n < 0) return Usage(err, "dims-keys N");
    cDims registry;
    for (int i = 0; i < int(n); ++i)
        out << registry.NewKey() << "\n";
    return 0;
}
