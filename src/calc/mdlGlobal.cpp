// Item quantities by unit and the number readers of the shared module.
#include "calc/mdlGlobal.h"

#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/vb/Vb.h"

#include <cmath>

namespace {

// Moves UnitsRecordset to the first row of the unit, or past its last row. Compared here rather than through
// a criteria text, so that a unit holding a quote or a wildcard is simply a unit.
bool FindUnit(const QString& unit) {
    if (!UnitsRecordset || !UnitsRecordset->IsOpen()) return false;
    const int units = UnitsRecordset->FieldIndex(QStringLiteral("Units")); // looked up once, not per row
    UnitsRecordset->MoveFirst();
    while (!UnitsRecordset->Eof()) {
        const QVariant u = UnitsRecordset->Value(units);
        if (!u.isNull() && u.toString().compare(unit, Qt::CaseInsensitive) == 0) return true;
        UnitsRecordset->MoveNext();
    }
    return false;
}

} // namespace

double GetFieldNumber(const QVariant& value) {
    if (value.isNull()) return 0;
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return value.toDouble();
    QString text = value.toString();
    if (!text.contains(QLatin1Char('.'))) text = vb::ToDecimalPoint(text);
    return vb::Val(text);
}

QString ConvertDecimalComma(const QVariant& value) {
    const QVariant v = NullToDefault(value, 0);
    const QString text = v.typeId() == QMetaType::QString ? v.toString() : vb::CStr(v.toDouble());
    return vb::ToDecimalPoint(text);
}

int GetNumberLocale() {
    // The separator before the two decimals: the thousands separator may be a "." too.
    const QString standard = vb::FormatNumber(1000, QStringLiteral("Standard"));
    return standard.size() > 3 && standard[standard.size() - 3] == QLatin1Char('.') ? 1 : 0;
}

double GetDimTotal(const jet::ConnectionPtr& conData, qint32 itemId) {
    LastDbResult = OpenRecordset(
        RsTemp1, conData,
        QStringLiteral(
            "Select Sum([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = ") +
            QString::number(itemId),
        false);
    if (LastDbResult != 0) return 0;
    const QVariant total = RsTemp1->Eof() ? QVariant() : RsTemp1->Value(QStringLiteral("TotalSum"));
    return total.isNull() ? 0 : total.toDouble();
}

int AddDimRow(const jet::RecordsetPtr& dims, qint32 itemId, std::optional<double> position) {
    QVariant orderNo;
    if (position) {
        orderNo = *position;
    } else {
        dims->MoveLast();
        const QVariant last = dims->Value(QStringLiteral("OrderNo"));
        if (!last.isNull()) orderNo = last.toDouble() + 1;
    }
    int result = dims->AddNew();
    const std::pair<const char*, QVariant> fields[] = {{"ItemID", itemId},  {"A", 1.0},
                                                       {"B", 1.0},          {"C", 1.0},
                                                       {"TimesInVal", 1.0}, {"TimesIn", QStringLiteral("1")},
                                                       {"OrderNo", orderNo}};
    for (const auto& [name, v] : fields)
        if (result == 0) result = dims->SetValue(QString::fromLatin1(name), v);
    if (result == 0) result = dims->Update();
    if (result != 0) {
        dims->CancelUpdate();
        return result;
    }
    DimsChanged = true;
    return 0;
}

qint16 GetUnitDims(const QString& unit) {
    if (!FindUnit(unit)) return 3;
    const QVariant dims = UnitsRecordset->Value(QStringLiteral("Dims"));
    // A unit whose Dims was never filled in uses all three, like a unit that is not in the table.
    return dims.isNull() ? 3 : qint16(vb::CInt(dims.toDouble()));
}

int GetUnitDP(const QString& unit) {
    return FindUnit(unit) ? NullToDefault(UnitsRecordset->Value(QStringLiteral("DP")), 0).toInt() : 0;
}

QVariant FormatQuantity(double value, const QString& unit) {
    return FormatQuantityDP(value, GetUnitDP(unit));
}

