#pragma once
// The number format of a bill run's document. Numbers are written with the user's decimal and group
// separators; a document written one byte a character in Windows-1252 (the text file, and the PDF, whose
// standard fonts use that code page) cannot carry a separator outside it, which would come out as "?".

#include "platform/vb/Vb.h"
#include "report/ReportShared.h"

#include <QChar>
#include <QString>
#include <memory>

namespace reportnumbers {

struct Separators {
    QChar decimal, group;
    bool operator==(const Separators&) const = default;
};

inline bool InCodePage(QChar c) {
    return c == u'?' || vb::ToAnsi(QStringView(&c, 1)) != "?";
}

// The separators a Windows-1252 document writes in place of the user's: each one the code page has stays; a
// decimal separator it lacks becomes ".", a group separator it lacks "," (a no-break space for a space-like
// one), and a group separator that would then equal the decimal separator the other of "." and ",".
inline Separators EightBitSeparators(QChar decimal, QChar group) {
    Separators out{decimal, group};
    if (!InCodePage(decimal)) out.decimal = u'.';
    if (!InCodePage(group)) out.group = group.isSpace() ? QChar(0xA0) : QChar(u',');
    if (out.group == out.decimal) out.group = out.decimal == u',' ? u'.' : u',';
    return out;
}

// Whether the run of the output option writes a Windows-1252 document beside its page.
inline bool EightBitDocument(const QString& outputOption) {
    return outputOption == reportshared::kText || outputOption == reportshared::kPdf;
}

// For the run of the output option: the separators its documents write with, in force while the result
// lives; null when they are the user's as they stand.
inline std::unique_ptr<vb::NumberSeparatorsScope> DocumentNumberScope(const QString& outputOption) {
    if (!EightBitDocument(outputOption)) return nullptr;
    const Separators user{vb::DecimalSeparator(), vb::ThousandsSeparator()};
    const Separators written = EightBitSeparators(user.decimal, user.group);
    if (written == user) return nullptr;
    return std::make_unique<vb::NumberSeparatorsScope>(written.decimal, written.group);
}

} // namespace reportnumbers
