#pragma once
// Files of the upgrade and cost-plan tests, made by running scripts of statements through the program's
// database layer: older project files from tests/fixtures/, and a configuration database from the script
// the build makes the shipped one from.

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Jet.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace upgradefx {

// The statements of a script: each ends with ";" outside quoted texts; lines starting with "--" are comments.
inline QStringList Statements(const QString& script) {
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (const QString& line : script.split('\n')) {
        if (!inQuote && line.trimmed().startsWith("--")) continue;
        for (const QChar ch : line) {
            if (ch == '\'') inQuote = !inQuote;
            if (ch == ';' && !inQuote) {
                if (!current.trimmed().isEmpty()) statements << current.trimmed();
                current.clear();
            } else {
                current += ch;
            }
        }
        current += '\n';
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

inline QString SourceFile(const QString& relative) {
    return QDir(testsupport::SourceDir()).filePath(relative);
}

// Runs the script files (paths from the repository's top folder) on `con`, stopping at the first failure.
inline void RunScripts(const jet::ConnectionPtr& con, const QStringList& scripts) {
    for (const QString& name : scripts) {
        QFile file(SourceFile(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
        for (const QString& sql : Statements(QString::fromUtf8(file.readAll())))
            ASSERT_EQ(con->Execute(sql), 0) << name.toStdString() << ": " << sql.toStdString() << "\n  "
                                            << con->LastError().description.toStdString();
    }
}

// A new database file at `path` made by the scripts.
inline void MakeFile(const QString& path, const QStringList& scripts) {
    QFile::remove(path);
    ASSERT_EQ(jet::CreateDatabase(path), 0) << path.toStdString();
    jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0) << path.toStdString();
    RunScripts(con, scripts);
    con->Close();
}

inline const QStringList& Rev0() {
    static const QStringList s = {"tests/fixtures/bill_rev0.sql"};
    return s;
}
inline const QStringList& Rev110103() {
    static const QStringList s = {"tests/fixtures/bill_rev0.sql", "tests/fixtures/bill_rev110103.sql"};
    return s;
}

// A configuration database in `folder` (ending in "/"), made from data/config.sql; ConfigFolder,
// ConfigDbName and ConfigConnection point at it.
inline void UseConfig(const QString& folder) {
    // Made once for the test program, copied for each test.
    static testsupport::TempDir made;
    static const QString seed = [] {
        const QString path = made.file("config.dvc");
        MakeFile(path, {"data/config.sql"});
        return path;
    }();
    QDir().mkpath(folder);
    QFile::remove(folder + "config.dvc");
    ASSERT_TRUE(QFile::copy(seed, folder + "config.dvc"));
    ConfigFolder = folder;
    ConfigDbName = "config.dvc";
    ConfigConnection = jet::Connection::Create();
    ASSERT_EQ(ConfigConnection->Open(ConfigFolder + ConfigDbName), 0);
}

inline void ReleaseConfig() {
    if (ConfigConnection) ConfigConnection->Close();
    ConfigConnection.reset();
    ConfigFolder.clear();
    ConfigDbName.clear();
}

using testsupport::Rows;

using testsupport::Columns;

inline QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace upgradefx
