#pragma once
// The refusal of a typed value, said with the cell or field it was typed in and what stays stored there.

#include <QString>

// "Invalid value entered in the Rate of A.10: "12x" is not a number. The stored value, 12.50, is kept."
// `field` names the cell or field ("the Rate of A.10"); `stored` is what it keeps (empty: it keeps nothing,
// and stays empty); `why` says what is wrong with `typed`; `head` is the message's own opening.
QString InvalidValueText(const QString& field, const QString& typed, const QString& stored,
                         const QString& why = QStringLiteral("is not a number"),
                         const QString& head = QStringLiteral("Invalid value entered"));
// The same where the refusal leaves more than a stored value as it was: `left` says what ("Nothing was
// inserted; the bill is as it was."). An empty `field` is not named: the head says what was typed into.
QString InvalidValueLeftText(const QString& field, const QString& typed, const QString& left,
                             const QString& why = QStringLiteral("is not a number"),
                             const QString& head = QStringLiteral("Invalid value entered"));
