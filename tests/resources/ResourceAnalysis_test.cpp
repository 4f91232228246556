// The bill's rate work table: resource lines copied, composite lines exploded into their resources.

#include "ResourcesFixture.h"
#include "platform/ui/ScriptedAnswers.h"
#include "rates/clsGeneral.h"
#include "resources/ResourceAnalysis.h"

#include <limits>
#include <string>

namespace {

using namespace resfx;

struct TempRatesTest : ::testing::Test {
    testsupport::TempDir dir;
    jet::ConnectionPtr con = NewProject(dir.file("job.dvp"));

    ~TempRatesTest() override { rsCompositeRates.reset(); }

    int Rebuild() {
        const int rc = SetupTempRates(con);
        EXPECT_TRUE(rc != 0 || LastErrorText.isEmpty()) << LastErrorText.toStdString();
        return rc;
    }
};

TEST_F(TempRatesTest, CompositeLinesExplodeIntoTheirResourcesWithQuantitiesMultiplied) {
    Resource(con, 1, "Cement", 12, 4, 10, 33); // R, with a waste of its own
    Resource(con, 2, "O'Brien's sand", 5, 1);  // S's name clash with resource 2 is harmless
    Composite(con, 5);                         // K
    Composite(con, 6);                         // S
    Build(con, 5, 1, 4);
    Build(con, 5, 6, 2, true);
    Build(con, 6, 1, 0.5);
    const qint32 k = RateLine(con, 70, 5, 3, true, 25);
    RateLine(con, 71, 2, 2, false); // a resource line, copied as it stands
    ASSERT_EQ(Rebuild(), 0);
    // Each row keeps its resource's own percentages (waste 33); the line's own waste of 25 is in the
    // quantity it pays for: 3 x 1.25 x 4 directly, 2 x 3 x 1.25 x 0.5 through S.
    EXPECT_EQ(
        TempRows(con, "ReqQuantity DESC"),
        QStringList({QString("70|1|%1|Mat|Gen|Bulk|Cement|t|15|4|12|1|33|10|2|Acme|C1|0").arg(k),
                     QString("70|1|%1|Mat|Gen|Bulk|Cement|t|3.75|4|12|1|33|10|2|Acme|C1|0").arg(k),
                     "71|2|" + QString::number(k + 1) +
                         "|<null>|<null>|<null>|line|<null>|2|1|10|<null>|<null>|0|<null>|<null>|<null>|0"}));
    EXPECT_EQ(LastDbResult, 0);
    ASSERT_TRUE(rsCompositeRates && rsCompositeRates->IsOpen()); // left open for the readers
    EXPECT_EQ(rsCompositeRates->RecordCount(), 1);
}

TEST_F(TempRatesTest, EmptyValuesOfAResourceBecomeEmptyTextsAndZeroPercentages) {
    Exec(con, "INSERT INTO tblResources (ResID, SupplyCost, SupplyQuant) VALUES (1, 8, 2)");
    Composite(con, 3);
    Build(con, 3, 1, 2);
    const qint32 k = RateLine(con, 9, 3, 1, true); // no waste on the line either
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(TempRows(con), QStringList({QString("9|1|%1||||||2|2|8|0|0|0|0|||0").arg(k)}));
}

TEST_F(TempRatesTest, ResourceLinesAloneAreCopiedAsTheyStandAtEveryRebuild) {
    RateLine(con, 1, 1, 2, false, 4);
    RateLine(con, 1, 15001, 1, false); // a plugged rate
    RateLine(con, 2, 3, 0.5, false);
    const QString all = "SELECT * FROM tblRates ORDER BY ItemID";
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(Rows(con, "SELECT * FROM tblRatesTemp ORDER BY ItemID"), Rows(con, all));
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(Rows(con, "SELECT * FROM tblRatesTemp ORDER BY ItemID"), Rows(con, all));
}

TEST_F(TempRatesTest, CompositeNumbersPast16BitsExplode) {
    Resource(con, 1, "Cement", 12, 4);
    Composite(con, 40000);
    Composite(con, 40001);
    Build(con, 40000, 40001, 2, true);
    Build(con, 40001, 1, 3);
    RateLine(con, 1, 40000, 1, true);
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(Rows(con, "SELECT ResID, ReqQuantity FROM tblRatesTemp"), QStringList({"1|6"}));
}

TEST_F(TempRatesTest, CompositesWithoutBuildUpYieldNothing) {
    RateLine(con, 1, 8, 1, true);
    ASSERT_EQ(Rebuild(), 0); // composite 8 has no lines
    EXPECT_TRUE(TempRows(con).isEmpty());
    Exec(con, "DROP TABLE tblCompBuild");
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_TRUE(TempRows(con).isEmpty());
}

// A rebuild that fails leaves the table of the last good rebuild.
TEST_F(TempRatesTest, FailuresLeaveTheEarlierTable) {
    Resource(con, 1, "Cement", 12, 4);
    RateLine(con, 1, 1, 2, false);
    ASSERT_EQ(Rebuild(), 0);
    const QStringList before = TempRows(con);

    struct Case {
        const char* name;
        QStringList statements;
        int number;
        QString text;
    };
    const Case cases[] = {
        {"a composite that contains itself through another",
         {"INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (20, 1, 1, False)",
          "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (20, 21, 1, True)",
          "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (21, 20, 1, True)",
          "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Composite) VALUES (1, 20, 1, True)"},
         kErrCompositeContainsItself,
         "composite 20 is built from itself"},
        {"a resource the bill does not hold",
         {"INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (30, 1, 1, False)",
          "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (30, 99, 1, False)",
          "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Composite) VALUES (1, 30, 1, True)"},
         jet::kErrNoCurrentRecord,
         "Resource 99 of composite 30 is not in the bill's resources"},
        {"no resource table",
         {"DROP TABLE tblResources",
          "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (40, 1, 1, False)",
          "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Composite) VALUES (1, 40, 1, True)"},
         jet::kErrNoTable,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir caseDir;
        const QString copy = caseDir.file("case.dvp");
        con->Close();
        ASSERT_TRUE(QFile::copy(dir.file("job.dvp"), copy));
        con = Open(dir.file("job.dvp"));
        jet::ConnectionPtr other = Open(copy);
        for (const QString& sql : c.statements)
            Exec(other, sql);
        EXPECT_EQ(SetupTempRates(other), c.number);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(LastErrorText, c.text);
        }
        EXPECT_EQ(TempRows(other), before);
        rsCompositeRates.reset();
        other->Close();
    }
}

// A percentage stored as an empty or blank text, on a resource line or on a resource a composite line
// explodes into, is none: the table holds 0 for it, its column types stay tblRates' own. One that is no
// number is refused, nothing of the rebuild kept.
TEST_F(TempRatesTest, ABlankPercentageIsNoneInTheTableAndOneThatIsNoNumberIsRefused) {
    Resource(con, 1, "Cement", 12, 4, " ", "\t");
    Exec(con, "UPDATE tblResources SET Adjust = ?, Discount = ?", {"", " \r\n"});
    Composite(con, 5);
    Build(con, 5, 1, 2);
    RateLine(con, 70, 5, 1, true);
    RateLine(con, 71, 1, 2, false, "  ");
    Exec(con, "UPDATE tblRates SET Adjust = ?, Discount = ?, Profits = ?, MCD = ? WHERE BillID = 71",
         {"", QString(QChar(0xA0)), " ", "\f"});
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(Rows(con, "SELECT BillID, quote(Waste), quote(Adjust), quote(Discount), quote(Profits) FROM "
                        "tblRatesTemp ORDER BY BillID"),
              QStringList({"70|0.0|0.0|0.0|0.0", "71|0.0|0.0|0.0|0.0"}));
    EXPECT_EQ(Rows(con, "SELECT quote(MCD) FROM tblRatesTemp WHERE BillID = 71"), QStringList({"0.0"}));
    const auto types = [this](const QString& table) {
        return Rows(con, "SELECT group_concat(name || ' ' || type) FROM pragma_table_info('" + table + "')");
    };
    EXPECT_EQ(types("tblRatesTemp"), types("tblRates"));

    const QStringList before = TempRows(con);
    Exec(con, "UPDATE tblRates SET Waste = 'x' WHERE BillID = 71");
    EXPECT_EQ(SetupTempRates(con), 13);
    EXPECT_TRUE(LastErrorText.contains("is not a number: x")) << LastErrorText.toStdString();
    EXPECT_EQ(TempRows(con), before);
}

// A line whose waste, adjustment or discount is a text or an infinite number is refused, on a composite line
// as on a resource line, whichever column holds it; the earlier table is kept.
TEST_F(TempRatesTest, APercentageThatIsNoFiniteNumberIsRefusedOnEveryKindOfLine) {
    Resource(con, 1, "Cement", 12, 4);
    Composite(con, 5);
    Build(con, 5, 1, 2);
    RateLine(con, 70, 5, 1, true);
    RateLine(con, 71, 1, 2, false);
    ASSERT_EQ(Rebuild(), 0);
    const QStringList before = TempRows(con);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* column;
        int billId;
        QVariant value;
    } cases[] = {
        {"Waste", 70, "x"}, {"Adjust", 70, -inf}, {"Discount", 70, inf},
        {"Waste", 71, inf}, {"Adjust", 71, "x"},  {"Discount", 71, -inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " of " + std::to_string(c.billId));
        Exec(con, QString("UPDATE tblRates SET %1 = ? WHERE BillID = %2").arg(c.column).arg(c.billId),
             {c.value});
        EXPECT_EQ(SetupTempRates(con), 13);
        EXPECT_TRUE(LastErrorText.contains("is not a number")) << LastErrorText.toStdString();
        EXPECT_EQ(TempRows(con), before);
        Exec(con, QString("UPDATE tblRates SET %1 = NULL").arg(c.column));
    }
    EXPECT_EQ(Rebuild(), 0);
}

