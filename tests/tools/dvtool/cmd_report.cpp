// The report's item records, amounts in words and item resource costs, on files.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Jet.h"
#include "report/ItemResourceCost.h"
#include "report/NumberToWords.h"
#include "report/clsItem.h"

#include <QFileInfo>

namespace {

// Returns null after printing the reason, so callers need only test the pointer.
jet::RecordsetPtr OpenRows(const jet::ConnectionPtr& con, const QString& sql, QTextStream& err) {
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, con, sql, true) != 0) {
        err << LastErrorText << "\n";
        return nullptr;
    }
    return rs;
}

// A field's value on one line: Null as "null", numbers up to 15 significant digits, line ends and tabs
// escaped.
QString EscapedValue(const QVariant& value) {
    // Tested first so that a Null field reads "null", while an empty string leaves its column
    // empty.
    if (value.isNull()) return QStringLiteral("null");
    QString text;
    if (value.typeId() == QMetaType::Double)
        text = QString::number(value.toDouble(), 'g', 15);
    else
        text = value.toString();
    // Each record must stay on one line with its columns split by TABs, so a line end or TAB
    // inside a description may not go out as it is.
    return text.replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
}

} // namespace

DV_COMMAND(words, "words AMOUNT", "prints the amount in words (3 decimals, no units) between brackets") {
    bool ok = false;
    const double amount = args.value(0).toDouble(&ok);
    if (args.size() != 1 || !ok) {
        err << "usage: dvtool words AMOUNT\n";
        return 2;
    }
    // The brackets make any space at either end of the words visible.
    out << "[" << NumberToWords(amount, 3, QString(), QString()) << "]\n";
    return 0;
}

DV_COMMAND(report_items, "report-items BILL TEMPLATE [CONFIG]",
           "fills the report's item record from every bill item in ItemID order with the template's levels; "
           "one TAB-separated line a row: level, FontName, FontSize, FontStyle, Indent, Bill, Units, Dims, "
           "RateVal, PrimaryCode, Description") {
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: dvtool report-items BILL TEMPLATE [CONFIG]\n";
        return 2;
    }
    // Each document is opened only if the one before it was, so the test of `templ` alone covers
    // all three. Without CONFIG, ConfigPath receives an empty string.
    const jet::ConnectionPtr config = dvtool::OpenDocument(dvtool::ConfigPath(args.value(2)), err);
    const jet::ConnectionPtr bill = config ? dvtool::OpenDocument(args[0], err) : nullptr;
    const jet::ConnectionPtr templ = bill ? dvtool::OpenDocument(args[1], err) : nullptr;
    if (!templ) return 1;
    // The units are passed through a global and not as an argument, so they must be loaded before
    // the first SetProperties.
    UnitsRecordset = OpenRows(config, QStringLiteral("SELECT * from tblUnits"), err);
    const jet::RecordsetPtr rows =
        OpenRows(bill, QStringLiteral("SELECT * FROM tblMainData ORDER BY ItemID"), err);
    const jet::RecordsetPtr levels = OpenRows(templ, QStringLiteral("Select * from [Levels]"), err);
    // Tested after all three queries have run, so the reason for each one that failed is printed.
    if (!UnitsRecordset || !rows || !levels) return 1;
    clsItem item;
    for (; !rows->Eof(); rows->MoveNext()) {
        // One record object serves every row and is filled from the current row of `rows`, so its
        // values must be printed before MoveNext.
        item.SetProperties(rows, levels);
        // The order here is the order of the output columns and has to match the command's
        // description. Holding the values as QVariant lets EscapedValue tell Null, numbers and
        // text apart.
        const QVariantList fields = {item.level(),   item.FontName(),    item.FontSize(),   item.FontStyle(),
                                     item.Indent(),  item.Bill(),        item.Units(),      item.Dims(),
                                     item.RateVal(), item.PrimaryCode(), item.Description()};
        QStringList line;
        for (const QVariant& f : fields)
            line << EscapedValue(f);
        out << line.join(u'\t') << "\n";
    }
    return 0;
}

DV_COMMAND(
    resource_cost, "resource-cost BILL ITEMID CATEGORY",
    "the item's cost of the resource category from the bill's tblRatesTemp: \"0<TAB>COST\", \"1\" when "
    "it has no line of the category, or \"failed<TAB>MESSAGE\"") {
    bool ok = false;
    const qint32 itemId = args.value(1).toInt(&ok);
    if (args.size() != 3 || !ok) {
        err << "usage: dvtool resource-cost BILL ITEMID CATEGORY\n";
        return 2;
    }
    const jet::ConnectionPtr con = dvtool::OpenDocument(args[0], err);
    if (!con) return 1;
    jet::RecordsetPtr item = jet::Recordset::Create();
    // The recordset is opened directly, so the error text comes from the object itself and not
    // from LastErrorText.
    if (item->Open(QStringLiteral("SELECT * FROM tblMainData WHERE ItemID = ?"), {itemId}, con, true) != 0) {
        err << item->LastError().description << "\n";
        return 1;
    }
    // ItemResourceCost is handed the recordset, not the id, so it must be standing on the item's
    // row.
    if (item->Eof()) {
        err << "no item " << itemId << "\n";
        return 1;
    }
    double cost = 0;
    // `cost` is printed only for Computed; in the other two cases its value is not used.
    switch (ItemResourceCost(cost, args[2], item, con)) {
    case ResourceCostStatus::Computed:
        out << "0\t" << QString::number(cost, 'g', 15) << "\n";
        break;
    case ResourceCostStatus::NoLines:
        out << "1\n";
        break;
    // A failed calculation is a result to print, on the normal output, and the exit code is still
    // 0. A script has to look at the first column to tell the three outcomes apart.
    case ResourceCostStatus::Failed:
        out << "failed\t" << LastErrorText << "\n";
        break;
    }
    return 0;
}
