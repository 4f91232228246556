#pragma once
// How the older engine's tables and columns are kept in SQLite: declared type texts, column definitions, and
// table rebuilds for the changes SQLite's ALTER TABLE cannot make (keys, a first column, dropped columns).

#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace jet::detail {

// The column that holds the place of the columns of a table created without any (SQLite needs one).
inline const QString kPlaceholderColumn = QStringLiteral("__dv_empty");
// Names that begin so belong to the layer and are hidden from the catalogue.
inline const QString kInternalPrefix = QStringLiteral("__dv_");
// The name of the check that keeps an autonumber within 32 bits, followed by ":" and the column's name.
inline const QString kIdRangeCheck = QStringLiteral("__dv_id32");

struct ColumnSpec {
    QString name;
    QString decl; // declared type as stored: TEXT(50), LONGTEXT, SMALLINT, LONG, INTEGER, DOUBLE, BIT …
    bool notNull = false;
    QString defaultSql; // SQL text of the default, empty for none
    QString from;       // in a rebuild: the old column whose values it takes (empty: none)
};

struct TableModel {
    QString name;
    QVector<ColumnSpec> cols;
    QStringList pk;       // primary key columns
    QString pkName;       // the key constraint's name, when it has one
    bool counter = false; // the key is one INTEGER column numbered by the engine, never reusing a number
    int IndexOf(const QString& column) const; // without regard to case; -1 when missing
    bool IsPlaceholder() const { return cols.size() == 1 && cols[0].name == kPlaceholderColumn; }
};

// The declared type for an older-engine type word with its size; false and `err` for an unknown word.
// *counter is set for the autonumber words.
bool DeclForTypeWord(const QString& word, int size, bool hasSize, QString* decl, bool* counter, Error* err);
// Text columns compare without regard to case; a yes/no column is never Null.
QString ColumnDefinition(const ColumnSpec& c, bool inlineCounterKey);
bool IsTextDecl(const QString& decl);
bool IsBitDecl(const QString& decl);
// Catalogue type word and size of a declared type.
void TypeOfDecl(const QString& decl, bool counterKey, QString* type, int* size);

// The table as it stands; false with kErrNoTable when there is none.
bool ReadTable(sqlite3* db, const QString& name, TableModel* t, Error* err,
               const QString& schema = QStringLiteral("main"));
QString CreateTableSql(const TableModel& t, const QString& asName);
bool TableExists(sqlite3* db, const QString& name);

// Replaces the table `oldName` by `t` (columns copied by ColumnSpec::from), keeping its rows, its indexes
// whose columns remain and its autonumber counter. Runs in a savepoint: all or nothing.
int RebuildTable(sqlite3* db, const QString& oldName, const TableModel& t, Error* err);

// Runs CREATE / ALTER / DROP written in the older engine's dialect.
int RunDdl(sqlite3* db, const QString& sql, Error* err);
bool IsDdl(const QString& sql);

} // namespace jet::detail
