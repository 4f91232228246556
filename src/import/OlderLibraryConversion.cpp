/*
 * Turns the rows of one older library into the rows of a new library file. ReadLibraryRows reads,
 * checks and sorts them in memory; ConvertLibrary then takes that table and inserts it row by row
 * inside BuildDocument. Bad rates and a missing Code column are thus reported before a new file is
 * begun.
 */
#include "import/OlderLibraryConversion.h"

#include "db/clsDBManagement.h"
#include "import/OlderConversion.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <algorithm>

namespace older {

namespace {

constexpr int kTopLevel = 5;

bool IsText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// Level only from 0 to 5; anything else (Null too) is left empty.
QVariant LevelOf(const QVariant& v) {
    if (v.isNull()) return QVariant();
    const double n = IsText(v) ? vb::Val(v.toString()) : v.toDouble();
    // The range is tested before rounding: 4.6 passes and becomes 5, while 5.4 is left empty
    // although it would round to 5.
    if (n < 0 || n > kTopLevel) return QVariant();
    return vb::CLng(n);
}

// Units unchanged, when they hold more than blanks.
QVariant UnitsOf(const QVariant& v) {
    if (v.isNull()) return QVariant();
    const QString units = TextOf(v);
    return units.trimmed().isEmpty() ? QVariant() : QVariant(units);
}

// The older engine's ascending order of codes: Null first, texts without regard to case, numbers by value.
bool CodeBefore(const QVariant& x, const QVariant& y) {
    // Two Nulls give false both ways and so count as equal, as the sort requires of its
    // comparison.
    if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
    // By value 9 comes before 10; compared as texts they would come the other way round.
    if (!IsText(x) && !IsText(y)) return x.toDouble() < y.toDouble();
    return TextOf(x).compare(TextOf(y), Qt::CaseInsensitive) < 0;
}

LibraryRow RowOf(const mdb::Table& rows, const mdb::Row& r) {
    LibraryRow row;
    row.code = TextOrNull(rows.Value(r, QStringLiteral("Code")));
    row.description = TextOrNull(rows.Value(r, QStringLiteral("Description")));
    row.use = TextOrNull(rows.Value(r, QStringLiteral("Use")));
    row.level = LevelOf(rows.Value(r, QStringLiteral("Level")));
    row.rate = TextOrNull(rows.Value(r, QStringLiteral("Rate")));
    row.units = UnitsOf(rows.Value(r, QStringLiteral("Units")));
    return row;
}

bool CreateLibrary(const QString& path, Outcome* failure) {
    return CreateEmptyDocument(
        path, QStringLiteral("The library"),
        [](clsDBManagement& db, const QString& p) { return db.CreateDescLibrary(p); }, failure);
}

} // namespace

bool ReadLibraryRows(mdb::Database& db, const QString& name, mdb::Table* rows, QString* why) {
    if (!ReadTableToConvert(db, "slib-" + name, rows, why)) return false;
    // A rate is kept as its text but read as a number wherever the library prices an item.
    try {
        // Called only for the Failure it throws; the number itself is dropped.
        for (const mdb::Row& row : rows->rows)
            FiniteNumberOf(*rows, row, QStringLiteral("Rate"));
    } catch (const Failure& f) {
        *why = f.description;
        return false;
    }
    const int code = rows->ColumnIndex(QStringLiteral("Code"));
    if (code < 0) {
        *why = "The library " + name + " has no column Code.";
        return false;
    }
    // A stable sort is needed to keep rows with equal codes, or with none, in the table's order.
    std::stable_sort(rows->rows.begin(), rows->rows.end(), [code](const mdb::Row& a, const mdb::Row& b) {
        return CodeBefore(a.value(code), b.value(code));
    });
    return true;
}

Outcome ConvertLibrary(const mdb::Table& rows, const QString& target, const LibraryConversionHooks& hooks) {
    return BuildDocument(target, CreateLibrary, [&](const jet::ConnectionPtr& con) {
        Outcome o;
        const qsizetype count = rows.rows.size();
        for (qsizetype i = 0; i < count; ++i) {
            // The share counts the row about to be written: with four rows the calls give 25, 50,
            // 75 and 100. An empty table skips the loop, so nothing is divided by zero.
            if (hooks.progress && !hooks.progress(int(double(i + 1) / double(count) * 100))) {
                o.aborted = true;
                // Leaves the loop, not the function, so ok is still set below and the rows
                // inserted so far are kept.
                break;
            }
            const LibraryRow row = RowOf(rows, rows.rows[i]);
            if (con->Execute(
                    QStringLiteral("INSERT INTO tblMainData ([Primary Code],[Description],[Use],[Level],"
                                   "[Rate],[Units]) VALUES (?,?,?,?,?,?)"),
                    {row.code, row.description, row.use, row.level, row.rate, row.units}) != 0) {
                o.number = con->LastError().number;
                o.description = con->LastError().description;
                // Returns with ok still false, so BuildDocument drops the new file along with the
                // rows already inserted.
                return o;
            }
            ++o.rows;
            // Runs before the transaction is committed, so a row reported here can still be lost
            // if a later one fails.
            if (hooks.written) hooks.written(row);
        }
        o.ok = true;
        return o;
    });
}

} // namespace older
