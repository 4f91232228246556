#pragma once
// Converts a resource library of the older layout (resources as rows of tblMainData priced by Rate and
// CalcVal) in place into the current one: tblResources built from those rows, and the current price columns
// added to tblResources and tblComposites and filled.

#include <QString>

namespace reslib {

enum class UpgradeResult {
    Updated,  // the file was converted
    NotOlder, // the file is no resource library of the older layout: nothing was changed
    Failed,   // a step failed: the file is as it was; the reason is in `why`
};

// The refusal shown for any file that is not of the older layout.
QString NotOlderLayoutText();

// Converts the file at `path` on a connection of its own, in one transaction.
UpgradeResult UpgradeResLibrary(const QString& path, QString* why);

} // namespace reslib
