// `dvtool plug FILE ITEMID LABEL RATE` and `dvtool tidy FILE` on a project file.

#include "DvtoolRunner.h"
#include "pricebook_fixture.h"

#include <QCoreApplication>

namespace {

using pbfx::Env;
using pbfx::Rows;

using Result = testsupport::DvtoolResult;
using testsupport::RunDvtool;

TEST(PricebookDvtool, PlugsARateAndFoldsRepeatedItems) {
    Env env;
    const QString bill = env.NewBill("Job.dvp");
    {
        jet::ConnectionPtr con = pbfx::Open(bill);
        // The two rows match in code, description and units, which makes them repeats for tidy to
        // fold. ItemID is left to the database, and the statements below count on it giving 1 and
        // 2.
        for (int i = 0; i < 2; ++i)
            pbfx::Exec(
                con,
                "INSERT INTO tblMainData ([Primary Code], Description, Units) VALUES ('A.1', 'Wall', 'nr')");
        // Different quantities, 2*1*1*1 = 2 here and 3*1*1*1 = 3 for item 2, so that a sum can be
        // told from either item's own value.
        pbfx::Exec(con, "INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C) VALUES (1, 2, 1, 1, 1)");
        pbfx::Exec(con, "INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C) VALUES (2, 3, 1, 1, 1)");
        // Closed before the tool runs, so the test holds no connection of its own to the file.
        con->Close();
    }

    const Result plugged = RunDvtool({"plug", bill, "1", "A.1", "12.5"}, env.dir.path());
    EXPECT_EQ(plugged.exitCode, 0) << plugged.err.toStdString();
    EXPECT_EQ(plugged.out, "15001\n");
    // An item the bill does not have gets no rate line.
    const Result orphan = RunDvtool({"plug", bill, "9", "A.9", "12.5"}, env.dir.path());
    EXPECT_NE(orphan.exitCode, 0);
    EXPECT_EQ(orphan.out, "");
    EXPECT_EQ(orphan.err, "3021 There is no item 9 in the bill.\n");

    const Result tidied = RunDvtool({"tidy", bill}, env.dir.path());
    EXPECT_EQ(tidied.exitCode, 0) << tidied.err.toStdString();
    EXPECT_EQ(tidied.out, "2 1\n");
    EXPECT_EQ(tidied.err, "Finished: 2 items merged into 1.\n");
    jet::ConnectionPtr con = pbfx::Open(bill);
    // Item 2 survives with 2 + 3 = 5 in both quantity columns.
    EXPECT_EQ(Rows(con, "SELECT ItemID, Quantity, [Actual Quantity] FROM tblMainData"), QStringList{"2|5|5"});
    // Zero also shows that the refused plug for item 9 left no line.
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates"),
              QStringList{"0"}); // the plugged line went with item 1

    const Result missing = RunDvtool({"tidy", env.dir.file("none.dvp")}, env.dir.path());
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(missing.err.isEmpty());
}

} // namespace
