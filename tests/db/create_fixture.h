#pragma once
// Helpers of the document-creation, lookup and Save As tests: a private copy of the seed configuration
// database, and the tables, columns and rows of a file as plain texts.

#include "DbTestSupport.h"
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

using testsupport::SeedConfig;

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

using testsupport::TypeOf;

using testsupport::Columns;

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

using testsupport::Rows;

inline QStringList Rows(const QString& path, const QString& sql) {
    return Rows(Open(path), sql);
}

inline const QStringList& ClassificationTables() {
    static const QStringList t = {"tblElements", "tblLocations", "tblGroups",    "tblBills",
                                  "tblTrades",   "tblTypes",     "tblSuppliers", "tblPlots"};
    return t;
}

} // namespace createfx
