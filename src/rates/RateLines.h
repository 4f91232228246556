#pragma once
// The rate lines of one item and the item's rate, without the window: the array the rate grid shows (xRate),
// its rebuild from the document's tblRates, the line formulas, the edit rules of the grid's cells, and the
// write-back of the item's rate (a bill item's net and gross rate, a library item's rate) when the window
// closes. The rate build-up window owns one, sets its inputs and calls its steps from its events.
//
// A line: buy quantity = required quantity × (1 + waste/100) × (1 + adjust/100); item rate = buy rate per
// supply quantity (an empty supply quantity, or one below 0.0001, counts as 1); net = buy quantity × item
// rate × (1 − discount/100); gross = net × (1 + profits/100). The item's rate adds each line's net and gross
// rounded to 3 places (the places the grid shows), and is shown and written with 2.

#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"
#include "rates/RateLine.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <set>

class DescLibraryLink;

// Columns of xRate (and of the rate grid), counted from 1; 15 and 16 stay empty.
namespace ratecol {
enum : int {
    Description = 1,
    ReqQuantity,
    Waste,
    BuyQuantity,
    Units,
    SupplyQuant,
    ItemRate,
    Adjust,
    Discount,
    NetRate,
    Profits,
    Mcd,
    GrossRate,
    CostCode,
};
constexpr int kShown = 14;
constexpr int kCount = 16;
} // namespace ratecol

// The caption of a shown column of the rate grid ("Description", "Required Quantity", …, "Cost Code").
QString RateColumnCaption(int col);
// The shown column of that caption; 0 when none.
int RateColumnOf(const QString& caption);

class RateLines {
public:
    // ---- Set by the window before its first activation ----
    QString ID;                         // the document's path; for a bill, its key among the open bills
    jet::ConnectionPtr conData;         // the document that holds the item and its lines
    qint32 lngBillId = 0;               // the item's ItemID
    QString strRateType;                // "bill" or "library"
    DescLibraryLink* library = nullptr; // the library window, for a library item when one is open
    QString itemDesc;                   // the item's description, for the messages
    // Re-binds the window's grids to xRate and xItem and commits the item grid's row.
    std::function<void()> Rebind;

    // ---- The lines and the item's rate ----
    // Rows 1..n, columns 1..16, in the order the lines were read; a single empty cell (row 0, column 0) when
    // the item has no lines.
    grid::XArrayDB xRate;
    // Per row 1..n (index 0 unused): the line's ItemID, and its ResID when it is a composite line, else 0.
    QVector<qint32> lngLineIds;
    QVector<qint32> lngCompIds;
    double dblNetTotal = 0;
    double dblGrossTotal = 0;
    ItemRateSum totals; // the two above, with the texts the item's rate is stored as
    // The item grid's one row (row 0): columns 0 "Description", 1 "Units", 2 "Net Rate", 3 "Gross Rate".
    // The window fills the first two; the rate lines write the totals, formatted "Fixed".
    grid::XArrayDB xItem{0, 0, 0, 3};

    int LineCount() const { return int(lngLineIds.size()) - 1; }

    // Rebuilds the lines and both totals from tblRates. 0, or the number of the failure: a statement that
    // fails is reported (ReportError) and the lines shown stay as they were; a table that lacks a column
    // asks for an upgrade and the window must close itself (MustClose). After a failure closing writes
    // nothing back.
    int LoadRates();
    // Adds every line's net and gross (rounded to 3 places) into the totals and shows them.
    void UpdateTotals();

    // Whether the text typed into the cell of column `col` of row `row` may be stored: a number
    // (vb::ReadTypedNumber), on a row with a line behind it. Any other text is refused with "Invalid value
    // entered", the cell and the value it keeps named.
    bool BeforeColUpdate(int row, int col, const QString& text) const;
    // Applies an accepted edit of the column captioned `caption` on row `row`: Required Quantity, Waste,
    // Adjust and Discount are written to the line at once and the line is recomputed (a composite line is
    // costed again); a write the file refuses is said in words and the line keeps its value; Profits and MCD
    // are refused with a message; other columns' values are dropped. The totals follow.
    void AfterColUpdate(int row, const QString& caption, const QString& text);
    // Both of the above, as the grid runs them; false when the text was refused.
    bool EditCell(int row, const QString& caption, const QString& text);

