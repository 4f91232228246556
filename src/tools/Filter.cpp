/*
 * Turns nine choices into one SELECT over tblMainData and has the bill read again through it.
 * FilterLists supplies the entries to choose from. FilterSql only builds text, taking its order
 * from the global sort keys, and ApplyFilter passes that text to ReopenBillWith. BillSql takes the
 * new statement only after the reopening has succeeded, so it keeps describing the rows on show.
 */
#include "tools/Filter.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/Pattern.h"

#include <QRegularExpression>

namespace {

// Which stored values a box offers (an empty code or level is nothing to choose either).
enum class Offer { NotEmpty, NotBlank };

struct BoxSpec {
    const char* caption;
    const char* fill;
    Offer offer;
};

// FilterBox values index this table, and FilterLists returns its lists in the same order, so a row
// moved here must move in the enum too.
const BoxSpec kBoxes[kFilterBoxes] = {
    {"Primary Code", "SELECT DISTINCT [Primary Code] FROM tblMainData WHERE Level = 0", Offer::NotEmpty},
    {"Element", "SELECT DISTINCT [Element] FROM tblMainData", Offer::NotEmpty},
    {"Location", "SELECT DISTINCT [location] FROM tblMainData", Offer::NotBlank},
    {"Group", "SELECT DISTINCT [group] FROM tblMainData", Offer::NotBlank},
    {"Trade", "SELECT DISTINCT [trade] FROM tblMainData", Offer::NotBlank},
    {"Bill", "SELECT DISTINCT [bill] FROM tblMainData", Offer::NotBlank},
    {"Suppliers", "SELECT DISTINCT [supplier] FROM tblMainData", Offer::NotBlank},
    {"Type", "SELECT DISTINCT [type] FROM tblMainData", Offer::NotBlank},
    {"Level", "SELECT DISTINCT [level] FROM tblMainData", Offer::NotEmpty}};

// The conditions of the seven columns compared whole, in the statement's order.
const std::pair<int, const char*> kEqualConditions[] = {
    {kFilterElement, "Element = "}, {kFilterLocation, "location = "}, {kFilterGroup, "[group] = "},
    {kFilterTrade, "trade = "},     {kFilterBill, "bill = "},         {kFilterSupplier, "supplier = "},
    {kFilterType, "type = "}};

// Null is never offered. A value of two spaces passes NotEmpty but fails NotBlank, so it would be
// listed for Element and not for Location.
bool Offered(const QVariant& value, Offer offer) {
    if (value.isNull()) return false;
    const QString text = value.toString();
    switch (offer) {
    case Offer::NotEmpty:
        return !text.isEmpty();
    case Offer::NotBlank:
        return !text.trimmed().isEmpty();
    }
    return false;
}

QString Quoted(const QString& value) {
    return "'" + jet::EscapeQuotes(value) + "'";
}

// "[Primary Code] LIKE 'prefix%'", the prefix's wildcards taken literally. A pattern cannot hold "[" (the
// older engine's character lists), so a prefix with one is found by its place in the code instead.
QString CodePrefixCondition(const QString& prefix) {
    // InStr gives the 1-based place of the first occurrence, so 1 means that the code begins with
    // the prefix.
    if (prefix.contains(u'[')) return "InStr([Primary Code], " + Quoted(prefix) + ") = 1";
    static const text::Pattern special(QStringLiteral("[%_!]"));
    if (!prefix.contains(special)) return "[Primary Code] LIKE " + Quoted(prefix + "%");
    // The escape sign is itself in the replaced set, so a "!" in the prefix stays literal. "A_1%"
    // becomes "A!_1!%", and the pattern 'A!_1!%%' ends in the one real wildcard.
    QString escaped = prefix;
    escaped.replace(QRegularExpression(QStringLiteral("([%_!])")), QStringLiteral("!\\1"));
    return "[Primary Code] LIKE " + Quoted(escaped + "%") + " ESCAPE '!'";
}

} // namespace

QString FilterCaption(int box) {
    return box >= 0 && box < kFilterBoxes ? QString::fromLatin1(kBoxes[box].caption) : QString();
}

QList<QStringList> FilterLists(const jet::ConnectionPtr& conData) {
    QList<QStringList> lists;
    for (const BoxSpec& box : kBoxes) {
        QStringList entries{QStringLiteral("*")};
        jet::RecordsetPtr rs;
        // A failed query leaves its box with "*" and the loop goes on, so there is one list for
        // each box. LastDbResult ends up holding the result of the last box's query.
        LastDbResult = OpenRecordset(rs, conData, QString::fromLatin1(box.fill), true);
        if (LastDbResult == 0)
            for (; !rs->Eof(); rs->MoveNext())
                if (const QVariant v = rs->Value(0); Offered(v, box.offer)) entries << v.toString();
        lists << entries;
    }
    return lists;
}

std::optional<QString> FilterSql(const FilterChoice& choice, QString* refusal) {
    // Only "*" means no condition. An empty text counts as chosen and is compared like any other
    // value.
    const auto chosen = [&](int box) { return choice.values[box] != QLatin1String("*"); };
    QString sql = QStringLiteral("SELECT * FROM tblMainData ");
    bool where = false;
    if (chosen(kFilterCode)) {
        sql += "WHERE " + CodePrefixCondition(choice.values[kFilterCode]);
        where = true;
    }
    auto condition = [&](const QString& text) {
        sql += (where ? QLatin1String(" AND ") : QLatin1String(" WHERE ")) + text;
        where = true;
    };
    // With Element "Walls" and level "2" chosen, the conditions read WHERE Element = 'Walls' AND
    // level <= 2.
    for (const auto& [box, column] : kEqualConditions)
        if (chosen(box)) condition(QLatin1String(column) + Quoted(choice.values[box]));
    if (chosen(kFilterLevel)) {
        // Nine digits at most keep the number within an int, since 999999999 is below 2147483647;
        // toInt therefore cannot overflow.
        static const text::Pattern whole(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
        if (!whole.match(choice.values[kFilterLevel]).hasMatch()) {
            if (refusal) *refusal = QStringLiteral("The level must be a whole number");
            return std::nullopt;
        }
        condition("level <= " + QString::number(choice.values[kFilterLevel].trimmed().toInt()));
    }
    bool ordered = false;
    // A key of "None" is passed over wherever it stands: "None", "Trade", "None" gives ORDER BY
    // [Trade], and three times "None" gives no ORDER BY.
    for (const QString& key : {SortField1, SortField2, SortField3}) {
        if (key == QLatin1String("None")) continue;
        sql += (ordered ? QLatin1String(", [") : QLatin1String(" ORDER BY [")) + key + "]";
        ordered = true;
    }
    return sql;
}

int ApplyFilter(BillData& d, const FilterChoice& choice) {
    const QString title = QStringLiteral("Dunvary");
    QString refusal;
    const std::optional<QString> sql = FilterSql(choice, &refusal);
    if (!sql) {
        ui::MsgBox(refusal, ui::vbExclamation, title);
        // -1 marks a refused choice, for which no database call was made; a failed reopening
        // returns LastDbResult instead.
        return -1;
    }
    if (ReopenBillWith(d, *sql) != 0) {
        ui::MsgBox(LastErrorText, ui::vbExclamation, title);
        return LastDbResult;
    }
    BillSql = *sql;
    return 0;
}
