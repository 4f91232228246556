/*
 * Prices the resource lines that a walk of a composite reaches, and reads the resource rows the
 * prices come from. Rows are either copied into a hash by ResID or found on demand through
 * bookmarks; a ResourceFinder hides which. ReadResourcePrice then turns one row into a unit rate
 * and percentages, and Cost adds up the priced lines. The readers share one list of column names,
 * whose order ties the column lookup to the fields of ResourceFields.
 */
#include "rates/CompositeTree.h"

#include "calc/CalcErrors.h"
#include "platform/vb/Vb.h"
#include "rates/RateLine.h"
#include "rates/RatesShared.h"

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <tuple>

namespace {

const QString kTreeSource = QStringLiteral("CompositeTree");
// The number returned for a resource with an empty supply cost.
constexpr int kErrTreeNull = 94;

} // namespace

// Adds up in local sums and copies them out at the very end, so a failure on the way leaves `net`
// and `gross` as they were.
int CompositeTree::Cost(qint32 composite, double quantity, const PriceLookup& price, double* net,
                        double* gross, CalcError* err) const {
    double sumNet = 0, sumGross = 0;
    const int rc = Walk(
        composite, quantity,
        [&](qint32 resource, double lineQuantity, qint32 holder) {
            ResourcePrice p;
            // `holder` goes to the lookup along with the resource, so a price may depend on the
            // composite the line stands in.
            if (int priced = price(resource, holder, &p, err)) return priced;
            const RateFormula cost = BuildUpLineCost(lineQuantity, p);
            sumNet += cost.net;
            sumGross += cost.gross;
            // Tested after each line, so a sum that leaves the range of a double is reported at
            // the line that caused it.
            if (!std::isfinite(sumNet) || !std::isfinite(sumGross))
                return Fail(err, kTreeSource, vb::kErrOverflow, QStringLiteral("Overflow"));
            return 0;
        },
        err);
    if (rc != 0) return rc;
    // The money limit is put to the finished totals only; a running sum may pass it if later lines
    // bring it down again.
    if (!FitsMoney(sumNet) || !FitsMoney(sumGross))
        return Fail(err, kTreeSource, vb::kErrOverflow,
                    "The cost of " + Name(composite) + " comes to more money than a bill can hold (" +
                        MoneyLimitText() + ")");
    *net = sumNet;
    *gross = sumGross;
    return 0;
}

int ReadResourcePrice(const ResourceFields& fields, ResourcePrice* price, CalcError* err) {
    *price = ResourcePrice{};
    // Named only when refused: a walk reads the same resources many times over.
    const auto name = [&fields] {
        const QString description = fields.description.toString().trimmed();
        return description.isEmpty() ? QStringLiteral("resource %1").arg(fields.id) : description;
    };
    // Tested apart from the other figures, because `figure` would quietly turn an empty cost into
    // its default of 0.
    if (vb::IsNull(fields.supplyCost))
        return Fail(err, kTreeSource, kErrTreeNull, name() + " has no supply cost");
    // Writes the number, or `whenEmpty` for a Null, and returns 0; for a value that is no number
    // it returns the failure and leaves `into` alone.
    const auto figure = [&](const QVariant& value, const char* what, double whenEmpty, double* into) -> int {
        if (vb::IsNull(value)) {
            *into = whenEmpty;
            return 0;
        }
        const std::optional<double> number = StoredFigure(value);
        if (number) {
            *into = *number;
            return 0;
        }
        return Fail(err, kTreeSource, vb::kErrTypeMismatch,
                    NotANumberText(QString::fromLatin1(what), name(), value));
    };
    double cost = 0, supply = 1;
    if (int rc = figure(fields.supplyCost, "supply cost", 0, &cost)) return rc;
    // An empty supply quantity, or one that is no number, counts as one, as the rate line's does.
    if (figure(fields.supplyQuant, "supply quantity", 1, &supply) != 0) supply = 1;
    // A supply cost of 50 for a quantity of 20 gives a unit rate of 2.5. The rate is stored before
    // the percentages are read, so after a refusal `price` may be partly filled and must not be
    // used.
    price->unitRate = cost / SafeDivisor(supply);
    const std::tuple<const QVariant*, const char*, double*> percentages[] = {
        {&fields.waste, "waste", &price->waste},
        {&fields.adjust, "adjustment", &price->adjust},
        {&fields.discount, "discount", &price->discount},
        {&fields.profits, "profit", &price->profits}};
    // A value that NoPercentage picks out is passed on as an empty one, and so counts 0 instead of
    // being refused.
    for (const auto& [value, what, into] : percentages)
        if (int rc = figure(NoPercentage(*value) ? QVariant() : *value, what, 0, into)) return rc;
    return 0;
}

