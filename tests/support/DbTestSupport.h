#pragma once
// Shared test helpers on database files: the rows and columns of a file as plain texts.

#include "platform/jet/Jet.h"

#include <QStringList>
#include <functional>

namespace testsupport {

// The rows of a query, each row's fields joined by "|" (Null as "<null>", numbers as the layer gives them).
QStringList Rows(const jet::ConnectionPtr& con, const QString& sql);

// A type word in the one spelling each type has ("INTEGER" and "LONG" are one type, so are "BIT" and
// "YESNO"; a key shows as COUNTER whatever follows the word).
QString TypeOf(QString word);

// Columns in their order, each "Name TYPE" or "Name TEXT size"; the key's type shows as COUNTER whether the
// engine numbers it or a copied table keeps it as LONG with a key added later.
QStringList Columns(const jet::ConnectionPtr& con, const QString& table);

// Swaps the first and last cell pointers of the one page of the index or table `name` in the file at `path`,
// as a failing disk or another program may: every entry still there, two of them out of order.
void SwapFirstAndLastEntries(const QString& path, const QString& name);

// Makes the first cells of the first page of the table or index `name` point past the page: a damaged page.
void DamagePage(const QString& path, const QString& name);

// Puts `change` of the table's definition in its place without touching its rows, as another program may: a
// rule (CHECK, NOT NULL) added that rows already there break.
void RewriteDefinition(const QString& path, const QString& table,
                       const std::function<QString(const QString&)>& change);

// Runs `sql` on the file at `path` through a connection of its own, as another program would; a failure
// fails the test with SQLite's words.
void ExecAsOtherProgram(const QString& path, const char* sql);

// SQLite's heap limited to what it holds now and `room` more while this lives; both its limits put back after
// (setting the hard limit lowers the soft one too, which would go on recycling every later connection's
// pages, a writer's among them).
class EngineHeapLimit {
public:
    explicit EngineHeapLimit(long long room);
    ~EngineHeapLimit();
    EngineHeapLimit(const EngineHeapLimit&) = delete;
    EngineHeapLimit& operator=(const EngineHeapLimit&) = delete;

private:
    long long hard_, soft_;
};

} // namespace testsupport
