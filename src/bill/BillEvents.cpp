/*
 * Fills, looks up and writes the classification values of a bill, and derives a highway-works
 * series from an item code. One table pairs each classification field with its NewItem global, and
 * the sticky fill, the lookup and the dropped value's column check all go by it. A dropped value
 * then passes through SetField row by row, which leaves the error's description in LastErrorText
 * when a save fails.
 */
#include "bill/BillEvents.h"

#include "bill/BillShared.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <cmath>
#include <limits>

namespace {

struct StickyValue {
    const char* field;
    QString* value;
};

const StickyValue kStickyValues[] = {
    {"Element", &NewItemElement}, {"Location", &NewItemLocation}, {"Group", &NewItemGroup},
    {"Bill", &NewItemBill},       {"Plot", &NewItemPlot},         {"Trade", &NewItemTrade},
    {"Type", &NewItemType},       {"Supplier", &NewItemSupplier},
};

bool IsClassificationColumn(const QString& column) {
    for (const StickyValue& s : kStickyValues)
        if (column.compare(QString::fromLatin1(s.field), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Returns 0 only when both the assignment and Update succeed. A failure whose error number is 0
// becomes kErrUnspecified, since the caller reads 0 as success and would carry on to the next row.
int SetField(const jet::RecordsetPtr& cData, const QString& column, const QString& value) {
    if (cData->SetValue(column, value) == 0 && cData->Update() == 0) return 0;
    // The error is copied before CancelUpdate drops the pending change, so the number and text
    // reported are those of the failed write.
    const jet::Error e = cData->LastError();
    cData->CancelUpdate();
    LastErrorText = e.description;
    return e.number != 0 ? e.number : jet::kErrUnspecified;
}

} // namespace

void FillStickyValues(const jet::RecordsetPtr& cData) {
    if (!OnRow(cData)) return;
    for (const StickyValue& s : kStickyValues)
        if (s.value->isEmpty()) *s.value = Text(cData->Value(QString::fromLatin1(s.field)));
}

std::optional<qint32> MMHWSeriesOf(const QString& code, qint32 current) {
    const int dot = code.indexOf(u'.');
    if (dot < 0) return std::nullopt;
    int err = 0;
    const double n = vb::CDblFormatted(code.left(dot), &err);
    if (err != 0) return qint32(0);
    const double series = std::round(n) * 100;
    // Checked while still a double, because converting an out-of-range double to qint32 is
    // undefined. "12.3" gives 1200; a prefix of 21474837 gives 2147483700, above 2147483647, so
    // `current` comes back.
    if (series < std::numeric_limits<qint32>::min() || series > std::numeric_limits<qint32>::max())
        return current;
    return static_cast<qint32>(series);
}

QString* NewItemValueOf(const QString& column) {
    for (const StickyValue& s : kStickyValues)
        if (column.compare(QString::fromLatin1(s.field), Qt::CaseInsensitive) == 0) return s.value;
    return nullptr;
}

int SetClassificationValue(const jet::RecordsetPtr& cData, const QList<qint64>& selected,
                           const QString& column, const QString& value) {
    // A closed recordset or another column also returns 0, so 0 does not prove that a row was
    // written.
    if (!cData || !cData->IsOpen() || !IsClassificationColumn(column)) return 0;
    if (selected.isEmpty()) return OnRow(cData) ? SetField(cData, column, value) : 0;
    for (const qint64 bookmark : selected) {
        // A bookmark that cannot be reached is skipped without an error. The recordset stays on
        // the last row reached.
        if (!cData->SetBookmark(bookmark)) continue;
        if (int rc = SetField(cData, column, value)) return rc;
    }
    return 0;
}
