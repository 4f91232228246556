/*
 * Opens databases and recordsets, and builds and runs the SQL that creates tables and adds or
 * resizes columns. Failures come back as numbers. The open helpers also leave the words in the
 * shared LastErrorText, while some schema steps store their number in LastDbResult. Column text
 * comes from one builder, so new tables and added columns are spelled alike. Names and type words
 * go into the SQL as given, so callers bracket names that need it.
 */
#include "db/Lib1.h"

#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"

#include <QFile>

namespace {

QString Unbracketed(const QString& name) {
    // "[Item No]" gives "Item No"; a name without both brackets is only trimmed.
    const QString t = name.trimmed();
    return t.startsWith('[') && t.endsWith(']') ? t.mid(1, t.size() - 2) : t;
}

void ShowChangeFieldSizeError(int number, const QString& description) {
    ui::MsgBox(QString::number(number) + "\n" + description + "\n" + "Change Field Size Routine",
               ui::vbCritical | ui::vbOKOnly);
}

} // namespace

int OpenConnection(jet::ConnectionPtr& con, const QString& path, const QString& password) {
    // The caller's pointer is replaced before the open is tried, so after a failure it holds a
    // new, unopened connection, not the previous one.
    con = jet::Connection::Create();
    const int rc = con->Open(path, password);
    // Written only on failure: after a success the text may still be that of an earlier error, so
    // test the result first.
    if (rc != 0) LastErrorText = con->LastError().description;
    return rc;
}

int OpenReadConnection(jet::ConnectionPtr& con, const QString& path) {
    con = jet::Connection::Create();
    const int rc = con->OpenReadOnly(path);
    if (rc != 0) LastErrorText = con->LastError().description;
    return rc;
}

int OpenRecordset(jet::RecordsetPtr& rs, const jet::ConnectionPtr& con, const QString& source,
                  bool readOnly) {
    rs = jet::Recordset::Create();
    const int rc = rs->Open(source, con, readOnly);
    if (rc != 0) LastErrorText = rs->LastError().description;
    return rc;
}

QString ColumnDefinitionSql(const QString& column, const QString& typeWord, short size) {
    QString sql = column + " " + typeWord;
    // A size of 0 means none is written: "[Name]", "TEXT", 50 gives "[Name] TEXT (50)", with 0
    // just "[Name] TEXT".
    if (size != 0) sql += " (" + QString::number(size) + ")";
    return sql;
}

QString AddTableColumnSql(const QString& table, const QString& column, const QString& typeWord, short size) {
    return "ALTER TABLE " + table + " ADD COLUMN " + ColumnDefinitionSql(column, typeWord, size);
}

int AddTableColumn(const jet::ConnectionPtr& con, const QString& table, const QString& column,
                   const QString& typeWord, short size) {
    if (!con) return jet::kErrObjectClosed;
    return con->Execute(AddTableColumnSql(table, column, typeWord, size));
}

int CreateEmptyTable(const jet::ConnectionPtr& con, const QString& table) {
    if (!con) return jet::kErrObjectClosed;
    return con->Execute("CREATE TABLE " + table);
}

QString CreateTableSql(const QString& table, const QList<TableColumn>& columns) {
    QStringList definitions;
    for (const TableColumn& c : columns)
        definitions << ColumnDefinitionSql(QString::fromLatin1(c.name), QString::fromLatin1(c.type), c.size);
    return "CREATE TABLE " + table + " (" + definitions.join(", ") + ")";
}

int CreateTableWithColumns(const jet::ConnectionPtr& con, const QString& table,
                           const QList<TableColumn>& columns) {
    if (!con) return jet::kErrObjectClosed;
    return con->Execute(CreateTableSql(table, columns));
}

void CreateOptionsTable(const jet::ConnectionPtr& con) {
    LastDbResult = CreateTableWithColumns(
        con, QStringLiteral("tblOptions"),
        {{"[ItemID]", "COUNTER PRIMARY KEY"}, {"[Name]", "TEXT", 50}, {"[Value]", "TEXT", 255}});
}

int CreateJetDatabase(const QString& path, int /*engineType: one file format here*/) {
    return jet::CreateDatabase(path);
}

// Resizes by replacement: a text column "temp" of the new size is added, filled from the old
// column, and renamed to the old name once that is dropped. The result is a TEXT column whatever
// the old type was.
void ChangeFieldSize(const jet::ConnectionPtr& con, const QString& table, const QString& column, short size) {
    if (!con || !con->IsOpen()) {
        ShowChangeFieldSizeError(jet::kErrObjectClosed,
                                 "Operation is not allowed when the object is closed.");
        return;
    }
    jet::Catalog catalog(con);
    // The steps belong together: a failure part-way leaves the table as it was, not without its column.
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) {
        ShowChangeFieldSizeError(con->LastError().number, con->LastError().description);
        return;
    }
    LastDbResult = AddTableColumn(con, table, "[temp]", "TEXT", size);
    int rc = con->Execute("UPDATE " + table + " SET temp = " + column);
    if (rc == 0) rc = con->Execute("ALTER TABLE " + table + " DROP Column " + column);
    // Copied before the rollback uses the same connection; it belongs to whichever statement ran
    // last.
    jet::Error err = con->LastError();
    if (rc == 0) {
        // The catalog is given bare names, unlike the SQL above, and reports its failure itself,
        // not through the connection.
        rc = catalog.RenameColumn(Unbracketed(table), "temp", Unbracketed(column));
        err = catalog.LastError();
    }
    if (rc != 0) {
        tx.Rollback();
        ShowChangeFieldSizeError(err.number, err.description);
        return;
    }
    if (tx.Commit() != 0) ShowChangeFieldSizeError(con->LastError().number, con->LastError().description);
}

int TryDeleteFile(const QString& path) {
    // An open database is never deleted from under its connections.
    if (path.isEmpty() || jet::IsFileInUse(path)) return 1;
    // Removing a file that does not exist also gives 1.
    return QFile::remove(path) ? 0 : 1;
}

bool TableExists(const QString& table, const jet::ConnectionPtr& con) {
    // A missing or closed connection also gives false, so false alone does not prove the table is
    // absent.
    if (!con || !con->IsOpen()) return false;
    return jet::Catalog(con).HasTable(table);
}
