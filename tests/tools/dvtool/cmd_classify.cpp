// The classification list window on a project without anybody there: a list row written into the items
// (above, below, double-clicked, selected) and the values the items carry that the list lacks.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillEvents.h"
#include "bill/BillOpen.h"
#include "calc/BillRows.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/settings/Settings.h"
#include "tools/frmElement.h"

#include <QTemporaryDir>

namespace {

QString Code(const jet::RecordsetPtr& rs) {
    return rs->Value(QStringLiteral("Primary Code")).toString();
}

// The bookmark in cData of the item with the code; -1 when there is none.
jet::Recordset::Bookmark ItemOfCode(const jet::RecordsetPtr& cData, const QString& code) {
    // Moves the cursor as well as returning a bookmark: on success the found item is current,
    // otherwise the recordset stands at its end. classify relies on this to choose the current
    // item.
    for (cData->MoveFirst(); !cData->Eof(); cData->MoveNext())
        if (Code(cData) == code) return cData->GetBookmark();
    return -1;
}

// Puts the list on the row REF/DESC, adding it to the table when it is not there.
bool PlaceListRow(const jet::ConnectionPtr& con, const QString& column, const QString& ref,
                  const QString& desc, QTextStream& err) {
    jet::RecordsetPtr rs;
    const QString table = ClassificationTable(column);
    if (OpenRecordset(rs, con, "SELECT * FROM " + table, true) != 0) {
        err << LastErrorText << "\n";
        return false;
    }
    // Both reference and description must match; a row with the same reference but another
    // description counts as missing, and a second row is added.
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->Value(QStringLiteral("Reference")).toString() == ref &&
            rs->Value(QStringLiteral("Description")).toString() == desc)
            return true;
    if (con->Execute("INSERT INTO " + table + " (Reference, Description) VALUES (?, ?)", {ref, desc}) != 0) {
        err << con->LastError().description << "\n";
        return false;
    }
    return true;
}

// Leaves the list's own recordset on the matching row, which is the row the chosen mode then
// writes into the items. False when the list has no recordset or no such row.
bool ListOnRow(frmElement& list, const QString& ref, const QString& desc) {
    const jet::RecordsetPtr& rs = list.rsList;
    if (!rs) return false;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        if (rs->Value(QStringLiteral("Reference")).toString() == ref &&
            rs->Value(QStringLiteral("Description")).toString() == desc)
            return true;
    return false;
}

} // namespace