    // Writes the totals to the bill item ([Net Rate] as text "###.00", NetRateVal, [Gross Rate]) and asks the
    // bill window that shows the document to re-sort. One transaction; a failure is said in words (the item
    // keeps its rate). False then.
    bool UpdateBill();
    // Writes the net total to the library item's Rate ("Fixed") and refreshes the library window.
    void UpdateLibraryRate();
    // Writes every line's Required Quantity back, all or nothing; a failure is passed over.
    void SaveReqQuantities();

    // Adds a line of the document's resource (or composite) `resId`, copied from its tblResources (or
    // tblComposites): required quantity 1, profit 0, a composite with supply quantity 1. 0, or the number of
    // the failure: a table that lacks a column asks for an upgrade and the window must close itself
    // (MustClose); a composite that cannot be costed because it is built from itself (28) or holds a
    // figure that is no number (13) is refused, said in words; any other failure (no such resource) adds
    // nothing, without a message.
    int AddLineToRate(qint32 resId, bool composite);
    // Asks "Delete the resource, <description>?" for row `row` and on Yes deletes its line and rebuilds.
    void DeleteRateLine(int row);
    // Makes sure the document holds every resource its lines use, and marks the items of plugged lines; all
    // or nothing. Nothing calls it.
    int CheckRateResources();

    // ---- The older layout of the rate table, whose lines also keep Calculation, CalcVal and [Net Rate] ----
    // Adds the current row of `item`, an item of the price book's tblMainData, as a line of the item: its
    // ResID, categories, description and units, its waste (0 when not a number), buy rate and net rate from
    // its Rate, its Composite and SupplyQuant; required quantity 1, profits and discount 0. The item's first
    // line of the same ResID then lends the new line its Calculation, CalcVal and Waste. The lines are read
    // again, and `currentRow` (in: the grid's current row) becomes the row of the line that was current.
    // A rate table without one of the columns written is refused with a message naming it, and nothing is
    // written. 0 or the error number.
    int AddRecordToRate(const jet::RecordsetPtr& item, int* currentRow = nullptr);
    // Adds the current row of `composite` (its ResID, Description, Units, Rate and CostCode) as a composite
    // line: required quantity 1, buy and net rate its Rate, Calculation "1", CalcVal 1, waste, profits and
    // discount 0. Then as AddRecordToRate.
    int AddCompositeToRate(const jet::RecordsetPtr& composite, int* currentRow = nullptr);
    // Reads the lines again and returns the row that now holds the line of row `row` (the first row when that
    // line is gone); 0 when there are no lines.
    int RequeryRates(int row);

    // The window became active: rebuilds the lines. False when the window must close itself.
    bool Activate();
    // A table of the document lacks a column (the upgrade was asked for): the window closes itself and
    // writes nothing back.
    bool MustClose() const { return mustClose_; }
    // The window is closing: unless it closes itself (MustClose), writes the item's rate and the lines'
    // quantities (nothing after a failed rebuild), unchecks the build-rate tool of a bill, and lets the open
    // bill re-sort and show its total. An item without lines whose build-up was left untouched keeps its
    // rate. A rate the file refuses is said in words, naming the item and what it kept. True when the window
    // closed normally (it then stores its position).
    bool Unload();

    // For the messages: "the item Wall", "the line Labour of the item Wall".
    QString ItemName() const;
    QString LineName(int row) const;

private:
    // 0, or (said) the number of the walk's failure that keeps composite `compositeId` out of the build-up.
    int RefuseUncostable(qint32 compositeId);
    // True when the lines' total fits in money; otherwise said, naming the item.
    bool RateFitsMoney() const;
    // The values of a line that its edits change.
    struct Inputs {
        double req;
        double waste;
        double adjust;
        double discount;
    };
    int CheckColumns(const jet::RecordsetPtr& rs);
    // Row `row` shows a line whose stored percentages (waste, adjustment, discount; empty where it is a
    // number) are refused: the texts as they stand, no figures worked from them.
    void ShowRefusedRow(int row, const QStringList& stored);
    void ShowTotals();
    void Apply(int row, const char* column, double value, const Inputs& in);
    bool WriteLine(const char* column, double value, int row);
    void EditComposite(int row, double quantity);
    QString MissingLineColumn(const QStringList& columns) const;
    int InsertOlderLine(const QStringList& columns, const QVariantList& values);
    int Requeried(int* currentRow);

    // A write of the document that failed, said in words: what was not saved, and what the item kept.
    void SayNotSaved(const QString& change, const jet::Error& error, const QString& kept) const;

    bool loadFailed_ = false;
    // The rows of lines shown with a percentage that is no number.
    std::set<int> refusedRows_;
    bool mustClose_ = false;
    // A line was added, edited or deleted since the window opened.
    bool linesChanged_ = false;
};
