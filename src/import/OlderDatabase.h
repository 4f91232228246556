#pragma once
// What the three import windows of the older shared databases share without a window: the names their lists
// show, and the building of a new document under a temporary name beside the chosen path, put in its place
// only when complete.

#include "platform/jet/Jet.h"
#include "platform/mdb/Mdb.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class clsDBManagement;

namespace older {

// The projects of a Projects.mdb ("data-") or the libraries of a Libs.mdb ("slib-"): of the tables in
// catalogue order, those whose names begin with exactly `prefix` (letter case counts), each named from its
// sixth character on.
QStringList EntryNames(const QStringList& tables, const QString& prefix);
// The template names of a Ptemps.mdb: the column Template of [Printer Templates], in the table's order; false
// and the reason when the table cannot be read.
bool TemplateNames(mdb::Database& db, QStringList* names, QString* why);

// Why a listing failed: the step that failed (1 to 6 for projects and libraries, 0 for templates), the error
// number and its description. `wrongKind`: the file is an older database, but not of the kind the window
// converts (a bill file given to the templates window); the description says so in a sentence of its own.
struct ListingFailure {
    int step = 0;
    int number = 0;
    QString description;
    bool wrongKind = false;
};

// Opens the older database at `path` and lists what it holds: the names after `prefix` ("data-", "slib-"),
// or the template names when `prefix` is empty. The database stays open in the result for the converters;
// nullptr when it could not be opened, or when it holds nothing of the kind asked for (no table named with
// the prefix; no [Printer Templates] with a column Template). A failure after opening keeps the names
// listed before it.
std::unique_ptr<mdb::Database> ListOlderDatabase(const QString& path, const QString& prefix,
                                                 QStringList* names, ListingFailure* failure);

// How a conversion ended.
struct Outcome {
    bool ok = false;
    bool aborted = false; // stopped by the user; what was done before is kept
    int number = 0;
    QString description;
    int rows = 0; // source rows converted
    QString note; // what the closing message says besides "Finished!"; empty when nothing
};

// Reads a table to convert: as mdb::Database::ReadTable, but a table that holds an infinity or NaN as a
// number (the older engine writes none; a damaged file may) is refused, naming its row (counted from 1 in
// the table's order) and column, so that none reaches a new document.
bool ReadTableToConvert(mdb::Database& db, const QString& table, mdb::Table* out, QString* why);
// The same table read a row at a time, so that it need not be held whole: `row` gets the table's name and
// columns (no rows), each row and its number counted from 1, and is not called again once a row is refused.
// False and the reason when the table cannot be read or holds such a number; the rows passed are then to be
// dropped.
bool ReadRowsToConvert(
    mdb::Database& db, const QString& table,
    const std::function<void(const mdb::Table& shape, const mdb::Row& row, int number)>& row, QString* why);

// A value of an older row as text: Null as an empty text, numbers as they read.
QString TextOf(const QVariant& value);

// Makes an empty document at `path` with `create` (one of clsDBManagement's creators); false, with the reason
// in `failure`, when the creator reported an error, failed or left no file. `what` names the document in that
// reason ("The library").
bool CreateEmptyDocument(const QString& path, const QString& what,
                         const std::function<int(clsDBManagement&, const QString&)>& create,
                         Outcome* failure);

// CreateEmptyDocument of an empty project (clsDBManagement::CreateBill).
bool CreateEmptyProject(const QString& path, Outcome* failure);

// Builds a new document at `target`: `create` makes an empty one at a temporary path beside it, `fill` writes
// its rows through an open connection inside one transaction, and the file is put at `target` only when the
// rows are committed (replacing any file there). On failure nothing is left at the temporary path and
// `target` is as it was. A target that another program instance holds is refused (error 70) untouched.
Outcome BuildDocument(const QString& target, const std::function<bool(const QString& path, Outcome*)>& create,
                      const std::function<Outcome(const jet::ConnectionPtr&)>& fill);

} // namespace older
