/*
 * Decides yes or no by the type of the value: a boolean as it is, a text by its word or number,
 * anything else by its number.
 */
#include "platform/vb/VbValues.h"

#include "platform/vb/Vb.h"

namespace vb {

bool IsTrue(const QVariant& value) {
    if (IsNull(value)) return false;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    int err = 0;
    // A text that fails to parse is false, whatever number came back.
    const double number = CDblFormatted(text, &err);
    return err == 0 && number != 0;
}

} // namespace vb
