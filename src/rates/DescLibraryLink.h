#pragma once
// What the rate build-up uses of the description library window when it builds a library item's rate: the
// upgrade of an older library's rate tables and the refresh of the window's item list after a rate is
// written. The library window implements it and hands itself to the build-up.

#include "platform/jet/Jet.h"

class DescLibraryLink {
public:
    virtual ~DescLibraryLink() = default;
    // Adds the newer columns of the rate tables to the library (UpgradeLibraryTables on its connection).
    virtual void UpgradeLibrary() = 0;
    // Requeries the window's recordset of library items (cData) so that its grid shows the new rate.
    virtual void RequeryItems() = 0;
};

// Adds [Adjust], [SupplyQuant] and [MCD] (DOUBLE) to tblRates and [MCD] to tblResources and tblComposites,
// one statement each; each result goes to LastDbResult and a failure (a column already there, a table
// missing) is passed over.
void UpgradeLibraryTables(const jet::ConnectionPtr& con);
