/*
 * Builds the refusal text, the first function choosing the closing sentence and the second joining
 * the parts.
 */
#include "core/InvalidValue.h"

QString InvalidValueText(const QString& field, const QString& typed, const QString& stored,
                         const QString& why, const QString& head) {
    // A stored value of spaces only counts as empty.
    const QString kept = stored.trimmed().isEmpty() ? QStringLiteral("It stays empty.")
                                                    : "The stored value, " + stored.trimmed() + ", is kept.";
    return InvalidValueLeftText(field, typed, kept, why, head);
}

QString InvalidValueLeftText(const QString& field, const QString& typed, const QString& left,
                             const QString& why, const QString& head) {
    // Without a field, "12x" gives: Invalid value entered: "12x" is not a number.
    return head + (field.isEmpty() ? QString() : " in " + field) + ": \"" + typed.trimmed() + "\" " + why +
           ". " + left;
}
