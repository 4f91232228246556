#pragma once
// One rate line: its stored values as the rebuild reads them from tblRates, and the formulas that turn them
// into the figures of the rate grid.

#include "calc/Lib1.h"
#include "calc/Money.h"
#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <optional>

// The figures of a line: buy quantity = required quantity × (1 + waste/100) × (1 + adjust/100); net = buy
// quantity × item rate × (1 − discount/100); gross = net × (1 + profits/100). Nothing is rounded.
struct RateFormula {
    double buyQuantity = 0;
    double net = 0;
    double gross = 0;

    static RateFormula Of(double req, double waste, double adjust, double discount, double itemRate,
                          double profits);
    bool Finite() const;
    // Finite, and its net and gross within what money can hold (FitsMoney): a line past that would store
    // a rate no bill can total.
    bool Holdable() const;
};

using itemamount::FitsMoney;
using itemamount::MoneyLimitText;

// A resource's price as a line of it takes it: its buy rate per unit and the percentages a new rate line
// copies from the resource.
struct ResourcePrice {
    double unitRate = 0;
    double waste = 0;
    double adjust = 0;
    double discount = 0;
    double profits = 0;
};

// The one rule a composite is priced by: `quantity` of a resource inside a composite costs what a rate line
// of that resource costs (its own waste, adjustment and discount, its profit on top for the gross). A
// sub-composite adds its own cost per unit times its quantity, level by level, and the rate line that names a
// composite puts its own percentages on top as any line does. The rate build-up, the resource library, the
// analysis's explosion and write-back and the price book's update all cost composites through this, so that
// a composite has one cost wherever it is read.
RateFormula BuildUpLineCost(double quantity, const ResourcePrice& resource);
// The quantity a rate line's own percentages make of `quantity`: what the line pays for, as a number of
// units at its item rate (waste and adjustment added, discount taken off).
double PricedQuantity(double quantity, double waste, double adjust, double discount);

// An item's rate totalled from its lines as the rate build-up totals it: each line's net and gross rounded to
// 3 places (the places the rate grid shows, halves to even) and added; the sums are stored with 2 places,
// halves away from zero, as their text shows them. Every writer of an item's rate from its lines goes through
// this, so that the build-up and the resource analysis never disagree by a rounding.
class ItemRateSum {
public:
    void Add(double lineNet, double lineGross);
    void Add(const RateFormula& line) { Add(line.net, line.gross); }
    double Net() const { return net_; }
    double Gross() const { return gross_; }
    // [Net Rate] as stored: two decimals, a point ("32.50"); NetRateVal is its number.
    QString NetText() const;
    double NetValue() const;
    // [Gross Rate] as stored: the 2-place gross in its shortest form ("31.25", "30").
    QString GrossText() const;
    double GrossValue() const;

private:
    double net_ = 0;
    double gross_ = 0;
};

// A rate as the build-up stores it: `value` in `picture` ("0.00") without thousands separators, with a point
// whatever the user's decimal separator, so that it reads back as a number.
QString RateWithPoint(double value, const QString& picture);

struct RateLine {
    qint32 lineId = 0; // ItemID
    qint32 compId = 0; // ResID of a composite line, else 0
    QString description;
    QString units;
    QString costCode;
    double req = 0;
    double waste = 0;
    double adjust = 0;
    double discount = 0;
    double supplyQuant = 1;
    double buyRate = 0;
    double profits = 0;
    double mcd = 0;

    // The buy rate per unit: an empty supply quantity, or one below 0.0001, counts as 1.
    double ItemRate() const;
    RateFormula Formula() const;
};

// The line at the recordset's current row: empty numbers count 0 (SupplyQuant 1), empty texts are empty.
// Its percentages are checked first (CheckRateLine) by every reader that prices it.
RateLine ReadRateLine(const jet::Recordset& rs);

// Whether a stored percentage counts as none: empty, or a text of blanks only (read as 0, as empty is).
bool NoPercentage(const QVariant& v);
// The one wording of a stored figure that is not a number: "The waste of Timber post is not a number: x".
QString NotANumberText(const QString& what, const QString& whose, const QVariant& value);
// A rate line named for the user: "the rate line "Labourer" of item 12 "Fencing"" ("a rate line" without a
// description; the item's description is read from tblMainData on `con`, left out when there is none).
QString RateLineName(const jet::ConnectionPtr& con, const QVariant& description, const QVariant& itemId);
// 0, or 13 when the waste, adjustment or discount of the line at `rs`'s current row is stored as something
// other than a number (empty or blank counts 0): `err` says which and its value, the line named (RateLineName
// on `con`). Such a line is refused by every path that prices it, never read as 0 nor written over.
int CheckRateLine(const jet::Recordset& rs, const jet::ConnectionPtr& con, CalcError* err = nullptr);
// The terms of a WHERE clause on tblRates that keep the lines CheckRateLines must look at closer: a waste,
// adjustment or discount that is no finite number, a profits or MCD stored as a text. A line outside them
// fails no check and holds no text in those five columns.
const QString& SuspectRateLineTerms();
// Every rate line on `con` checked so: 0, or the first refusal. `textFound`, when given, is false only when
// no line holds any of its five percentages (profits and MCD too) as a text: then no blank needs reading as
// none.
int CheckRateLines(const jet::ConnectionPtr& con, CalcError* err = nullptr, bool* textFound = nullptr);

// Columns 1 to 14 of row `row` of the rate grid's array (ratecol in RateLines.h).
void FillRateRow(const RateLine& line, grid::XArrayDB& xRate, int row);