double FormattedQuantityNumber(const QVariant& formatted) {
    return formatted.typeId() == QMetaType::QString ? vb::CDblFormatted(formatted.toString())
                                                    : formatted.toDouble();
}

std::optional<double> StoredQuantityNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0.0;
    if (value.typeId() != QMetaType::QString) return value.toDouble();
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return 0.0;
    return vb::ReadStoredNumber(text);
}

namespace {

// The digits of a quantity text (its sign taken off) as grouped in thousands by `group`, with the other of
// "," and "." as its decimal separator when it has decimals ("1.234,5" grouped by "."): the number they
// hold, and how many decimals they were written with. Nothing for digits of any other shape.
std::optional<std::pair<double, int>> GroupedDigits(QStringView digits, QChar group) {
    const QChar decimal = group == u',' ? u'.' : u',';
    const qsizetype point = digits.indexOf(decimal);
    const QStringView whole = point < 0 ? digits : digits.left(point);
    const QStringView decimals = point < 0 ? QStringView() : digits.mid(point + 1);
    if (!vb::GroupedInThousands(whole, group)) return std::nullopt;
    if (point >= 0 && decimals.isEmpty()) return std::nullopt;
    for (const QChar c : decimals)
        if (c < u'0' || c > u'9') return std::nullopt;
    QString plain = whole.toString().remove(group);
    if (!decimals.isEmpty()) plain += u'.' + decimals.toString();
    return std::pair(plain.toDouble(), int(decimals.size()));
}

} // namespace

ItemQuantityReading ReadItemQuantity(const QVariant& quantity, const QVariant& actual, const QString& units,
                                     std::optional<double> (*number)(const QVariant&)) {
    const std::optional<double> plain = number(quantity);
    if (quantity.typeId() != QMetaType::QString) return {plain, QChar()};
    QString digits = quantity.toString().trimmed();
    // Most quantities carry no mark that could group their digits.
    if (!digits.contains(u',') && !digits.contains(u'.')) return {plain, QChar()};
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    for (const QChar mark : {QChar(u','), QChar(u'.')}) {
        const std::optional<std::pair<double, int>> read = GroupedDigits(digits, mark);
        if (!read) continue;
        const double grouped = read->first * (negative ? -1 : 1);
        const ItemQuantityReading asGrouped{grouped, mark, read->second};
        // The user's own format reads the text so too ("1.234,5" under a decimal comma).
        if (!plain || *plain == grouped) return asGrouped;
        const bool noActual =
            actual.isNull() || !actual.isValid() ||
            (actual.typeId() == QMetaType::QString && actual.toString().trimmed().isEmpty());
        const std::optional<double> a = noActual ? std::nullopt : number(actual);
        // The actual quantity is what the item is priced at: a "%" item's is a hundredth of its quantity.
        const auto off = [&](double q) { return std::abs(*a - itemamount::PricedQuantity(q, units)); };
        if (a && off(grouped) < off(*plain)) return asGrouped;
    }
    return {plain, QChar()};
}

QVariant FormatQuantityDP(double value, int places) {
    if (!std::isfinite(value)) return places == 0 ? QVariant(value) : QVariant(vb::CStr(value));
    if (places == 0) {
        // A nudge of 0.00001 away from zero, then halves away from zero: 2.49999 gives 3, 2.4999 gives 2.
        const double x = value > 0 ? value + 0.00001 : value < 0 ? value - 0.00001 : 0;
        double whole = vb::FormatNumber(x, QStringLiteral("0")).toDouble();
        // A quantity that is not zero never becomes zero in a whole-number unit; a floating-point residue
        // (a spreadsheet's 0.1 + 0.2 - 0.3, about 1e-16) is no quantity and stays zero.
        constexpr double kRoundingResidue = 1e-9;
        if (whole == 0 && std::fabs(value) >= kRoundingResidue) whole = value > 0 ? 1 : -1;
        return whole == 0 ? 0.0 : whole;
    }
    if (places < 1 || places > 4) places = 5;
    return vb::FormatNumber(value, QStringLiteral("0.") + QString(places, QLatin1Char('0')));
}
