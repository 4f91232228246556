#pragma once
// Translation of statements written in the older engine's dialect into SQLite's.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVector>

namespace jet::dialect {

// Another file that a statement names with IN '…'; attached for the statement under `alias` (the path is
// bound, never spliced into SQL).
struct Attachment {
    QString alias;
    QString path;
};

struct Translated {
    QString sql;                      // the statement in SQLite's dialect (for make-table: the SELECT part)
    QVector<Attachment> attachments;  // files to attach before running it, detach after
    QString makeTableTarget;          // SELECT … INTO: the table to create (may be "alias.table")
    bool ok = true;
    Error error;  // when !ok: the number and description to report
};

// Translates one DML statement (SELECT, INSERT, UPDATE, DELETE, SELECT … INTO). Data definition
// (CREATE/ALTER/DROP) is handled by the connection itself.
Translated Translate(const QString& jetSql);

// Runs a translated make-table statement on `db` (the attachments are already attached): creates the target
// with the source's declared column types where the source is one table, then copies the rows.
int RunMakeTable(sqlite3* db, const Translated& t, Error* err);

}  // namespace jet::dialect
