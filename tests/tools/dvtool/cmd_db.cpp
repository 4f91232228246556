// Looking into a database file: its tables and columns, and one statement run through the database layer.

#include "DvTool.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Jet.h"
#include "platform/jet/JetDialect.h"

#include <QDateTime>

namespace {

// Builds the declared type as one text, such as "TEXT (50) PRIMARY KEY". A size of 0 means none
// was declared and leaves the brackets out.
QString TypeText(const jet::ColumnInfo& c) {
    QString t = c.type;
    if (c.size) t += " (" + QString::number(c.size) + ")";
    if (c.primaryKey) t += " PRIMARY KEY";
    return t;
}

// One value on one line: Null as nothing, tabs and line breaks escaped.
QString CellText(const QVariant& v) {
    // An invalid variant is how Null arrives here, so Null and an empty text print alike.
    if (!v.isValid()) return {};
    QString s;
    if (v.typeId() == QMetaType::QDateTime)
        s = v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    else if (v.typeId() == QMetaType::Double)
        s = QString::number(v.toDouble(), 'g', 15);
    else
        s = v.toString();
    // The backslash has to be doubled first. Done later, it would also double the ones added for
    // tabs and line breaks, and a real tab could no longer be told from a typed backslash and t.
    return s.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
}

// Decides between opening a recordset and plain execution. A SELECT that makes a table also begins
// with SELECT but yields no rows, so the translated statement is asked for its target. Other
// statements are settled by their first word and are not translated here.
bool ReturnsRows(const QString& sql) {
    return sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive) &&
           jet::dialect::Translate(sql).makeTableTarget.isEmpty();
}

} // namespace

// Reads only the catalogue, not the rows. Each table name stands at the margin with its columns
// indented below it.
DV_COMMAND(tables, "tables FILE", "lists each table of FILE with its columns and their declared types") {
    if (args.size() != 1) {
        err << "usage: dvtool tables FILE\n";
        return 2;
    }
    jet::ConnectionPtr con;
    if (OpenConnection(con, args[0], QString()) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    jet::Catalog cat(con);
    for (const QString& table : cat.Tables()) {
        out << table << "\n";
        for (const jet::ColumnInfo& c : cat.Columns(table))
            out << "    " << c.name << "  " << TypeText(c) << "\n";
    }
    return 0;
}

// Takes one of two paths: statements without rows are executed and print nothing on success, while
// the others are opened as a recordset and listed. Exit codes are 2 for bad arguments and 1 for a
// database error, whose text goes to err.
DV_COMMAND(
    sql, "sql FILE \"STATEMENT\"",
    "runs one statement on FILE through the database layer; a SELECT prints its rows tab-separated under "
    "a header line") {
    if (args.size() != 2) {
        err << "usage: dvtool sql FILE \"STATEMENT\"\n";
        return 2;
    }
    jet::ConnectionPtr con;
    if (OpenConnection(con, args[0], QString()) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    const QString& sql = args[1];
    if (!ReturnsRows(sql)) {
        if (con->Execute(sql) != 0) {
            err << con->LastError().number << " " << con->LastError().description << "\n";
            return 1;
        }
        return 0;
    }
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, con, sql, true) != 0) {
        err << rs->LastError().number << " " << LastErrorText << "\n";
        return 1;
    }
    QStringList line;
    // The header comes from the fields and not from a row, so a SELECT that finds nothing still
    // prints its column names.
    for (int i = 0; i < rs->FieldCount(); ++i)
        line << rs->FieldName(i);
    out << line.join('\t') << "\n";
    for (; !rs->Eof(); rs->MoveNext()) {
        line.clear();
        for (int i = 0; i < rs->FieldCount(); ++i)
            line << CellText(rs->Value(i));
        out << line.join('\t') << "\n";
    }
    return 0;
}
