#pragma once
// Failed comparisons show Qt's texts, lists of texts and variants as what they hold, not as bytes. Every test
// source is compiled with this header first (tests/support/CMakeLists.txt), so each comparison finds them.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) *os << ", ";
        PrintTo(texts[i], os);
    }
    *os << '}';
}

inline void PrintTo(const QVariant& value, std::ostream* os) {
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << value.typeName() << '(';
    if (value.isNull())
        *os << "null";
    else
        PrintTo(value.toString(), os);
    *os << ')';
}
