#pragma once
// Translation of statements written in the older engine's dialect into SQLite's.
//
// What is translated (and nothing else): SELECT TOP n (LIMIT n); DELETE * FROM; SELECT … INTO t (make-table,
// run by RunMakeTable); IN 'file' / IN "file" after a table name (the file attached for the statement);
// True / False (-1 / 0; "col = True" tests for any non-zero value); [table.column] in one bracket; tbl!col;
// #yyyy-m-d# date literals; "…" text literals; calls of Left and Right (SQLite reads both as join words).
// Columns that are operands of + - * / are read through jetnum(), so that texts holding numbers ("12,5")
// take part in arithmetic as numbers. A literal written into a column by SET or VALUES whose stored form
// depends on the column's type goes through jetcol(), which reads the type when the statement runs: a
// quoted number into a number column is the number ('12,5' stores 12.5, '' stores Null), a bare number
// with decimals into a text column is stored as the engine stored it ("10", "2,5"). Text literals and
// [bracketed names] keep their value. A file named after IN may hold an apostrophe written once
// (/home/o'brien/…) or doubled. One statement only: text after a ";" is refused, as the engine refused it.
//
// With the database handle, also what needs the schema at translation: INSERT INTO t SELECT * matches the
// columns by name, a file named by IN must exist, and IN naming the handle's own file refers to it instead
// of attaching it again.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariantList>
#include <QVector>

struct sqlite3;

namespace jet::dialect {

// Another file that a statement names with IN '…'; attached for the statement under `alias` (the path is
// bound, never spliced into SQL).
struct Attachment {
    QString alias;
    QString path;
};

struct Translated {
    QString sql;                     // the statement in SQLite's dialect (for make-table: the SELECT part)
    QVector<Attachment> attachments; // files to attach before running it, detach after
    QString makeTableTarget;         // SELECT … INTO: the table to create, "alias.table" in another file
    bool ok = true;
    Error error;           // when !ok: the number and description to report
    int boundLiterals = 0; // TranslateShaped: the literals written as ?1 … ?n, bound from Shape::values
};

// The literals of a writing statement (UPDATE, DELETE, INSERT without "?" of its own) that can be bound as
// parameters rather than written into the text, so that statements differing only in them share one
// translation and one prepared statement.
struct Shape {
    QString key;         // the same for statements that differ only in those literals (of the same kind)
    QVariantList values; // the literals' values in order; empty when none is bound
};
// False when the text cannot be read (Translate says why).
bool ShapeOf(const QString& jetSql, Shape* out);
// As Translate, with the literals of ShapeOf written as ?1 … ?n (boundLiterals); when they cannot all be
// bound, none is.
Translated TranslateShaped(const QString& jetSql, sqlite3* db = nullptr);

// Translates one DML statement (SELECT, INSERT, UPDATE, DELETE, SELECT … INTO). Data definition
// (CREATE/ALTER/DROP) is handled by the connection itself. `db`, when given, is the handle the statement
// will run on; it is only read (the schema, its file name).
Translated Translate(const QString& jetSql, sqlite3* db = nullptr);

// Runs a translated make-table statement on `db` (the attachments are already attached), with `params` bound
// to its placeholders: creates the target with the source's declared column types, then copies the rows;
// all or nothing. Each step prepares exactly one statement. A target that exists
// already is an error (kErrStatement), as it was for the older engine. With `key`, the target is made keyed
// by those columns as ALTER TABLE … ADD PRIMARY KEY would leave it (the same definition, the same schema
// text), without the rebuild that statement costs.
int RunMakeTable(sqlite3* db, const Translated& t, const QVariantList& params, Error* err,
                 const QStringList& key = {});

} // namespace jet::dialect
