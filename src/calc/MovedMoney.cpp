#include "calc/MovedMoney.h"

#include "calc/NamedLists.h"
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

QString MovedText(double moved) {
    const qint64 pennies = Pennies(moved);
    // In the user's own number format, as the bill shows money.
    const QString text = vb::FormatNumber(std::fabs(double(pennies)) / 100, QStringLiteral("#,##0.00"));
    return (pennies < 0 ? QStringLiteral("-") : pennies > 0 ? QStringLiteral("+") : QString()) + text;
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
        text << namedlist::AndMore(qsizetype(lines.size() - named)) + " (" + MovedText(double(rest) / 100) +
                    ")";
    text << totalLead + MovedText(double(total) / 100);
    return text.join(u'\n');
}

} // namespace itemamount
