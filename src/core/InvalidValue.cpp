#include "core/InvalidValue.h"

QString InvalidValueText(const QString& field, const QString& typed, const QString& stored,
                         const QString& why, const QString& head) {
    const QString kept = stored.trimmed().isEmpty() ? QStringLiteral(" It stays empty.")
                                                    : " The stored value, " + stored.trimmed() + ", is kept.";
    return head + " in " + field + ": \"" + typed.trimmed() + "\" " + why + "." + kept;
}
