/*
 * Supports inserting a library item by its typed code: it offers classification choices, reads the
 * current item's classification as a starting point, and carries out the insert. PressInsertCode
 * checks the library and the quantity before changing anything, then hands the classification over
 * in shared globals, lets the lower grid insert the code, and finally shows the matching bill row.
 */
#include "library/CodeInsert.h"

#include "bill/BillResort.h"
#include "calc/BillContext.h"
#include "calc/BillRows.h"
#include "calc/Money.h"
#include "core/InvalidValue.h"
#include "core/mdlGlobal.h"
#include "library/LibraryShared.h"
#include "platform/prompt/Prompt.h"
#include "transfer/InsertCode.h"
#include "transfer/LowerGrid.h"

QStringList ClassificationChoices(const jet::ConnectionPtr& con, const QString& table) {
    QStringList entries;
    if (!con || ClassificationEntries(con, table, &entries) != 0) entries.clear();
    // The leading empty entry lets the user choose no classification; it is the only choice when
    // the table cannot be read.
    return QStringList{QString()} + entries;
}

std::optional<CodeInsertEntry> CurrentItemClassification(const jet::RecordsetPtr& cData) {
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return std::nullopt;
    // Reads on a clone so that the bill's position does not move. A cursor beyond the last row
    // stands for the last row, and one before the first row for the first.
    const jet::RecordsetPtr row = cData->Clone();
    if (cData->Eof())
        row->MoveLast();
    else if (cData->Bof())
        row->MoveFirst();
    else
        row->SetBookmark(cData->GetBookmark());
    CodeInsertEntry e;
    e.element = Text(row->Value(QStringLiteral("Element")));
    e.location = Text(row->Value(QStringLiteral("Location")));
    e.group = Text(row->Value(QStringLiteral("Group")));
    return e;
}

void PressInsertCode(BillContext* bill, LowerGrid* lower, const CodeInsertEntry& entry,
                     CodeInsertDialogs& dialogs) {
    const QString title = QStringLiteral("Dunvary");
    if (CurrentDescLibPath.isEmpty() || !bill || !lower) {
        ui::MsgBox(
            QStringLiteral("There is no library selected. Please open a description library and try again"),
            ui::vbExclamation, title);
        return;
    }
    double quantity = 0;
    // The parsed number serves the checks here; InsertCode later receives the quantity as it was
    // typed.
    if (!CodeInsertQuantity(entry.quantity, &quantity)) {
        // Nothing is stored yet: the bill stays as it was.
        ui::MsgBox(InvalidValueLeftText("the quantity of the code insert of " + entry.code.toUpper(),
                                        entry.quantity,
                                        QStringLiteral("Nothing was inserted; the bill is as it was.")),
                   ui::vbExclamation, title);
        return;
    }
    if (!itemamount::FitsMoney(quantity)) {
        ui::MsgBox("The quantity typed in the code insert of " + entry.code.toUpper() + ", " +
                       entry.quantity.trimmed() +
                       ", was not kept: the item would come to more money than a bill can hold (" +
                       itemamount::MoneyLimitText() + "). Nothing was inserted; the bill is as it was.",
                   ui::vbExclamation, title);
        return;
    }
    // InsertCode has no parameters for the classification, so these globals must hold it before
    // the call.
    NewItemElement = entry.element;
    NewItemLocation = entry.location;
    NewItemGroup = entry.group;
    lower->InsertCode(entry.code.toUpper(), entry.quantity, dialogs);

    const jet::RecordsetPtr cData = bill->cData();
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return;
    // The search runs on a clone from the first row, leaving the bill's cursor where it is. If the
    // code is not found, the display is left alone.
    const jet::RecordsetPtr rows = cData->Clone();
    rows->MoveFirst();
    if (rows->FindValue(QStringLiteral("Primary Code"), entry.code) && !rows->Eof())
        bill->Rows().ShowItem(rows->Value(QStringLiteral("ItemID")).toInt(), 0);
}
