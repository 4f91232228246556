#pragma once
// The bill window's upgrade ladder: brings a project file written by an older version up to the schema the
// program works with, one step per version that changed it, each adding the tables, columns and rows that
// version introduced. The bill window runs it while loading a file whose stored revision differs from
// VersionNumber, and the upgrade command runs it on the current bill.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QStringList>
#include <QVector>

// The versions that changed the project schema, in the order their steps run.
const QVector<int>& UpgradeThresholds();

// Reads the stored revision ("Revision" of `options`, the project's tblOptions as a name/value store; no row
// counts as 0) and runs on `conData` every step whose threshold is above it, then copies tblPlots from the
// configuration database (ConfigFolder + ConfigDbName) when the project lacks it. Step 10150 works on
// ConfigConnection. Each step runs in a transaction of its own; a column or table the file has already, or a
// table it lacks, is passed over as the step goes on. The revision is not written here.
// `stepsRun` receives the threshold of each step run and "tblPlots" when that table was copied.
// 0, or the number of the error that ended the ladder (`err` says what failed): the steps before it stay
// done, the failing one is undone. A stored revision that is not a whole number gives 13 before any step.
int UpgradeBill(const jet::ConnectionPtr& conData, const jet::RecordsetPtr& options,
                QStringList* stepsRun = nullptr, CalcError* err = nullptr);
