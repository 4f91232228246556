// The Excel bill import's rules tried on sheets made to break them: a bill whose money is known (sections of
// measured items and lump sums) is written as a sheet dressed, in random combinations, the way real sheets
// are (section totals, carried and brought forward lines, collections, grand totals, headings carrying their
// items' totals, repeated heading rows, blank rows, total words inside descriptions, amounts as text with
// their currency, the rate before the quantity, Materials and Labour columns, amount-only sheets, pounds and
// pence columns, headings in several languages). Each item's money is the import's, or its row is named; no
// row that is no item adds money; every figure has a fate. DV_SHEETS sets how many sheets (a fixed set of
// seeds by default).

#include "import/ExcelBillRows.h"
#include "import/ExcelFigureFates.h"

#include "calc/ItemAmount.h"
#include "calc/Money.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using itemamount::Money;

// The sheet's layouts: where its fields stand.
enum class Layout { Standard, RateFirst, MaterialsLabour, AmountOnly, PoundsPence };

struct Columns {
    int code = 1, description = 2, quantity = 3, unit = 4, rate = 5, amount = 6;
    int materials = 0, labour = 0, pence = 0;
};

Columns ColumnsOf(Layout layout) {
    switch (layout) {
    case Layout::RateFirst:
        return {1, 2, 5, 3, 4, 6};
    case Layout::MaterialsLabour:
        return {1, 2, 3, 4, 5, 8, 6, 7};
    case Layout::AmountOnly:
        return {1, 2, 3, 4, 0, 5};
    case Layout::PoundsPence:
        return {1, 2, 3, 4, 5, 6, 0, 0, 7};
    case Layout::Standard:
        break;
    }
    return {};
}

// An item of the known bill: the money the bill should hold for it, or none where the sheet shows money
// the bill cannot hold (an amount beside a quantity other than 1 and no rate), which must be named.
struct KnownItem {
    int row = 0;
    Money money;
    bool mustBeNamed = false;
};

struct MadeSheet {
    std::vector<KnownItem> items;
    std::string dress; // what the sheet was dressed with, for a failure's message
};

class SheetMaker {
public:
    SheetMaker(excel::Worksheet& sheet, quint32 seed) : s_(sheet), rng_(seed) {}

    MadeSheet Make(ImportColumns& c) {
        layout_ = Layout(rng_.bounded(5));
        cols_ = ColumnsOf(layout_);
        codes_ = Chance(50);
        Dress("layout " + std::to_string(int(layout_)) + (codes_ ? " codes" : ""));
        WriteHeadings();
        c.bill = 0;
        c.section = c.page = 0;
        c.itemRef = cols_.code;
        c.description = cols_.description;
        c.quantity = cols_.quantity;
        c.units = cols_.unit;
        c.rate = cols_.rate;
        c.headerRow = 1;
        const int sections = 1 + int(rng_.bounded(4));
        for (int k = 1; k <= sections; ++k)
            Section(k);
        if (!sectionTotals_.empty() && Chance(40)) Collection();
        if (Chance(50)) Line("Grand total", bill_);
        return made_;
    }

private:
    bool Chance(int percent) { return int(rng_.bounded(100)) < percent; }
    template <typename T> const T& Pick(const std::vector<T>& from) {
        return from[rng_.bounded(int(from.size()))];
    }
    void Dress(const std::string& what) { made_.dress += what + "; "; }
    void Set(int column, const QVariant& value) {
        if (column > 0 && value.isValid()) s_.Cells(row_, column).SetValue(value);
    }

    void WriteHeadings() {
        row_ = 1;
        static const std::vector<QString> amounts = {"Amount", "Total",   "Sum",    "Cost",
                                                     "Price",  "Value",   "£",      "Importe",
                                                     "Valor",  "Montant", "Betrag", "Сумма"};
        headings_ = {{cols_.code, "Item"},
                     {cols_.description, "Description"},
                     {cols_.quantity, "Qty"},
                     {cols_.unit, "Unit"},
                     {cols_.rate, "Rate"},
                     {cols_.amount, Pick(amounts)},
                     {cols_.materials, "Materials"},
                     {cols_.labour, "Labour"},
                     {cols_.pence, "p"}};
        if (layout_ == Layout::PoundsPence) headings_[5].second = QStringLiteral("£");
        for (const auto& [column, text] : headings_)
            Set(column, text);
        Dress("amount heading " + headings_[5].second.toStdString());
    }

