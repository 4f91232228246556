/*
 * Turns amounts into signed money text for closing messages and lists changes with their sums,
 * working each figure in whole pence first.
 */
#include "calc/MovedMoney.h"

#include "calc/Money.h"
#include "calc/NamedLists.h"
#include "platform/vb/Vb.h"

#include <QStringList>
#include <cmath>

namespace itemamount {

QString MoneyText(double amount) {
    // The sign is taken from the pence, not from the double, so -0.001 comes out as "0.00" and not
    // as "-0.00".
    const qint64 pennies = Money::FromAmount(amount).Pence();
    // In the user's own number format, as the bill shows money.
    return (pennies < 0 ? QStringLiteral("-") : QString()) +
           vb::FormatNumber(std::fabs(double(pennies)) / 100, QStringLiteral("#,##0.00"));
}

QString MovedText(double moved) {
    return (Money::FromAmount(moved).Pence() > 0 ? QStringLiteral("+") : QString()) + MoneyText(moved);
}

QString RatesOutsideTotal(size_t count, double rates) {
    return count == 1 ? QStringLiteral("so its rate (%1) is not in the bill's total").arg(MoneyText(rates))
                      : QStringLiteral("so their rates (%1 in all) are not in the bill's total")
                            .arg(MoneyText(rates));
}

QString MovedList(const std::vector<MovedLine>& lines, const QString& totalLead, size_t named) {
    QStringList text;
    // Added in whole pence, so that a long list carries no residue of the doubles.
    Money total, rest;
    for (size_t i = 0; i < lines.size(); ++i) {
        total += Money::FromAmount(lines[i].moved);
        if (i < named)
            text << lines[i].text + " (" + MovedText(lines[i].moved) + ")";
        else
            rest += Money::FromAmount(lines[i].moved);
    }
    if (lines.size() > named)
        text << namedlist::AndMore(qsizetype(lines.size() - named)) + " (" + MovedText(rest.Amount()) + ")";
    text << totalLead + MovedText(total.Amount());
    return text.join(u'\n');
}

} // namespace itemamount
