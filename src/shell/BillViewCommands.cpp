/*
 * Carries out the commands that sort, select, mark, copy and show the current bill, and those that
 * open its rate build-up and dimensions. Most take the bill from CommandBill and work on its cData
 * recordset, the one the grid is bound to; the grid and the window may be absent and are tested
 * before use. Sorting can put a new recordset in place of cData, so code that runs after a sort
 * must fetch it again. Copying goes through one shared copier, which is filled, run and then
 * cleared of its pointers.
 */
#include "shell/BillViewCommands.h"

#include "bill/BillOpen.h"
#include "bill/frmBill2.h"
#include "bill/frmBill2Resort.h"
#include "calc/BillContext.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "db/OutOfMemory.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "shell/CommandBill.h"
#include "shell/CommandBillWindow.h"
#include "shell/CommandError.h"
#include "shell/OpenBills.h"
#include "shell/frmWarnings.h"
#include "tools/frmSort.h"
#include "transfer/clsCopyItem.h"
#include "transfer/frmCopyMessage.h"

#include <QPushButton>

namespace {

void Warn(const QString& text) {
    ui::MsgBox(text, ui::vbExclamation, QStringLiteral("Dunvary"));
}

// Null and the empty text come out alike, so callers test isEmpty() once for both.
QString TextOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Inverts a tool that has a copy on another band and puts the copy in the same state; the new state.
bool ToggleMirroredTool(const char* band, const char* mirrorBand, const char* key) {
    // The new state is taken from the first band alone and written to both, which also brings
    // bands that differ back together: with the first ticked and the mirror not, both end
    // unticked.
    const bool checked = !toolbar::ToolChecked(QString::fromLatin1(band), QString::fromLatin1(key));
    SetToolChecked(band, key, checked);
    SetToolChecked(mirrorBand, key, checked);
    return checked;
}

} // namespace

void SortCommand() {
    frmSort_Show();
    ApplySortKeys();
}

// The three keys are stored first and the query is reopened after that. It can also be called
// without the sort window, with SortField1 to SortField3 already set.
void ApplySortKeys() {
    SetInfoValue(BillOptionsRecordset, QStringLiteral("sort1"), SortField1);
    SetInfoValue(BillOptionsRecordset, QStringLiteral("sort2"), SortField2);
    SetInfoValue(BillOptionsRecordset, QStringLiteral("sort3"), SortField3);
    BillData& d = CommandBillData();
    // Only a query that opened replaces cData; a failure leaves the bill window on the recordset it had.
    RaiseIfFailed(ReopenSortedBill(d), LastErrorText);
    // RsTemp1 and the grid are moved to the new recordset together; otherwise they would go on
    // using the one that was replaced.
    RsTemp1 = d.cData;
    if (grid::Grid* g = CommandBillGrid()) g->SetDataSource(d.cData);
    BillContext& bill = CommandBill();
    bill.RefreshGrid();
}

void SelectAllCommand() {
    const jet::RecordsetPtr cData = CommandBill().cData();
    grid::Grid* g = CommandBillGrid();
    if (!cData || !cData->IsOpen() || !g) return;
    for (cData->MoveFirst(); !cData->Eof(); cData->MoveNext())
        g->AddSelBookmark(cData->GetBookmark());
}

void DeselectCommand() {
    CommandBill();
    if (grid::Grid* g = CommandBillGrid()) g->ClearSelBookmarks();
}

void MarkedCommand() {
    const jet::RecordsetPtr cData = CommandBill().cData();
    // An item with Null or empty Units cannot be marked; the command ends without a message.
    if (TextOf(CurrentField(cData, QStringLiteral("Units"))).isEmpty()) return;
    // A Null mark reads as false, so the first click on such an item sets it.
    const bool marked = CurrentField(cData, QStringLiteral("Marked")).toBool();
    RaiseIfFailed(cData->SetValue(QStringLiteral("Marked"), !marked), cData->LastError().description);
    if (cData->Update() != 0) {
        // The error is copied before CancelUpdate, which is itself a call on the recordset and
        // could replace LastError. The cancel drops the pending change so that the row is not left
        // in edit.
        const jet::Error failed = cData->LastError();
        cData->CancelUpdate();
        RaiseCommandError(failed.number, failed.description);
    }
    if (grid::Grid* g = CommandBillGrid()) g->Refresh();
}

void CopyCommand() {
    const jet::RecordsetPtr cData = CommandBill().cData();
    // The copy starts from the current row, so standing before the first or after the last record
    // is refused here with a message.
    if (!cData || !cData->IsOpen() || cData->Bof() || cData->Eof()) {
        Warn(QStringLiteral("Select an item to copy first"));
        return;
    }
    // Made once and used again by later copies. The lambda receives the lines a copy has to report
    // and shows them in the shared warnings window.
    static CopyItemsWindows windows([](const QStringList& lines) {
        frmWarnings& warnings = frmWarnings::Instance();
        for (const QString& line : lines)
            warnings.AddLine(line);
        WarningsPending = true;
        warnings.cmdCancel->hide(); // the copy is over: there is nothing to stop
        frmWarnings::ShowModal();
    });
    RunCopyItems(windows);
}

