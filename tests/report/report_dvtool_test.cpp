// The test driver's report commands on files made here.

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "resources/ResourceAnalysis.h"

namespace {

using namespace reportfx;
using testsupport::RunDvtool;

TEST(ReportDvtool, WordsKeepTheirBlanks) {
    const struct {
        const char* amount;
        const char* out;
    } cases[] = {
        {"45.5", "[ Forty Five and 500/1000]\n"},
        {"7", "[ Seven]\n"},
        {"310", "[ Three Hundred Ten]\n"},
        {"-3", "[]\n"},
    };
    for (const auto& c : cases) {
        const testsupport::DvtoolResult r = RunDvtool({"words", c.amount});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out)) << c.amount;
    }
}

TEST(ReportDvtool, ReportItemsCleanAndStyleEveryRow) {
    testsupport::TempDir dir;
    NewConfig(dir.file("config.dvc"));
    NewTemplate(dir.file("t.dvt"), {{0, "Times New Roman", 12, QVariant(), true, false, false, true},
                                    {2, "", 10, 0.5, false, true, false, false},
                                    {4, "Courier", 9, 1, false, false, true, true}});
    {
        jet::ConnectionPtr bill = NewBill(dir.file("job.dvp"));
        AddItem(bill, {0, QVariant(), "03~Main", "Substructure", QVariant(), "01"});
        AddItem(bill, {2, " m2 ", "  ", "Plaster\r\n", 12.5, "01.01"});
        AddItem(bill, {3, "NPU", QVariant(), "note", QVariant(), QVariant()});
        AddItem(bill, {2, QVariant(), "07~Ext~x", " Walls ", 7, "01.02"});
        AddItem(bill, {2, "sq yd", "02", "ab\r", 3, "01.03"});
    }
    const testsupport::DvtoolResult r = RunDvtool(
        {"report-items", dir.file("job.dvp"), dir.file("t.dvt"), dir.file("config.dvc")}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(u'\n'), QStringList({
                                      "0\tTimes New Roman\t12\t1\t0\t03\t\t3\t0\t01\tSUBSTRUCTURE",
                                      "4\tCourier\t9\t4\t1\t01\tm2\t2\t12.5\t01.01\tPLASTER",
                                      "3\tCourier\t9\t4\t1\t01\tNPU\t3\t0\t01.01\tNOTE",
                                      "2\tArial\t10\t2\t0.5\t07\t\t3\t7\t01.02\tWalls",
                                      "4\tCourier\t9\t4\t1\t02\tsq yd\t3\t3\t01.03\tAB\\r",
                                      "",
                                  }));
}

class ResourceCost : public ::testing::Test {
protected:
    void SetUp() override {
        jet::ConnectionPtr con = NewBill(path);
        item = AddItem(con, {4, "m2", QVariant(), "Render", QVariant(), "1"}, "4");
        Line(con, "Labour", 2, 12.5, 1, 0);
        Line(con, "Labour", 1, 5, 2, 0);
        Line(con, "Labour", 100, 100, 1, QVariant()); // a Null waste drops the line
        Line(con, "O'Brien", 1, 3, 1, 0);
        Line(con, "Plant", 1, 10, 1, 10, 5);
        ASSERT_EQ(SetupTempRates(con), 0) << LastErrorText.toStdString();
        rsCompositeRates.reset(); // lets the driver have the file
    }

    void Line(const jet::ConnectionPtr& con, const QString& cat, double req, double rate, double supply,
              const QVariant& waste, double discount = 0) {
        Exec(
            con,
            "INSERT INTO tblRates (BillID, Cat1, ReqQuantity, BuyRate, SupplyQuant, Waste, Adjust, Discount, "
            "Composite) VALUES (?,?,?,?,?,?,0,?,0)",
            {item, cat, req, rate, supply, waste, discount});
    }

    QString Cost(const QString& category) {
        const testsupport::DvtoolResult r =
            RunDvtool({"resource-cost", path, QString::number(item), category}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    testsupport::TempDir dir;
    QString path = dir.file("job.dvp");
    qint32 item = 0;
};

TEST_F(ResourceCost, SumsTheCategorysLinesTimesTheQuantity) {
    EXPECT_EQ(Cost("Labour"), "0\t110\n");
    EXPECT_EQ(Cost("labour"), "0\t110\n"); // categories compare without regard to case
    EXPECT_EQ(Cost("O'Brien"), "0\t12\n");
    EXPECT_EQ(Cost("Plant"), "0\t41.8\n"); // 10 × 1.1 × 0.95 × 4
    EXPECT_EQ(Cost("Materials"), "1\n");
}

TEST_F(ResourceCost, AQueryThatCannotRunSaysSo) {
    Exec(Open(path), "DROP TABLE tblRatesTemp");
    const QString out = Cost("Labour");
    EXPECT_TRUE(out.startsWith("failed\t")) << out.toStdString();
    EXPECT_TRUE(out.contains("tblRatesTemp")) << out.toStdString();
}

} // namespace
