#pragma once
// What the resource analysis window holds and works out, without the window: the bill's library tables
// opened at set-up, the per-resource detail built from the rate work table tblRatesTemp (DetailArray, with a
// ChangeMask beside each row) and the checks and recomputations of its edits. The window shows and edits
// it; the test driver runs it on files.

#include "calc/ItemAmount.h"
#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The columns of DetailArray; grid column k shows array column k, and the columns from the id on have no grid
// column. A row is a resource at one price (buy rate, supply quantity and discount): a resource whose lines
// are priced two ways stands on two rows, so that every row's Buy Qty at its Item Rate is its Net Total. The
// quantities are over the row's lines, each on its item's Actual Quantity as the bill prices it: the wasted
// quantity is the sum of ReqQuantity × (1 + Waste/100) × that quantity, each line with its own waste (Buy
// Qty before adjustment, which an edited adjustment multiplies). The stored waste, adjustment and discount
// are the figures all the resource's lines store (an empty one counting as 0), each empty where they differ:
// the price book takes them. The line count is the number of the row's lines on bill items; PriceMissing
// says the row's Buy Rate shows 1 only because its lines have no price.
namespace detailcol {
constexpr int CostCode = 0, Description = 1, RequiredQuantity = 2, BuyQty = 3, Units = 4, BuyRate = 5,
              SupplyQuantity = 6, Adjust = 7, Discount = 8, Waste = 9, ItemRate = 10, NetTotal = 11,
              Supplier = 12, ResID = 13, WastedQuantity = 14, StoredWaste = 15, StoredAdjust = 16,
              StoredDiscount = 17, LineCount = 18, PriceMissing = 19;
constexpr int kLast = PriceMissing;
constexpr int kShown = 13; // the grid's columns
} // namespace detailcol

// The ChangeMask bits: which of a resource's fields the user changed.
namespace changebit {
constexpr qint32 BuyRate = 1, Adjust = 2, Discount = 4, SupplierOrCostCode = 16, Description = 32;
}

// The columns of SummaryArray (rows from 1; grid column k shows array column k + 1) and of ContractArray
// (rows 1 to 5: label, value).
namespace sumcol {
constexpr int Description = 1, NetTotal = 2, POC = 3, MCD = 4, GrossTotal = 5;
}

// How the summary grid shows a column: caption, width in twips, number format (empty for text), editable.
struct SummaryColumn {
    const char* caption;
    int width;
    const char* format;
    bool editable;
};
// The five columns of the summary grid and the two of the contract value grid.
const std::array<SummaryColumn, 5>& SummaryColumns();
const std::array<SummaryColumn, 2>& ContractColumns();

// How the detail grid shows a column: caption, number format (empty for text), right-aligned, locked.
struct DetailColumn {
    const char* caption;
    const char* format;
    bool right;
    bool locked;
};
const DetailColumn& DetailColumnAt(int col);
// The column with exactly this caption, or -1.
int DetailColumnOf(const QString& caption);

// A number the analysis holds as text: an optional sign, digits and at most one separator (the user's or
// "."), blanks around it allowed. False for anything else: grouping, currency signs, exponents, hexadecimal,
// empty text. What the user types is read by vb::ReadTypedNumber.
bool ReadHeldNumber(const QString& text, double* value);

class ResAnalysisModel {
public:
    explicit ResAnalysisModel(jet::ConnectionPtr conData);

    // What the set-up decided.
    enum class Setup { Open, Closed };

    QString ID; // the bill's path; nothing reads it
    qint16 intSummaryLevel = 1;
    std::array<QString, 4> strCatPath;
    QString strReportKind;
    std::shared_ptr<grid::XArrayDB> SummaryArray;
    std::shared_ptr<grid::XArrayDB> DetailArray;
    std::shared_ptr<grid::XArrayDB> ContractArray;
    std::vector<qint32> ChangeMask;
    jet::RecordsetPtr RsBillResources;
    jet::RecordsetPtr RsBillComposites;
    jet::RecordsetPtr RsBillCompBuild;
    jet::RecordsetPtr RsResourceList;

