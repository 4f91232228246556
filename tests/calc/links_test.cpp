// Dimension links (anded-on rows) and side-cast totals carried into the rows that use them.

#include "calc/BillLinks.h"
#include "check_fixture.h"
#include "platform/ui/ScriptedAnswers.h"

namespace {

// Works on the open bill of the base fixture. Its Dim helper takes the timesing as text and as
// value, then A, B and C, while DimRow reads A, B and C first.
class LinksTest : public checkfx::BillTest {
protected:
    // LinkType has one letter for each of A, B, C and the timesing, in that order; Link holds the
    // DimID of the row the values come from.
    void SetLink(qint32 dim, const QVariant& link, const QString& linkType) {
        Run("UPDATE tblCalculations SET Link = ?, LinkType = ? WHERE DimID = ?", {link, linkType, dim});
    }
    QString DimRow(qint32 dim) {
        return Row("SELECT A, B, C, TimesIn, TimesInVal FROM tblCalculations WHERE DimID = " +
                   QString::number(dim));
    }
};

TEST_F(LinksTest, TargetsTakeTheirSourcesValuesByLetter) {
    const qint32 item = Item("A1", "Walls", "m2");
    const qint32 source = Dim(item, "4", 4, 2, 3, 5);
    const qint32 negated = Dim(item, "2+3", 5, 1, 1, 1);
    const qint32 swapped = Dim(item, "1", 1, 7, 8, 9);
    const qint32 minus = Dim(item, "1", 1, 7, 8, 9);
    const qint32 notASource = Dim(item, "6", 6, 6, 6, 6);
    const qint32 ignored = Dim(item, "1", 1, 1, 1, 1);
    // An S in any of the four places makes a row a source, so both XXXS and SXXX qualify.
    SetLink(source, QVariant(), "XXXS");
    SetLink(negated, QVariant(), "SXXX");
    // A takes the source's B (3), B takes its A (2), X leaves C at 9 and D brings the timesing,
    // text and value alike.
    SetLink(swapped, source, "BAXD");
    // Q takes the timesing negated. The brackets keep a sum whole: -1 * (2+3) is -5, where -1 *
    // 2+3 would be 1.
    SetLink(minus, negated, "XXXQ");
    SetLink(notASource, QVariant(), "XXXX");
    // The row it points to carries no S, so the link is passed over although its letters are
    // valid.
    SetLink(ignored, notASource, "ABCD");

    CalcError err;
    ASSERT_EQ(UpdateLinks(bill_, &err), 0) << err.description.toStdString();
    EXPECT_EQ(DimRow(swapped), "3|2|9|4|4");
    EXPECT_EQ(DimRow(minus), "7|8|9|-1 * (2+3)|-5");
    EXPECT_EQ(DimRow(ignored), "1|1|1|1|1");
    EXPECT_EQ(DimRow(source), "2|3|5|4|4");
    EXPECT_FALSE(bill_.ProgressVisible());
    EXPECT_EQ(bill_.Progress(), 100);
}

TEST_F(LinksTest, BillWithoutLinksIsLeftAlone) {
    const qint32 item = Item("B1", "Floor", "m2");
    const qint32 dim = Dim(item, "2", 2, 3, 4, 1);
    CalcError err;
    ASSERT_EQ(UpdateLinks(bill_, &err), 0);
    EXPECT_EQ(DimRow(dim), "3|4|1|2|2");
    EXPECT_FALSE(bill_.ProgressVisible());
}

TEST_F(LinksTest, SideCastTotalsReachTheColumnsThatUseThem) {
    Run("INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Perimeter', 12.5)");
    // The key has to be read straight after its insert; the LinkA to LinkD columns refer to a
    // total by it.
    const qint32 cast = qint32(con()->LastInsertId());
    Run("INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Unset', NULL)");
    const qint32 unset = qint32(con()->LastInsertId());
    const qint32 item = Item("C1", "Skirting", "m");
    const qint32 times = Dim(item, "1", 1, 1, 1, 1);
    const qint32 dims = Dim(item, "1", 1, 2, 2, 2);
    const qint32 nullTotal = Dim(item, "1", 1, 5, 5, 5);
    const qint32 threeLetters = Dim(item, "1", 1, 9, 9, 9);
    Run("UPDATE tblCalculations SET LinkType = 'XXXO', LinkD = ? WHERE DimID = ?", {cast, times});
    // An O marks a column that takes a side-cast total, and the Link column of the same letter
    // says which one. B has an X and keeps its 2.
    Run("UPDATE tblCalculations SET LinkType = 'OXOX', LinkA = ?, LinkC = ? WHERE DimID = ?",
        {cast, cast, dims});
    Run("UPDATE tblCalculations SET LinkType = 'XOXX', LinkB = ? WHERE DimID = ?", {unset, nullTotal});
    // A LinkType that is not four letters long is passed over, even with an O and a valid total.
    Run("UPDATE tblCalculations SET LinkType = 'XXO', LinkC = ? WHERE DimID = ?", {cast, threeLetters});

    CalcError err;
    ASSERT_EQ(UpdateSidecasts(bill_, &err), 0) << err.description.toStdString();
    EXPECT_EQ(DimRow(times), "1|1|1|12.5|12.5");
    EXPECT_EQ(DimRow(dims), "12.5|2|12.5|1|1");
    // A total that is still Null counts as 1, so B goes from 5 to 1 and the product does not
    // vanish.
    EXPECT_EQ(DimRow(nullTotal), "5|1|5|1|1");
    EXPECT_EQ(DimRow(threeLetters), "9|9|9|1|1");
}

TEST_F(LinksTest, UnreadableDimensionsAreReported) {
    Run("DROP TABLE tblCalculations");
    ui::ScriptedAnswers answers;
    // The query for source rows is the one that fails. The text of the query is part of the
    // message, and the answer No must still end in an error and a closed progress window.
    answers.Expect("Recordset failed SELECT * FROM tblCalculations where LinkType LIKE '%S%'", ui::vbNo);
    CalcError err;
    EXPECT_NE(UpdateLinks(bill_, &err), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_FALSE(bill_.ProgressVisible());
}

TEST_F(LinksTest, MissingSideCastTableChangesNothing) {
    Run("DROP TABLE tblWasteNames");
    ui::ScriptedAnswers answers;
    answers.Expect("Error occured in getting sidecasts", ui::vbOK);
    CalcError err;
    // The failure is returned to the caller as well as shown.
    EXPECT_NE(UpdateSidecasts(bill_, &err), 0);
    EXPECT_EQ(answers.Remaining(), 0);
}

} // namespace
