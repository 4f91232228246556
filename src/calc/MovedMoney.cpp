#include "calc/MovedMoney.h"

#include "calc/Money.h"
#include "platform/vb/Vb.h"

#include <QStringList>
#include <cmath>

namespace itemamount {

QString MovedText(double moved) {
    const qint64 pennies = Money::FromAmount(moved).Pence();
    // In the user's own number format, as the bill shows money.
    const QString text = vb::FormatNumber(std::fabs(double(pennies)) / 100, QStringLiteral("#,##0.00"));
    return (pennies < 0 ? QStringLiteral("-") : pennies > 0 ? QStringLiteral("+") : QString()) + text;
}

QString MovedList(const std::vector<MovedLine>& lines, const QString& totalLead, size_t named) {
    QStringList text;
    // Added in whole pence, so that a long list carries no residue of the doubles.
    Money total, rest;
    for (size_t i = 0; i < lines.size(); ++i) {
        total += lines[i].moved;
        if (i < named)
            text << lines[i].text + " (" + MovedText(lines[i].moved) + ")";
        else
            rest += lines[i].moved;
    }
    if (lines.size() > named)
        text << QStringLiteral("and %1 more (%2)").arg(lines.size() - named).arg(MovedText(rest.Amount()));
    text << totalLead + MovedText(total.Amount());
    return text.join(u'\n');
}

} // namespace itemamount