    // The windowless steps of the set-up: the library tables opened, the arrays made new, the detail built.
    // Closed when the window must close without showing (its message has been shown).
    Setup SetupResAnalysis();
    // Fills, sorts and sizes DetailArray and ChangeMask from tblRatesTemp.
    void SetupResDetail();
    // The number of resources (rows of RsResourceList), 0 without the list.
    int ResourceCount() const;

    // Whether a typed `text` may be stored in column `col` of row `row`; says "Invalid Entry" when not, and
    // refuses in words a price, adjustment or discount that would bring the row's money past what a bill can
    // hold.
    bool CheckDetailEdit(int row, int col, const QString& text) const;
    // Stores a checked edit of column `col` in row `row`, recomputes the row and adds the column's bit; the
    // resource has one price, percentages and texts, so every row of it takes the edit. An edit of a price,
    // adjustment or discount refreshes the summary at its level and the contract value.
    void UpdateDetail(int row, int col, const QString& text);
    // A cell as the grid shows it (the column's number format; the id as a whole number).
    QString DetailText(int row, int col) const;

    // Whether row `row` shows a price the bill never had (detailcol::PriceMissing).
    bool PriceDefaulted(int row) const;
    // The number of detail rows.
    int DetailRows() const;
    // The rows of the resource of row `row` (itself among them): an edit of the resource is theirs.
    std::vector<int> RowsOfResource(int row) const;

    // ---- Category summaries (levels: 1 Cat1 list with "Totals", 2 the Cat2s of strCatPath[1], 3 the Cat3s
    // of strCatPath[1] and [2]) and the contract value ----
    // ContractArray sized to its five rows and labelled.
    void SetupContractValue();
    // The changed detail rows into tblRatesTemp, then the Cat1 list, its "Totals" row and the contract value.
    void ResSummary1();
    void ResSummary2(const QString& cat1);
    void ResSummary3(const QString& cat1, const QString& cat2);
    // The summary at the level shown and the contract value worked out again, the detail's edits included.
    void RefreshSummary();
    // A double-click on summary row `row`: one level down (nothing at level 3).
    void DrillDown(int row);
    // tTop, tUp and tUpdateBill; false for any other key.
    bool SummaryTool(const QString& key);
    // Whether `text` may be stored in the POC or MCD cell (`col`) of summary row `row`; says "Invalid value
    // entered" when not (no number, or a percentage that leaves nothing to divide by).
    bool CheckSummaryEdit(int row, int col, const QString& text) const;
    // Stores a checked POC or MCD edit, recomputes the row, writes both percentages into the category's lines
    // and resources, rebuilds the list of level 1 or 2 and works out the contract value again.
    void UpdateSummary(int row, int col, const QString& text);
    // Writes row `row`'s POC (Profits) or MCD into `table` for the category path of `level`. 0 or the error
    // number.
    int UpdateTablePoc(const QString& table, int level, int row);
    int UpdateTableMcd(const QString& table, int level, int row);
    // The top level's categories with their net and gross as the summary lists them, and the bill's net and
    // gross they add up to; false when the work table could not be read (reported).
    struct CategoryFigure {
        QString category;
        double net = 0, gross = 0;
    };
    bool TopCategories(std::vector<CategoryFigure>* out, double* net, double* gross);
    // Of each item with a quantity, by ItemID, its net and its gross: as printed (ItemTotals), as its lines
    // add up unrounded, the sum of their sizes, and what rounding each line's rate makes on the item.
    struct ItemShare {
        struct Money {
            double printed = 0, exact = 0, size = 0, roundings = 0;
            double leastRounding = 0, mostRounding = 0;
            void Add(double amount, double rounding);
            // A line's part of the item's rest (printed less exact): `amount` the line's unrounded amount,
            // `rounding` what rounding its rate makes of it.
            double PartOf(double amount, double rounding) const;
        };
        Money net, gross;
    };
    QHash<qint64, ItemShare> ItemShares();
    // Cells as the grids show them.
    QString SummaryText(int row, int col) const;
    QString ContractText(int row, int col) const;
    // Why the analysis's figures are not the bill's, or empty when they agree: where the detail rows do not
    // add up to the summary's net total, what each side's rounding makes of it; and the items whose stored
    // rate is not what their lines now cost (the analysis prices each line from the resources; a composite
    // line stored at a cost its build-up no longer gives differs). The window shows it.
    QString BillDifference();
    // Why `these` rows' money (`shown`, each row rounded to the penny; without it, `unrounded` itself) is not
    // the bill's net over its resourced items: what each side's rounding makes of the difference, worked in
    // pence. `one` names a row ("line", "row"). Empty when the two agree, or when either is too large to
    // count (refused before it is written).
    QString DifferenceNote(const QString& these, const QString& one, std::optional<itemamount::Money> shown,
                           itemamount::Money unrounded);
    // The detail rows' money: each row's Buy Qty at its Item Rate to the penny, added in pence, and the same
    // unrounded.
    struct RowsMoney {
        itemamount::Money rounded;
        itemamount::ExactMoneySum unrounded;
    };
    RowsMoney DetailMoney() const;
    // The bill's net over its resourced items, in pence (too large when it cannot be counted); false when
    // the work table cannot be read.
    bool BillNet(itemamount::Money* net);

