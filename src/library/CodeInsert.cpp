#include "library/CodeInsert.h"

#include "calc/BillContext.h"
#include "calc/BillRows.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"
#include "transfer/InsertCode.h"
#include "transfer/LowerGrid.h"

namespace {

QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QStringList ClassificationChoices(const jet::ConnectionPtr& con, const QString& table) {
    QStringList choices{QString()};
    // The table name is one of the dialog's own three.
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (!con || rs->Open("SELECT * from " + table + " order by Reference", con, true) != 0) return choices;
    for (; !rs->Eof(); rs->MoveNext())
        choices << Text(rs->Value(QStringLiteral("Reference"))) + "~" +
                       Text(rs->Value(QStringLiteral("Description")));
    return choices;
}

std::optional<CodeInsertEntry> CurrentItemClassification(const jet::RecordsetPtr& cData) {
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return std::nullopt;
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
    if (!CodeInsertQuantity(entry.quantity, nullptr)) {
        ui::MsgBox(QStringLiteral("Invalid value entered for quantity"), ui::vbExclamation, title);
        return;
    }
    NewItemElement = entry.element;
    NewItemLocation = entry.location;
    NewItemGroup = entry.group;
    lower->InsertCode(entry.code.toUpper(), entry.quantity, dialogs);

    const jet::RecordsetPtr cData = bill->cData();
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return;
    const jet::RecordsetPtr rows = cData->Clone();
    rows->MoveFirst();
    if (rows->FindValue(QStringLiteral("Primary Code"), entry.code) && !rows->Eof())
        bill->Rows().ShowItem(rows->Value(QStringLiteral("ItemID")).toInt(), 0);
}
