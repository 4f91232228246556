/*
 * Each heading is lowercased and cut into whole words, and ClassifyHeading turns those words into
 * at most one field and a rank. GuessFieldColumns walks the headings from left to right and keeps
 * the lowest rank seen for each field. A heading that loses its field is not offered to another,
 * so the order of the tests in ClassifyHeading decides the result as much as the ranks do.
 */
#include "import/ExcelColumnGuess.h"

#include "platform/text/Pattern.h"

#include <QRegularExpression>
#include <climits>
#include <initializer_list>
#include <optional>

namespace {

// The values index the arrays in GuessFieldColumns, so their order is the order of the result and
// their number must match its eight places.
enum HeadingField {
    kFieldBill,
    kFieldSection,
    kFieldPage,
    kFieldItemRef,
    kFieldDescription,
    kFieldQuantity,
    kFieldUnits,
    kFieldRate
};

// A heading's words in lower case: "S.No." gives s, no; "Rate (Rs)" gives rate, rs.
struct HeadingWords {
    QStringList list;

    bool Has(const char* w) const { return list.contains(QLatin1String(w)); }
    bool HasAny(std::initializer_list<const char*> ws) const {
        for (const char* w : ws)
            if (Has(w)) return true;
        return false;
    }
    bool Is(std::initializer_list<const char*> ws) const {
        // The length check also keeps list[i++] below within range.
        if (qsizetype(ws.size()) != list.size()) return false;
        qsizetype i = 0;
        for (const char* w : ws)
            if (list[i++] != QLatin1String(w)) return false;
        return true;
    }
    // The words appear one after the other.
    bool HasRun(std::initializer_list<const char*> ws) const {
        // A list shorter than the run never enters the loop.
        for (qsizetype from = 0; from + qsizetype(ws.size()) <= list.size(); ++from) {
            qsizetype i = from;
            bool all = true;
            for (const char* w : ws)
                all = all && list[i++] == QLatin1String(w);
            if (all) return true;
        }
        return false;
    }
};

struct HeadingGuess {
    HeadingField field;
    int rank; // lower is preferred
};

// The field a heading serves and how much it is preferred there; fields are tried in an order in which a
// heading naming two ("Unit Rate", "Description of Item") goes to the one it is about.
std::optional<HeadingGuess> ClassifyHeading(const HeadingWords& w) {
    // "total" rules a heading out only when it stands alone: "Total Quantity" goes on to the
    // quantity test and gets rank 1, while "Total Amount" stops here.
    if (w.list.isEmpty() || w.HasAny({"amount", "amt", "words"}) || w.Is({"total"})) return std::nullopt;
    // Tested before the units, or "Unit Rate" would be taken as a unit column.
    if (w.HasAny({"rate", "rates", "price"})) {
        if (w.Is({"rate"})) return HeadingGuess{kFieldRate, 0};
        if (w.Is({"unit", "rate"})) return HeadingGuess{kFieldRate, 1};
        return HeadingGuess{kFieldRate, w.HasAny({"rate", "rates"}) ? 2 : 3};
    }
    if (w.HasAny({"qty", "quantity", "quantities", "qnty"})) {
        if (w.Is({"qty"}) || w.Is({"quantity"})) return HeadingGuess{kFieldQuantity, 0};
        if (w.Is({"total", "quantity"}) || w.Is({"total", "qty"})) return HeadingGuess{kFieldQuantity, 1};
        return HeadingGuess{kFieldQuantity, 2};
    }
    if (w.HasAny({"description", "desc", "particulars", "particular", "work", "works"})) {
        if (w.Is({"description"})) return HeadingGuess{kFieldDescription, 0};
        if (w.HasAny({"description", "desc"})) return HeadingGuess{kFieldDescription, 1};
        return HeadingGuess{kFieldDescription, w.HasAny({"particulars", "particular"}) ? 2 : 3};
    }
    // "U.O.M." is split into three words, so it needs the run and gets rank 1, where "UOM" gets 0.
    if (w.HasAny({"unit", "units", "uom"}) || w.HasRun({"u", "o", "m"})) {
        return HeadingGuess{kFieldUnits, w.Is({"unit"}) || w.Is({"units"}) || w.Is({"uom"}) ? 0 : 1};
    }
    // A bare "no" counts only as the whole heading; within a longer one it needs s, sl, sr or item
    // beside it.
    if (w.HasAny({"item", "ref", "reference", "code", "sno", "slno", "srno", "serial"}) ||
        w.HasRun({"s", "no"}) || w.HasRun({"sl", "no"}) || w.HasRun({"sr", "no"}) || w.Is({"no"})) {
        if (w.Is({"item"})) return HeadingGuess{kFieldItemRef, 0};
        if (w.HasRun({"item", "no"})) return HeadingGuess{kFieldItemRef, 1};
        if (w.HasAny({"ref", "reference"})) return HeadingGuess{kFieldItemRef, 3};
        if (w.Has("code")) return HeadingGuess{kFieldItemRef, 4};
        // "S.No." gets 2 and so beats "Ref" at 3; "Item Number" gets 5, behind "Item Code" at 4.
        return HeadingGuess{kFieldItemRef, w.Has("item") ? 5 : 2};
    }
    if (w.Has("bill")) return HeadingGuess{kFieldBill, 0};
    if (w.Has("section")) return HeadingGuess{kFieldSection, 0};
    if (w.Has("page")) return HeadingGuess{kFieldPage, 0};
    return std::nullopt;
}

} // namespace

std::array<int, 8> GuessFieldColumns(const QStringList& headings) {
    static const text::Pattern apart(QStringLiteral("[^\\p{L}\\p{N}]+"));
    std::array<int, 8> chosen;
    chosen.fill(-1);
    std::array<int, 8> best;
    best.fill(INT_MAX);
    for (int i = 0; i < headings.size(); ++i) {
        const auto guess = ClassifyHeading({headings[i].toLower().split(apart, Qt::SkipEmptyParts)});
        // An equal rank is passed over, which keeps the leftmost: of "Qty" and a later "Quantity",
        // both 0, the first stays.
        if (!guess || guess->rank >= best[guess->field]) continue;
        best[guess->field] = guess->rank;
        chosen[guess->field] = i;
    }
    return chosen;
}
