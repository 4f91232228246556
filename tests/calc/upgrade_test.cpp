// The upgrade ladder on project files of older schemas, and the load that makes them current bills.

#include "TestSupport.h"
#include "bill/BillOpen.h"
#include "calc/BillUpgrade.h"
#include "calc/mdlCalculate.h"
#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "db/mdlGlobal.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

using namespace upgradefx;

namespace {

QStringList AllSteps() {
    QStringList s;
    for (int t : UpgradeThresholds())
        s << QString::number(t);
    return s;
}

QStringList StepsFrom(int threshold) {
    QStringList s;
    for (int t : UpgradeThresholds())
        if (t >= threshold) s << QString::number(t);
    return s;
}

std::vector<std::string> Std(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        VersionNumber = 116000;
        UseConfig(dir_.path() + "/Config/");
    }
    void TearDown() override {
        CloseOld();
        ReleaseConfig();
    }

    QString Path(const QString& name) const { return dir_.file(name); }

    // An older project file made by the scripts, connected as the bill window connects to it: its connection
    // (also BillConnection) and its options store BillOptionsRecordset.
    void OpenOld(const QStringList& scripts) {
        CloseOld();
        MakeFile(Path("old.dvp"), scripts);
        Reopen();
    }
    void Reopen() {
        con_ = jet::Connection::Create();
        ASSERT_EQ(con_->Open(Path("old.dvp")), 0);
        BillConnection = con_;
        BillOptionsRecordset = jet::Recordset::Create();
        ASSERT_EQ(BillOptionsRecordset->Open("SELECT * FROM tblOptions", con_), 0);
    }
    void CloseOld() {
        BillOptionsRecordset.reset();
        BillConnection.reset();
        if (con_) con_->Close();
        con_.reset();
    }

    int Upgrade(QStringList* steps, CalcError* err = nullptr) {
        return UpgradeBill(con_, BillOptionsRecordset, steps, err);
    }

    bool RevisionDiffers() {
        return GetInfoValue(BillOptionsRecordset, "Revision").toString() != QString::number(VersionNumber);
    }

    // The bill window's load around the ladder: the ladder when the stored revision differs, the keys, the
    // bill in its sort order, and its numeric rates and the revision stamp when the revision still differs.
    int Load(QStringList* steps = nullptr) {
        if (RevisionDiffers()) {
            if (int rc = Upgrade(steps)) return rc;
        }
        AddPrimaryKeys(con_);
        HeadlessBillOpen bill;
        if (int rc = bill.Connect(Path("old.dvp"))) return rc;
        loadedRows_ = bill.cData()->RecordCount();
        if (RevisionDiffers()) {
            if (int rc = UpdateNetRateVals(bill.cData())) return rc;
            SetInfoValue(BillOptionsRecordset, "Revision", VersionNumber);
        }
        return 0;
    }

    void SetRevision(const QString& value) {
        ASSERT_EQ(con_->Execute("DELETE FROM tblOptions WHERE Name = 'Revision'"), 0);
        ASSERT_EQ(con_->Execute("INSERT INTO tblOptions ([Name],[Value]) VALUES ('Revision', ?)", {value}),
                  0);
        ASSERT_EQ(BillOptionsRecordset->Requery(), 0);
    }

    // The tables of a project made new by the program, each with its columns, sorted by name.
    QMap<QString, QStringList> NewBillSchema() {
        clsDBManagement cDBM;
        cDBM.CreateBill(Path("new.dvp"));
        jet::ConnectionPtr con = jet::Connection::Create();
        EXPECT_EQ(con->Open(Path("new.dvp")), 0);
        QMap<QString, QStringList> schema;
        for (const QString& t : jet::Catalog(con).Tables())
            schema[t] = Sorted(Columns(con, t));
        return schema;
    }

    // Every table and column of a new project is in the bill, of the same type; text sizes may differ only
    // where the ladder gives other sizes than a new file has.
    void ExpectCurrentSchema() {
        const QMap<QString, QStringList> expected = NewBillSchema();
        const jet::ConnectionPtr con = con_;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QStringList actual = Sorted(Columns(con, it.key()));
            // Lists copied by the ladder get their key from the load (tblPlots never does).
            if (QStringList{"tblPlots", "tblTypes", "tblSuppliers"}.contains(it.key()))
                actual.replaceInStrings("ItemID LONG", "ItemID COUNTER");
            actual.replaceInStrings("Notes TEXT 200", "Notes TEXT 250");
            if (it.key() == "tblWasteNames")
                actual.replaceInStrings("Description TEXT 50", "Description TEXT 250");
            EXPECT_EQ(Std(actual), Std(it.value())) << it.key().toStdString();
        }
    }

    testsupport::TempDir dir_;
    jet::ConnectionPtr con_;
    int loadedRows_ = 0;
};