    void Line(const QString& words, Money figure) {
        ++row_;
        Set(cols_.description, words);
        SetAmount(figure.Amount());
    }

    // An amount in the amount column, or in pounds and pence.
    void SetAmount(double amount) {
        if (cols_.pence == 0) return Set(cols_.amount, amount);
        const Money money = Money::FromAmount(amount);
        Set(cols_.amount, double(money.Pence() / 100));
        if (money.Pence() % 100 != 0) Set(cols_.pence, double(std::abs(money.Pence() % 100)));
    }

    void Section(int k) {
        if (Chance(20)) ++row_; // a blank row
        ++row_;
        int headingRow = row_;
        if (codes_) Set(cols_.code, QString::number(k));
        Set(cols_.description, QStringLiteral("SECTION %1").arg(k));
        Money section;
        const int items = 1 + int(rng_.bounded(5));
        for (int i = 1; i <= items; ++i) {
            if (i > 1 && Chance(10)) PageBreak(section);
            Item(k, i, section);
        }
        if (Chance(25)) {
            Dress("heading carries its total");
            std::swap(row_, headingRow);
            SetAmount(section.Amount());
            std::swap(row_, headingRow);
        }
        sectionTotals_.push_back(section);
        if (Chance(70)) SectionTotal(k, section);
    }

    void PageBreak(Money section) {
        Dress("carried and brought forward");
        Line("Carried forward", section);
        ++row_;
        for (const auto& [column, text] : headings_)
            Set(column, text);
        Line("Brought forward", section);
    }

    void SectionTotal(int k, Money section) {
        static const std::vector<QString> words = {"Total", "Sub-total", "Section %1 total",
                                                   "Total carried to collection", "TOTAL"};
        const QString label = Pick(words);
        Line(label.contains(u'%') ? label.arg(k) : label, section);
        Dress("section total");
        if (cols_.rate > 0 && Chance(30)) {
            Dress("sums in a total's quantity and rate");
            Set(cols_.quantity, sumQuantity_);
            Set(cols_.rate, sumRate_);
        }
        sumQuantity_ = sumRate_ = 0;
    }

    void Collection() {
        Dress("collection");
        ++row_;
        Set(cols_.description, QStringLiteral("COLLECTION"));
        for (size_t k = 0; k < sectionTotals_.size(); ++k)
            Line(QStringLiteral("Section %1").arg(k + 1), sectionTotals_[k]);
        Line("Total carried to summary", bill_);
    }

    QString Description() {
        static const std::vector<QString> words = {"Excavate",
                                                   "Brickwork",
                                                   "Testing to be carried out by the engineer",
                                                   "Setting out by total station survey",
                                                   "Summerhouse base slab",
                                                   "Fill",
                                                   "Site set-up",
                                                   "Insurances"};
        return Pick(words);
    }

