/*
 * Turns stored rate lines into prices, item totals and grid rows, and finds lines whose
 * percentages cannot be priced. A line is read from the recordset's current row, its formula gives
 * the buy quantity, net and gross, and those figures feed the grid or the rounded item sum.
 * Reading is lenient and turns odd texts into numbers, so the check must come before pricing. The
 * check of the whole table lets SQL pick out the doubtful lines and then applies the single-line
 * check to them.
 */
#include "rates/RateLine.h"

#include "calc/CalcErrors.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "platform/vb/Vb.h"
#include "rates/RateLines.h"
#include "rates/RatesShared.h"

#include <cmath>
#include <limits>

namespace {

// Empty gives the caller's default, a number or numeric text its value, and other text whatever
// vb::Val makes of it. The default does not cover blank text: a blank SupplyQuant reads as 0,
// which ItemRate then treats as 1.
double Number(const jet::Recordset& rs, const char* field, double whenEmpty = 0) {
    const QVariant v = rs.Value(QString::fromLatin1(field));
    if (IsNull(v)) return whenEmpty;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : vb::Val(v.toString());
}

QString Text(const jet::Recordset& rs, const char* field) {
    return rs.Value(QString::fromLatin1(field)).toString();
}

} // namespace

QString RateWithPoint(double value, const QString& picture) {
    QString text = vb::FormatNumber(value, picture);
    const QChar decimal = vb::DecimalSeparator();
    // With a decimal comma \"32,50\" becomes \"32.50\"; a picture with thousands separators would
    // leave a text that no longer reads back as a number.
    if (decimal != QLatin1Char('.')) text.replace(decimal, QLatin1Char('.'));
    return text;
}

void ItemRateSum::Add(double lineNet, double lineGross) {
    // Rounding comes before adding, so the order matters: twenty lines of 0.0004 add up to 0,
    // whereas their unrounded sum of 0.008 would show as 0.01.
    net_ += vb::Round(lineNet, 3);
    gross_ += vb::Round(lineGross, 3);
}

QString ItemRateSum::NetText() const {
    return RateWithPoint(net_, QStringLiteral("###.00"));
}

double ItemRateSum::NetValue() const {
    // The number is read back from the text, so the two stored forms of the net rate cannot
    // differ.
    return NetText().toDouble();
}

double ItemRateSum::GrossValue() const {
    return RateWithPoint(gross_, QStringLiteral("###.00")).toDouble();
}

QString ItemRateSum::GrossText() const {
    return vb::PlainDecimal(GrossValue());
}

RateFormula RateFormula::Of(double req, double waste, double adjust, double discount, double itemRate,
                            double profits) {
    RateFormula f;
    // The percentages compound: 10 units with 10% waste and 10% adjustment make 12.1, not 12. At a
    // rate of 2 with 50% discount the net is 12.1, and 20% profit makes the gross 14.52.
    f.buyQuantity = req * (1 + waste / 100) * (1 + adjust / 100);
    f.net = f.buyQuantity * itemRate * (1 - discount / 100);
    f.gross = f.net * (1 + profits / 100);
    return f;
}

RateFormula BuildUpLineCost(double quantity, const ResourcePrice& resource) {
    return RateFormula::Of(quantity, resource.waste, resource.adjust, resource.discount, resource.unitRate,
                           resource.profits);
}

double PricedQuantity(double quantity, double waste, double adjust, double discount) {
    // With an item rate of 1 and no profit, the net is itself a quantity: 10 units with 10% waste
    // and 50% discount give 5.5.
    return RateFormula::Of(quantity, waste, adjust, discount, 1, 0).net;
}

bool RateFormula::Finite() const {
    return std::isfinite(buyQuantity) && std::isfinite(net) && std::isfinite(gross);
}

bool RateFormula::Holdable() const {
    // Infinity and NaN are ruled out first, so the money limits are compared with real numbers
    // only.
    return Finite() && FitsMoney(net) && FitsMoney(gross);
}

double RateLine::ItemRate() const {
    // The buy rate pays for the whole supply quantity: 50 for a supply of 25 gives 2 per unit.
    return buyRate / SafeDivisor(supplyQuant);
}

RateFormula RateLine::Formula() const {
    return RateFormula::Of(req, waste, adjust, discount, ItemRate(), profits);
}

RateLine ReadRateLine(const jet::Recordset& rs) {
    RateLine line;
    line.lineId = rs.Value(QStringLiteral("ItemID")).toInt();
    // The ResID is kept only for a composite; for an ordinary resource compId stays 0, which is
    // how the two are told apart.
    if (IsTrue(rs.Value(QStringLiteral("Composite"))))
        line.compId = rs.Value(QStringLiteral("ResID")).toInt();
    line.description = Text(rs, "Description");
    line.units = Text(rs, "Units");
    line.costCode = Text(rs, "CostCode");
    line.req = Number(rs, "ReqQuantity");
    line.waste = Number(rs, "Waste");
    line.adjust = Number(rs, "Adjust");
    line.discount = Number(rs, "Discount");
    line.supplyQuant = Number(rs, "SupplyQuant", 1);
    line.buyRate = Number(rs, "BuyRate");
    line.profits = Number(rs, "Profits");
    line.mcd = Number(rs, "MCD");
    return line;
}