namespace {

// The columns of tblResources a price reads, the id first.
constexpr const char* kPriceColumns[] = {"ResID", "Description", "SupplyCost", "SupplyQuant",
                                         "Waste", "Adjust",      "Discount",   "Profits"};

using PriceColumns = std::array<int, std::size(kPriceColumns)>;

// Where each price column is in `rows` (a Recordset or a Reader); -1 for one it lacks.
template <class Rows> PriceColumns PriceColumnsOf(const Rows& rows) {
    PriceColumns columns;
    for (size_t c = 0; c < std::size(kPriceColumns); ++c)
        columns[c] = rows.FieldIndex(QString::fromLatin1(kPriceColumns[c]));
    return columns;
}

// The current row of `rows` as a price reads it, its id `id`.
template <class Rows> ResourceFields FieldsOf(const Rows& rows, const PriceColumns& columns, qint64 id) {
    // A column the file lacks reads as Null: a missing percentage then counts 0, but a missing
    // SupplyCost makes ReadResourcePrice refuse the resource.
    const auto value = [&](int column) { return column < 0 ? QVariant() : rows.Value(column); };
    // Filled by position: the order of kPriceColumns and that of the members of ResourceFields
    // must stay the same.
    return ResourceFields{id,
                          value(columns[1]),
                          value(columns[2]),
                          value(columns[3]),
                          value(columns[4]),
                          value(columns[5]),
                          value(columns[6]),
                          value(columns[7])};
}

// The rows `next` steps to, each read from `rows`: the first row of an id kept.
template <class Rows, class Next>
QHash<qint64, ResourceFields> ReadResourceRows(const Rows& rows, Next&& next, qsizetype expected) {
    QHash<qint64, ResourceFields> read;
    const PriceColumns columns = PriceColumnsOf(rows);
    const int id = columns[0];
    // Without a ResID column no row can be keyed, and the result is empty.
    if (id < 0) return read;
    read.reserve(expected);
    while (next()) {
        const QVariant key = rows.Value(id);
        // Rows without a number are skipped, and a repeated number keeps its first row, the same
        // rule as in FindResourceRows.
        if (vb::IsNull(key) || read.contains(key.toLongLong())) continue;
        read.insert(key.toLongLong(), FieldsOf(rows, columns, key.toLongLong()));
    }
    return read;
}

} // namespace

ResourceFinder FindResourceRows(const jet::RecordsetPtr& rs) {
    struct Found {
        jet::RecordsetPtr rs;
        PriceColumns columns;
        QHash<qint64, jet::Recordset::Bookmark> rows; // the first row of each id
    };
    // A missing or closed recordset still gives a callable finder, one that finds nothing.
    if (!rs || !rs->IsOpen()) return [](qint64, ResourceFields*) { return false; };
    // Shared, because copies of a std::function copy what it captures; this way all copies use one
    // index and one recordset.
    auto found = std::make_shared<Found>();
    found->rs = rs;
    found->columns = PriceColumnsOf(*rs);
    const int id = found->columns[0];
    if (id >= 0) {
        found->rows.reserve(rs->RecordCount());
        // One pass over the whole recordset notes only the number and bookmark of each row; the
        // price columns are read when a resource is asked for.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            const QVariant key = rs->Value(id);
            if (!vb::IsNull(key) && !found->rows.contains(key.toLongLong()))
                found->rows.insert(key.toLongLong(), rs->GetBookmark());
        }
    }
    return [found](qint64 resource, ResourceFields* fields) {
        const auto row = found->rows.constFind(resource);
        if (row == found->rows.constEnd() || !found->rs->SetBookmark(*row)) return false;
        *fields = FieldsOf(*found->rs, found->columns, resource);
        return true;
    };
}

ResourceFinder FindResourceRows(const QHash<qint64, ResourceFields>& rows) {
    // Captures the hash by reference, without a copy, hence the rule that it must outlive the
    // finder.
    return [&rows](qint64 resource, ResourceFields* fields) {
        const auto row = rows.constFind(resource);
        if (row == rows.constEnd()) return false;
        *fields = *row;
        return true;
    };
}

QHash<qint64, ResourceFields> ReadResourceRows(const jet::RecordsetPtr& rs) {
    if (!rs || !rs->IsOpen()) return {};
    // The shared reader asks for a step before each row, so the first step has to be MoveFirst and
    // only the later ones MoveNext.
    bool first = true;
    return ReadResourceRows(
        *rs,
        [&] {
            first ? rs->MoveFirst() : rs->MoveNext();
            first = false;
            return !rs->Eof();
        },
        rs->RecordCount());
}

int ReadResourceRows(const jet::ConnectionPtr& con, QHash<qint64, ResourceFields>* rows, CalcError* err) {
    // Only the columns a price reads, of those the file has (an older one lacks some percentages): a
    // library's other columns cost their reads for nothing.
    QStringList columns;
    if (con && con->IsOpen())
        for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(QStringLiteral("tblResources")))
            for (const char* wanted : kPriceColumns)
                if (c.name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                    columns << "[" + c.name + "]";
    jet::Reader rs;
    // With no column to name, the whole row is asked for, and the read says what is wrong.
    if (rs.Open("SELECT " + (columns.isEmpty() ? QStringLiteral("*") : columns.join(", ")) +
                    " FROM tblResources",
                con) != 0)
        return Fail(err, kTreeSource, rs.LastError());
    *rows = ReadResourceRows(
        rs, [&rs] { return rs.Next(); }, 0);
    // The end of the rows and a failed read both end the loop, and only the reader's error tells
    // them apart. `rows` has been replaced by then, perhaps with a part of the table.
    return rs.LastError().number != 0 ? Fail(err, kTreeSource, rs.LastError()) : 0;
}