    void Item(int k, int i, Money& section) {
        ++row_;
        ++itemNumber_;
        Set(cols_.code, codes_ ? QStringLiteral("%1.%2").arg(k).arg(i) : QString::number(itemNumber_));
        Set(cols_.description, Description());
        KnownItem known;
        known.row = row_;
        const int kind = int(rng_.bounded(10));
        double amount = 0;
        if (kind < 5 && layout_ != Layout::AmountOnly) {
            const double q = Pick(std::vector<double>{1, 2.5, 10, 12, 0.5});
            const double r = Pick(std::vector<double>{5, 12.5, 40, 1234.56, 0.75});
            amount = itemamount::ItemAmount(q, r);
            Set(cols_.quantity, q);
            Set(cols_.unit, Pick(std::vector<QString>{"m2", "m3", "nr"}));
            Set(cols_.rate, r);
            sumQuantity_ += q;
            sumRate_ += r;
            known.money = Money::FromAmount(amount);
        } else {
            amount = LumpSum(section);
            Set(cols_.unit, QStringLiteral("item"));
            if (kind == 9) {
                Dress("a quantity other than 1 beside an amount");
                Set(cols_.quantity, Pick(std::vector<double>{0, 0.5, 2}));
                known.mustBeNamed = true;
            } else {
                if (Chance(50)) Set(cols_.quantity, 1.0);
                known.money = Money::FromAmount(amount);
            }
        }
        WriteAmount(amount);
        const Money money = Money::FromAmount(amount);
        section += money;
        bill_ += money;
        lastLumpSum_ = amount;
        made_.items.push_back(known);
    }

    // A lump sum: a round figure, or one equal to the lump sum above, a section's total or the bill so far.
    double LumpSum(Money section) {
        switch (rng_.bounded(5)) {
        case 0:
            if (lastLumpSum_ != 0) {
                Dress("equal lump sums");
                return lastLumpSum_;
            }
            break;
        case 1:
            if (!sectionTotals_.empty() && !sectionTotals_.back().IsZero()) {
                Dress("a lump sum equal to an earlier total");
                return sectionTotals_.back().Amount();
            }
            break;
        case 2:
            if (!bill_.IsZero()) {
                Dress("a lump sum equal to the bill so far");
                return bill_.Amount();
            }
            break;
        case 3:
            if (!section.IsZero()) {
                Dress("a lump sum equal to its section so far");
                return section.Amount();
            }
            break;
        default:
            break;
        }
        return Pick(std::vector<double>{250, 500, 750, 1000, 1500.5});
    }

    void WriteAmount(double amount) {
        if (layout_ == Layout::MaterialsLabour) {
            const double labour = Chance(50) ? 0 : std::round(amount * 40) / 100;
            Set(cols_.materials, itemamount::ItemAmount(1, amount - labour));
            if (labour != 0) Set(cols_.labour, labour);
        }
        if (cols_.pence == 0 && Chance(10)) {
            Dress("an amount as text with its currency");
            const QString figure = QString::number(amount, 'f', 2);
            Set(cols_.amount, Pick(std::vector<QString>{figure + " USD", "Rs. " + figure, figure + "/-"}));
            return;
        }
        SetAmount(amount);
    }

    excel::Worksheet& s_;
    QRandomGenerator rng_;
    Layout layout_ = Layout::Standard;
    Columns cols_;
    bool codes_ = false;
    std::vector<std::pair<int, QString>> headings_;
    int row_ = 0, itemNumber_ = 0;
    double sumQuantity_ = 0, sumRate_ = 0, lastLumpSum_ = 0;
    Money bill_;
    std::vector<Money> sectionTotals_;
    MadeSheet made_;
};

// The rows the import's words name: figures not read, totals' look-alikes, amounts it could not price.
std::set<int> NamedRows(const SheetRows& s) {
    std::set<int> rows;
    for (const auto* figures : {&s.figuresNotRead, &s.unpricedAmounts})
        for (const SheetFigure& f : *figures)
            rows.insert(f.row);
    for (const FigureLikeTotal& f : s.likeTotals)
        rows.insert(f.figure.row);
    for (const SheetRows::FigureBeside& f : s.unpricedBeside)
        rows.insert(f.row);
    for (const SheetRows::AmountUnlike& u : s.amountsUnlike)
        rows.insert(u.amount.row);
    return rows;
}

