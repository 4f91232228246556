#pragma once
// The data-access helpers every subsystem reaches a database through: open a connection or a recordset,
// create a database file, a table or a column, widen a text column, test for a table, delete a file.
// Each returns 0 or the number of the error that stopped it (callers keep it in LastDbResult).

#include "platform/jet/Jet.h"

#include <QList>
#include <QString>

// Opens the file at `path` into a new connection put in `con` (not open after a failure).
// 0 or the error number; on failure LastErrorText holds the description.
int OpenConnection(jet::ConnectionPtr& con, const QString& path, const QString& password);

// The same for a file that is only read (a printer template a report prints with): other program instances
// may read it at the same time.
int OpenReadConnection(jet::ConnectionPtr& con, const QString& path);

// Opens `source` on `con` into a new recordset put in `rs`: read-only when `readOnly`, otherwise updatable.
// 0 or the error number; on failure LastErrorText holds the description.
int OpenRecordset(jet::RecordsetPtr& rs, const jet::ConnectionPtr& con, const QString& source, bool readOnly);

// "c type", with " (size)" when size is not 0: a column as the table makers define it.
QString ColumnDefinitionSql(const QString& column, const QString& typeWord, short size);
// The statement AddTableColumn runs.
QString AddTableColumnSql(const QString& table, const QString& column, const QString& typeWord, short size);
// "ALTER TABLE t ADD COLUMN c type", with " (size)" when size is not 0. Adding a column that exists fails.
int AddTableColumn(const jet::ConnectionPtr& con, const QString& table, const QString& column,
                   const QString& typeWord, short size);

// "CREATE TABLE t": a table without columns yet. Creating a table that exists fails.
int CreateEmptyTable(const jet::ConnectionPtr& con, const QString& table);

// A column as the table makers add it: the name in brackets, a type word and, for text, a size.
struct TableColumn {
    const char* name;
    const char* type;
    short size = 0;
};
// "CREATE TABLE t (c type [(size)], ...)" with the columns in order.
QString CreateTableSql(const QString& table, const QList<TableColumn>& columns);
// Makes the table with its columns in one statement: added one at a time, each column would make the engine
// read the growing definition again, and the key's column rebuild the table. Creating a table that exists
// fails.
int CreateTableWithColumns(const jet::ConnectionPtr& con, const QString& table,
                           const QList<TableColumn>& columns);
// tblOptions of a project or library: [ItemID] COUNTER PRIMARY KEY, [Name] TEXT(50), [Value] TEXT(255). No
// result is tested.
void CreateOptionsTable(const jet::ConnectionPtr& con);

// An empty database file at `path`; fails when a file is there. The engine type is accepted and ignored.
int CreateJetDatabase(const QString& path, int engineType = 5);

// Gives a column the type TEXT of `size`, keeping its values; it ends as the table's last column. A failure
// is shown in a message box and leaves the table as it was. LastDbResult = the result of adding the new
// column.
void ChangeFieldSize(const jet::ConnectionPtr& con, const QString& table, const QString& column, short size);

// 0 when the file was deleted; 1 when it was not (missing, in use, no right).
int TryDeleteFile(const QString& path);

// Whether the connection's file has a table of exactly that name (letter case counts). Module mdlGlobal of
// the older program; false when the connection is not open.
bool TableExists(const QString& table, const jet::ConnectionPtr& con);
