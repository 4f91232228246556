#pragma once
// The large project the bill benchmarks open: `items` measured items with 5 dimension rows and 3 rate lines
// each, made by the program's own creator and filled straight through SQLite. Every stored value agrees with
// its text, so the open's calculation check rewrites nothing; the items are stored out of code order, so the
// sort does work.

#include "BenchSupport.h"
#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace billbench {

using bench::Die;

inline void Fill(sqlite3* db, const char* sql, int rows,
                 const std::function<void(sqlite3_stmt*, int)>& bind) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    for (int i = 0; i < rows; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

inline void Text(sqlite3_stmt* st, int col, const QString& text) {
    const QByteArray b = text.toUtf8();
    sqlite3_bind_text(st, col, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// The progress and warnings windows of a run, shown to nobody: warnings are closed as soon as they show.
struct SilentWarnings : FeedbackWindows {
    void ShowProgress(const QString&, int, const os::RunStop*) override {}
    void UnloadProgress() override {}
    void AddWarningLine(const QString&) override {}
    WarningsAnswer ShowWarnings() override {
        WarningsPending = false;
        return WarningsAnswer::Close;
    }
    void ShowWarningsWithoutCancel() override {}
};

// A printer template made by the program's own creator, opened: levels, and letters, description, quantity,
// units, rate and the extension in whole units and hundredths at their columns. The caller adds the rest.
inline jet::ConnectionPtr NewBillTemplate(const QString& path) {
    clsDBManagement cDBM;
    QObject::connect(
        &cDBM, &clsDBManagement::ClassError,
        [](int, const QString& d, const QString&, const QString&) { Die("CreateTemplate: " + d); });
    cDBM.CreateTemplate(path);
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) Die(con->LastError().description);
    for (int level = 0; level <= 5; ++level)
        bench::Exec(
            con,
            "INSERT INTO Levels ([Level], FontName, FontSize, Indent, Bold, Italics, Underline, Caps, "
            "LinesBefore, LinesAfter) VALUES (?, 'Arial', 10, 0, ?, 0, 0, 0, ?, 0)",
            {level, level < 4 ? -1 : 0, level < 4 ? 1 : 0});
    bench::Exec(con, "INSERT INTO ColContents (Name, [Value]) VALUES ('1', 'Letters - Upper Case'), "
                     "('2', 'Description'), ('3', 'Quantity'), ('4', 'Units'), ('5', 'Rate'), "
                     "('7', 'ExtCostMajor'), ('8', 'ExtCostMinor')");
    bench::Exec(con, "INSERT INTO Columns (Name, [Value]) VALUES ('1', '1.2'), ('2', '2'), ('3', '13.5'), "
                     "('4', '14'), ('5', '16.5'), ('7', '18.6'), ('8', '19.6')");
    return con;
}

inline void MakeBill(const QString& path, int items) {
    clsDBManagement cDBM;
    QObject::connect(&cDBM, &clsDBManagement::ClassError,
                     [](int, const QString& d, const QString&, const QString&) { Die("CreateBill: " + d); });
    cDBM.CreateBill(path);
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) Die(con->LastError().description);
    sqlite3* db = con->Handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    static const char* const kUnits[] = {"m", "m2", "m3", "nr"};
    Fill(db,
         "INSERT INTO tblMainData (ItemID, UID, [Primary Code], [Level], Description, Units, Quantity, "
         "[Actual Quantity], [Net Rate], NetRateVal) VALUES (?,0,?,5,?,?,?,?,?,?)",
         items, [](sqlite3_stmt* st, int i) {
             sqlite3_bind_int(st, 1, i + 1);
             // Stored out of code order, so the sort does work.
             const int k = (i * 7919) % 20000;
             Text(st, 2, QString("A%1.%2").arg(k / 100).arg(k % 100, 3, 10, QChar('0')));
             Text(st, 3, QString("Item %1: blockwork in cement mortar, fair faced one side").arg(i));
             Text(st, 4, kUnits[i % 4]);
             Text(st, 5, "45");
             Text(st, 6, "45");
             Text(st, 7, QString::number(10 + i % 90) + ".50");
             sqlite3_bind_double(st, 8, 10 + i % 90 + 0.5);
         });
    Fill(db,
         "INSERT INTO tblCalculations (ItemID, TimesIn, TimesInVal, A, B, C, OrderNo) VALUES (?,?,?,?,?,?,?)",
         items * 5, [](sqlite3_stmt* st, int r) {
             const int k = r % 5; // five rows of (k+1) x 2 x 1.5 x 1 make 45
             sqlite3_bind_int(st, 1, r / 5 + 1);
             Text(st, 2, k == 4 ? QString("2+3") : QString::number(k + 1));
             sqlite3_bind_double(st, 3, k + 1);
             sqlite3_bind_double(st, 4, 2);
             sqlite3_bind_double(st, 5, 1.5);
             sqlite3_bind_double(st, 6, 1);
             sqlite3_bind_int(st, 7, k + 1);
         });
    Fill(db,
         "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, Units, BuyRate, SupplyQuant) "
         "VALUES (?,?,?,?,?,?,1)",
         items * 3, [](sqlite3_stmt* st, int r) {
             sqlite3_bind_int(st, 1, r / 3 + 1);
             sqlite3_bind_int(st, 2, r % 50 + 1);
             Text(st, 3, "Resource " + QString::number(r % 50));
             sqlite3_bind_double(st, 4, 0.25);
             Text(st, 5, "hr");
             sqlite3_bind_double(st, 6, 18.5);
         });
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    con->Close();
}

// The rate work table every report run rebuilds first, made by plain SQLite on the bill at `path`: the
// resource lines copied, the composite lines read (the generated bill has no build-up to explode them into)
// and the three indexes, in one transaction.
inline void PlainRateRebuild(const QString& path) {
    sqlite3* db = bench::OpenAsProgram(path);
    bench::RawExec(db, "BEGIN");
    bench::RawExec(db, "DROP TABLE IF EXISTS tblRatesTemp");
    bench::RawExec(db, "CREATE TABLE tblRatesTemp AS SELECT * FROM tblRates WHERE Composite = 0");
    sqlite3_stmt* st = nullptr;
    bench::Prepare(db, "SELECT * FROM tblRates WHERE Composite <> 0", &st);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    for (const char* column : {"ResID", "ItemID", "BillID"})
        bench::RawExec(db, std::string("CREATE INDEX ix_tblRatesTemp_") + column + " ON tblRatesTemp (" +
                               column + ")");
    bench::RawExec(db, "COMMIT");
    sqlite3_close(db);
}

// A data folder for the benchmark in `dir`: the settings store, the Config folder with a copy of the seed
// configuration database, opened as ConfigConnection.
inline void PrepareDataFolder(const QString& dir, const QString& seed) {
    settings::SetStoreFolder(dir);
    DataFolder = dir + "/";
    QDir(dir).mkpath("Config");
    ConfigFolder = DataFolder + "Config/";
    ConfigDbName = "config.dvc";
    if (!QFile::exists(seed)) Die("no configuration database at " + seed);
    if (!QFile::copy(seed, ConfigFolder + ConfigDbName)) Die("cannot copy the configuration database");
    QFile(ConfigFolder + ConfigDbName).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (OpenConnection(ConfigConnection, ConfigFolder + ConfigDbName, QString()) != 0) Die(LastErrorText);
    VersionNumber = 116000;
}

} // namespace billbench
