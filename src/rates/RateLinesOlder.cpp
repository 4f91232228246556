// The line routines of the older layout of the rate table, whose lines also keep Calculation, CalcVal and
// [Net Rate]: a price-book item or a composite added as a line, and the lines read again with the current
// line kept.
#include "rates/RateLines.h"

#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/RatesShared.h"

namespace {

// A field of the source's current row; Null when the source has no such field.
QVariant SourceValue(const jet::RecordsetPtr& source, const char* field) {
    const int i = source->FieldIndex(QString::fromLatin1(field));
    return i < 0 ? QVariant() : source->Value(i);
}

bool OnSourceRow(const jet::RecordsetPtr& source) {
    return source && source->IsOpen() && !source->Bof() && !source->Eof();
}

QString InsertStatement(const QStringList& columns) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO tblRates ([") + columns.join(QStringLiteral("],[")) +
           QStringLiteral("]) VALUES (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
}

} // namespace

QString RateLines::MissingLineColumn(const QStringList& columns) const {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT * FROM tblRates WHERE ItemID = 0"), conData, true) != 0)
        return QStringLiteral("ItemID");
    for (const QString& c : columns)
        if (rs->FieldIndex(c) < 0) return c;
    return QString();
}

int RateLines::InsertOlderLine(const QStringList& columns, const QVariantList& values) {
    if (!conData || !conData->IsOpen()) return kErrObjectNotSet;
    const QString missing = MissingLineColumn(columns);
    if (!missing.isEmpty()) {
        ui::MsgBox(QStringLiteral("The rate table of this ") + strRateType +
                       QStringLiteral(" has no column ") + missing + QStringLiteral("."),
                   ui::vbExclamation);
        return LastDbResult = jet::kErrItemNotFound;
    }
    LastDbResult = conData->Execute(InsertStatement(columns), values);
    if (LastDbResult == 0) linesChanged_ = true;
    return LastDbResult;
}

int RateLines::AddRecordToRate(const jet::RecordsetPtr& item, int* currentRow) {
    if (!OnSourceRow(item)) return LastDbResult = jet::kErrNoCurrentRecord;
    const QVariant rate = SourceValue(item, "Rate");
    const QVariant waste = SourceValue(item, "Waste");
    const QVariant resId = SourceValue(item, "ResID");
    // Every percentage is written: an empty one would leave the line out of the resource analysis.
    const QStringList columns{"BillID",      "ResID",       "Cat1",     "Cat2",      "Cat3",
                              "Description", "Units",       "Waste",    "Profits",   "Discount",
                              "Adjust",      "BuyRate",     "Net Rate", "Composite", "SupplyQuant",
                              "ReqQuantity", "Calculation", "CalcVal"};
    const QVariantList values{lngBillId,
                              resId,
                              SourceValue(item, "Cat1"),
                              SourceValue(item, "Cat2"),
                              SourceValue(item, "Cat3"),
                              SourceValue(item, "Description"),
                              SourceValue(item, "Units"),
                              vb::IsNumeric(waste) ? waste : QVariant(0),
                              0,
                              0,
                              0,
                              rate,
                              rate,
                              SourceValue(item, "Composite"),
                              SourceValue(item, "SupplyQuant"),
                              1,
                              QVariant(),
                              QVariant()};
    jet::Transaction t(conData);
    if (int rc = t.BeginResult()) return LastDbResult = rc;
    if (int rc = InsertOlderLine(columns, values)) return rc;
    const qint64 added = conData->LastInsertId();
    // The item's first line of the same resource lends the new line its calculation and waste.
    if (!IsNull(resId)) {
        jet::RecordsetPtr first = jet::Recordset::Create();
        LastDbResult =
            first->Open(QStringLiteral("SELECT Calculation, CalcVal, Waste FROM tblRates WHERE BillID = ? "
                                       "AND ResID = ? ORDER BY ItemID"),
                        {lngBillId, resId}, conData, true);
        if (LastDbResult == 0 && !first->Eof())
            LastDbResult = conData->Execute(
                QStringLiteral(
                    "UPDATE tblRates SET Calculation = ?, CalcVal = ?, Waste = ? WHERE ItemID = ?"),
                {first->Value(0), first->Value(1), first->Value(2), added});
        if (LastDbResult != 0) return LastDbResult;
    }
    if (int rc = t.Commit()) return LastDbResult = rc;
    return Requeried(currentRow);
}

int RateLines::AddCompositeToRate(const jet::RecordsetPtr& composite, int* currentRow) {
    if (!OnSourceRow(composite)) return LastDbResult = jet::kErrNoCurrentRecord;
    const QVariant rate = SourceValue(composite, "Rate");
    const QStringList columns{"BillID",   "ResID",       "Description", "ReqQuantity", "Units",
                              "BuyRate",  "Calculation", "CalcVal",     "Waste",       "Net Rate",
                              "CostCode", "Profits",     "Discount",    "Adjust",      "Composite"};
    const QVariantList values{lngBillId,
                              SourceValue(composite, "ResID"),
                              SourceValue(composite, "Description"),
                              1,
                              SourceValue(composite, "Units"),
                              rate,
                              QStringLiteral("1"),
                              1,
                              0,
                              rate,
                              SourceValue(composite, "CostCode"),
                              0,
                              0,
                              0,
                              true};
    if (int rc = InsertOlderLine(columns, values)) return rc;
    // The rebuild adds the totals again from every line: adding them once per line would change nothing.
    return Requeried(currentRow);
}

int RateLines::Requeried(int* currentRow) {
    // The line that was current is found again by its ItemID once the lines are read anew.
    const int row = currentRow ? *currentRow : 0;
    const qint32 current = LineCount() > 0 ? lngLineIds.value(qBound(1, row, LineCount())) : 0;
    if (const int rc = LoadRates()) return rc;
    // The net total's own recordset of the older window is not kept: the rebuild has added the totals.
    const int found = current != 0 ? int(lngLineIds.indexOf(current)) : -1;
    if (currentRow) *currentRow = found > 0 ? found : (LineCount() > 0 ? 1 : 0);
    return 0;
}

int RateLines::RequeryRates(int row) {
    if (LineCount() < 1) return 0;
    return Requeried(&row) == 0 ? row : 0;
}
