// The dimension-paper sheet built from an item's rows.
#include "measure/DimensionPaper.h"

namespace {

const QString kTotal = QStringLiteral("TOTAL");
const QString kGrandTotal = QStringLiteral("GRAND TOTAL");

// The number of lines one row takes for a unit of `unitDims`: its first line, its B and C lines as the unit
// uses them, and its product line.
int LinesPerRow(int unitDims) {
    // Gives 2, 3 or 4 lines for 1, 2 or 3 dimensions. BuildDimensionPaper sizes the sheet with it,
    // so it must match the lines written there for each row.
    return 2 + (unitDims > 1 ? 1 : 0) + (unitDims > 2 ? 1 : 0);
}

void SetLine(grid::XArrayDB& a, int line, std::initializer_list<QVariant> cells) {
    int col = 0;
    for (const QVariant& v : cells)
        a.SetValue(line, col++, v);
}

} // namespace

// All four factors count, even those the unit does not show: 2, 3, 4 and 1 give 24. One Null makes
// the product Null, while a 0 makes it 0.
QVariant RowProduct(const QVariant& timesInVal, const QVariant& a, const QVariant& b, const QVariant& c) {
    if (timesInVal.isNull() || a.isNull() || b.isNull() || c.isNull()) return {};
    return timesInVal.toDouble() * a.toDouble() * b.toDouble() * c.toDouble();
}

// Walks the caller's own recordset and leaves it past its last row, so a caller that needs the
// current row must find it again.
std::shared_ptr<grid::XArrayDB> BuildDimensionPaper(const jet::RecordsetPtr& rows, int unitDims) {
    auto paper = std::make_shared<grid::XArrayDB>();
    const int count = rows ? rows->RecordCount() : 0;
    // Sized to the rows it holds, so an item of any length fits.
    const int lines = count > 0 ? count * LinesPerRow(unitDims) + 2 : 0;
    // Three rows of a two-dimension unit need 3 * 3 + 2 = 11 lines, 0 to 10. Without rows the
    // upper bound is -1.
    paper->ReDim(0, lines - 1, 0, kPaperColumns - 1);
    if (count == 0) return paper;

    const int fTimesIn = rows->FieldIndex(QStringLiteral("TimesIn"));
    const int fValue = rows->FieldIndex(QStringLiteral("TimesInVal"));
    const int fA = rows->FieldIndex(QStringLiteral("A"));
    const int fB = rows->FieldIndex(QStringLiteral("B"));
    const int fC = rows->FieldIndex(QStringLiteral("C"));
    const int fNotes1 = rows->FieldIndex(QStringLiteral("Notes1"));
    const int fNotes2 = rows->FieldIndex(QStringLiteral("Notes2"));
    const int fNotes3 = rows->FieldIndex(QStringLiteral("Notes3"));

    int line = 0;
    int k = 0;
    double grand = 0;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext(), ++k) {
        const QVariant value = rows->Value(fValue);
        const QVariant a = rows->Value(fA), b = rows->Value(fB), c = rows->Value(fC);
        SetLine(*paper, line++, {k, 1, rows->Value(fTimesIn), value, a, QVariant(), rows->Value(fNotes1)});
        if (unitDims > 1)
            SetLine(*paper, line++, {k, 2, QVariant(), QVariant(), b, QVariant(), rows->Value(fNotes2)});
        if (unitDims > 2)
            SetLine(*paper, line++, {k, 3, QVariant(), QVariant(), c, QVariant(), rows->Value(fNotes3)});
        const QVariant product = RowProduct(value, a, b, c);
        SetLine(*paper, line++,
                {k, kTotal, QVariant(), QVariant(), QStringLiteral("__________"), product, QVariant()});
        // A row without a product is left out of the sum: 24, Null and 6 give 30.
        if (!product.isNull()) grand += product.toDouble();
    }
    SetLine(
        *paper, line++,
        {kGrandTotal, QVariant(), QVariant(), QVariant(), QVariant(), grand, QStringLiteral("TOTAL VALUE")});
    SetLine(*paper, line++,
            {kGrandTotal, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("=========="),
             QVariant()});
    return paper;
}

int SheetEditColumn(const QVariant& typeId, int col) {
    const QString t = typeId.toString();
    if (t == QLatin1String("1")) return col == kPaperDims || col == kPaperNotes ? col : kPaperTimesIn;
    if (t == QLatin1String("2") || t == QLatin1String("3")) return col == kPaperNotes ? col : kPaperDims;
    return kPaperValue;
}