// What went wrong on one sheet, in words; empty when the import kept every figure's money or named it.
std::string Check(quint32 seed) {
    excel::Workbook book;
    excel::Worksheet& sheet = *book.AppendSheet("Bill");
    ImportColumns c;
    const MadeSheet made = SheetMaker(sheet, seed).Make(c);
    ExcelImportUnits units;
    SheetRows read;
    try {
        read = ReadBillRows(sheet, c, false, units);
    } catch (const ImportError& e) {
        return "refused: " + e.description.toStdString();
    }
    std::string faults;
    std::map<int, Money> imported;
    for (const BillRow& r : read.rows)
        if (r.IsItem())
            imported[r.row] = Money::FromAmount(
                itemamount::ItemAmount(itemamount::PricedQuantity(r.quantity, r.unit), r.rate));
    const std::set<int> named = NamedRows(read);
    for (const KnownItem& k : made.items) {
        const Money got = imported.count(k.row) ? imported[k.row] : Money();
        imported.erase(k.row);
        if (k.mustBeNamed ? !named.count(k.row) : (got != k.money && !named.count(k.row)))
            faults += "row " + std::to_string(k.row) + ": the bill holds " + std::to_string(got.Amount()) +
                      ", the sheet " + std::to_string(k.money.Amount()) + ", unnamed; ";
    }
    for (const auto& [row, money] : imported)
        if (!money.IsZero()) faults += "row " + std::to_string(row) + " is no item but adds money; ";
    for (const FigureAccount& f : AccountFigures(sheet, c, read))
        if (f.fate == FigureFate::None)
            faults +=
                "row " + std::to_string(f.row) + " column " + std::to_string(f.column) + " has no fate; ";
    return faults.empty() ? faults : "seed " + std::to_string(seed) + ": " + faults + "(" + made.dress + ")";
}

// The account's own check: a figure the reading left without a fate (here one whose naming was dropped) is
// found and named with its row, column and figure; the others keep theirs.
TEST(ExcelSheetMaker, TheAccountFindsAFigureWithoutAFate) {
    excel::Workbook book;
    excel::Worksheet& sheet = *book.AppendSheet("Bill");
    const std::vector<std::vector<QVariant>> rows = {
        {"Item", "Description", "Qty", "Unit", "Rate", "Amount"},
        {1, "Excavate", 10, "m3", 5, 50},
        {QVariant(), "Allow for contingencies", {}, {}, {}, 1000},
        {QVariant(), "Total", {}, {}, {}, 50}};
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].isValid()) sheet.Cells(int(r) + 1, int(c) + 1).SetValue(rows[r][c]);
    ImportColumns c;
    c.section = c.page = 0;
    c.itemRef = 1;
    c.description = 2;
    c.quantity = 3;
    c.units = 4;
    c.rate = 5;
    c.headerRow = 1;
    ExcelImportUnits units;
    SheetRows read = ReadBillRows(sheet, c, false, units);
    const auto fates = [&] {
        std::vector<FigureFate> out;
        for (const FigureAccount& f : AccountFigures(sheet, c, read))
            out.push_back(f.fate);
        return out;
    };
    EXPECT_EQ(fates(), (std::vector<FigureFate>{FigureFate::Item, FigureFate::Item, FigureFate::Item,
                                                FigureFate::Named, FigureFate::Total}));
    ASSERT_EQ(read.figuresNotRead.size(), 1u);
    read.figuresNotRead.clear();
    EXPECT_EQ(fates()[3], FigureFate::None);
    EXPECT_EQ(WithoutFateNote(AccountFigures(sheet, c, read)),
              "Figures the import did not read, count as a total or name otherwise: row 3: column F holds "
              "1,000.00. The bill may lack their money: check each in the sheet.");
}

TEST(ExcelSheetMaker, EveryItemsMoneyIsReadOrNamedAndEveryFigureHasAFate) {
    const int sheets =
        qEnvironmentVariableIsSet("DV_SHEETS") ? qEnvironmentVariableIntValue("DV_SHEETS") : 400;
    int failed = 0;
    for (int seed = 1; seed <= sheets; ++seed)
        if (const std::string fault = Check(quint32(seed)); !fault.empty()) {
            ++failed;
            ADD_FAILURE() << fault;
            if (failed >= 20) break;
        }
    RecordProperty("sheets", sheets);
}

} // namespace
