#pragma once
// The conversion of one description library of an older Libs.mdb into a new description library file: the
// rows of "slib-<name>", in order of their code, become the rows of the new library. The file is built under
// a temporary name and put at the chosen path only when complete.

#include "import/OlderDatabase.h"

#include <functional>

namespace older {

// One row as written to the new library.
struct LibraryRow {
    QVariant code, description, use, level, rate, units;
};

struct LibraryConversionHooks {
    // Called before each row with the share done (0 to 100); false stops there (Abort), keeping the rows
    // done.
    std::function<bool(int percent)> progress;
    // Each row as it is written.
    std::function<void(const LibraryRow&)> written;
};

// The rows of library `name` ("slib-" + name) in order of their Code, letter case ignored as the older engine
// sorts (rows without a code first; equal codes keep the table's order); false and the reason when they
// cannot be read.
bool ReadLibraryRows(mdb::Database& db, const QString& name, mdb::Table* rows, QString* why);

// Converts the rows read into a new description library at `target` (replacing any file there).
Outcome ConvertLibrary(const mdb::Table& rows, const QString& target,
                       const LibraryConversionHooks& hooks = {});

} // namespace older
