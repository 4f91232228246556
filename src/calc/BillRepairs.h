#pragma once
// Two repairs of the whole current bill, started from the main window's commands: folding runs of repeated
// items ("tidy") and converting the rate lines of older files to supply quantities (after an upgrade).
// Neither re-checks the bill's calculations; each change is one transaction, so a failure leaves the bill
// as it was.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

// Folds each run of neighbouring rows of cData (the bill in its sort order) with the same Description and
// Primary Code (exact texts; Null reads as "") into the run's last row, whose dimension rows and, for an
// item with a unit, Quantity and Actual Quantity then cover the whole run: measured in dimension rows, the
// rows' total; typed or imported (no rows), the quantities' sum; a typed quantity in a run with rows becomes
// a row of its own. Two items whose typed quantity is no number are not folded. The folded items are deleted
// with their dimension and rate rows. Shows the progress window, whose Abort ends the walk between two folds
// (the folds made are kept), re-sorts the bill, refreshes its total and says what was done
// (RemoveDuplicatesText), or why nothing was: an empty bill (3021), a write the file refused (every fold
// taken back). 0, or the error number.
int RemoveDuplicates(CalcError* err = nullptr);
// What a run of RemoveDuplicates did: `merges` items folded into `kept` others, or stopped after them.
QString RemoveDuplicatesText(int merges, int kept, bool stopped);

// Sets SupplyQuant = 1 / CalcVal for every rate line whose CalcVal (the older files' conversion value) is
// neither 0 nor empty, and copies its resource from the price book into the bill when the bill lacks it.
// Without a price book (none chosen when asked) the quantities are still converted and no further resource
// is asked for. A rate table without CalcVal is left alone. 0 or the error number (a rate table that cannot
// be read has been reported through ReportError already).
int ConvertRates(CalcError* err = nullptr);
