#pragma once
// What the converters of the older databases share while they write a new document.

#include "import/OlderDatabase.h"
#include "platform/vb/Vb.h"

#include <QString>
#include <QVariant>
#include <cmath>

namespace older {

// Thrown to stop a conversion; the converter reports its number and description.
struct Failure {
    int number;
    QString description;
};

// A value of an older row as a number: Null as 0, a text as far as it reads as one.
inline double LeadingNumberOf(const QVariant& v) {
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return vb::Val(v.toString());
    return v.toDouble();
}

// The value of `column` in `row` of `t`, row `number` counted from 1 in the table's order, as a number
// (LeadingNumberOf); an infinity or NaN, as a stored number or as a text that reads as one, stops the
// conversion naming the row, so that none is stored.
inline double FiniteNumberOf(const mdb::Table& t, const mdb::Row& row, int number, const QString& column) {
    const QVariant v = t.Value(row, column);
    double n = 0;
    if (v.typeId() == QMetaType::QString ? vb::FiniteVal(v.toString(), &n)
                                         : std::isfinite(n = LeadingNumberOf(v)))
        return n;
    throw Failure{vb::kErrTypeMismatch,
                  QStringLiteral("Row %1 of [%2]: the %3 \"%4\" is not a number; nothing was converted.")
                      .arg(number)
                      .arg(t.name, column,
                           v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble()))};
}

// The same for a row held in `t`.
inline double FiniteNumberOf(const mdb::Table& t, const mdb::Row& row, const QString& column) {
    return FiniteNumberOf(t, row, int(&row - t.rows.constData() + 1), column);
}

// A value of an older row as text, Null kept.
inline QVariant TextOrNull(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(TextOf(v));
}

} // namespace older
