#include "calc/MovedMoney.h"

#include "platform/vb/Vb.h"

#include <QStringList>
#include <cmath>

namespace itemamount {

namespace {

// Pennies added as whole numbers, so that a long list carries no residue of the doubles.
qint64 Pennies(double amount) {
    return qint64(std::llround(amount * 100));
}

} // namespace

QString MoneyText(double amount) {
    const qint64 pennies = Pennies(amount);
    // In the user's own number format, as the bill shows money.
    return (pennies < 0 ? QStringLiteral("-") : QString()) +
           vb::FormatNumber(std::fabs(double(pennies)) / 100, QStringLiteral("#,##0.00"));
}

QString MovedText(double moved) {
    return (Pennies(moved) > 0 ? QStringLiteral("+") : QString()) + MoneyText(moved);
}

QString RatesOutsideTotal(size_t count, double rates) {
    return count == 1 ? QStringLiteral("so its rate (%1) is not in the bill's total").arg(MoneyText(rates))
                      : QStringLiteral("so their rates (%1 in all) are not in the bill's total")
                            .arg(MoneyText(rates));
}

QString MovedList(const std::vector<MovedLine>& lines, const QString& totalLead, size_t named) {
    QStringList text;
    qint64 total = 0, rest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const qint64 pennies = Pennies(lines[i].moved);
        total += pennies;
        if (i < named)
            text << lines[i].text + " (" + MovedText(lines[i].moved) + ")";
        else
            rest += pennies;
    }
    if (lines.size() > named)
        text << QStringLiteral("and %1 more (%2)")
                    .arg(lines.size() - named)
                    .arg(MovedText(double(rest) / 100));
    text << totalLead + MovedText(double(total) / 100);
    return text.join(u'\n');
}

} // namespace itemamount