TEST_F(UpgradeTest, RevisionZeroRunsEveryStepAndReachesTheCurrentSchema) {
    OpenOld(Rev0());
    QStringList steps;
    ASSERT_EQ(Upgrade(&steps), 0);
    EXPECT_EQ(Std(steps), Std(AllSteps() << "tblPlots"));
    ExpectCurrentSchema();

    const jet::ConnectionPtr con = con_;
    // Widened columns keep their values and end their tables.
    EXPECT_EQ(Columns(con, "tblWasteCalcs").last().toStdString(), "Calculation TEXT 255");
    EXPECT_EQ(Columns(con, "tblCalculations").last().toStdString(), "TimesIn TEXT 255");
    EXPECT_EQ(Std(Rows(con, "SELECT TimesIn FROM tblCalculations ORDER BY DimID")),
              Std({"1", "2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+2+10"}));
    // Step 10159 sets the percentages of every rate line to 0.
    EXPECT_EQ(Std(Rows(con, "SELECT Waste, Profits, Discount, Adjust FROM tblRates ORDER BY ItemID")),
              Std({"0|0|0|0", "0|0|0|0"}));
    // Old classification rows are numbered; missing lists come with their default rows or from the
    // configuration database.
    EXPECT_EQ(Std(Rows(con, "SELECT ItemID, Reference FROM tblElements ORDER BY ItemID")),
              Std({"1|1", "2|2A"}));
    EXPECT_EQ(Std(Rows(con, "SELECT Reference, Description FROM tblTrades ORDER BY ItemID")),
              Std({"A|Trade1", "B|Trade2", "C|Trade3", "D|Trade4"}));
    EXPECT_EQ(Rows(con, "SELECT * FROM tblBills").size(), 4);
    for (const char* table : {"tblPlots", "tblTypes", "tblSuppliers"})
        EXPECT_EQ(Std(Rows(con, QString("SELECT * FROM %1 ORDER BY ItemID").arg(table))),
                  Std(Rows(ConfigConnection, QString("SELECT * FROM %1 ORDER BY ItemID").arg(table))))
            << table;
    // The ladder leaves the stamping of the revision to the load.
    EXPECT_TRUE(Rows(con, "SELECT * FROM tblOptions WHERE Name = 'Revision'").isEmpty());
}

TEST_F(UpgradeTest, UpgradedFileRunsAgainHarmlesslyAndLoadsAsCurrentBill) {
    OpenOld(Rev0());
    QStringList steps;
    ASSERT_EQ(Upgrade(&steps), 0);
    const jet::ConnectionPtr con = con_;
    QMap<QString, QStringList> before;
    for (const QString& t : jet::Catalog(con).Tables())
        before[t] = Columns(con, t);
    const QStringList items = Rows(con, "SELECT * FROM tblMainData ORDER BY ItemID");

    // A load stopped before the stamp runs the ladder again: every addition is refused and passed over.
    steps.clear();
    ASSERT_EQ(Upgrade(&steps), 0);
    EXPECT_EQ(Std(steps), Std(AllSteps()));
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(Std(Columns(con, it.key())), Std(it.value())) << it.key().toStdString();
    EXPECT_EQ(jet::Catalog(con).Tables().size(), before.size());
    EXPECT_EQ(Std(Rows(con, "SELECT * FROM tblMainData ORDER BY ItemID")), Std(items));

    // The load: keys, sorted bill, numeric rates, and the stamp, after which nothing runs again.
    steps.clear();
    ASSERT_EQ(Load(&steps), 0);
    EXPECT_EQ(Std(steps), Std(AllSteps()));
    EXPECT_EQ(loadedRows_, 3);
    EXPECT_EQ(Std(Rows(con, "SELECT Value FROM tblOptions WHERE Name = 'Revision'")), Std({"116000"}));
    EXPECT_EQ(Std(Rows(con, "SELECT [Primary Code], NetRateVal FROM tblMainData ORDER BY ItemID")),
              Std({"A|0", "A.010|10.5", "A.020|0"}));
    ExpectCurrentSchema();

    CloseOld();
    Reopen();
    steps.clear();
    ASSERT_EQ(Load(&steps), 0);
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(UpgradeTest, StepsAboveTheStoredRevisionRun) {
    // Files that have at least what their revision says (the intermediate file has more than the lower
    // revisions: what it has already is passed over).
    const struct {
        const char* revision;
        const QStringList& scripts;
        QStringList steps;
    } cases[] = {
        {" 0 ", Rev0(), AllSteps() << "tblPlots"},
        {"10150", Rev110103(), StepsFrom(10159) << "tblPlots"}, // strictly above: 10150 itself is skipped
        {"10160", Rev110103(), StepsFrom(10161) << "tblPlots"},
        {"115500", Rev110103(), {"tblPlots"}},
        {"999999", Rev110103(), {"tblPlots"}}, // saved by a later version: no step, only the missing list
    };
    for (const auto& c : cases) {
        OpenOld(c.scripts);
        SetRevision(c.revision);
        QStringList steps;
        CalcError err;
        EXPECT_EQ(Upgrade(&steps, &err), 0) << c.revision << ": " << err.description.toStdString();
        EXPECT_EQ(Std(steps), Std(c.steps)) << c.revision;
        CloseOld();
    }
}

TEST_F(UpgradeTest, StepAfterDiscountZeroesTheRatesTypedBefore) {
    OpenOld(Rev110103());
    SetRevision("10150");
    ASSERT_EQ(Upgrade(nullptr), 0);
    EXPECT_EQ(Std(Rows(con_, "SELECT Adjust, Discount, Waste, Profits FROM tblRates")),
              Std({"0|0|0|0", "0|0|0|0"}));
}

TEST_F(UpgradeTest, RevisionThatIsNoNumberStopsBeforeAnyStep) {
    OpenOld(Rev0());
    SetRevision("new");
    QStringList steps;
    CalcError err;
    EXPECT_EQ(Upgrade(&steps, &err), 13);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(Columns(con_, "tblMainData").contains("Secondary Code TEXT 50"));
    // Without the options store the ladder stops with the error the load passes over.
    EXPECT_EQ(UpgradeBill(con_, nullptr, &steps), 91);
}

TEST_F(UpgradeTest, IntermediateRevisionRunsOnlyTheLaterSteps) {
    OpenOld(Rev110103());
    const jet::ConnectionPtr con = con_;
    QStringList steps;
    ASSERT_EQ(Upgrade(&steps), 0);
    EXPECT_EQ(Std(steps), Std(StepsFrom(112400) << "tblPlots"));
    ExpectCurrentSchema();
    // Rates typed after 10159 stay; the price-book copies get their new column; the side cast's line keeps
    // its calculation through the widening.
    EXPECT_EQ(Std(Rows(con, "SELECT Discount, Adjust, Waste FROM tblRates ORDER BY ItemID")),
              Std({"2|1|5", "2|1|2.5"}));
    EXPECT_EQ(Columns(con, "tblResources").last().toStdString(), "MCD DOUBLE");
    EXPECT_TRUE(Columns(con, "tblComposites").contains("MCD DOUBLE"));
    EXPECT_EQ(Std(Rows(con, "SELECT Calculation, Result FROM tblWasteCalcs")), Std({"2*(4+2)*2|24"}));
    // Lists the file had are not replaced.
    EXPECT_EQ(Std(Rows(con, "SELECT Description FROM tblTypes")), Std({"House Type A"}));
    EXPECT_EQ(Std(Rows(con, "SELECT Description FROM tblSuppliers")), Std({"Builders Merchant"}));

    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Std(Rows(con, "SELECT Value FROM tblOptions WHERE Name = 'Revision'")), Std({"116000"}));
}

