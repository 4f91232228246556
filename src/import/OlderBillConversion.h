#pragma once
// The conversion of one project of an older Projects.mdb into a new project file: every row of
// "data-<name>" becomes a bill item, and the dimension rows of each measured item, from "calc-<name>", become
// its dimension rows. Quantities are recomputed from the converted rows; dimensions that the item's unit does
// not use are forced to 1, with a warning when they were not 1. The file is built under a temporary name and
// put at the chosen path only when complete.

#include "import/OlderDatabase.h"

#include <functional>

namespace older {

struct BillConversionHooks {
    // Called before each item with the share done (0 to 100); false stops the conversion there (Abort),
    // keeping the items done.
    std::function<bool(int percent)> progress;
    // Each warning line as it is found.
    std::function<void(const QString& line)> warning;
    // Whether the user has stopped the conversion (Abort): a read of the older rows that fails once it has
    // is the reader stopped for the user, and ends the conversion as Abort does, not as a failure.
    std::function<bool()> stopped;
};

// The item rows of a project as first read: their table and how many there are. They are read again, a row
// at a time, as they are converted, so that neither read holds them all.
struct ProjectItems {
    QString table;
    int count = 0;
};

// Reads the item rows of project `name` ("data-" + name) through once, refusing them as ReadTableToConvert
// does; false and the reason when they cannot be read.
bool ReadProjectItems(mdb::Database& db, const QString& name, ProjectItems* items, QString* why);
// Converts the project whose item rows were read into a new project at `target`. A read of the rows that
// fails on the way fails the conversion, and nothing is put at `target`; one stopped by the user keeps the
// items done, as Abort does, unless it stopped before the first item (then it is `aborted`, not `ok`, and
// nothing is put at `target`).
Outcome ConvertBill(mdb::Database& db, const QString& name, const ProjectItems& items, const QString& target,
                    const BillConversionHooks& hooks = {});

} // namespace older
