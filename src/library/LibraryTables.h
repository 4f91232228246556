#pragma once
// The tables a description library gains or loses outside the grid: tblOptions and the library's own
// tblRates (18 columns) made when missing, the rate tables brought up to date, and every rate cleared.

#include "db/Lib1.h"
#include "platform/jet/Jet.h"

#include <QString>

// tblRates with the library's 18 columns. 0, or the number of the failed creation of the table (its text
// in LastErrorText); the column additions are not tested.
int CreateRatesTable(const jet::ConnectionPtr& con);

// What opening a library adds: tblOptions when missing; [Discount] DOUBLE to an existing tblRates, or
// tblRates made as above. 0, or the failed creation of tblRates.
int UpgradeOnOpening(const jet::ConnectionPtr& con);

// Deletes every row of tblResources, tblRates, tblComposites and tblCompBuild and empties every item's
// Rate, all or nothing; a table the library lacks is passed over. 0, or the number of the failure (its text
// in LastErrorText) with the library as it was.
int ClearLibraryRates(const jet::ConnectionPtr& con);