bool NoPercentage(const QVariant& v) {
    return IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

QString NotANumberText(const QString& what, const QString& whose, const QVariant& value) {
    // All three texts go in with one call, so a \"%1\" inside a description or value is not taken
    // for a placeholder.
    return QStringLiteral("The %1 of %2 is not a number: %3").arg(what, whose, value.toString());
}

QString RateLineName(const jet::ConnectionPtr& con, const QVariant& description, const QVariant& itemId) {
    const QString text = description.toString();
    QString name =
        (text.trimmed().isEmpty() ? QStringLiteral("a rate line") : "the rate line \"" + text + '"') +
        " of item " + itemId.toString();
    jet::RecordsetPtr rs = jet::Recordset::Create();
    // An item whose description cannot be read is named by its number alone.
    if (con &&
        rs->Open(QStringLiteral("SELECT Description FROM tblMainData WHERE ItemID = ?"), {itemId}, con,
                 true) == 0 &&
        !rs->Eof() && !IsNull(rs->Value(0)))
        name += " \"" + rs->Value(0).toString() + '"';
    return name;
}

int CheckRateLine(const jet::Recordset& rs, const jet::ConnectionPtr& con, CalcError* err) {
    static const char* const kPercentages[][2] = {
        {"Waste", "waste"}, {"Adjust", "adjustment"}, {"Discount", "discount"}};
    for (const auto& [column, what] : kPercentages) {
        const int field = rs.FieldIndex(QString::fromLatin1(column));
        // A table without one of these columns has nothing to refuse there, so the check also
        // works on such a layout.
        if (field < 0) continue;
        const QVariant value = rs.Value(field);
        if (NoPercentage(value) || StoredFigure(value)) continue;
        // A missing name column gives an empty value, so the refusal can still be worded.
        const auto named = [&](const char* name) {
            const int f = rs.FieldIndex(QString::fromLatin1(name));
            return f < 0 ? QVariant() : rs.Value(f);
        };
        return Fail(err, QStringLiteral("CheckRateLine"), vb::kErrTypeMismatch,
                    NotANumberText(QString::fromLatin1(what),
                                   RateLineName(con, named("Description"), named("BillID")), value));
    }
    return 0;
}

const QString& SuspectRateLineTerms() {
    // An empty column compares as NULL, which keeps no row, so only stored values are caught: 10
    // lies within the bounds and is passed over, while the text \"x\" lies outside them and is
    // kept. The text is built once and reused.
    static const QString terms = [] {
        QStringList t;
        for (const char* column : {"Waste", "Adjust", "Discount"})
            t << QStringLiteral("NOT ([%1] BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308)")
                     .arg(QLatin1String(column));
        // Profits and MCD are not refused, only looked for as a text, which one comparison finds.
        for (const char* column : {"Profits", "MCD"})
            t << QStringLiteral("[%1] > 1.7976931348623157e308").arg(QLatin1String(column));
        return "(" + t.join(QStringLiteral(" OR ")) + ")";
    }();
    return terms;
}

int CheckRateLines(const jet::ConnectionPtr& con, CalcError* err, bool* textFound) {
    const QString source = QStringLiteral("CheckRateLines");
    if (textFound) *textFound = false;
    if (int rc = CheckConnection(con, err, source)) return rc;
    // Only a stored text, a blob or an infinite number can fail the check: the rest are numbers or empty.
    // Every report rebuilds its rates after this check, so the lines are narrowed in the file, not each
    // read: a text or a blob sorts after every number, so it lies outside the finite numbers as an infinite
    // number does. The scan is not ordered by an index: the few lines found are sorted. A table without one
    // of the columns is read whole.
    static const QString kSuspect =
        "SELECT * FROM tblRates WHERE " + SuspectRateLineTerms() + " ORDER BY +BillID, ItemID";
    jet::RecordsetPtr rs = jet::Recordset::Create();
    // A failed narrowed query is not reported by itself; the plain read below decides whether the
    // table can be read at all.
    const bool narrowed = rs->Open(kSuspect, con, true) == 0;
    if (!narrowed &&
        rs->Open(QStringLiteral("SELECT * FROM tblRates ORDER BY BillID, ItemID"), con, true) != 0)
        return FailRecordset(err, source, rs);
    // Narrowed, no line found is no text found; read whole, any line may hold one.
    if (textFound) *textFound = !narrowed || !rs->Eof();
    // The first refusal ends the scan, and since both queries sort by item and then line, it is
    // the lowest-numbered faulty line that is named.
    for (; !rs->Eof(); rs->MoveNext())
        if (int rc = CheckRateLine(*rs, con, err)) return rc;
    return 0;
}

void FillRateRow(const RateLine& line, grid::XArrayDB& xRate, int row) {
    const RateFormula f = line.Formula();
    // The order of these values is the order of the grid columns, so a new column must be placed
    // at the same position here as in ratecol. Grid columns count from 1 and this array from 0.
    const QVariant values[ratecol::kShown] = {
        line.description, line.req,        line.waste,  f.buyQuantity, line.units,
        line.supplyQuant, line.ItemRate(), line.adjust, line.discount, f.net,
        line.profits,     line.mcd,        f.gross,     line.costCode};
    for (int col = 1; col <= ratecol::kShown; ++col)
        xRate.SetValue(row, col, values[col - 1]);
}
