#include "import/ExcelColumnGuess.h"

#include <QRegularExpression>
#include <climits>
#include <optional>

namespace {

enum Field { kBill, kSection, kPage, kItemRef, kDescription, kQuantity, kUnits, kRate };

// A heading's words in lower case: "S.No." gives s, no; "Rate (Rs)" gives rate, rs.
struct Words {
    QStringList list;

    bool Has(const char* w) const { return list.contains(QLatin1String(w)); }
    bool HasAny(std::initializer_list<const char*> ws) const {
        for (const char* w : ws)
            if (Has(w)) return true;
        return false;
    }
    bool Is(std::initializer_list<const char*> ws) const {
        if (qsizetype(ws.size()) != list.size()) return false;
        qsizetype i = 0;
        for (const char* w : ws)
            if (list[i++] != QLatin1String(w)) return false;
        return true;
    }
    // The words appear one after the other.
    bool HasRun(std::initializer_list<const char*> ws) const {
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

struct Guess {
    Field field;
    int rank; // lower is preferred
};

// The field a heading serves and how much it is preferred there; fields are tried in an order in which a
// heading naming two ("Unit Rate", "Description of Item") goes to the one it is about.
std::optional<Guess> Classify(const Words& w) {
    if (w.list.isEmpty() || w.HasAny({"amount", "amt", "words"}) || w.Is({"total"})) return std::nullopt;
    if (w.HasAny({"rate", "rates", "price"})) {
        if (w.Is({"rate"})) return Guess{kRate, 0};
        if (w.Is({"unit", "rate"})) return Guess{kRate, 1};
        return Guess{kRate, w.HasAny({"rate", "rates"}) ? 2 : 3};
    }
    if (w.HasAny({"qty", "quantity", "quantities", "qnty"})) {
        if (w.Is({"qty"}) || w.Is({"quantity"})) return Guess{kQuantity, 0};
        if (w.Is({"total", "quantity"}) || w.Is({"total", "qty"})) return Guess{kQuantity, 1};
        return Guess{kQuantity, 2};
    }
    if (w.HasAny({"description", "desc", "particulars", "particular", "specification", "work", "works"})) {
        if (w.Is({"description"})) return Guess{kDescription, 0};
        if (w.HasAny({"description", "desc"})) return Guess{kDescription, 1};
        return Guess{kDescription, w.HasAny({"particulars", "particular"}) ? 2 : 3};
    }
    if (w.HasAny({"unit", "units", "uom"}) || w.HasRun({"u", "o", "m"})) {
        return Guess{kUnits, w.Is({"unit"}) || w.Is({"units"}) || w.Is({"uom"}) ? 0 : 1};
    }
    if (w.HasAny({"item", "ref", "reference", "code", "sno", "slno", "srno", "serial"}) ||
        w.HasRun({"s", "no"}) || w.HasRun({"sl", "no"}) || w.HasRun({"sr", "no"}) || w.Is({"no"})) {
        if (w.Is({"item"})) return Guess{kItemRef, 0};
        if (w.HasRun({"item", "no"})) return Guess{kItemRef, 1};
        if (w.HasAny({"ref", "reference"})) return Guess{kItemRef, 3};
        if (w.Has("code")) return Guess{kItemRef, 4};
        return Guess{kItemRef, w.Has("item") ? 5 : 2};
    }
    if (w.Has("bill")) return Guess{kBill, 0};
    if (w.Has("section")) return Guess{kSection, 0};
    if (w.Has("page")) return Guess{kPage, 0};
    return std::nullopt;
}

} // namespace

std::array<int, 8> GuessFieldColumns(const QStringList& headings) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}\\p{N}]+"));
    std::array<int, 8> chosen;
    chosen.fill(-1);
    std::array<int, 8> best;
    best.fill(INT_MAX);
    for (int i = 0; i < headings.size(); ++i) {
        const auto guess = Classify({headings[i].toLower().split(apart, Qt::SkipEmptyParts)});
        if (!guess || guess->rank >= best[guess->field]) continue;
        best[guess->field] = guess->rank;
        chosen[guess->field] = i;
    }
    return chosen;
}
