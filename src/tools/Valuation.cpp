#include "tools/Valuation.h"

#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "db/Lib1.h"
#include "platform/vb/VbValues.h"
#include "tools/ToolsShared.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <vector>

namespace {

using vb::NumberOrZero;

// Every item's key value, level, Actual Quantity, NetRateVal and Net Rate in one read.
int ReadItems(const jet::ConnectionPtr& con, const QString& column, jet::RecordsetPtr& rs) {
    return OpenRecordset(rs, con,
                         "SELECT [" + column +
                             "], [Level], [Actual Quantity], [NetRateVal], [Net Rate] FROM tblMainData",
                         true);
}

// The item's amount as the printed bill shows it: at the rate's stored text, which holds every penny of a
// rate that its double does not (past 2^53 pence).
itemamount::Money ItemValue(const jet::RecordsetPtr& items) {
    return itemamount::ItemMoney(items->Value(2), items->Value(4), itemamount::StoredNumber(items->Value(3)));
}

int ByHeading(const jet::ConnectionPtr& con, bool costPlan, QList<ValuationRow>* rows,
              itemamount::Money* total) {
    jet::RecordsetPtr headings;
    if (int rc =
            OpenRecordset(headings, con,
                          "SELECT [Primary Code], [Description] FROM tblMainData WHERE Level = 0 ORDER BY "
                          "[Primary Code]",
                          true))
        return rc;
    QHash<QString, int> index; // heading code in lower case -> its row
    const qsizetype first = rows->size();
    for (; !headings->Eof(); headings->MoveNext()) {
        const QString code = Text(headings->Value(0));
        index.insert(code.toLower(), int(rows->size()));
        rows->append({code + " - " + Text(headings->Value(1)), {}});
    }
    // Each heading's items added in whole pence.
    std::vector<itemamount::Money> sums(size_t(rows->size() - first));
    jet::RecordsetPtr items;
    if (int rc = ReadItems(con, QStringLiteral("Primary Code"), items)) return rc;
    for (; !items->Eof(); items->MoveNext()) {
        if (costPlan && (items->Value(1).isNull() || NumberOrZero(items->Value(1)) != 0)) continue;
        const itemamount::Money amount = ItemValue(items);
        *total += amount;
        const QString code = Text(items->Value(0)).toLower();
        for (qsizetype n = code.size(); n >= 0; --n) {
            const auto it = index.constFind(code.left(n));
            if (it == index.cend()) continue;
            sums[size_t(*it - first)] += amount;
            break;
        }
    }
    for (size_t i = 0; i < sums.size(); ++i)
        (*rows)[qsizetype(first + i)].value = sums[i];
    return 0;
}

int ByValue(const jet::ConnectionPtr& con, const QString& column, bool costPlan, QList<ValuationRow>* rows,
            itemamount::Money* total) {
    jet::RecordsetPtr items;
    if (int rc = ReadItems(con, column, items)) return rc;
    struct Group {
        QString value;
        itemamount::Money sum;
    };
    // Keyed by the value in lower case, so that values differing only in case are one group, in the order
    // of the values without regard to case; the items without a value come first.
    std::map<QString, Group> groups;
    for (; !items->Eof(); items->MoveNext()) {
        if (costPlan && (items->Value(1).isNull() || NumberOrZero(items->Value(1)) != 0)) continue;
        const QString value = Text(items->Value(0));
        Group& g = groups.try_emplace(value.toLower(), Group{value, {}}).first->second;
        const itemamount::Money amount = ItemValue(items);
        g.sum += amount;
        *total += amount;
    }
    for (const auto& [key, g] : groups) {
        const qsizetype tilde = g.value.indexOf(u'~');
        rows->append({tilde < 0 ? g.value : g.value.mid(tilde + 1), g.sum});
    }
    return 0;
}

} // namespace

int ComputeValuation(const jet::ConnectionPtr& con, const QString& sortField1, bool costPlan,
                     QList<ValuationRow>* rows) {
    rows->clear();
    // Every item valued is added to the bill's total too, as the bill adds them: a bill whose total whole
    // pence cannot count is refused as every output refuses it, though each section alone would count.
    itemamount::Money total;
    int rc = kValuationUnsupportedKey;
    if (sortField1 == QLatin1String("Primary Code"))
        rc = ByHeading(con, costPlan, rows, &total);
    else if (sortField1 == QLatin1String("Element") || sortField1 == QLatin1String("Location") ||
             sortField1 == QLatin1String("Group"))
        rc = ByValue(con, sortField1, costPlan, rows, &total);
    if (rc != 0) return rc;
    const bool sectionsCount =
        std::all_of(rows->cbegin(), rows->cend(), [](const ValuationRow& r) { return r.value.Counts(); });
    return sectionsCount && total.Counts() ? 0 : kValuationTooLarge;
}

QString ValuationNotMadeText(const QList<ValuationRow>& rows) {
    for (const ValuationRow& row : rows)
        if (!row.value.Counts())
            return itemamount::NotMadeText(
                QStringLiteral("valuation"),
                QStringLiteral("the value of the section \"%1\"").arg(row.section));
    return itemamount::NotMadeText(QStringLiteral("valuation"), QStringLiteral("the bill's total"));
}

QString EmptyValuationText(const QString& sortField1) {
    if (sortField1 == QLatin1String("Primary Code"))
        return QStringLiteral(
            "The bill has no level-0 headings, so there is nothing to value by Primary Code. "
            "Add a heading at level 0, or sort by element or location.");
    return QStringLiteral("The bill has no items to value.");
}