    // Closing: whether the write-back into the bill is due (a detail was built and no error is pending).
    bool WritesBackOnClose() const;
    // Whether the user changed anything that the bill's rates follow: a detail row, or a category's POC or
    // MCD. Without a change closing writes nothing, so that merely looking changes no rate.
    bool Edited() const;
    // Runs what closing does without the window: the write-back into the bill when anything was edited, its
    // progress texts passed to `status`. False when nothing was due (the window then stores neither its place
    // nor its layouts). `wrote`, when given, says whether the bill now holds every edit (true after a close
    // without edits); `keepOpen`, whether the edits could not be saved at all, so that the window stays open
    // with them.
    bool Close(const std::function<void(const QString&)>& status = {}, bool* wrote = nullptr,
               bool* keepOpen = nullptr);

    const jet::ConnectionPtr& conData() const { return con_; }

private:
    // CheckDetailEdit's money check of a typed price, adjustment or discount: false (said) when the row's
    // money would pass what a bill can hold.
    bool FitsMoneyTyped(int row, int col, const QString& text) const;
    struct CategorySums;
    void OpenLibraryTables();
    // Each category's net and gross at `level` under the path, in list order; false when the list could not
    // be read (reported).
    bool CategoryTotals(int level, const QString& cat1, const QString& cat2, std::vector<CategorySums>* out);
    // CategoryTotals with each category's figures rounded and shared out so that they add up to the figure
    // of the category above (at level 1 the bill's totals), which comes back in `net` and `gross`.
    bool CategoryFigures(int level, const QString& cat1, const QString& cat2, std::vector<CategorySums>* out,
                         double* net, double* gross);
    void RepairNulls();
    // The changed detail rows into tblRatesTemp, then the top level's categories and the bill's totals
    // (repaired once when a category came out empty); false when the work table could not be read.
    bool TopFigures(std::vector<CategorySums>* cats, double* netTotal, double* grossTotal);
    // Column 2 of ContractArray from the bill's net and gross as the last ItemTotals added them.
    void WriteContractValue();
    // The contract value worked out again without touching the list on show.
    void RefreshContractValue();
    // The bill's net and gross over its resourced items: each item's quantity times its rate, the rate
    // totalled from the rate work rows as the rate build-up totals its lines; with `items`, each item's
    // too, by ItemID. False when unreadable (the totals are then left as they were).
    bool ItemTotals(double* net, double* gross, QHash<qint64, std::pair<double, double>>* items = nullptr);

    void FillLowerLevel(int level, const QString& cat1, const QString& cat2);
    int UpdateTablePercent(const QString& table, int level, int row, const char* column, int cell);

    bool FillDetail();
    // Row `row` with `col` set to `text` (a typed number for the figures) and its money worked out again.
    void SetDetailCell(int row, int col, const QString& text);

    bool percentsEdited_ = false;
    // The bill's net and gross over its resourced items, in pence, as ItemTotals last added them.
    itemamount::Money itemNet_, itemGross_;

    jet::ConnectionPtr con_;
};
