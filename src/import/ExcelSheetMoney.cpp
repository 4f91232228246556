#include "import/ExcelSheetMoney.h"

#include <QStringList>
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
    return std::all_of(figures.begin(), figures.end(), [this](const Figure& f) {
        return !f.total || f.below || (saysTotal && !f.span.elsewhere);
    });
}

void SheetMoney::AddItem(int row, double amount, const QString& code) {
    CloseHeadings(code, Closing::ByItem);
    Sums next = sums_.back();
    next += One(amount);
    sums_.push_back(next);
    itemRows_.push_back(row);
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
    // Halving the bound rather than doubling the gap keeps the largest gaps from overflowing.
    if (!gap.Counts() || std::llabs(gap.Pence()) > (std::int64_t(items) + 2) / 2) return false;
    return Money::FromAmount(double(to.raw - from.raw)) == figure;
}

// A block ending at the item `items` (from the first row, or from one of the `above` breaks over it), the
// bill so far with the figures named above it, or, where `elsewhere` allows, a total already found. A row
// whose words do not say total is no total of one item: a lump sum repeated below it is as likely.
std::optional<SheetMoney::Span> SheetMoney::Backward(size_t items, size_t above, bool saysTotal, Money figure,
                                                     bool elsewhere) const {
    const int fewest = saysTotal ? 1 : 2;
    const Sums& here = sums_[items];
    if (Adds(here, sums_.front(), figure, fewest)) return Span{0, items};
    Sums withNamed = here;
    withNamed += namedOthers_;
    if (namedOthers_.items > 0 && Adds(withNamed, sums_.front(), figure, fewest)) return Span{0, items};
    withNamed += namedLikeTotals_;
    if (namedLikeTotals_.items > 0 && Adds(withNamed, sums_.front(), figure, fewest)) return Span{0, items};
    for (size_t b = above; b-- > 0 && above - b <= kBreaksSpanned;)
        if (Adds(here, sums_[breaks_[b].items], figure, fewest)) return Span{breaks_[b].items, items};
    if (elsewhere)
        if (const auto found = totals_.find(figure.Pence()); found != totals_.end())
            return Span{found->second.from, found->second.to, true};
    return std::nullopt;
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

namespace {

// The level a code tells by its dotted parts ("OE.1.1.2.02" 5, "1.0" 1: a part of zeros only closes none);
// 0 for a row without a code.
int CodeLevel(const QString& code) {
    int level = 0, kept = 0;
    for (const QString& part : code.split(u'.')) {
        if (!std::any_of(part.begin(), part.end(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
        ++level;
        if (std::any_of(part.begin(), part.end(), [](QChar c) { return c != u'0'; })) kept = level;
    }
    return level ? std::max(kept, 1) : 0;
}

} // namespace

// The headings still open whose block a row with `code` ends, or all of them after the last row: each
// figure told against the heading's own items, from below it to here. A heading ends those of its level or
// deeper by the codes (one without a code, those without); an item ends only a heading with a dotted code
// of its level or deeper that its own code does not nest under ("OE.1.2.03" ends "OE.1.2.02").
void SheetMoney::CloseHeadings(const QString& code, Closing closing) {
    const int level = CodeLevel(code);
    if (closing == Closing::ByItem && level == 0) return;
    const Sums& to = sums_.back();
    for (size_t i = open_.size(); i-- > 0;) {
        Break& b = breaks_[open_[i]];
        const bool ends =
            closing == Closing::Last ||
            (closing == Closing::ByHeading && (level == 0 ? b.level == 0 : b.level >= level)) ||
            (closing == Closing::ByItem && b.level >= std::max(level, 2) && !code.startsWith(b.code + u'.'));
        if (!ends) continue;
        const Span span{b.items, sums_.size() - 1};
        std::vector<size_t> found;
        for (size_t k = 0; k < b.figures.size(); ++k) {
            const Figure& f = b.figures[k];
            if (!f.below && f.money.Counts() && !f.money.IsZero() && Adds(to, sums_[b.items], f.money, 1))
                found.push_back(k);
        }
        if (!found.empty()) {
            Count(b, -1);
            for (const size_t k : found) {
                Figure& f = b.figures[k];
                f.total = f.below = true;
                f.span = span;
                totals_.emplace(f.money.Pence(), span);
            }
            Count(b, +1);
        }
        open_.erase(open_.begin() + std::ptrdiff_t(i));
    }
}

void SheetMoney::AddBreak(int row, std::vector<SheetFigure> figures, const QString& words, bool saysTotal,
                          const QString& code) {
    if (!saysTotal) CloseHeadings(code, Closing::ByHeading);
    Break b{row, sums_.size() - 1, {}, words, saysTotal, CodeLevel(code), code};
    b.figures.reserve(figures.size());
    for (const SheetFigure& f : figures) {
        const Money m = Money::FromAmount(f.value);
        Figure figure{f, m, false, false, {}};
        if (!m.IsZero() && m.Counts())
            if (const auto span = Backward(b.items, breaks_.size(), saysTotal, m, true)) {
                figure.total = true;
                figure.span = *span;
                if (!span->elsewhere) totals_.emplace(m.Pence(), *span);
            }
        b.figures.push_back(figure);
    }
    Count(b, +1);
    // A heading's figure may carry the total of the items below it; a total's words look back only.
    if (!saysTotal && !b.figures.empty()) open_.push_back(breaks_.size());
    breaks_.push_back(std::move(b));
}

bool SheetMoney::ClosesBlock(double value) const {
    const Money m = Money::FromAmount(value);
    return !m.IsZero() && m.Counts() && Backward(sums_.size() - 1, breaks_.size(), true, m, false);
}

bool SheetMoney::ItemTotal(const SheetFigure& figure, const QString& words) {
    const Money m = Money::FromAmount(figure.value);
    if (m.IsZero() || !m.Counts()) return false;
    const auto span = Backward(sums_.size() - 1, breaks_.size(), true, m, false);
    if (!span) return false;
    Break b{figure.row, sums_.size() - 1, {{figure, m, true, false, *span}}, words, true, 0, {}};
    totals_.emplace(m.Pence(), *span);
    Count(b, +1);
    breaks_.push_back(std::move(b));
    return true;
}

TotalRow SheetMoney::Rows(const Span& span, int row) const {
    if (span.to <= span.from) return {row, 0, 0};
    return {row, itemRows_[span.from], itemRows_[span.to - 1]};
}

ToldFigures SheetMoney::Finish() {
    CloseHeadings({}, Closing::Last);
    ToldFigures told;
    for (const Break& b : breaks_) {
        const bool quiet = b.Quiet();
        if (b.Total() && quiet) {
            const auto first =
                std::find_if(b.figures.begin(), b.figures.end(), [](const Figure& f) { return f.total; });
            told.totalRows.push_back(Rows(first->span, b.row));
        }
        for (const Figure& f : b.figures) {
            if (!f.total)
                told.others.push_back(f.at);
            else if (!quiet)
                told.likeTotals.push_back({f.at, b.words});
        }
    }
    return told;
}
