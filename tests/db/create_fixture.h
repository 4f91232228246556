#pragma once
// Helpers of the document-creation, lookup and Save As tests: a private copy of the seed configuration
// database, and the tables, columns and rows of a file as plain texts.

#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Jet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace createfx {

// Lists compared as standard strings, so that a failure prints them readably.
inline std::vector<std::string> Std(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}
#define EXPECT_LIST_EQ(a, b) EXPECT_EQ(::createfx::Std(a), ::createfx::Std(b))

// The seed the build makes in bin/; found from the test program's own folder (tests/db) when the build
// folder is not given in DV_BINARY_DIR.
inline QString SeedConfig() {
    const QString root = testsupport::BinaryDir().isEmpty()
                             ? QDir(QCoreApplication::applicationDirPath()).filePath("../..")
                             : testsupport::BinaryDir();
    return QDir::cleanPath(QDir(root).filePath("bin/config.dvc"));
}

// Copies the seed configuration database into `dir` and points ConfigFolder and ConfigDbName at the copy.
inline QString UseConfigCopy(const QString& dir) {
    const QString copy = QDir(dir).filePath("config.dvc");
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(SeedConfig(), copy))
        << "no seed configuration database at " << SeedConfig().toStdString();
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ConfigFolder = dir + "/";
    ConfigDbName = "config.dvc";
    return copy;
}

inline jet::ConnectionPtr Open(const QString& path) {
    jet::ConnectionPtr con = jet::Connection::Create();
    EXPECT_EQ(con->Open(path), 0) << path.toStdString() << ": " << con->LastError().description.toStdString();
    return con;
}

inline QStringList SortedTables(const jet::ConnectionPtr& con) {
    QStringList t = jet::Catalog(con).Tables();
    t.sort();
    return t;
}

// A type word as the creators pass it, in the one spelling each type has ("INTEGER" and "LONG" are one
// type, so are "BIT" and "YESNO").
inline QString TypeOf(QString word) {
    word = word.toUpper();
    if (word.startsWith("COUNTER")) return "COUNTER";
    if (word == "INTEGER" || word == "LONG") return "LONG";
    if (word == "YESNO" || word == "BIT") return "BIT";
    return word;
}

// Columns in their order, each "Name TYPE" or "Name TEXT size".
inline QStringList Columns(const jet::ConnectionPtr& con, const QString& table) {
    QStringList out;
    for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(table)) {
        const QString type = TypeOf(c.type);
        out << (type == "TEXT" ? QString("%1 TEXT %2").arg(c.name).arg(c.size) : c.name + " " + type);
    }
    return out;
}

// The expected list, written "Name TYPE [size]" with the creators' type words.
inline QStringList Expect(const QStringList& spec) {
    QStringList out;
    for (const QString& s : spec) {
        QStringList parts = s.split(' ');
        QString size;
        if (parts.size() > 1 && parts.last().toInt() > 0) size = parts.takeLast();
        const QString type = TypeOf(parts.takeLast());
        out << (size.isEmpty() ? parts.join(' ') + " " + type : parts.join(' ') + " TEXT " + size);
    }
    return out;
}

// The rows of a query, each row's fields joined by "|" (Null as "<null>").
inline QStringList Rows(const jet::ConnectionPtr& con, const QString& sql) {
    QStringList out;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    EXPECT_EQ(rs->Open(sql, con, true), 0)
        << sql.toStdString() << ": " << rs->LastError().description.toStdString();
    if (!rs->IsOpen()) return out;
    while (!rs->Eof()) {
        QStringList fields;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Value(i);
            fields << (v.isNull() ? QString("<null>") : v.toString());
        }
        out << fields.join('|');
        rs->MoveNext();
    }
    return out;
}

inline QStringList Rows(const QString& path, const QString& sql) {
    return Rows(Open(path), sql);
}

inline const QStringList& ClassificationTables() {
    static const QStringList t = {"tblElements", "tblLocations", "tblGroups",    "tblBills",
                                  "tblTrades",   "tblTypes",     "tblSuppliers", "tblPlots"};
    return t;
}

} // namespace createfx
