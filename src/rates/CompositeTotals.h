#pragma once
// The one costing entry for a composite rate line and for the resource analysis: the net and gross cost of a
// quantity of one composite of a document (a project or a description library with its copies of the
// resource tables), computed by the composite cost calculator.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

// Costs `quantity` of the composite `resID` from the resources and build-up on `con`. The first composite
// rate line of the document with that number (of any item) gives the calculator its waste, adjustment and
// discount (an empty one counts 0; one that is not a number is refused, 13, the line named); without such a
// line there are none. 0 with `net` and `gross` set, or the
// number of the failure (reading tblResources, or the calculator's, e.g. 28 for a composite that contains
// itself; `err` says what) with `net` and `gross` untouched.
int GetCompositeTotals(qint32 resID, double quantity, double& net, double& gross,
                       const jet::ConnectionPtr& con, CalcError* err = nullptr);