// A bill whose only blank percentage is its profits or its MCD, which no line is refused for, still has it
// read as none; the other lines and a later rebuild without blanks copy the lines as they stand.
TEST_F(TempRatesTest, ABlankProfitOrMcdAloneIsNoneInTheTable) {
    RateLine(con, 71, 1, 2, false);
    RateLine(con, 72, 1, 2, false);
    Exec(con, "UPDATE tblRates SET MCD = 3");
    const QString sql = "SELECT BillID, quote(Profits), quote(MCD) FROM tblRatesTemp ORDER BY BillID";
    const struct {
        const char* setup;
        QStringList rows;
    } cases[] = {
        {"UPDATE tblRates SET Profits = char(32) WHERE BillID = 71", {"71|0.0|3.0", "72|0.0|3.0"}},
        {"UPDATE tblRates SET Profits = 5, MCD = char(160) WHERE BillID = 72", {"71|0.0|3.0", "72|5.0|0.0"}},
        {"UPDATE tblRates SET Profits = 5, MCD = 3", {"71|5.0|3.0", "72|5.0|3.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        Exec(con, c.setup);
        ASSERT_EQ(Rebuild(), 0);
        EXPECT_EQ(Rows(con, sql), c.rows);
    }
}

TEST_F(TempRatesTest, ABillWithoutRateLinesFails) {
    Exec(con, "DROP TABLE tblRates");
    EXPECT_EQ(SetupTempRates(con), jet::kErrNoTable);
    EXPECT_FALSE(LastErrorText.isEmpty());
}

} // namespace
