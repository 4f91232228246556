#include "import/ExcelFigureFates.h"

#include "calc/MovedMoney.h"
#include "calc/NamedLists.h"
#include "import/WorkbookTextNumber.h"
#include "platform/excel/Address.h"
#include "platform/vb/Vb.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// A text with a letter after its first digit ("2 units per dining room", "12 m2").
bool WordAfterDigit(const QString& text) {
    const auto digit = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    return std::any_of(digit, text.end(), [](QChar c) { return c.isLetter(); });
}

using Cell = std::pair<int, int>; // row, column

// The fates the reading of the sheet gave, by row and by cell.
struct Fates {
    std::map<int, TotalRow> totals;
    std::set<int> namedRows;
    std::set<Cell> namedCells;
    std::map<int, const BillRow*> items;
    std::set<int> lumpSums;
    bool ownCodes = false;

    explicit Fates(const SheetRows& s) : ownCodes(s.ownCodes) {
        for (const TotalRow& t : s.totalRows)
            totals[t.row] = t;
        for (const auto* rows : {&s.repeatedHeadings, &s.columnNumbers, &s.withoutCode})
            namedRows.insert(rows->begin(), rows->end());
        for (const SheetRows::FigureBeside& f : s.unpricedBeside)
            namedRows.insert(f.row);
        // An item named with its amount: the working figures beside the amount are said with it.
        for (const SheetRows::AmountUnlike& u : s.amountsUnlike)
            namedRows.insert(u.amount.row);
        for (const SheetFigure& f : s.unpricedAmounts)
            namedRows.insert(f.row);
        for (const SheetFigure& f : s.figuresNotRead)
            namedCells.insert({f.row, f.column});
        // An amount named is named with its pence.
        for (const FigureLikeTotal& f : s.likeTotals)
            if (f.figure.column == s.amountColumn && s.penceColumn)
                namedCells.insert({f.figure.row, s.penceColumn});
        for (const SheetFigure& f : s.figuresNotRead)
            if (f.column == s.amountColumn && s.penceColumn) namedCells.insert({f.row, s.penceColumn});
        for (const FigureLikeTotal& f : s.likeTotals)
            namedCells.insert({f.figure.row, f.figure.column});
        for (const SheetRows::LumpSum& l : s.lumpSums)
            lumpSums.insert(l.amount.row);
        for (const BillRow& r : s.rows)
            if (r.IsItem()) items[r.row] = &r;
    }

    // An item's figures: its quantity and rate cells always; the rest where the item is priced (its amount,
    // and the working columns beside it), or where it was priced from its amount.
    bool ReadIntoItem(int row, int column, const ImportColumns& c) const {
        const auto item = items.find(row);
        if (item == items.end()) return false;
        if (column == *c.quantity || column == *c.rate || lumpSums.count(row)) return true;
        const BillRow& r = *item->second;
        return r.rate != 0;
    }

    FigureAccount Tell(FigureAccount f, const ImportColumns& c) const {
        if (const auto t = totals.find(f.row); t != totals.end()) {
            f.fate = FigureFate::Total;
            f.first = t->second.first;
            f.last = t->second.last;
        } else if (namedRows.count(f.row) || namedCells.count({f.row, f.column})) {
            f.fate = FigureFate::Named;
        } else if (ReadIntoItem(f.row, f.column, c)) {
            f.fate = FigureFate::Item;
        } else if (ownCodes && !items.count(f.row)) {
            f.fate = FigureFate::Total; // the program's own workbook writes only its items' sums
        }
        return f;
    }
};

// The columns whose figures are accounted for: the quantity's, the rate's and those right of every
// column read.
std::pair<std::set<int>, int> AccountedColumns(const ImportColumns& c) {
    int last = c.bill;
    for (const auto& column : {c.section, c.page, c.itemRef, c.description, c.quantity, c.units, c.rate})
        last = std::max(last, column.value_or(0));
    std::set<int> read;
    for (const auto& column : {c.quantity, c.rate})
        if (column.value_or(0) > 0) read.insert(*column);
    return {read, last};
}

} // namespace

bool FiniteFigure(double value, double* number) {
    *number = value;
    return std::isfinite(value) && vb::FitsPlainDecimal(value);
}

bool TextFigure(const QString& shown, double* number) {
    if (ReadWorkbookTextNumber(shown, number) != TextNumber::Number) return false;
    if (WordAfterDigit(shown) && !EndsInCurrency(shown)) return false;
    return FiniteFigure(*number, number);
}

std::vector<FigureAccount> AccountFigures(const excel::Worksheet& sheet, const ImportColumns& c,
                                          const SheetRows& rows) {
    std::vector<FigureAccount> account;
    const Fates fates(rows);
    const auto [read, last] = AccountedColumns(c);
    const int first = c.headerRow.value_or(0) + 1;
    const auto& cells = sheet.CellMap();
    for (auto it = cells.lower_bound({first, 1}); it != cells.end() && it->first.first <= rows.lastRow;
         ++it) {
        const int row = it->first.first, column = it->first.second;
        if ((column <= last && !read.count(column)) || (rows.ownCodes && column == kOwnCodeColumn)) continue;
        double value = 0;
        if (!CellFigure(it->second.value, &value, [&] { return sheet.Text(row, column); }) || value == 0)
            continue;
        account.push_back(fates.Tell({row, column, value}, c));
    }
    return account;
}

QString WithoutFateNote(const std::vector<FigureAccount>& account) {
    QStringList named;
    for (const FigureAccount& f : account)
        if (f.fate == FigureFate::None)
            named << QStringLiteral("row %1: column %2 holds %3")
                         .arg(f.row)
                         .arg(excel::ColumnLetters(f.column), itemamount::MoneyText(f.value));
    if (named.isEmpty()) return {};
    constexpr qsizetype kNamed = 10;
    return QStringLiteral("Figures the import did not read, count as a total or name otherwise: ") +
           namedlist::FirstNamed(named, kNamed, QStringLiteral("; ")) +
           QStringLiteral(". The bill may lack their money: check each in the sheet.");
}
