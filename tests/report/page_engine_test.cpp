// The page engine's parts that need no run: amounts split for the money columns, the page label and the
// template look-ups read once per run.

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "platform/vb/Vb.h"
#include "report/PageEngine.h"
#include "report/PageFurniture.h"
#include "report/TemplateLookups.h"

namespace {

using namespace reportfx;

TEST(ConvertCost, SplitsIntoWholeUnitsAndHundredthsKeepingTheSign) {
    const struct {
        QVariant cost;
        const char* text;
        const char* pounds;
        double pence;
    } cases[] = {
        {1234.567, "1234.57", "1,234", 57}, {-12.5, "-12.50", "-12", 50}, {99.999, "100.00", "100", 0},
        {-0.25, "-0.25", "-0", 25},         {12.29, "12.29", "12", 29},   {QString(), "0", "0", 0},
    };
    // Each amount twice, as an item's two money columns split it.
    for (const auto& c : cases)
        for (int time = 0; time < 2; ++time) {
            QVariant cost = c.cost;
            QVariant pounds;
            QVariant pence;
            convert_cost(cost, pounds, pence);
            EXPECT_EQ(cost.toString(), c.text) << c.text;
            EXPECT_EQ(PoundsText(pounds), c.pounds) << c.text;
            EXPECT_NEAR(pence.toDouble(), c.pence, 1e-9) << c.text;
        }
    // The amount split last, split again in other separators.
    QVariant cost = 12.29, pounds, pence;
    vb::SetNumberSeparators(',', '.');
    convert_cost(cost, pounds, pence);
    vb::ResetNumberSeparators();
    EXPECT_EQ(cost.toString(), "12,29");
    EXPECT_NEAR(pence.toDouble(), 29, 1e-9);
}

// Page from 3 to 27 cm (49 lines), spacing of one line before the row.
TEST(RowStartsNextPage, ARowThatDoesNotFitMovesOnlyWhenAnEmptyPageHoldsIt) {
    const struct {
        double y;
        int lines;
        bool moves;
    } cases[] = {
        {20, 14, false},   // its last line at 26.86: it fits
        {20, 15, true},    // its last line at 27.35: below the foot, and it fits on an empty page
        {3, 48, false},    // a whole page's rows from the top
        {3, 49, false},    // taller than a page: continued from the top
        {20, 60, false},   // taller than a page: continued from where it stands
        {26.6, 60, true},  // taller than a page, but not even its first line fits here
        {26.51, 1, false}, // a one-line row on the last line (sums of line steps are not exact)
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowStartsNextPage(c.y, 0.49, c.lines, 3, 27), c.moves) << c.y << " " << c.lines;
}

// A run measures the rows after a row only where the page rule can depend on them: wherever it is left out,
// every block gives no page change.
TEST(PageRuleReadsAhead, LeftOutOnlyWhereNoBlockChangesThePage) {
    const struct {
        double y, bottom;
        bool reads;
    } cases[] = {
        {14.8, 27, false},                   // just under 0.55 full
        {14.86, 27, true}, {27.5, 27, true}, // over the fill, past the foot
        {3, 27, false},    {-1, -2, true},   // a page with no room at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageRuleReadsAhead(c.y, c.bottom), c.reads) << c.y;
        if (c.reads) continue;
        for (const QVariant& block :
             {QVariant(), QVariant(0.0), QVariant(5.0), QVariant(13.0), QVariant(40.0)})
            EXPECT_EQ(PageRuleAfterRow(c.y, block, c.bottom), PageRule::None)
                << c.y << " " << block.toDouble();
    }
}

TEST(ConvertCost, TheDriverPrintsTheSplitAndThePageLabel) {
    const struct {
        QStringList args;
        const char* out;
    } cases[] = {
        {{"convert-cost", "2500.4"}, "2500.40\n2500\n40\n"},
        {{"convert-cost", "-7.25"}, "-7.25\n-7\n25\n"},
        {{"convert-cost", ""}, "0\n0\n0\n"},
        {{"page-label", "Page", "B2", "of", "C", "4", "printref"}, "Page B2 of C/4\n"},
        {{"page-label", "Page", "B2", "of", "C", "4"}, "Page B2 of 4\n"},
        {{"page-label", "Page", "B2", "of", "C", "4", "summary"}, "Page Summary 4\n"},
        {{"page-label", "0", "", "0", "", "7"}, "0  0 7\n"},
        {{"page-rule", "22", "6", "27"}, "keep-with-next\n"},
        {{"page-rule", "10", "6", "27"}, "none\n"},
        {{"page-rule", "27.2", "1", "27"}, "overflow\n"},
        {{"page-rule", "20", "14", "27.5"}, "none\n"}, // a block of half a page or more never moves
    };
    for (const auto& c : cases) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out) << c.args.join(' ').toStdString();
    }
}

TEST(TemplateLookups, LevelsColumnsAndContentsAreReadOnce) {
    testsupport::TempDir dir;
    jet::ConnectionPtr con =
        NewTemplate(dir.file("t.dvt"), {{1, "Arial", 10, 0.5, true, false, false, false},
                                        {3, "Times", 12, QVariant(), false, true, false, false}});
    Exec(con, "UPDATE Levels SET LinesBefore = 2 WHERE [Level] = 1");
    Exec(con, "INSERT INTO ColContents (Name, [Value]) VALUES ('1', 'Description'), ('2', 'ExtCost'), "
              "('3', 'extcost')");
    Exec(con, "INSERT INTO Columns (Name, [Value]) VALUES ('1', '2.5'), ('2', '19.5')");
    jet::RecordsetPtr levels, columns, contents;
    ASSERT_EQ(OpenRecordset(levels, con, "Select * from [Levels]", false), 0);
    ASSERT_EQ(OpenRecordset(columns, con, "select * from columns", false), 0);
    ASSERT_EQ(OpenRecordset(contents, con, "select * from colcontents", false), 0);
    levels->MoveLast();
    TemplateLookups t;
    t.Load(levels, columns, contents);
    EXPECT_TRUE(levels->GetBookmark() >= 0 && levels->AbsolutePosition() == 2); // the position stays

    EXPECT_EQ(t.Level("LinesBefore", 1).toInt(), 2);
    EXPECT_EQ(t.Level("fontname", 3).toString(), "Times");
    EXPECT_EQ(t.Level("FontName", 4).toString(), "Times"); // a missing level takes the last row
    EXPECT_EQ(t.Level("Indent", 3), QVariant(0));          // Null counts 0
    EXPECT_EQ(t.Level("LinesAfter", 1), QVariant(0));
    // As numbers, twice (the second answer is the one kept).
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(t.LevelNumber("LinesBefore", 1), 2);
        EXPECT_EQ(t.LevelNumber("indent", 1), 0.5);
        EXPECT_EQ(t.LevelNumber("Indent", 4), 0); // the last row's Null
        EXPECT_EQ(t.LevelNumber("NoSuchField", 1), 0);
        EXPECT_EQ(t.LargestLevelNumber("Indent"), 0.5);
        EXPECT_EQ(t.LargestLevelNumber("NoSuchField"), 0);
    }

    EXPECT_EQ(t.ColumnShowing("EXTCOST"), "2"); // the first column showing it
    EXPECT_EQ(t.ColumnShowing("Total1"), "0");
    EXPECT_EQ(t.ColumnX(t.ColumnShowing("ExtCost")), 19.5);
    EXPECT_EQ(t.ColumnX("0"), 0);
}

} // namespace
