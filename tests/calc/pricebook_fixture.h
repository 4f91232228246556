#pragma once
// Bills and price books made by the program's own creators, in a temporary data folder with its own
// settings store and a small configuration database (the classification lists a new bill copies, and units).

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "FakeServices.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace pbfx {

using testsupport::Exec;
using testsupport::Open;

using testsupport::Rows;

// `columns`: "[Name] TYPE" or "[Name] TEXT size".
inline void Table(const jet::ConnectionPtr& con, const QString& table, const QStringList& columns) {
    ASSERT_EQ(CreateEmptyTable(con, table), 0) << table.toStdString();
    for (const QString& c : columns) {
        QStringList parts = c.split(' ');
        const short size = parts.size() == 3 ? short(parts.takeLast().toInt()) : 0;
        ASSERT_EQ(AddTableColumn(con, table, parts[0], parts[1], size), 0) << c.toStdString();
    }
}

// Records what the progress window (frmMsg) was asked to show, while it lives.
class RecordingProgress : public testsupport::FakeFeedbackWindows {
public:
    RecordingProgress() { Service<FeedbackWindows>::Install(this); }
    ~RecordingProgress() override { Service<FeedbackWindows>::Install(nullptr); }
    void ShowProgress(const QString& message, int percent, const os::RunStop*) override {
        if (!visible || messages.isEmpty() || messages.last() != message) messages << message;
        values << percent;
        visible = true;
    }
    void UnloadProgress() override { visible = false; }
    RecordingProgress(const RecordingProgress&) = delete;
    RecordingProgress& operator=(const RecordingProgress&) = delete;

    QStringList messages; // each message once while it stays up
    QList<int> values;
    bool visible = false;
};

class Env {
public:
    Env() {
        settings::SetStoreFolder(dir.file("settings"));
        DataFolder = dir.path() + "/";
        ConfigFolder = dir.path() + "/Config/";
        ConfigDbName = "config.dvc";
        ResetGlobals();
        QDir().mkpath(ConfigFolder);
        const QString config = ConfigFolder + ConfigDbName;
        EXPECT_TRUE(QFile::copy(Seed().config, config));
        ConfigConnection = Open(config);
        EXPECT_EQ(OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false), 0);
    }
    ~Env() {
        ResetGlobals();
        if (ConfigConnection) ConfigConnection->Close();
        ConfigConnection.reset();
        settings::SetStoreFolder({});
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    QString Path(const QString& name) const {
        const QString p = dir.file(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        return p;
    }

    // A new project made by CreateBill (once for the test program, then copied).
    QString NewBill(const QString& name) {
        const QString path = Path(name);
        EXPECT_TRUE(QFile::copy(Seed().bill, path)) << path.toStdString();
        return path;
    }

    // A resource library (CreateResLibrary) with the price-book tables the rate services read:
    // resources 1 Cement, 2 Sand, 3 Water, 40000 Fixings; composites 100 Mortar (1, 101, 2), 101 Wet mix
    // (2, 3) and 102 Loop (itself, 1).
    QString NewPriceBook(const QString& name, bool withComposites = true) {
        const QString path = Path(name);
        clsDBManagement().CreateResLibrary(path);
        jet::ConnectionPtr con = Open(path);
        Table(
            con, "tblResources",
            {"[ResID] LONG", "[Cat1] TEXT 50", "[Description] TEXT 255", "[Units] TEXT 10", "[Rate] DOUBLE"});
        for (const QVariantList& r : {QVariantList{1, "Materials", "Cement", "t", 120.0},
                                      QVariantList{2, "Materials", "Sand", "t", 30.0},
                                      QVariantList{3, "Materials", "Water", "m3", 2.5},
                                      QVariantList{40000, "Materials", "Fixings", "nr", 0.4}})
            Exec(con, "INSERT INTO tblResources (ResID, Cat1, Description, Units, Rate) VALUES (?,?,?,?,?)",
                 r);
        if (withComposites) {
            Table(con, "tblComposites",
                  {"[ResID] LONG", "[Description] TEXT 255", "[Units] TEXT 10", "[Rate] DOUBLE"});
            Table(con, "tblCompBuild",
                  {"[ItemID] COUNTER PRIMARY KEY", "[Did] LONG", "[sId] LONG", "[Composite] BIT",
                   "[Squant] DOUBLE"});
            for (const QVariantList& r :
                 {QVariantList{100, "Mortar", "m3", 80.0}, QVariantList{101, "Wet mix", "m3", 20.0},
                  QVariantList{102, "Loop", "nr", 1.0}})
                Exec(con, "INSERT INTO tblComposites (ResID, Description, Units, Rate) VALUES (?,?,?,?)", r);
            for (const QVariantList& r :
                 {QVariantList{100, 1, false}, QVariantList{100, 101, true}, QVariantList{100, 2, false},
                  QVariantList{101, 2, false}, QVariantList{101, 3, false}, QVariantList{102, 102, true},
                  QVariantList{102, 1, false}})
                Exec(con, "INSERT INTO tblCompBuild (Did, sId, Composite, Squant) VALUES (?,?,?,1)", r);
        }
        con->Close();
        return path;
    }

    testsupport::TempDir dir;

private:
    static void ResetGlobals() {
        PriceBookPath.clear();
        if (PriceBookConnection) PriceBookConnection->Close();
        PriceBookConnection.reset();
        UnitsRecordset.reset();
        RsTemp1.reset();
        CostPlanOn = false;
        testsupport::RemoveAppWindows();
        ClearErrorLines();
    }

    // A configuration database and a bill made from it, made once: creating files statement by statement
    // is slow.
    struct SeedFiles {
        testsupport::TempDir dir;
        QString config = dir.file("config.dvc");
        QString bill = dir.file("seed.dvp");
    };
    static const SeedFiles& Seed() {
        static SeedFiles* seed = [] {
            auto* s = new SeedFiles;
            MakeConfig(s->config);
            const QString folder = ConfigFolder, name = ConfigDbName;
            ConfigFolder = s->dir.path() + "/";
            ConfigDbName = "config.dvc";
            clsDBManagement().CreateBill(s->bill);
            ConfigFolder = folder;
            ConfigDbName = name;
            return s;
        }();
        return *seed;
    }

    // The classification lists a new bill copies (empty) and the units with their decimal places.
    static void MakeConfig(const QString& path) {
        ASSERT_EQ(CreateJetDatabase(path), 0);
        jet::ConnectionPtr con = Open(path);
        for (const char* t : {"tblElements", "tblLocations", "tblGroups", "tblBills", "tblTrades", "tblTypes",
                              "tblSuppliers", "tblPlots"})
            Table(con, t, {"[ItemID] LONG", "[Reference] TEXT 50", "[Description] TEXT 255"});
        Table(con, "tblUnits", {"[Units] TEXT 10", "[Dims] INTEGER", "[DP] INTEGER"});
        for (const QVariantList& u : {QVariantList{"m2", 2, 2}, QVariantList{"nr", 1, 0},
                                      QVariantList{"%", 1, 2}, QVariantList{"m", 1, 0}})
            Exec(con, "INSERT INTO tblUnits (Units, Dims, DP) VALUES (?,?,?)", u);
        con->Close();
    }
};

} // namespace pbfx