void RunCopyItems(CopyItemsUi& ui, const QList<qint64>& selection) {
    BillContext& bill = CommandBill();
    const jet::RecordsetPtr cData = bill.cData();
    clsCopyItem& copier = ItemCopier();
    // The copier is shared: a copy asked for while one runs would change the running one's inputs under it.
    if (copier.Running()) return;
    copier.rs = cData;
    copier.RsClone = bill.RsClone();
    grid::Grid* billGrid = CommandBillGrid();
    copier.GridSelection = nullptr;
    // The selection is read when the copier calls this, not here. The lambda holds a bare grid
    // pointer, which is why it is removed again after CopyMain.
    if (billGrid) copier.GridSelection = [billGrid] { return billGrid->SelBookmarks(); };
    copier.Selection = selection;
    copier.Ui = &ui;
    const bool onRow = cData && cData->IsOpen() && !cData->Bof() && !cData->Eof();
    auto field = [&](const char* name) {
        // Off a row the five classifications become empty texts, so values from an earlier copy do
        // not stay in the shared copier.
        return onRow ? TextOf(CurrentField(cData, QString::fromLatin1(name))) : QString();
    };
    copier.mvarElement = field("Element");
    copier.mvarLocation = field("Location");
    copier.mvarGroup = field("Group");
    copier.mvarBill = field("Bill");
    copier.mvarPlot = field("Plot");
    const int result = copier.CopyMain();
    // The Ui object belongs to the caller and may be gone after this call, while the copier lives
    // on.
    copier.Ui = nullptr;
    copier.GridSelection = nullptr;
    // Read before ShowCopiedItem requeries the recordsets, so that the resort is given the row
    // where the user was.
    const int screenRow = billGrid ? billGrid->Row() : 0;
    if (result != 0) return;
    ShowCopiedItem(copier.mvarID, copier.pCode(), screenRow);
}

void ShowCopiedItem(qint32 newItemId, const QString& primaryCode, int screenRow) {
    BillContext& bill = CommandBill();
    // The recordsets are read again first, as the new item was written after they were opened and
    // the search below has to find it.
    for (const jet::RecordsetPtr& rs : {bill.RsClone(), CommandBillData().RsNetTotal, bill.cData()})
        if (rs && rs->IsOpen()) rs->Requery();
    const jet::RecordsetPtr cData = bill.cData();
    // With SortAfterAdd on, the item is shown in its sorted place: by its ID through the resort,
    // or by its primary code when the ID is 0. With it off, the bill goes back to the order of
    // entry, where the new item is taken to be the last.
    if (SettingFlag(settings::keys::SortAfterAdd)) {
        if (newItemId == 0) {
            // The code is looked for as a value, never spliced into a criteria text.
            if (cData && cData->IsOpen()) cData->FindValue(QStringLiteral("Primary Code"), primaryCode);
        } else {
            bill.ResortBill(newItemId, screenRow);
        }
        return;
    }
    if (frmBill2* window = CommandBillWindow())
        window->FNSortAsEntered();
    else
        CurrentBill_FNSortAsEntered();
    // cData is fetched again, because the sort just made may have replaced the recordset held
    // above.
    if (const jet::RecordsetPtr shown = bill.cData(); shown && shown->IsOpen()) shown->MoveLast();
}

void FullScreenCommand() {
    CommandBill();
    ToggleMirroredTool("popView", "barProject", "fullscreen");
    // Called after both ticks are set, so that the window lays itself out in the new state.
    if (frmBill2* window = CommandBillWindow()) window->Form_Resize();
}

namespace {

void OpenOrCloseBuildRate() {
    const jet::RecordsetPtr cData = CommandBill().cData();
    const QVariant units = CurrentField(cData, QStringLiteral("Units"));
    // Units of blanks alone are refused too, and the test comes before the toggle, so a refused
    // item leaves the tick as it was.
    if (units.isNull() || units.toString().trimmed().isEmpty()) {
        Warn(QStringLiteral("Invalid Units"));
        return;
    }
    // The tick tells whether a build-up is open: unticked before the click gives true and opens
    // one, ticked gives false and unloads it.
    const bool open = ToggleMirroredTool("barProject", "pfrmTools", "buildrate");
    frmBill2* window = CommandBillWindow();
    if (!window) return; // a bill without a window has no build-up to open or close
    if (open) {
        // The build-up ticks the tool when its window opens; a No or a missing library leaves it unticked.
        SetToolChecked("barProject", "buildrate", false);
        SetToolChecked("pfrmTools", "buildrate", false);
        window->BuildRate(CurrentField(cData, QStringLiteral("ItemID")).toInt(),
                          TextOf(CurrentField(cData, QStringLiteral("Description"))), units.toString());
    } else
        window->UnloadBuildRate();
}

} // namespace

void BuildRateCommand() {
    GuardMemory(QStringLiteral("opening the rate build-up"), OpenOrCloseBuildRate);
}

void DimensionsCommand() {
    BillContext& bill = CommandBill();
    QVariant units;
    // The grid's own Units value is preferred; the recordset is asked when there is no grid or it
    // lacks that column.
    if (grid::Grid* g = CommandBillGrid(); g && g->Columns(QStringLiteral("Units")))
        units = g->Columns(QStringLiteral("Units"))->Value();
    else
        units = CurrentField(bill.cData(), QStringLiteral("Units"));
    if (TextOf(units).isEmpty()) {
        Warn(QStringLiteral("Invalid Units"));
        return;
    }
    // A tick means that the dimensions are already showing, so the same command closes them. The
    // tick is only read here, not changed.
    if (toolbar::ToolChecked(QStringLiteral("barProject"), QStringLiteral("dimensions"))) {
        CloseDimensionWindow();
        return;
    }
    if (frmBill2* window = CommandBillWindow()) RaiseIfFailed(window->ShowDimensions(), LastErrorText);
}
