// What the user's gestures on the lower grids do: the double-clicks on a library entry and on a row of
// another project, "Down 1 level", and the drop of a bill row on the library grid.
#include "transfer/LowerGrid.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "transfer/TransferShared.h"

void LowerGridView::PlaceLowerRow(qint32 itemId, int) {
    const jet::RecordsetPtr rs = Bill().Data().RsLower;
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return;
    rs->MoveFirst();
    rs->FindValue(QStringLiteral("ItemID"), itemId);
}

// ---- The library entry ----

void LowerGrid::grdLib_DblClick() {
    LibraryEntryChosen(view_.CopyItemTicked());
}

void LowerGrid::cmdDown_Click() {
    view_.SetCopyItem(false);
    LibraryEntryChosen(false);
    view_.SetCopyItem(true);
}

void LowerGrid::LibraryEntryChosen(bool copy) {
    if (CurrentDescLibPath.size() <= 1) {
        ui::MsgBox(QStringLiteral("You must choose a library or bill for the lower grid. Goto View / Lower "
                                  "Grid and make your selection"),
                   ui::vbExclamation, kTitle);
        return;
    }
    const jet::RecordsetPtr entry = view_.Bill().Data().RsLower;
    if (!OnRow(entry)) return; // nothing to copy or to go down from
    GetBillCode();

    const int level = entry->Value(QStringLiteral("Level")).toInt();
    const bool hasUnits = !vb::Trim(Text(entry->Value(QStringLiteral("Units")))).isEmpty();
    bool& measured = view_.MeasuredItemCopied();
    const bool onItem = OnRow(view_.Bill().cData());
    const bool joined = onItem && !hasUnits && measured && level >= MeasuredItemLevel;
    if (hasUnits && !measured) {
        measured = true;
        MeasuredItemLevel = level;
    } else if (level < MeasuredItemLevel) {
        measured = false;
    }

    if (copy) {
        const bool levelFive = level == 5 && !CurrentDescLibPath.contains(QLatin1String("NRM"));
        // A join needs an item to join to; without one the entry is added.
        if (onItem && (joined || levelFive || view_.JoinTicked())) {
            JoinToCurrentItem(Text(entry->Value(QStringLiteral("Description"))));
            view_.ClearJoin();
        } else {
            AddRecordToProject();
        }
    }
    IncrementGridLayer();
}

bool LowerGrid::JoinToCurrentItem(const QString& description) {
    BillOpenHost& bill = view_.Bill();
    const jet::RecordsetPtr cData = bill.cData();
    const QString joined = Text(cData->Value(QStringLiteral("Description"))) + "; " + description;
    int rc = cData->SetValue(QStringLiteral("Description"), joined);
    if (rc == 0) rc = cData->Update();
    if (rc != 0) {
        // The item keeps the description it had.
        const QString text = cData->LastError().description;
        cData->CancelUpdate();
        ReportError(rc, text, QStringLiteral("grdLib_DblClick"), QStringLiteral("frmBill2"));
        return false;
    }
    bill.RefreshGrid();
    return true;
}

void LowerGrid::grdLib_DragDrop(const QString& source) {
    if (source != QLatin1String("grdBill")) return;
    if (const jet::RecordsetPtr cData = view_.Bill().cData(); cData && cData->IsOpen()) cData->Requery();
    view_.Bill().RefreshGrid();
}

// ---- A row of another project ----

void LowerGrid::grdBill2_DblClick() {
    const jet::RecordsetPtr lower = view_.Bill().Data().RsLower;
    if (source_ != LowerSource::Project || !OnRow(lower)) return;
    const qint32 chosen = lower->Value(kItemID).toInt();
    CopyingChosenRow = true;
    int seekLevel = lower->Value(QStringLiteral("Level")).toInt();
    CopyItemsFromBill2(seekLevel);
    CopyingChosenRow = false;

    // Back to the chosen row, and the bill onto its copy.
    const jet::RecordsetPtr rs = view_.Bill().Data().RsLower;
    if (!rs->FindValue(kItemID, chosen)) {
        rs->MoveFirst();
        rs->FindValue(kItemID, chosen);
    }
    if (!OnRow(rs)) return;
    const QString code = Text(rs->Value(QStringLiteral("Primary Code")));
    const jet::RecordsetPtr cData = view_.Bill().cData();
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return;
    if (cData->Eof() || cData->Bof()) cData->MoveFirst();
    if (!cData->FindValue(QStringLiteral("Primary Code"), code)) {
        cData->MoveFirst();
        cData->FindValue(QStringLiteral("Primary Code"), code);
    }
    if (OnRow(cData)) view_.ScrollBillToItem(cData->Value(kItemID).toInt());
}