DV_COMMAND(classify, "classify FILE COLUMN MODE CURRENT REF DESC",
           "makes the row REF/DESC of COLUMN's classification table (added when missing) the list's current "
           "row and runs MODE: above, below, dblclick (CURRENT: the current item's Primary Code) or set "
           "(CURRENT: the selected items' codes, comma-separated, or -); questions answered Yes; prints each "
           "message as message<TAB>TEXT, every item as CODE<TAB>VALUE in bill order, current<TAB>CODE and "
           "default<TAB>VALUE") {
    if (args.size() != 6) {
        err << "usage: dvtool classify FILE COLUMN MODE CURRENT REF DESC\n";
        return 2;
    }
    const QString column = args[1], mode = args[2], current = args[3];
    QTemporaryDir store;
    settings::SetStoreFolder(store.path());
    HeadlessBillOpen bill;
    if (bill.Connect(args[0]) != 0) {
        err << "cannot open " << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    // Must happen before the list window is created, so that the row is already in the table when
    // the list loads it.
    if (!PlaceListRow(bill.conData(), column, args[4], args[5], err)) return 1;
    const jet::RecordsetPtr cData = bill.cData();
    // The mode decides what CURRENT means. For set, the codes become the selected rows and the
    // cursor then returns to the first item, since the searches moved it. For the other modes the
    // search in the else branch itself puts the cursor on the current item.
    if (mode == QLatin1String("set")) {
        QList<qint64> selected;
        if (current != QLatin1String("-"))
            for (const QString& code : current.split(u','))
                selected << ItemOfCode(cData, code);
        // Selecting rows by bookmark belongs to the recordset-backed rows and not to the general
        // interface, hence the cast.
        if (auto* rows = dynamic_cast<RecordsetRows*>(&bill.Rows())) rows->SetSelectedRows(selected);
        cData->MoveFirst();
    } else if (ItemOfCode(cData, current) < 0) {
        err << "no item " << current << "\n";
        return 1;
    }
    // Set before the list window is built, which takes no column argument and depends on this
    // global for it.
    ClassificationColumn = column;
    // The last argument makes every question count as answered Yes; the messages go to the normal
    // output, where they form part of the result.
    dvtool::MessagePrompter prompter(out, QStringLiteral("message\t"), true);
    {
        // The inner block ends the window's life before the items are read back and the bill is
        // closed.
        frmElement list;
        if (!ListOnRow(list, args[4], args[5])) {
            err << "the list has no row " << args[4] << "/" << args[5] << "\n";
            return 1;
        }
        if (mode == QLatin1String("above"))
            list.ActiveBar21_ToolClick(QStringLiteral("allabove"));
        else if (mode == QLatin1String("below"))
            list.ActiveBar21_ToolClick(QStringLiteral("allbelow"));
        else if (mode == QLatin1String("dblclick"))
            list.AssignToCurrentItem();
        else if (mode == QLatin1String("set"))
            list.ActiveBar21_ToolClick(QStringLiteral("set"));
        else {
            err << "unknown mode " << mode << "\n";
            return 2;
        }
    }
    // Read before the bill closes; empty when the mode left the cursor before the first or after
    // the last item, where there is no row to read.
    const QString now = cData->Eof() || cData->Bof() ? QString() : Code(cData);
    jet::RecordsetPtr items;
    // A separate query, so the listing shows what is in the table and leaves the cursor of cData
    // alone.
    OpenRecordset(items, bill.conData(),
                  "SELECT [Primary Code], [" + column + "] FROM tblMainData ORDER BY [Primary Code]", true);
    for (; items && !items->Eof(); items->MoveNext())
        out << items->Value(0).toString() << "\t" << items->Value(1).toString() << "\n";
    // Can be null for a column without a value for new items; the default is then printed as
    // empty.
    const QString* value = NewItemValueOf(column);
    out << "current\t" << now << "\ndefault\t" << (value ? *value : QString()) << "\n";
    bill.Close();
    settings::SetStoreFolder(QString());
    return 0;
}

DV_COMMAND(class_missing, "class-missing FILE COLUMN [copy]",
           "prints the values of COLUMN in the items that its classification table lacks as REF<TAB>DESC; "
           "with copy, presses Copy to Database and prints the table's rows after a line \"table\"") {
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: dvtool class-missing FILE COLUMN [copy]\n";
        return 2;
    }
    QTemporaryDir store;
    settings::SetStoreFolder(store.path());
    HeadlessBillOpen bill;
    if (bill.Connect(args[0]) != 0) {
        err << "cannot open " << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    dvtool::EchoPrompter prompter(err);
    // As in classify, the column has to be set before the window is created.
    ClassificationColumn = args[1];
    {
        frmElement list;
        list.ActiveBar21_ToolClick(QStringLiteral("billitems"));
        const std::shared_ptr<grid::XArrayDB>& rows = list.arrMissing;
        // UpperBound gives the last index, not a count, hence "<=". The array may also be null, in
        // which case nothing is printed.
        for (int r = 0; rows && r <= rows->UpperBound(1); ++r)
            out << rows->Value(r, 0).toString() << "\t" << rows->Value(r, 1).toString() << "\n";
        if (args.size() == 3 && args[2] == QLatin1String("copy")) {
            list.cmdCopy_Click();
            out << "table\n";
            // Goes back to the first row because copying may have moved the cursor; the listing
            // then covers the whole table, old rows and copied ones.
            for (list.rsList->MoveFirst(); !list.rsList->Eof(); list.rsList->MoveNext())
                out << list.rsList->Value(QStringLiteral("Reference")).toString() << "\t"
                    << list.rsList->Value(QStringLiteral("Description")).toString() << "\n";
        }
    }
    bill.Close();
    settings::SetStoreFolder(QString());
    return 0;
}