TEST_F(UpgradeTest, OnlyTheMissingListIsCopied) {
    OpenOld(Rev110103());
    SetRevision("10160");
    ASSERT_EQ(con_->Execute("DROP TABLE tblSuppliers"), 0);
    ASSERT_EQ(Upgrade(nullptr), 0);
    EXPECT_EQ(Std(Rows(con_, "SELECT Description FROM tblTypes")), Std({"House Type A"}));
    EXPECT_EQ(Rows(con_, "SELECT * FROM tblSuppliers").size(),
              Rows(ConfigConnection, "SELECT * FROM tblSuppliers").size());
}

TEST_F(UpgradeTest, LevelFiveFontIsAddedToTheConfigurationOnce) {
    ASSERT_EQ(ConfigConnection->Execute("DELETE FROM tblBillFonts WHERE Level = 5"), 0);
    OpenOld(Rev0());
    ASSERT_EQ(Upgrade(nullptr), 0);
    CloseOld();
    OpenOld(Rev0());
    ASSERT_EQ(Upgrade(nullptr), 0);
    EXPECT_EQ(Std(Rows(ConfigConnection, "SELECT Level, Font, Size FROM tblBillFonts WHERE Level = 5")),
              Std({"5|Arial|10"}));
}

TEST_F(UpgradeTest, FailingStepIsUndoneAndEndsTheLadder) {
    OpenOld(Rev0());
    // The lists of step 10161 cannot be copied: that step's columns must not stay behind.
    ConfigFolder = dir_.path() + "/Missing/";
    QStringList steps;
    CalcError err;
    EXPECT_NE(Upgrade(&steps, &err), 0);
    EXPECT_FALSE(err.description.isEmpty());
    EXPECT_EQ(Std(steps), Std({"10108", "10136", "10147", "10150", "10159"}));
    const QStringList main = Columns(con_, "tblMainData");
    EXPECT_TRUE(main.contains("Trade TEXT 50"));
    EXPECT_FALSE(main.contains("Plot TEXT 50"));
    EXPECT_FALSE(jet::Catalog(con_).HasTable("tblTypes"));
}

TEST_F(UpgradeTest, ConfigurationFolderWithAQuote) {
    ReleaseConfig();
    UseConfig(dir_.path() + "/O'Brien/Config/");
    OpenOld(Rev0());
    SetRevision("115500");
    QStringList steps;
    CalcError err;
    ASSERT_EQ(Upgrade(&steps, &err), 0) << err.description.toStdString();
    EXPECT_EQ(Std(steps), Std({"tblPlots"}));
    EXPECT_EQ(Rows(con_, "SELECT * FROM tblPlots").size(),
              Rows(ConfigConnection, "SELECT * FROM tblPlots").size());
}

} // namespace
