#include "import/ExcelSheetMoney.h"

#include <cstdint>
#include <unordered_set>
#include <utility>

using itemamount::Money;

namespace {

// How many breaks a block's total may span (sub-headings of a section, pages of it) before the search
// stops; the bill's total so far is looked at whatever its length.
constexpr size_t kBreaksSpanned = 200;

} // namespace

void SheetMoney::AddItem(double amount) {
    Sums next = sums_.back();
    next.pence += Money::FromAmount(amount);
    next.raw += amount;
    ++next.items;
    sums_.push_back(next);
}

void SheetMoney::AddBreak(int row, std::vector<SheetFigure> figures) {
    breaks_.push_back({row, sums_.size() - 1, std::move(figures)});
}

bool SheetMoney::Adds(const Sums& to, const Sums& from, Money figure) {
    return to.items > from.items &&
           ((to.pence - from.pence) == figure || Money::FromAmount(double(to.raw - from.raw)) == figure);
}

bool SheetMoney::TotalAbove(double figure) const {
    const Money f = Money::FromAmount(figure);
    if (f.IsZero()) return false;
    const Sums& here = sums_.back();
    const Sums& blockStart = breaks_.empty() ? sums_.front() : sums_[breaks_.back().items];
    return (here.items - blockStart.items >= 2 && Adds(here, blockStart, f)) ||
           (here.items >= 2 && Adds(here, sums_.front(), f));
}

// A block ending at the break `at`: from the first row, or from a break above it; and the bill so far with
// the figures of the breaks above that were named (lump sums the sheet's total holds).
bool SheetMoney::Backward(size_t at, Money figure, const Sums& named) const {
    const Sums& here = sums_[breaks_[at].items];
    if (Adds(here, sums_.front(), figure)) return true;
    Sums withNamed = here;
    withNamed.pence += named.pence;
    withNamed.raw += named.raw;
    if (named.items > 0 && Adds(withNamed, sums_.front(), figure)) return true;
    for (size_t b = at; b-- > 0 && at - b <= kBreaksSpanned;)
        if (Adds(here, sums_[breaks_[b].items], figure)) return true;
    return false;
}

// The items below the break `at`, up to a break below it or the last row.
bool SheetMoney::Forward(size_t at, Money figure) const {
    const Sums& here = sums_[breaks_[at].items];
    for (size_t b = at + 1; b < breaks_.size() && b - at <= kBreaksSpanned; ++b)
        if (Adds(sums_[breaks_[b].items], here, figure)) return true;
    return Adds(sums_.back(), here, figure);
}

void SheetMoney::Classify(std::vector<int>* totalRows, std::vector<SheetFigure>* others) const {
    std::unordered_set<std::int64_t> totals; // in pence
    Sums named;                              // the first figure of each row above not a total
    for (size_t at = 0; at < breaks_.size(); ++at) {
        const Break& b = breaks_[at];
        bool rowTotal = false;
        for (const SheetFigure& f : b.figures) {
            const Money m = Money::FromAmount(f.value);
            const bool total = !m.IsZero() && m.Counts() &&
                               (totals.count(m.Pence()) || Backward(at, m, named) || Forward(at, m));
            if (total) {
                rowTotal = true;
                totals.insert(m.Pence());
            } else {
                others->push_back(f);
            }
        }
        if (rowTotal) {
            totalRows->push_back(b.row);
        } else if (!b.figures.empty()) {
            named.pence += Money::FromAmount(b.figures.front().value);
            named.raw += b.figures.front().value;
            ++named.items;
        }
    }
}
