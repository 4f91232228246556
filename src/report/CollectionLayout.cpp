/*
 * Works out, from the columns a printer template shows and the lines it draws, where a
 * collection's amounts stand and how far the rules of its total line run. A column is first looked
 * up by its contents, then its name is turned into a place, with "0" and 0 standing for one not
 * found. The functions over the drawn lines walk a clone, so it is the clone's position that
 * moves, and they turn each coordinate into a number the same way.
 */
#include "report/CollectionLayout.h"

#include "core/mdlGlobal.h"

#include <algorithm>
#include <vector>

namespace {

// Past the paper's edge: the rules of a total line run off the page.
constexpr double kBeyondPaper = 40;

// The one-figure form, as the page totals tell it: a "Value", "Total1" or "ExtCost" column, whatever its
// name.
bool OneFigure(const TemplateLookups& t) {
    return t.Shows(QStringLiteral("Value")) || t.Shows(QStringLiteral("Total1")) ||
           t.Shows(QStringLiteral("ExtCost"));
}

struct TemplateLine {
    double x1 = 0, x2 = 0;
};

// Null, closed or uncloneable lines give the same empty list as a template without lines, which
// TotalRuleEnds answers with `any` false.
std::vector<TemplateLine> ReadLines(const jet::RecordsetPtr& lines) {
    std::vector<TemplateLine> out;
    if (!lines || !lines->IsOpen()) return out;
    const jet::RecordsetPtr rows = lines->Clone();
    if (!rows) return out;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        out.push_back({CollectionNumber(rows->Value(QStringLiteral("X1"))),
                       CollectionNumber(rows->Value(QStringLiteral("X2")))});
    // TotalRuleEnds takes the neighbour before the first line at or past `major`, which is the
    // nearest one to its left only in X1 order.
    std::stable_sort(out.begin(), out.end(),
                     [](const TemplateLine& a, const TemplateLine& b) { return a.x1 < b.x1; });
    return out;
}

} // namespace

// Shares its last entries with the minor list: a template showing only "Value" gives both the same
// column, so major equals minor.
const QStringList& MajorMoneyContents() {
    static const QStringList contents = {"ExtCostMajor", "Total1", "GrossExtCostMajor", "ExtCost", "Value"};
    return contents;
}

const QStringList& MinorMoneyContents() {
    static const QStringList contents = {"ExtCostMinor", "Total1", "GrossExtCostMinor", "ExtCost", "Value"};
    return contents;
}

QString FirstColumnShowing(const TemplateLookups& t, const QStringList& contents) {
    for (const QString& content : contents) {
        const QString name = t.ColumnShowing(content);
        if (name != QLatin1String("0")) return name;
    }
    return QStringLiteral("0");
}

CollectionMoney FindCollectionMoney(const TemplateLookups& t) {
    CollectionMoney m;
    const auto place = [&t](const QString& name) {
        return name == QLatin1String("0") ? 0.0 : t.ColumnX(name);
    };
    m.majorColumn = FirstColumnShowing(t, MajorMoneyContents());
    m.minorColumn = FirstColumnShowing(t, MinorMoneyContents());
    m.major = place(m.majorColumn);
    m.minor = place(m.minorColumn);
    m.rate2 = place(t.ColumnShowing(QStringLiteral("Total2")));
    m.rate3 = place(t.ColumnShowing(QStringLiteral("Total3")));
    m.oneFigure = OneFigure(t);
    return m;
}

// With lines starting at 1, 12 and 16, a `major` of 15 gives a left end of 12 and one of 20 gives
// 16; one of 0.5 gives 0.5 or 1, as `firstLine` says.
RuleEnds TotalRuleEnds(const jet::RecordsetPtr& lines, const TemplateLookups& t, double major, double minor,
                       FirstLineEnd firstLine) {
    const std::vector<TemplateLine> rows = ReadLines(lines);
    RuleEnds ends;
    if (rows.empty()) return ends;
    ends.any = true;
    const auto first =
        std::find_if(rows.begin(), rows.end(), [major](const TemplateLine& l) { return l.x1 >= major; });
    if (first == rows.end())
        ends.left = rows.back().x1;
    else if (first == rows.begin())
        ends.left = firstLine == FirstLineEnd::AtMajor ? major : rows.front().x1;
    else
        ends.left = std::prev(first)->x1;

    ends.right = minor;
    for (const TemplateLine& l : rows)
        ends.right = std::max(ends.right, l.x2);
    // Compared once the furthest end is known: with the column at 18.5, lines ending by 18 give
    // 40, while one reaching 19 keeps 19.
    const QString minorColumn = t.ColumnShowing(QStringLiteral("ExtCostMinor"));
    if (minorColumn != QLatin1String("0") && t.ColumnX(minorColumn) >= ends.right) ends.right = kBeyondPaper;
    return ends;
}

double ColumnLeftEdge(const jet::RecordsetPtr& lines, const TemplateLookups& t, double x) {
    // A place closer than this to the figure's own is that column's own edge, not one to its left.
    constexpr double kSameColumn = 0.01;
    double left = 0;
    for (const double place : t.ShownColumnPlaces())
        if (place < x - kSameColumn) left = std::max(left, place);
    if (!lines || !lines->IsOpen()) return left;
    const jet::RecordsetPtr rows = lines->Clone();
    if (!rows) return left;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const double x1 = CollectionNumber(rows->Value(QStringLiteral("X1")));
        // A line of no length is not upright, as its Y values must differ.
        const bool upright = x1 == CollectionNumber(rows->Value(QStringLiteral("X2"))) &&
                             CollectionNumber(rows->Value(QStringLiteral("Y1"))) !=
                                 CollectionNumber(rows->Value(QStringLiteral("Y2")));
        if (upright && x1 < x - kSameColumn) left = std::max(left, x1);
    }
    return left;
}

double CollectionNumber(const QVariant& value) {
    if (!value.isValid()) return 0;
    // QVariant's own conversion would make 0 of a text with anything after its number.
    if (value.typeId() == QMetaType::QString) return LeadingNumber(value.toString());
    return value.toDouble();
}
