#pragma once
// The bill's rate work table tblRatesTemp: every resource rate line of tblRates as it stands, and every
// composite rate line replaced by the resources it is built of, walked down through its sub-composites with
// the quantities multiplied on the way. Everything that totals a bill by resource reads it.
//
// An exploded row is priced as the composite is (BuildUpLineCost): it keeps its resource's own waste,
// adjustment, discount and profit, as a rate line of that resource would, and its quantity is the composite
// line's required quantity with the line's own percentages on it, times the build-up's quantities. So the
// rows of a composite line add up to what the line costs in the bill, to the rounding of the stored rates.
//
// The table is dropped and made again from tblRates at each rebuild, in one transaction: a rebuild that fails
// leaves the table as it was. Its rows are joined to the items by tblRatesTemp.BillID = tblMainData.ItemID.

#include "platform/jet/Jet.h"
#include "report/RateExplosion.h"

// The bill's composite rate lines, opened by the last rebuild and left open after it.
inline jet::RecordsetPtr rsCompositeRates;

// Rebuilds tblRatesTemp in the current bill (CurrentBill()). 0, or the number of the failure that stopped
// it, its text in LastErrorText (empty when the failure was reported already): no tblRates, a composite met
// again on its own path (28, "Fence is built from itself"), a resource line naming a resource the bill does
// not hold (3021), an empty quantity (94), a build-up quantity, a resource's percentage or a rate line's
// waste, adjustment or discount that is no number (13, named). The composites are walked as every costing
// walks them (CompositeTree). LastDbResult keeps the result of opening the composite rate lines.
int SetupTempRates();
// The same on the document at `con`.
int SetupTempRates(const jet::ConnectionPtr& con);
// The same for an output that only reads the table: a build-up line whose resource the bill does not hold is
// left out, each such composite and resource named once in `leftOut`, and the rebuild goes on.
int SetupTempRates(const jet::ConnectionPtr& con, QStringList* leftOut);

// Lets report runs rebuild the current bill's table before they read it (SetupTempRates()); the program
// installs one.
class ResourceRateExplosion : public RateExplosion {
public:
    int RebuildRateTable(QStringList& leftOut) override;
};

// During a rebuild: appends the rows of `factor` units of composite `compositeID` per unit of the composite
// rate line current in rsCompositeRates. 0 or the failure's number (outside a rebuild 91).
int ExpandComposite(qint32 compositeID, double factor);
