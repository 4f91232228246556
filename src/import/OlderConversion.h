#pragma once
// What the converters of the older databases share while they write a new document.

#include "import/OlderDatabase.h"
#include "platform/vb/Vb.h"

#include <QString>
#include <QVariant>

namespace older {

// Thrown to stop a conversion; the converter reports its number and description.
struct Failure {
    int number;
    QString description;
};

// A value of an older row as a number: Null as 0, a text as far as it reads as one.
inline double NumberOf(const QVariant& v) {
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return vb::Val(v.toString());
    return v.toDouble();
}

// A value of an older row as text, Null kept.
inline QVariant TextOrNull(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(TextOf(v));
}

} // namespace older
