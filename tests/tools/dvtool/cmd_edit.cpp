// Editing a bill item as the bill grid does, without the window: a cell typed, checked by its column's rule,
// written with its derived values, and the quantity committed when the cursor moves on.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "bill/HeadlessBillEdit.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>

namespace {

// Marks a Null apart from an empty text in the output: Null prints as <null>, an empty text as
// nothing.
QString ValueOrNullMark(const QVariant& v) {
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

} // namespace

DV_COMMAND(
    edit_cell, "edit-cell FILE CODE COLUMN TEXT [yes|no] [CONFIG]",
    "opens the project FILE (as open-bill does), types TEXT into the column COLUMN of the item with "
    "the Primary Code CODE as the bill grid does, then moves the cursor on so that a typed quantity is "
    "committed; questions are printed and answered Yes or No (default no); prints whether the cell was "
    "accepted, the item's quantity, unit and rate fields and its dimension rows; fails (1) when the file "
    "refused the change") {
    // The answer word comes before CONFIG, so a configuration can be given only after an explicit
    // yes or no: five arguments ending in a path are a usage error.
    if (args.size() < 4 || args.size() > 6 || (args.size() > 4 && args[4] != "yes" && args[4] != "no")) {
        err << "usage: dvtool edit-cell FILE CODE COLUMN TEXT [yes|no] [CONFIG]\n";
        return 2;
    }
    // value() tolerates a missing sixth argument, where args[5] would be out of range.
    if (!dvtool::OpenConfig(args.value(5), err)) return 1;
    DataFolder = QFileInfo(args[0]).absolutePath() + "/";
    dvtool::AnsweringPrompter prompter(out, args.size() > 4 && args[4] == "yes");

    HeadlessBillOpen bill(QFileInfo(args[0]).absoluteFilePath());
    if (bill.Open() != 0) {
        err << "the bill was not opened\n";
        return 1;
    }
    HeadlessBillEdit edit(bill);
    const jet::RecordsetPtr rs = bill.cData();
    rs->MoveFirst();
    if (!rs->FindValue(QStringLiteral("Primary Code"), args[1]) || rs->Eof()) {
        err << "no item " << args[1] << "\n";
        return 1;
    }
    // The ItemID is taken before typing because the typed cell may be the Primary Code itself; the
    // move and both queries below still find the item by it.
    const qint32 id = rs->Value(QStringLiteral("ItemID")).toInt();
    if (edit.ColumnIndex(args[2]) < 0) {
        err << "no column " << args[2] << "\n";
        return 1;
    }
    // A refused cell does not end the command. The stored fields are still printed, and the exit
    // status depends on the save alone, so a refusal that leaves nothing pending can end with 0.
    out << (edit.Type(args[2], args[3]) ? "accepted" : "refused") << "\n";
    // A row the file refused keeps the typed change (the refusal was printed as said): it is undone as Esc
    // undoes it, and the tool fails.
    const bool saved = !edit.DataChanged() && edit.MoveTo(id);
    if (!saved) {
        edit.Escape();
        err << "the change was not saved\n";
    }

    // The item is read again through a query of its own, so the output shows what the file holds
    // after the edit and not what the grid has in hand.
    jet::RecordsetPtr item;
    OpenRecordset(
        item, bill.conData(),
        QStringLiteral("SELECT [Primary Code], [Level], Quantity, [Actual Quantity], Units, [Net Rate], "
                       "NetRateVal, [Gross Rate] FROM tblMainData WHERE ItemID = ") +
            QString::number(id),
        true);
    for (int i = 0; item && !item->Eof() && i < item->FieldCount(); ++i)
        out << item->FieldName(i) << "\t" << ValueOrNullMark(item->Value(i)) << "\n";
    jet::RecordsetPtr dims;
    OpenRecordset(
        dims, bill.conData(),
        QStringLiteral("SELECT A, B, C, TimesIn, TimesInVal, OrderNo FROM tblCalculations WHERE ItemID = ") +
            QString::number(id) + QStringLiteral(" ORDER BY OrderNo"),
        true);
    // One line per dimension row in OrderNo order; an item without any prints none.
    for (; dims && !dims->Eof(); dims->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < dims->FieldCount(); ++i)
            fields << ValueOrNullMark(dims->Value(i));
        out << "dims\t" << fields.join(QLatin1Char('\t')) << "\n";
    }
    // Both recordsets are let go before the connection they were opened on is closed.
    item.reset();
    dims.reset();
    bill.Close();
    ConfigConnection->Close();
    return saved ? 0 : 1;
}
