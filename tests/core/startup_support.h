#pragma once
// Helpers of the start-up, recent-files and update-check tests: an ending of the program that a test can
// catch, a configuration database made by the program's own layer, and the globals put back between tests.

#include "FakeServices.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace startuptest {

struct ProgramEnded {
    int code;
};

// While it lives, EndProgram throws ProgramEnded instead of ending the test program.
class CatchEnd {
    testsupport::ThrowingProgramEnding<ProgramEnded> ending_;
    testsupport::Installed<ProgramEnding> installed_{&ending_};
};

inline void CloseConfig() {
    UnitsRecordset.reset();
    ConfigInfoRecordset.reset();
    if (ConfigConnection) ConfigConnection->Close();
    ConfigConnection.reset();
}

// A configuration database with a unit table ("m2" with 2 dimensions, "Item" with 3) or none at all;
// `tables` are further tables made as name/value tables.
inline void MakeConfigDb(const QString& path, bool withUnits = true, const QStringList& tables = {}) {
    ASSERT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con;
    ASSERT_EQ(OpenConnection(con, path, QString()), 0);
    if (withUnits) {
        ASSERT_EQ(CreateEmptyTable(con, "tblUnits"), 0);
        ASSERT_EQ(AddTableColumn(con, "tblUnits", "[Units]", "TEXT", 50), 0);
        ASSERT_EQ(AddTableColumn(con, "tblUnits", "[Dims]", "INTEGER", 0), 0);
        ASSERT_EQ(con->Execute("INSERT INTO tblUnits (Units, Dims) VALUES ('m2', 2)"), 0);
        ASSERT_EQ(con->Execute("INSERT INTO tblUnits (Units, Dims) VALUES ('Item', 3)"), 0);
    }
    for (const QString& t : tables) {
        ASSERT_EQ(CreateEmptyTable(con, t), 0);
        ASSERT_EQ(AddTableColumn(con, t, "[Name]", "TEXT", 50), 0);
        ASSERT_EQ(AddTableColumn(con, t, "[Value]", "TEXT", 255), 0);
    }
    con->Close();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Puts back what the tests change: the settings store, the program folder, the installed windows and the
// globals.
class CleanState {
public:
    explicit CleanState(const QString& settingsFolder) {
        settings::SetStoreFolder(settingsFolder);
        Reset();
    }
    ~CleanState() {
        Reset();
        settings::SetStoreFolder({});
    }

private:
    static void Reset() {
        CloseConfig();
        ReleaseSingleInstance();
        SetProgramFolder({});
        testsupport::RemoveAppWindows();
        MainActiveBar = nullptr;
        MRUList.fill(QString());
        DataFolder.clear();
        ConfigFolder.clear();
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        CurrentTemplatePath.clear();
    }
};

} // namespace startuptest
