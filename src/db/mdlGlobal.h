#pragma once
// Whole-table jobs of the shared module: the classification tables every document needs, the primary keys of
// project tables made by older versions, and copying the open bill into a new file.

#include "platform/jet/Jet.h"

#include <QString>

// Each makes its classification table with four default rows when the database lacks it, and leaves an
// existing table alone. The results of the table and column creation are left in LastDbResult; the result
// is 0, or the error number of a default row that could not be written.
int EnsureBillsTable(const jet::ConnectionPtr& con);
int EnsureTradesTable(const jet::ConnectionPtr& con);
int EnsurePlotsTable(const jet::ConnectionPtr& con);
int EnsureTypesTable(const jet::ConnectionPtr& con);
int EnsureSuppliersTable(const jet::ConnectionPtr& con);

// Gives the project tables their primary keys where they lack them. Runs at every open, so tables that have
// their key already are left untouched; every failure is ignored.
void AddPrimaryKeys(const jet::ConnectionPtr& con);

// Copies every "tbl" table of the bill at `source`, with its keys and autonumber counter, into a new file at
// `target`. `conSource` is the open bill's connection; without one, the routine opens its own. 0 when the
// whole copy was made; 1 when the user or the paths stopped it (the same file, an existing target the user
// keeps) or when any part of the copy failed (shown in a message; a target that was there is left as it
// was, and no partial copy is left behind).
int SaveBillAs(const QString& source, const QString& target, jet::ConnectionPtr conSource = {});

// True when the two paths name one file (also through another spelling of the path or a link).
bool SameFile(const QString& a, const QString& b);

// Moves the finished file `fresh` to `target` in one step, replacing any file there; on failure `fresh` is
// removed, `target` is as it was, and `why` holds the reason.
bool MoveIntoPlace(const QString& fresh, const QString& target, QString* why = nullptr);
