#include "import/ExcelSheetMoney.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using itemamount::Money;

namespace {

// How many breaks a block's total may span (sub-headings of a section, pages of it) before the search
// stops; the bill's total so far is looked at whatever its length.
constexpr size_t kBreaksSpanned = 200;

} // namespace

SheetMoney::Sums& SheetMoney::Sums::operator+=(const Sums& other) {
    pence += other.pence;
    raw += other.raw;
    items += other.items;
    return *this;
}

SheetMoney::Sums SheetMoney::One(double amount) {
    return {Money::FromAmount(amount), amount, 1};
}

bool SheetMoney::Break::Total() const {
    return std::any_of(figures.begin(), figures.end(), [](const Figure& f) { return f.total; });
}

bool SheetMoney::Break::Quiet() const {
    return saysTotal || (Total() && std::all_of(figures.begin(), figures.end(),
                                                [](const Figure& f) { return !f.total || f.below; }));
}

void SheetMoney::AddItem(double amount) {
    Sums next = sums_.back();
    next += One(amount);
    sums_.push_back(next);
}

// Whether the amounts between `from` and `to`, `fewest` or more of them, add to `figure`: to the penny as
// the bill adds them, or as the sheet's own sum of them rounds.
bool SheetMoney::Adds(const Sums& to, const Sums& from, Money figure, int fewest) {
    const int items = to.items - from.items;
    if (items < fewest) return false;
    const Money rounded = to.pence - from.pence;
    if (rounded == figure) return true;
    const Money gap = rounded - figure;
    // Each amount's pence lie within half a penny of it: the sheet's own sum can round to the figure only
    // where their sum comes that near it, so one comparison in whole pence spares the rounding of the rest.
    if (!gap.Counts() || std::llabs(gap.Pence()) * 2 > items + 2) return false;
    return Money::FromAmount(double(to.raw - from.raw)) == figure;
}

// A block ending at the item `items` (from the first row, or from one of the `above` breaks over it), the
// bill so far with the figures named above it, or a total already found. A row whose words do not say total
// is no total of one item: a lump sum repeated below it is as likely.
bool SheetMoney::Backward(size_t items, size_t above, bool saysTotal, Money figure) const {
    if (totals_.count(figure.Pence())) return true;
    const int fewest = saysTotal ? 1 : 2;
    const Sums& here = sums_[items];
    if (Adds(here, sums_.front(), figure, fewest)) return true;
    Sums withNamed = here;
    withNamed += namedOthers_;
    if (namedOthers_.items > 0 && Adds(withNamed, sums_.front(), figure, fewest)) return true;
    withNamed += namedLikeTotals_;
    if (namedLikeTotals_.items > 0 && Adds(withNamed, sums_.front(), figure, fewest)) return true;
    for (size_t b = above; b-- > 0 && above - b <= kBreaksSpanned;)
        if (Adds(here, sums_[breaks_[b].items], figure, fewest)) return true;
    return false;
}

// What a row named adds to the sheet's own totals below it (`sign` -1 takes it back): the first figure of a
// row with no total, or the first total of a row whose words do not say total. A total said so adds none.
void SheetMoney::Count(const Break& b, int sign) {
    const bool total = b.Total();
    if (b.figures.empty() || (total && b.Quiet())) return;
    const Figure& f =
        total ? *std::find_if(b.figures.begin(), b.figures.end(), [](const Figure& g) { return g.total; })
              : b.figures.front();
    Sums one{sign < 0 ? -f.money : f.money, sign < 0 ? -(long double)f.at.value : f.at.value, sign};
    (total ? namedLikeTotals_ : namedOthers_) += one;
}

// The figures of the breaks above still open (a heading that may carry its section's total) told against
// the items from each down to `to`: a break below them, or the last row (`reach` 0: any distance).
void SheetMoney::TellForward(const Sums& to, size_t reach) {
    const size_t at = breaks_.size();
    for (size_t i = open_.size(); i-- > 0;) {
        Break& b = breaks_[open_[i]];
        if (reach && at - open_[i] > reach) break;
        const int fewest = b.saysTotal ? 1 : 2;
        const Sums& from = sums_[b.items];
        std::vector<size_t> found;
        for (size_t k = 0; k < b.figures.size(); ++k) {
            const Figure& f = b.figures[k];
            if (!f.total && f.money.Counts() && !f.money.IsZero() && Adds(to, from, f.money, fewest))
                found.push_back(k);
        }
        if (found.empty()) continue;
        Count(b, -1);
        for (const size_t k : found) {
            b.figures[k].total = b.figures[k].below = true;
            totals_.insert(b.figures[k].money.Pence());
        }
        Count(b, +1);
        if (std::all_of(b.figures.begin(), b.figures.end(), [](const Figure& f) { return f.total; }))
            open_.erase(open_.begin() + std::ptrdiff_t(i));
    }
}

void SheetMoney::AddBreak(int row, std::vector<SheetFigure> figures, const QString& words, bool saysTotal) {
    TellForward(sums_.back(), kBreaksSpanned);
    Break b{row, sums_.size() - 1, {}, words, saysTotal};
    b.figures.reserve(figures.size());
    for (const SheetFigure& f : figures) {
        const Money m = Money::FromAmount(f.value);
        const bool total = !m.IsZero() && m.Counts() && Backward(b.items, breaks_.size(), saysTotal, m);
        if (total) totals_.insert(m.Pence());
        b.figures.push_back({f, m, total});
    }
    Count(b, +1);
    if (!std::all_of(b.figures.begin(), b.figures.end(), [](const Figure& f) { return f.total; }))
        open_.push_back(breaks_.size());
    breaks_.push_back(std::move(b));
}

bool SheetMoney::ItemTotal(const SheetFigure& figure, const QString& words, bool saysTotal) {
    const Money m = Money::FromAmount(figure.value);
    if (m.IsZero() || !m.Counts() || !Backward(sums_.size() - 1, breaks_.size(), saysTotal, m)) return false;
    TellForward(sums_.back(), kBreaksSpanned);
    Break b{figure.row, sums_.size() - 1, {{figure, m, true}}, words, saysTotal};
    totals_.insert(m.Pence());
    Count(b, +1);
    breaks_.push_back(std::move(b));
    return true;
}

ToldFigures SheetMoney::Finish() {
    TellForward(sums_.back(), 0);
    ToldFigures told;
    for (const Break& b : breaks_) {
        const bool quiet = b.Quiet();
        if (b.Total() && quiet) told.totalRows.push_back(b.row);
        for (const Figure& f : b.figures) {
            if (!f.total)
                told.others.push_back(f.at);
            else if (!quiet)
                told.likeTotals.push_back({f.at, b.words});
        }
    }
    return told;
}
