#include "import/ExcelBillRows.h"

#include "calc/FigureHeld.h"
#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "calc/NamedLists.h"
#include "calc/mdlCodes.h"
#include "calc/mdlGlobal.h"
#include "import/ExcelFigureFates.h"
#include "import/WorkbookTextNumber.h"
#include "platform/excel/Address.h"
#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace {

constexpr int kErrCellNotANumber = vb::kErrTypeMismatch;

// A number cell of the bill, or a text cell read as the number it shows (none: 0).
struct CellNumber {
    double value = 0;
    bool present = false; // the cell holds a number (a text without digits, or a note, holds none)
    int places = 0;       // the decimal places it shows, at most 4
    bool partly = false;  // a text not wholly a number: a word, or a number with more than a unit after it
    QString byLocale;     // a text read whole by the user's separators: which reading, and the other one
};

[[noreturn]] void FailAtCell(const QString& description) {
    throw ImportError{kErrCellNotANumber, description};
}

// A text that holds a letter or a digit: a dash or a dot alone is a sheet's way of writing nothing.
bool SaysSomething(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool HoldsALetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// An infinity or NaN, or a number too large to be stored exactly, ends the import naming the cell; an error
// value is no number. A text that is not wholly a number gives the number it starts with, if any, and is
// marked to be named.
CellNumber ReadCellNumber(const excel::Worksheet& sheet, int row, int column, const QString& what) {
    if (column <= 0) return {};
    // Named only in a message: most cells need neither their place nor, when they hold a number, their text.
    const auto where = [&] {
        return QStringLiteral("Sheet \"%1\", row %2, column %3")
            .arg(sheet.Name())
            .arg(row)
            .arg(excel::ColumnLetters(column));
    };
    const excel::Cell* cell = sheet.Find(row, column);
    if (cell && !excel::ErrorCode(cell->value).isEmpty()) return {};
    const bool number =
        cell && (cell->value.typeId() == QMetaType::Double || cell->value.typeId() == QMetaType::Int ||
                 cell->value.typeId() == QMetaType::LongLong);
    const auto text = [&] { return sheet.Text(row, column); };
    CellNumber n;
    if (number) {
        n.value = cell->value.toDouble();
        n.present = true;
        if (!std::isfinite(n.value))
            FailAtCell(where() + ": the " + what + " is not a number; nothing was imported.");
    } else {
        const QString shown = text();
        QString figure;
        const TextNumber read = ReadWorkbookTextNumber(shown, &n.value, &figure);
        if (read == TextNumber::NotNumber || read == TextNumber::TooLarge)
            FailAtCell(QStringLiteral("%1: the %2 \"%3\" is %4; nothing was imported.")
                           .arg(where(), what, namedlist::TextStart(shown),
                                read == TextNumber::TooLarge
                                    ? QStringLiteral("a number too large to be stored")
                                    : QStringLiteral("not a number")));
        n.present = read == TextNumber::Number || read == TextNumber::Partly;
        n.partly = read == TextNumber::Partly || (read == TextNumber::None && SaysSomething(shown));
        if (read == TextNumber::Number) ReadsByLocale(shown, n.value, &n.byLocale);
        if (const std::optional<QString> held = itemamount::PenceHeldOtherwise(figure, n.value))
            FailAtCell(
                QStringLiteral("%1: the %2 \"%3\" has more digits than the program holds to the penny, "
                               "and would be kept as %4; nothing was imported.")
                    .arg(where(), what, namedlist::TextStart(shown), *held));
    }
    if (!vb::FitsPlainDecimal(n.value))
        FailAtCell(QStringLiteral("%1: the %2 %3 is too large to be stored exactly; nothing was imported.")
                       .arg(where(), what, namedlist::TextStart(text())));
    n.places = QuantityPlacesShown(n.value, cell ? cell->Format().numberFormat : QString());
    return n;
}

// A row is priced when it has a quantity or a rate; 0 and a text without a number are neither.
bool Priced(const CellNumber& quantity, const CellNumber& rate) {
    return (quantity.present && quantity.value != 0) || (rate.present && rate.value != 0);
}

class RowReader {
public:
    RowReader(const excel::Worksheet& sheet, const ImportColumns& c, bool ratesOnly, ExcelImportUnits& units)
        : sheet_(sheet), c_(c), ratesOnly_(ratesOnly), units_(units) {}

    SheetRows Read() {
        SheetRows out;
        const auto used = sheet_.UsedRange();
        out.lastRow = used.rowCount ? used.firstRow + used.rowCount - 1 : 0;
        const int first = *c_.headerRow + 1;
        ownCodes_ = out.ownCodes = ZHoldsOwnCodes(first, out.lastRow);
        ListColumnsRead();
        ReadHeadings();
        MarkDescriptionStarts(out.lastRow);
        amountColumn_ = FindAmountColumn(first, out.lastRow);
        out.amountColumn = amountColumn_;
        penceColumn_ = out.penceColumn = PenceColumn();
        for (int i = first; i <= out.lastRow; ++i)
            ReadRow(i, out);
        if (!ratesOnly_) {
            ToldFigures told = money_.Finish();
            out.totalRows = std::move(told.totalRows);
            out.likeTotals = std::move(told.likeTotals);
            out.figuresNotRead = std::move(told.others);
        }
        return out;
    }

private:
    // A cell's text; an error value ("#REF!") is none.
    QString Cell(int row, int column) const {
        if (column <= 0) return {};
        const excel::Cell* cell = sheet_.Find(row, column);
        return !cell || !excel::ErrorCode(cell->value).isEmpty() ? QString() : sheet_.Text(row, column);
    }
    CellNumber Quantity(int row) const {
        return ReadCellNumber(sheet_, row, *c_.quantity, QStringLiteral("quantity"));
    }
    CellNumber Rate(int row) const { return ReadCellNumber(sheet_, row, *c_.rate, QStringLiteral("rate")); }

    // Whether a row without a description is priced. A cell there that cannot be read leaves the row as it
    // was before any description was looked for: passed over, as a note beside the table is.
    bool PricedWithoutDescription(int row) const {
        try {
            return Priced(Quantity(row), Rate(row));
        } catch (const ImportError&) {
            return false;
        }
    }

    void ReadRow(int i, SheetRows& out) {
        if (RepeatsHeading(i)) {
            out.repeatedHeadings.push_back(i);
            return;
        }
        if (NumbersColumns(i)) {
            out.columnNumbers.push_back(i);
            return;
        }
        NoteErrorValues(i, out);
        // A section named once (on a row of its own, or in a cell merged over its rows) is the Section of
        // every row below it until the next.
        const QString section = Cell(i, *c_.section);
        if (!section.trimmed().isEmpty()) section_ = section;
        BillRow row;
        row.row = i;
        row.description = Cell(i, *c_.description);
        if (row.description.isEmpty()) {
            // A sub-item often has its letter in one column and its text in another: its money still counts.
            if (ratesOnly_ || !PricedWithoutDescription(i)) {
                if (!ratesOnly_ && !section.trimmed().isEmpty())
                    out.sectionsCarried.push_back({i, section.trimmed()});
                if (!ratesOnly_) AddBreak(i);
                return;
            }
            row.noDescription = true;
            row.description = Cell(i, *c_.itemRef).trimmed();
        }
        const CellNumber quantity = Quantity(i), rate = Rate(i);
        if (startsDescriptionBelow_[size_t(i)]) {
            descriptionStart_ << row.description;
            return;
        }
        if (!descriptionStart_.isEmpty()) {
            row.description = (descriptionStart_ << row.description).join(u' ');
            descriptionStart_.clear();
        }
        row.quantity = quantity.value;
        row.quantityPlaces = quantity.places;
        row.rate = rate.value;
        // The rate is stored as the number the cell shows; a word ("Incl") as it stands.
        row.rateText = rate.present ? vb::PlainDecimal(rate.value) : Cell(i, *c_.rate);
        row.unit = Cell(i, *c_.units).trimmed();
        // A placeholder, a number or punctuation in the unit column would join the units every later bill
        // offers: the row is read as one without a unit.
        if (!ratesOnly_ && !row.unit.isEmpty() && !NamesAUnit(row.unit)) {
            out.unitsLeftOut.push_back({i, row.unit});
            row.unit.clear();
        }
        if (Priced(quantity, rate) && TotalWithSums(i, row.unit)) {
            AddBreak(i);
            return;
        }
        // A row with a quantity or a rate is an item, priced as a lump sum is when it names no unit.
        row.noUnit = row.unit.isEmpty() && !ratesOnly_ && Priced(quantity, rate);
        if (row.noUnit) row.unit = kLumpSumUnit;
        row.code = QStringLiteral("XL.%1").arg(i, 6, 10, QLatin1Char('0'));
        row.level = row.unit.isEmpty() ? 2 : 4;
        if (const QString own = ownCodes_ ? sheet_.Text(i, kOwnCodeColumn) : QString(); !own.isEmpty()) {
            row.code = own;
            row.level = LevelFromCode(own);
            codeColumn_ = true;
        }
        if (!row.unit.isEmpty()) row.level = 4;
        // From the first row with its own code on, the sheet is the program's own bill workbook: a row
        // without a code is one of its page texts, passed over and named in the final message.
        if (!ratesOnly_ && codeColumn_ && row.code.startsWith(QLatin1String("XL"))) {
            out.withoutCode.push_back(i);
            return;
        }
        if (!ratesOnly_ && !row.IsItem()) AddBreak(i);
        row.bill = c_.bill ? Cell(i, c_.bill) : QStringLiteral("1");
        row.section = *c_.section ? section_ : QStringLiteral("1");
        row.page = *c_.page ? Cell(i, *c_.page) : QStringLiteral("1");
        row.itemRef = *c_.itemRef ? Cell(i, *c_.itemRef) : " " + QString::number(i);
        const bool rateFromAmount = !ratesOnly_ && row.IsItem() && ReadAmount(row, quantity, rate, out);
        // A unit the table does not list keeps the places its quantities show.
        if (!ratesOnly_ && !row.unit.isEmpty() && !units_.Listed(row.unit))
            units_.Meet(row.unit, quantity.places);
        const auto where = QStringLiteral("row %1").arg(i);
        // A text read only in part, or read whole but by the user's separators ("1,250"), is named.
        // A word in the quantity of a lump sum priced by its amount ("Item") is said with the lump sum.
        if ((quantity.partly || !quantity.byLocale.isEmpty()) && !ratesOnly_ &&
            !(rateFromAmount && !quantity.present))
            out.partlyQuantities.push_back(
                {where, Cell(i, *c_.quantity).trimmed(), quantity.value, quantity.byLocale});
        if (!rateFromAmount && (rate.partly || !rate.byLocale.isEmpty()))
            out.partlyRates.push_back({where, Cell(i, *c_.rate).trimmed(), rate.value, rate.byLocale});
        out.rows.push_back(std::move(row));
    }

    // Each column read once, in the sheet's order: a column may be chosen for more than one field.
    void ListColumnsRead() {
        for (const int column : {c_.bill, *c_.section, *c_.page, *c_.itemRef, *c_.description, *c_.quantity,
                                 *c_.units, *c_.rate})
            if (column > 0) columnsRead_.push_back(column);
        std::sort(columnsRead_.begin(), columnsRead_.end());
        columnsRead_.erase(std::unique(columnsRead_.begin(), columnsRead_.end()), columnsRead_.end());
    }

    // The numbers right of the last column read on a row, left to right: its amount, a total, a lump sum
    // written only in an Amount column. A number 0 and a text that is not wholly a number are none. The
    // program's own workbook writes only its items' sums there.
    std::vector<SheetFigure> FiguresRight(int row) const {
        std::vector<SheetFigure> figures;
        if (columnsRead_.empty() || ownCodes_) return figures;
        const auto& cells = sheet_.CellMap();
        for (auto it = cells.lower_bound({row, columnsRead_.back() + 1});
             it != cells.end() && it->first.first == row; ++it) {
            const int column = it->first.second;
            double value = 0;
            if (column == amountColumn_ && AmountIn(row, &value)) {
                if (value != 0) figures.push_back({row, column, value});
            } else if (column != penceColumn_ && WholeNumber(it->second.value, row, column, &value) &&
                       value != 0) {
                figures.push_back({row, column, value});
            }
        }
        return figures;
    }

    // A row that is no item and holds a text or a figure ends the block of items above it; its figures are
    // told apart (totals, or figures the bill lacks) as the rows below are read. A blank row ends nothing.
    void AddBreak(int row) {
        std::vector<SheetFigure> figures = FiguresRight(row);
        const auto& cells = sheet_.CellMap();
        bool text = !figures.empty();
        for (auto it = cells.lower_bound({row, 1}); !text && it != cells.end() && it->first.first == row;
             ++it)
            text = !sheet_.Text(row, it->first.second).trimmed().isEmpty();
        if (!text) return;
        // Only a figure is told by its row's words.
        const bool told = !figures.empty();
        const QString words = told ? RowWords(row) : QString();
        money_.AddBreak(row, std::move(figures), words, told && SaysTotal(words),
                        Cell(row, *c_.itemRef).trimmed());
    }

    // The words a row is named by: its description, or else its first text with a letter.
    QString RowWords(int row) const {
        if (const QString d = Cell(row, *c_.description).trimmed(); HoldsALetter(d)) return d;
        const auto& cells = sheet_.CellMap();
        for (auto it = cells.lower_bound({row, 1}); it != cells.end() && it->first.first == row; ++it)
            if (const QString text = sheet_.Text(row, it->first.second).trimmed(); HoldsALetter(text))
                return text;
        return {};
    }

    // Whether a row's words label it a total: they are, or begin with, Total, Sub-total, Carried to …,
    // Carried forward, Brought forward, To collection or their equivalents in the languages bills are
    // written in, as whole words, or end with Total ("Section 2 total"); "Setting out by total station" and
    // "Summerhouse" say none. A row of figures
    // without a word (`words` empty) is the sheet's sum at the foot of its column: no lump sum comes without
    // words.
    static bool SaysTotal(const QString& words) {
        if (words.isEmpty()) return true;
        static const text::Pattern total(
            QStringLiteral(
                "^[\\W_]*(?:(?:grand|sub|sous|section|page|bill|general)[\\s-]*)?"
                "(?:totals?|subtot(?:al)?|tot|carried|brought|b/f|c/f|b/fwd|c/fwd|to collection|"
                "summe|zwischensumme|gesamt\\p{L}*|übertrag|итог\\p{L}*|всего|разом|всього|усього|общо|"
                "razem|suma|jumlah|jumla|summa|toplam|kabuuan|sumatoria)(?![\\p{L}\\p{N}])|"
                "[\\s-](?:sub[\\s-]*)?totals?[\\W_]*$|"
                "^[\\W_]*(?:รวม|합계|소계|총계|合計|小計|合计|小计|总计|tổng|cộng|סה\"כ|סך "
                "הכל|مجموع|إجمالي|اجمالي)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        return total.match(words).hasMatch();
    }

    // A row without a unit or a code whose words label it a total and whose amount closes the block above
    // it: a total, whatever sums its quantity and rate cells hold.
    bool TotalWithSums(int row, const QString& unit) const {
        if (ratesOnly_ || ownCodes_ || !unit.isEmpty() || !Cell(row, *c_.itemRef).trimmed().isEmpty())
            return false;
        double value = 0;
        return AmountIn(row, &value) && SaysTotal(RowWords(row)) && money_.ClosesBlock(value);
    }

    // The sheet's amount column, found once before the rows are read: the column right of the rate, and
    // not read for another field, whose number is quantity × rate (to the penny or as the sheet rounds it)
    // on the most rows, half the rows with both or more; else, where no such column shows, the first there
    // whose heading names an amount. A heading's words alone can mislead (a "SUM" of scores, a total of
    // materials and labour beside a material rate): the money decides first. Without a rate column, the
    // column right of those read whose heading names an amount, else the first there holding a figure.
    // None in rates-only mode or on the program's own workbook, whose items all carry their rates.
    int FindAmountColumn(int first, int last) const {
        const int rate = *c_.rate;
        if (ratesOnly_ || ownCodes_ || columnsRead_.empty()) return 0;
        if (rate <= 0) {
            const int named = NamedAmountColumn(columnsRead_.back());
            return named ? named : FirstFigureColumn(first, last);
        }
        const auto& cells = sheet_.CellMap();
        std::map<int, int> holds; // column, rows on which it holds quantity × rate
        int both = 0;             // rows with a quantity and a rate
        for (int r = first; r <= last; ++r) {
            double q = 0, p = 0;
            if (!NumberIn(r, *c_.quantity, &q) || !NumberIn(r, rate, &p) || q == 0 || p == 0) continue;
            ++both;
            const double money = itemamount::ItemAmount(q, p);
            for (auto it = cells.lower_bound({r, rate + 1}); it != cells.end() && it->first.first == r;
                 ++it) {
                double value = 0;
                if (!ColumnRead(it->first.second) &&
                    WholeNumber(it->second.value, r, it->first.second, &value) &&
                    MadeByRounding(money, value))
                    ++holds[it->first.second];
            }
        }
        // Of columns that hold it on as many rows (a material column beside items without labour), the one
        // whose heading names the amount.
        const int named = NamedAmountColumn(rate);
        const auto most = std::max_element(holds.begin(), holds.end(), [named](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : b.first == named;
        });
        if (most != holds.end() && most->second * 2 >= both) return most->first;
        return named;
    }

    // The first column right of `after`, not read, whose heading names an amount; 0 for none.
    int NamedAmountColumn(int after) const {
        static const text::Pattern amount(
            QStringLiteral(
                "amount|total|\\bsum\\b|subtot|\\bcost|\\bprice|\\bvalue|£|importe|importo|montant|"
                "betrag|summe|wartość|стоимость|сумма|jumlah|thành tiền|tổng|إجمالي|مبلغ|金額|金额|"
                "小計|合計|合计|小计|금액|합계|จำนวนเงิน|รวม|kiasi|סכום|valor|coût|costo|custo|"
                "precio|preço|prix|preis|belopp|summa|toplam|tutar|parcial"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        const int h = *c_.headerRow;
        const auto& cells = sheet_.CellMap();
        for (auto it = cells.lower_bound({h, after + 1}); h >= 1 && it != cells.end() && it->first.first == h;
             ++it)
            if (!ColumnRead(it->first.second) && amount.match(sheet_.Text(h, it->first.second)).hasMatch())
                return it->first.second;
        return 0;
    }

    // The first column right of the columns read that holds a figure on half the rows with a unit or more:
    // a column of amounts, not the working figures a sheet keeps beside a few rows; 0 for none.
    int FirstFigureColumn(int first, int last) const {
        const auto& cells = sheet_.CellMap();
        std::map<int, int> holds; // column, rows with a unit on which it holds a figure
        int withUnit = 0;
        for (int r = first; r <= last; ++r) {
            if (Cell(r, *c_.units).trimmed().isEmpty()) continue;
            ++withUnit;
            for (auto it = cells.lower_bound({r, columnsRead_.back() + 1});
                 it != cells.end() && it->first.first == r; ++it) {
                double value = 0;
                if (WholeNumber(it->second.value, r, it->first.second, &value) && value != 0)
                    ++holds[it->first.second];
            }
        }
        for (const auto& [column, rows] : holds)
            if (rows * 2 >= withUnit) return column;
        return 0;
    }

    // The column right of the amount column whose heading says it holds the pence ("p", "pence", "c",
    // "cts"): a sheet that writes its amounts in pounds and pence; 0 for none.
    int PenceColumn() const {
        static const text::Pattern pence(QStringLiteral("^(?:p|pence|c|cts|ctvs|cents?)\\.?$"),
                                         QRegularExpression::CaseInsensitiveOption);
        const int h = *c_.headerRow;
        if (amountColumn_ <= 0 || h < 1 || ColumnRead(amountColumn_ + 1)) return 0;
        return pence.match(sheet_.Text(h, amountColumn_ + 1).trimmed()).hasMatch() ? amountColumn_ + 1 : 0;
    }

    // A row's amount: its amount column's number, with the pence of the column beside it where the sheet
    // splits its amounts so.
    bool AmountIn(int row, double* value) const {
        if (!NumberIn(row, amountColumn_, value)) return false;
        double pence = 0;
        if (penceColumn_ > 0 && NumberIn(row, penceColumn_, &pence))
            *value = itemamount::Money::FromAmount(*value).Amount() +
                     std::copysign(itemamount::Money::FromAmount(pence).Amount(), *value) / 100;
        return true;
    }

    // Whether a column is read for one of the import's fields.
    bool ColumnRead(int column) const {
        return std::binary_search(columnsRead_.begin(), columnsRead_.end(), column);
    }

    // The number a cell holds, as a number or a text that is wholly one.
    bool NumberIn(int row, int column, double* value) const {
        if (column <= 0) return false;
        const excel::Cell* cell = sheet_.Find(row, column);
        return cell && WholeNumber(cell->value, row, column, value);
    }

    // An item's amount in the sheet's amount column: its money as the sheet has it. An empty cell, a 0 or a
    // text that is not wholly a number is none, and no figure further right stands for it. A figure that
    // is a total of the items above is told first, and none of the item's money. Otherwise, without a rate
    // (an empty cell, 0 or a word such as "Incl"), the item is priced by its amount as a lump sum, quantity 1
    // and the amount as the rate, where its quantity is 1 or none was given; any other quantity, 0 among
    // them, is kept and the amount named, as is one that quantity × rate does not make. Returns whether the
    // rate was taken from the amount.
    bool ReadAmount(BillRow& row, const CellNumber& quantity, const CellNumber& rate, SheetRows& out) {
        const double money =
            itemamount::ItemAmount(itemamount::PricedQuantity(row.quantity, row.unit), row.rate);
        double value = 0;
        if (!AmountIn(row.row, &value) || value == 0) {
            money_.AddItem(row.row, money, ItemCode(row));
            if (!(rate.present && rate.value != 0)) NoteFigureBeside(row.row, out);
            return false;
        }
        const SheetFigure amount{row.row, amountColumn_, value};
        if (rate.present && rate.value != 0) {
            if (!MadeByRounding(money, amount.value))
                out.amountsUnlike.push_back({amount, row.quantity, row.rate, money, row.unit});
            money_.AddItem(row.row, amount.value, ItemCode(row));
            return false;
        }
        // An item row is an item: a total only where its words say so and its figure closes its block.
        if (const QString words = RowWords(row.row); SaysTotal(words) && money_.ItemTotal(amount, words))
            return false;
        money_.AddItem(row.row, amount.value, ItemCode(row));
        if ((quantity.present && quantity.value != 1) || itemamount::IsPercentUnit(row.unit)) {
            out.unpricedAmounts.push_back(amount);
            return false;
        }
        out.lumpSums.push_back({amount, rate.present ? QString() : Cell(row.row, *c_.rate).trimmed()});
        row.quantity = 1;
        row.rate = amount.value;
        row.rateText = vb::PlainDecimal(amount.value);
        return true;
    }

    // An item's reference as the sheet has it, which may tell its level among the headings; none where no
    // column was chosen for it.
    QString ItemCode(const BillRow& row) const { return *c_.itemRef > 0 ? row.itemRef.trimmed() : QString(); }

    // An item with neither a rate nor an amount that holds a number beside the columns read (a progress %,
    // an id, "2 units per dining room"): none of it is the item's money, and the first is named. A note
    // that starts with words ("Plan 2") holds no figure.
    void NoteFigureBeside(int row, SheetRows& out) const {
        if (columnsRead_.empty() || ownCodes_) return;
        const auto& cells = sheet_.CellMap();
        for (auto it = cells.lower_bound({row, columnsRead_.back() + 1});
             it != cells.end() && it->first.first == row; ++it) {
            const QString shown = sheet_.Text(row, it->first.second).trimmed();
            double value = 0;
            const bool number = WholeNumber(it->second.value, shown, &value);
            if (number ? value == 0 : ReadWorkbookTextNumber(shown, &value) != TextNumber::Number) continue;
            out.unpricedBeside.push_back({row, it->first.second, RowWords(row),
                                          number ? itemamount::MoneyText(value) : namedlist::Quoted(shown)});
            return;
        }
    }

    // Whether a sheet's amount is an item's money (quantity × rate as the bill works it) to the penny, or
    // that money rounded to whole units or tenths, as a sheet may show its amounts.
    static bool MadeByRounding(double money, double amount) {
        const itemamount::Money figure = itemamount::Money::FromAmount(amount);
        for (const double unit : {0.01, 0.1, 1.0})
            if (itemamount::Money::FromAmount(std::round(money / unit) * unit) == figure) return true;
        return false;
    }

    // Whether a cell holds a figure: a number, or a text that is wholly one ("2,400,000", "Rs. 1,250",
    // "1,500 USD"); an error value, an infinity, a number too large to be stored exactly and a number with
    // words after it are none.
    static bool WholeNumber(const QVariant& value, const QString& shown, double* number) {
        return CellFigure(value, number, [&] { return shown; });
    }
    // The same, the cell's text built only where it holds a text.
    bool WholeNumber(const QVariant& value, int row, int column, double* number) const {
        return CellFigure(value, number, [&] { return sheet_.Text(row, column); });
    }

    // Whether the row numbers the sheet's columns, as a form prints under its heading: whole numbers 1, 2,
    // 3, … from left to right, three or more, and nothing else on the row.
    bool NumbersColumns(int row) const {
        constexpr int kFewest = 3;
        const auto& cells = sheet_.CellMap();
        int next = 1;
        for (auto it = cells.lower_bound({row, 1}); it != cells.end() && it->first.first == row; ++it) {
            const QString shown = sheet_.Text(row, it->first.second).trimmed();
            if (shown.isEmpty()) continue;
            double value = 0;
            if (!WholeNumber(it->second.value, shown, &value) || value != next) return false;
            ++next;
        }
        return next - 1 >= kFewest;
    }

    // The error values ("#REF!") that formulas left in the columns read: read as empty cells, and named.
    void NoteErrorValues(int row, SheetRows& out) const {
        for (const int column : columnsRead_)
            if (const excel::Cell* cell = sheet_.Find(row, column))
                if (const QString code = excel::ErrorCode(cell->value); !code.isEmpty())
                    out.errorValues.push_back({excel::CellName(row, column), code});
    }

    // A bill printed in pages or sections repeats its heading row above each: such a row is no item and
    // names no unit. It holds the heading row's words: its description's with the unit, quantity and rate
    // cells as the heading row has them, or those cells alone where two or more hold the heading's words (a
    // copy may name its description column otherwise, "DESCRIPTION ITEM"); its reference may differ, as a
    // copy typed again can. Numbers, a unit alone and blank cells are no heading's words: a price list whose
    // first row was taken as the heading row ("Nails 50 mm", kg, 0) has rows of its unit and price.
    bool RepeatsHeading(int row) const {
        bool description = false, others = true;
        int words = 0; // the unit, quantity and rate headings repeated, in words
        for (const auto& [column, heading] : headings_) {
            const bool same = heading.compare(sheet_.Text(row, column).trimmed(), Qt::CaseInsensitive) == 0;
            if (column == *c_.description) {
                description = same && Words(heading);
                continue;
            }
            others = others && same;
            if (same && Words(heading)) ++words;
        }
        return !headings_.empty() && others && (description || words >= 2);
    }

    // A heading's text that holds a letter and is no number ("12 m2" is one).
    static bool Words(const QString& heading) {
        double number = 0;
        return HoldsALetter(heading) && ReadWorkbookTextNumber(heading, &number) != TextNumber::Number;
    }

    // The heading row's text in the description, unit, quantity and rate columns chosen, the description's
    // first (the one most rows differ in); none when the heading row holds no text there.
    void ReadHeadings() {
        const int h = *c_.headerRow;
        if (h < 1) return;
        bool anyText = false;
        for (const int column : {*c_.description, *c_.units, *c_.quantity, *c_.rate}) {
            if (column <= 0) continue;
            headings_.emplace_back(column, sheet_.Text(h, column).trimmed());
            anyText = anyText || !headings_.back().second.isEmpty();
        }
        if (!anyText) headings_.clear();
    }

    // Column Z holds the bill's own codes only as the program's bill workbook writes them: every value below
    // the heading row a text shaped like a code ("01", "A10.010", "C.2.1"), and at least one a dotted code
    // that no number could be (with a letter, or two points). Anything else there (progress figures, dates,
    // notes) is no code column.
    bool ZHoldsOwnCodes(int firstRow, int lastRow) const {
        static const text::Pattern code(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)*$"));
        static const text::Pattern letter(QStringLiteral("[A-Za-z]"));
        bool codeLike = false;
        for (int r = firstRow; r <= lastRow; ++r) {
            const excel::Cell* cell = sheet_.Find(r, kOwnCodeColumn);
            if (!cell || !cell->value.isValid()) continue;
            if (cell->value.typeId() != QMetaType::QString) return false;
            const QString text = cell->value.toString();
            if (text.isEmpty()) continue;
            if (text.size() > 50 || !code.match(text).hasMatch()) return false;
            const qsizetype points = text.count(u'.');
            codeLike = codeLike || points >= 2 || (points == 1 && letter.match(text).hasMatch());
        }
        return codeLike;
    }

    // The program's own bill workbook writes a description too long for one line over several rows and the
    // item's code, quantity, unit and rate on its last; the rows above are the start of that text.
    void MarkDescriptionStarts(int last) {
        startsDescriptionBelow_.assign(size_t(std::max(last, 0)) + 2, 0);
        for (int r = last - 1; r > *c_.headerRow && ownCodes_; --r) {
            const bool textOnly = !Cell(r, *c_.description).isEmpty() &&
                                  sheet_.Text(r, kOwnCodeColumn).isEmpty() &&
                                  Cell(r, *c_.quantity).isEmpty() && Cell(r, *c_.units).isEmpty() &&
                                  Cell(r, *c_.rate).isEmpty();
            const bool itemBelow =
                !Cell(r + 1, *c_.description).isEmpty() && !sheet_.Text(r + 1, kOwnCodeColumn).isEmpty();
            startsDescriptionBelow_[size_t(r)] =
                textOnly && (itemBelow || startsDescriptionBelow_[size_t(r) + 1]);
        }
    }

    const excel::Worksheet& sheet_;
    const ImportColumns& c_;
    const bool ratesOnly_;
    ExcelImportUnits& units_;
    bool ownCodes_ = false;
    bool codeColumn_ = false; // a row with its own code has been met
    std::vector<char> startsDescriptionBelow_;
    std::vector<std::pair<int, QString>> headings_; // column, heading text
    std::vector<int> columnsRead_;
    QStringList descriptionStart_;
    QString section_;  // the last section named in the section column
    SheetMoney money_; // the sheet's amounts as read, to tell its totals
    int amountColumn_ = 0;
    int penceColumn_ = 0; // the pence beside the amount column, where the sheet splits them
};

} // namespace

SheetRows ReadBillRows(const excel::Worksheet& sheet, const ImportColumns& c, bool ratesOnly,
                       ExcelImportUnits& units) {
    return RowReader(sheet, c, ratesOnly, units).Read();
}

QString ErrorValuesNote(const std::vector<SheetRows::ErrorCell>& errors) {
    if (errors.empty()) return {};
    constexpr size_t kNamed = 20;
    QStringList named;
    for (size_t i = 0; i < errors.size() && i < kNamed; ++i)
        named << errors[i].cell + " " + errors[i].code;
    QString note = (errors.size() == 1 ? QStringLiteral("A cell holds an error value from a formula")
                                       : QStringLiteral("Cells hold error values from formulas")) +
                   QStringLiteral(", read as empty: ") +
                   namedlist::WithMore(named, QStringLiteral(", "), qsizetype(errors.size() - named.size()));
    return note + QStringLiteral(". Correct the formulas in the workbook and import it again to bring their "
                                 "values in.");
}

namespace {

// `lead` and the rows with their texts (the first twenty, then how many more), as a sentence; empty for none.
QString RowTextsNote(const QString& lead, const std::vector<SheetRows::RowText>& rows, const QString& tail) {
    if (rows.empty()) return {};
    constexpr qsizetype kNamed = 20;
    QStringList named;
    for (const SheetRows::RowText& r : rows)
        named << QStringLiteral("row %1 ").arg(r.row) + namedlist::Quoted(r.text);
    return lead + namedlist::FirstNamed(named, kNamed, QStringLiteral(", ")) + tail;
}

// The figures a note names before it counts the rest: a line a surveyor reads at a glance.
constexpr qsizetype kFiguresNamed = 10;

// "row 4: column F holds 1,200.00": a figure to the penny, in the user's separators.
QString FigureText(const SheetFigure& f) {
    return QStringLiteral("row %1: column %2 holds %3")
        .arg(f.row)
        .arg(excel::ColumnLetters(f.column), itemamount::MoneyText(f.value));
}

// A quantity or a rate as the sheet has it, in the user's decimal separator.
QString PlainFigure(double value) {
    return vb::PlainDecimal(value).replace(u'.', vb::DecimalSeparator());
}

QString TotalsNote(const std::vector<TotalRow>& rows) {
    if (rows.empty()) return {};
    return rows.size() == 1
               ? QStringLiteral("1 row holds a total of the items above it: not read.")
               : QStringLiteral("%1 rows hold totals of the items above them: not read.").arg(rows.size());
}

QString FiguresNotReadNote(const std::vector<SheetFigure>& figures) {
    if (figures.empty()) return {};
    QStringList named;
    for (const SheetFigure& f : figures)
        named << FigureText(f) + QStringLiteral(", not read");
    // None of them adds up the items above it, but a sheet may total in ways the import cannot follow: the
    // advice never has a total entered again.
    return QStringLiteral("Numbers right of the columns read, on rows read as headings or text: ") +
           namedlist::FirstNamed(named, kFiguresNamed, QStringLiteral("; ")) +
           QStringLiteral(
               ". The bill does not hold them: check each in the sheet, and enter as an item only a "
               "lump sum that no item of the bill prices already.");
}

QString LikeTotalsNote(const std::vector<FigureLikeTotal>& figures) {
    if (figures.empty()) return {};
    QStringList named;
    for (const FigureLikeTotal& f : figures)
        named << QStringLiteral("row %1 %2: column %3 holds %4")
                     .arg(f.figure.row)
                     .arg(namedlist::Quoted(f.words), excel::ColumnLetters(f.figure.column),
                          itemamount::MoneyText(f.figure.value));
    return QStringLiteral("Figures equal to a total of the items, on rows whose words do not say total, not "
                          "read: ") +
           namedlist::FirstNamed(named, kFiguresNamed, QStringLiteral("; ")) +
           QStringLiteral(". Check each in the sheet, and enter as an item any that is a lump sum (an "
                          "allowance, a contingency, a provisional sum) and not a total.");
}

QString UnpricedBesideNote(const std::vector<SheetRows::FigureBeside>& figures, int amountColumn) {
    if (figures.empty()) return {};
    QStringList named;
    for (const SheetRows::FigureBeside& f : figures)
        named << QStringLiteral("row %1 %2: column %3 holds %4")
                     .arg(f.row)
                     .arg(namedlist::Quoted(f.description), excel::ColumnLetters(f.column), f.text);
    return QStringLiteral(
               "Items with no rate and no amount%1, left unpriced; the figures beside them are not "
               "read as their money: ")
               .arg(amountColumn > 0 ? " in column " + excel::ColumnLetters(amountColumn) : QString()) +
           namedlist::FirstNamed(named, kFiguresNamed, QStringLiteral("; ")) +
           QStringLiteral(". Enter their rates in the bill.");
}

QString LumpSumsNote(const std::vector<SheetRows::LumpSum>& sums) {
    if (sums.empty()) return {};
    QStringList named;
    for (const SheetRows::LumpSum& s : sums)
        named << FigureText(s.amount) +
                     (s.rateWord.isEmpty() ? QString() : " (rate " + namedlist::Quoted(s.rateWord) + u')');
    return QStringLiteral("Items with an amount right of the columns read but no rate, imported as lump sums "
                          "(quantity 1 where none was given, the amount as the rate): ") +
           namedlist::FirstNamed(named, kFiguresNamed, QStringLiteral("; ")) + u'.';
}

QString UnpricedAmountsNote(const std::vector<SheetFigure>& figures) {
    if (figures.empty()) return {};
    QStringList named;
    for (const SheetFigure& f : figures)
        named << FigureText(f) + QStringLiteral(", not read");
    return QStringLiteral(
               "Items with an amount right of the columns read but no rate, left unpriced as their "
               "quantity is not 1 or their unit is \"%\": ") +
           namedlist::FirstNamed(named, kFiguresNamed, QStringLiteral("; ")) +
           QStringLiteral(". Enter their rates in the bill.");
}

QString AmountsUnlikeNote(const std::vector<SheetRows::AmountUnlike>& unlike) {
    if (unlike.empty()) return {};
    QStringList named;
    for (const SheetRows::AmountUnlike& u : unlike)
        named << QStringLiteral("row %1: %2 %3 \u00d7 %4 = %5, column %6 holds %7")
                     .arg(u.amount.row)
                     .arg(PlainFigure(u.quantity), u.unit, PlainFigure(u.rate),
                          itemamount::MoneyText(u.money), excel::ColumnLetters(u.amount.column),
                          itemamount::MoneyText(u.amount.value));
    return QStringLiteral("Items whose quantity \u00d7 rate is not the amount right of the columns read, "
                          "imported at quantity \u00d7 rate: ") +
           namedlist::FirstNamed(named, kFiguresNamed, QStringLiteral("; ")) + u'.';
}

} // namespace

QStringList ReadingNotes(const SheetRows& sheet) {
    const QString unitsLeftOut = RowTextsNote(
        QStringLiteral("Units that name no unit (a placeholder, a number or punctuation), left out: "),
        sheet.unitsLeftOut, QStringLiteral(". Their rows are read as rows without a unit."));
    const QString sectionsCarried = RowTextsNote(
        QStringLiteral("Section names on rows of their own, each given as the Section of the rows "
                       "below it: "),
        sheet.sectionsCarried, QStringLiteral("."));
    QStringList notes;
    for (const QString& note :
         {PartlyReadNote(PartlyReadKind::Quantities, sheet.partlyQuantities),
          PartlyReadNote(PartlyReadKind::Rates, sheet.partlyRates), ErrorValuesNote(sheet), unitsLeftOut,
          sectionsCarried, TotalsNote(sheet.totalRows), LikeTotalsNote(sheet.likeTotals),
          FiguresNotReadNote(sheet.figuresNotRead), LumpSumsNote(sheet.lumpSums),
          UnpricedAmountsNote(sheet.unpricedAmounts),
          UnpricedBesideNote(sheet.unpricedBeside, sheet.amountColumn),
          AmountsUnlikeNote(sheet.amountsUnlike)})
        if (!note.isEmpty()) notes << note;
    return notes;
}
