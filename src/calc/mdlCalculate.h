#pragma once
// The cost plan: heading rows of the current bill carry, as their rate, the total value of the rows beneath
// them, level by level, so the plan adds up through its level-0 rows. Also the numeric twins of typed rates.
// All work on the current bill (CurrentBill()); none traps a failure: the error goes to the caller, and rows
// already saved stay saved.

#include "calc/Lib1.h"
#include "calc/Money.h"
#include "platform/jet/Jet.h"

#include <QString>

// The main window's tools that show the mode: the caption of the tool costplanenable (band pfrmTools), the
// visibility of the tool calculatecostplan (band barProject) and the bar's layout refresh. The main window
// installs its own; without one the mode is shown only in the bill's total.
class CostPlanTools {
public:
    virtual ~CostPlanTools() = default;
    virtual void SetCostPlanEnableCaption(const QString& caption) = 0;
    virtual void SetCalculateCostPlanVisible(bool visible) = 0;
    virtual void RecalcLayout() = 0;
};
void SetCostPlanTools(CostPlanTools* tools); // nullptr: none
CostPlanTools* CurrentCostPlanTools();

// The command calculatecostplan: re-sorts the bill, runs a pass, prices the first "Main Contractors
// Overheads" row in "%" at the plan total of the trades A to I (its Actual Quantity, a hundredth of its
// Quantity, makes its amount that percentage of the total), runs a second pass and says "Cost Plan
// Updated". 0 or the error number.
int CalculateCostPlan(CalcError* err = nullptr);

// One bottom-up pass over cData: every heading gets the sum of the amounts of the rows beneath it (each
// Actual Quantity × NetRateVal as the printed bill rounds it) as its rate (and quantity 1 when it has no
// numeric quantity); `planTotal` grows by the level-1 total of each level-0 heading whose code begins at or
// below `letterLimit`; rows described "Main Contractors Overheads" get `overheadsRate`. 0 or the error number
// (a Level outside 0 to 5 stops the pass, as a heading's total too large to add to the penny does: error 6).
// The total is kept in whole pence; the double form reads and gives back its nearest double.
int RollUpCostPlan(itemamount::Money& planTotal, const QString& letterLimit, double overheadsRate,
                   CalcError* err = nullptr);
int RollUpCostPlan(double& planTotal, const QString& letterLimit, double overheadsRate,
                   CalcError* err = nullptr);

// Shows CostPlanOn on the main window's tools and rebuilds the bill's total; while the mode is on and a
// recordset is given, recomputes its numeric rates.
int ApplyCostPlanMode(const jet::RecordsetPtr& rs = nullptr, CalcError* err = nullptr);

// Sets NetRateVal of every row of `rs` whose Net Rate reads as a number (with a point or the user's decimal
// separator) to that number, by statements on BillConnection in one transaction (all or none), with the event
// pump between rows. The recordset is left after its last row; rows changed by statements show in it after a
// requery.
int UpdateNetRateVals(const jet::RecordsetPtr& rs, CalcError* err = nullptr);
