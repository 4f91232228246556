// The test driver's markup commands: the list, side casts made from it, and the markup dimension window's
// commands on an item, as they print and leave the project.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kSummary[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<MarkupSummary>",
    "  <Markup><Subject>Roof</Subject><Area>48.25 sq m</Area><Label> R1 </Label>",
    "    <Comments>slates</Comments></Markup>",
    "  <Markup><Subject>Floor</Subject><Length>2,500.75 m</Length><Label>F1</Label></Markup>",
    "  <Markup><Subject>Apron</Subject><Label>A</Label></Markup>",
    "  <Markup><Subject>Wall</Subject><Volume>3 500 m3</Volume></Markup>",
    "  <Markup><Subject>Note</Subject><Comments>check</Comments></Markup>",
    "</MarkupSummary>"};

// Tests see just what a command prints and its exit code. The project passes from one command to
// the next as job.dvp, so a later command's output also shows what an earlier one stored.
class MarkupDvtoolTest : public ::testing::Test {
protected:
    QString Dvtool(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        // A nonzero exit code is reported with the command line but does not stop the test.
        // Commands meant to fail must call RunDvtool directly instead.
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    void Sql(const QString& statement) { Dvtool({"sql", file, statement}); }
    QString WriteSummary(const QString& name, const char* lineEnd, const QByteArray& comments = "slates") {
        QByteArrayList lines(std::begin(kSummary), std::end(kSummary));
        // The comments go in as raw XML, so the caller has to escape them: "slates &amp; tiles" is
        // read back as "slates & tiles". The replacement works on a copy and leaves kSummary as it
        // is.
        lines[3].replace("slates", comments);
        const QString path = dir.file(name);
        // The file is closed, and its contents written out, when f goes out of scope, before a
        // command opens the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(lineEnd));
        return path;
    }
    // An item and its rows, each "OrderNo, 'TimesIn', TimesInVal, A, B, C".
    void Item(const QString& code, const QString& units, const QStringList& rows) {
        Sql("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, UID) VALUES ('" + code +
            "', 5, 'Item', '" + units + "', 0)");
        // The SELECT finds the ItemID by code, so a code must belong to one item or the row would
        // be added to each of them. The row text is pasted in as it is and brings its own quotes
        // for TimesIn.
        for (const QString& row : rows)
            Sql("INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C) SELECT "
                "ItemID, " +
                row + " FROM tblMainData WHERE [Primary Code] = '" + code + "'");
    }

    void SetUp() override {
        file = dir.file("job.dvp");
        const QString config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        // The project has to exist before any Sql or Item call, as those work on the file this
        // creates.
        Dvtool({"new-bill", file, config});
        crlf = WriteSummary("crlf.xml", "\r\n");
    }

    testsupport::TempDir dir;
    QString file, crlf;
};

TEST_F(MarkupDvtoolTest, ListsTheSummaryWhateverItsLineEnds) {
    // Sorted by subject, not in file order. Apron is listed for its label alone, Note is left out,
    // and the blanks around R1 are gone.
    const QString listed = "markup\tApron\t\t\t\tA\n"
                           "markup\tFloor\t\t2500.75\tLength\tF1\n"
                           "markup\tRoof\tslates & tiles\t48.25\tArea\tR1\n"
                           "markup\tWall\t\t3500\tVolume\t\n";
    QString plain = listed;
    plain.replace("slates & tiles", "slates");
    EXPECT_EQ(Dvtool({"markup-list", crlf}), plain);
    EXPECT_EQ(Dvtool({"markup-list", WriteSummary("lf.xml", "\n", "slates &amp; tiles")}), listed);
    // The list for dimensions leaves out markups without a measurement. That shifts the numbers:
    // Roof is 3 in the full list and 2 in this one.
    EXPECT_EQ(Dvtool({"markup-list", crlf, "dims"}), QString(plain).remove("markup\tApron\t\t\t\tA\n"));
    // A file that cannot be read is reported in the output, while the command still ends with exit
    // code 0.
    EXPECT_TRUE(Dvtool({"markup-list", dir.file("none.xml")})
                    .startsWith("asked The markup file could not be read: "));
}

TEST_F(MarkupDvtoolTest, SideCastsMadeOverwrittenOrSkipped) {
    const QString made = "sidecast\t1\tR1 slates\t48.25\n"
                         "calc\t48.25\t48.25\tR1 slates\n"
                         "sidecast\t2\tF1 \t2500.75\n"
                         "calc\t2500.75\t2500.75\tF1 \n";
    // 3 and 2 are Roof and Floor in the full sorted list, counted from 1. The side casts are made
    // in the order given, so Roof comes first. Floor has no comments, and its name keeps the blank
    // that follows the label.
    EXPECT_EQ(Dvtool({"markup-sidecasts", file, crlf, "3,2"}), "asked Finished\n" + made);
    // Sets all stored figures to 1, so that a skipped side cast and an overwritten one print
    // differently.
    Sql("UPDATE tblWasteNames SET [Value] = 1");
    Sql("UPDATE tblWasteCalcs SET Calculation = '1', Result = 1");
    const QString skipped = Dvtool({"markup-sidecasts", file, crlf, "3,2", "overwrite=0"});
    // One match for each sidecast line, which ends in its value. The calc lines end in their notes
    // and do not count.
    EXPECT_EQ(skipped.count("\t1\n"), 2) << skipped.toStdString();
    EXPECT_EQ(Dvtool({"markup-sidecasts", file, crlf, "3,2", "overwrite=1"}), "asked Finished\n" + made);
}

TEST_F(MarkupDvtoolTest, AndOnIntoAColumnAsNewRowsOrOverRows) {
    Item("A1", "m2", {"1, '2', 2, 3, 1.5, 1", "3, '1', 1, 2, 2, 1"});
    // Markup 2 is Roof here because Apron is not in the list for dimensions. 9 + 4 + 48.25 =
    // 61.25, stored as 61; the new row follows order number 3 and gets 4.
    EXPECT_EQ(Dvtool({"markup-andon", file, "A1", crlf, "2", "B", "overwrite=0"}),
              "row\t1\t2\t2\t3\t1.5\t1\t\t\t\t\t\t\t\t\n"
              "row\t3\t1\t1\t2\t2\t1\t\t\t\t\t\t\t\t\n"
              "row\t4\t1\t1\t1\t48.25\t1\tR1\t\t\t\t\t\t\t\n"
              "status\tItem Total = 61.250\n"
              "Quantity\t61\n"
              "Actual Quantity\t61\n");
    Item("A2", "m3", {"1, '1', 1, 1, 1, 1", "2, '1', 1, 1, 1, 1"});
    // Floor and Wall into column A from the second row, counted from 1 here. Overwrite is on when
    // not given, so Floor replaces that row's A and Wall, with no row left, is added as row 3.
    const QString over = Dvtool({"markup-andon", file, "A2", crlf, "1,3", "A", "row=2", "label=0"});
    const QString empty(8, '\t'); // no note, no links
    EXPECT_TRUE(over.startsWith("row\t1\t1\t1\t1\t1\t1" + empty + "\nrow\t2\t1\t1\t2500.75\t1\t1" + empty +
                                "\nrow\t3\t1\t1\t3500\t1\t1" + empty + "\n"))
        << over.toStdString();
    // 1 + 2500.75 + 3500 = 6001.75, rounded to 6002.
    EXPECT_TRUE(over.endsWith("Quantity\t6002\nActual Quantity\t6002\n")) << over.toStdString();
    // A column that does not exist, a number past the three measured markups, and 0 where counting
    // starts at 1: each must end with exit code 2.
    for (const QStringList& wrong : {QStringList{"1", "Z"}, QStringList{"4", "A"}, QStringList{"0", "A"}})
        EXPECT_EQ(testsupport::RunDvtool(QStringList{"markup-andon", file, "A2", crlf} + wrong, dir.path())
                      .exitCode,
                  2)
            << wrong.join(' ').toStdString();
}

TEST_F(MarkupDvtoolTest, DeleteUndoAndEdit) {
    Item("A1", "m", {"1, '1', 1, 2, 1, 1", "2, '1', 1, 5, 1, 1"});
    EXPECT_TRUE(Dvtool({"markup-undo", file, "A1"}).startsWith("asked There is nothing to undo\n"));
    // Answered no, so both rows are still printed.
    EXPECT_EQ(Dvtool({"markup-delete", file, "A1", "2", "no"}).count("row\t"), 2);
    const QString deleted = Dvtool({"markup-delete", file, "A1", "2", "yes"});
    EXPECT_TRUE(
        deleted.startsWith("asked Do you want to delete the highlighted calculation -> Yes\nrow\t1\t"))
        << deleted.toStdString();
    EXPECT_TRUE(deleted.endsWith("Quantity\t2\nActual Quantity\t2\n")) << deleted.toStdString();
    // The refused edit still prints the rows, which shows that the 2 was kept, and it counts as a
    // successful run.
    const QString refused = Dvtool({"markup-edit", file, "A1", "1", "A", "2x"});
    EXPECT_TRUE(refused.startsWith(
        "asked Invalid value entered in the A of row 1: \"2x\" is not a number. The stored "
        "value, 2, is kept.\nrow\t1\t1\t1\t2\t"))
        << refused.toStdString();
    const QString edited = Dvtool({"markup-edit", file, "A1", "1", "A", "4"});
    EXPECT_TRUE(edited.startsWith("row\t1\t1\t1\t4\t")) << edited.toStdString();
    // The remaining row becomes 1 x 4 x 1 x 1 = 4, so the edit reached the quantity as well.
    EXPECT_TRUE(edited.endsWith("Quantity\t4\nActual Quantity\t4\n")) << edited.toStdString();
}

} // namespace
