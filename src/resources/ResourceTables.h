#pragma once
// The resource library's tables, defined once for library files and for the copies that projects and
// description libraries keep: tblResources (priced resources), tblComposites (units of work made of
// resources and other composites) and tblCompBuild (the lines each composite is built of). Texts are no
// wider than the rate line's columns that receive them; identities are 32-bit autonumbers that only grow.

#include "platform/jet/Jet.h"

#include <QStringList>

// The three tables, in the order they are made.
QStringList ResourceTableNames();

// Adds to the file on `con` those of the three tables it lacks (a table that exists is left as it is), all
// or nothing. 0 or the error number (LastErrorText says why); `made` receives the names of the tables
// added.
int CreateResourceTables(const jet::ConnectionPtr& con, QStringList* made = nullptr);
