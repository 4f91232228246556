#pragma once
// The cost of one resource category for the item being printed: its resources of that category per unit of
// the item (from the bill's rate work table tblRatesTemp, composites broken down) times its quantity.

#include "platform/jet/Jet.h"

#include <QVariant>

enum class ResourceCostStatus {
    Computed, // cost holds the item's cost of the category
    NoLines,  // the item has no resource line of the category; cost unchanged
    Failed,   // the query could not be run (LastDbResult, LastErrorText say why); cost unchanged
};

// The category's cost for the current row of `item` (its itemID and Quantity) on the project connection
// `conData`. A line whose quantities, rates, waste, adjustment or discount hold Null adds nothing.
ResourceCostStatus ItemResourceCost(double& cost, const QVariant& category, const jet::RecordsetPtr& item,
                                    const jet::ConnectionPtr& conData);
