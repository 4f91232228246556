#include "calc/ItemAmount.h"

#include "platform/vb/Vb.h"

namespace itemamount {

double AsPrinted(double amount) {
    // What the text below reads back as, worked out without the text.
    if (const std::optional<double> printed = vb::RoundedAsFormatted(amount, 2)) return *printed;
    // Rounded as the printed text rounds it, written and read with a point whatever the user's separators:
    // the sum never depends on how a figure is shown.
    const vb::NumberSeparatorsScope point(QLatin1Char('.'), QLatin1Char(','));
    double printed = 0;
    return vb::ParseStoredNumber(vb::FormatNumber(amount, QStringLiteral("0.00")), &printed) ? printed
                                                                                             : amount;
}

double ItemAmount(double actualQuantity, double rate) {
    return AsPrinted(actualQuantity * rate);
}

double ItemAmount(const QVariant& actualQuantity, const QVariant& rate) {
    return ItemAmount(StoredNumber(actualQuantity), StoredNumber(rate));
}

double StoredNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0;
    if (value.typeId() != QMetaType::QString) return value.toDouble();
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return 0;
    double number = 0;
    if (vb::ParseStoredNumber(text, &number)) return number;
    int err = 0;
    number = vb::CDbl(text, &err);
    return err == 0 ? number : 0;
}

} // namespace itemamount
