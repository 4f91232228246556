// The older printer templates and description libraries: the template mapping with and without the inch
// factor, rows chosen by a name holding a quote, failures leaving the chosen path as it was, the library rows
// in code order with their levels, rates and units, and both windows as the user drives them.

#include "DvtoolRunner.h"
#include "FakeServices.h"
#include "OlderFixture.h"
#include "ProjectFolder.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "import/OlderLibraryConversion.h"
#include "import/frmImportLib.h"
#include "import/frmImportTempl.h"
#include "import_text.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/frmPtemplate2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using importfx::Bytes;
using importfx::Lines;
using importfx::Sql;
using testsupport::RunDvtool;

// ASSERT_TRUE leaves only this helper, not the calling test, so after a failed open the test runs
// on without the file. WriteOnly empties an existing file first, and the bytes are on disk once f
// is destroyed on return, before the caller reads the path.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Names only, without folders, sorted so that the result can be compared with a fixed list.
// QDir::Name without IgnoreCase compares by case, which puts "Ptemps.db" before "old.dvt".
QStringList Files(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// With the "inches" argument lengths are multiplied by 2.54 and given to two decimals: a
// bottommargin of 0.6 becomes 1.524, shown as 1.52, and a topmargin of 4 becomes 10.16. The run
// without it at the end gives the unscaled figures for comparison.
TEST(OlderTemplate, MappedInCentimetresFromInchesWithTheTwelveGeneralRows) {
    testsupport::TempDir dir;
    const QString file = olderfx::Make(dir.file("Ptemps.db"), "older_templates.sql");
    const QString out = dir.file("smith.dvt");
    const auto r = RunDvtool({"v4-template", file, "Smith's A4", out, "inches"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Lines(r.out),
              (QStringList{"bottommargin\t1.52", "topmargin\t10.16", "col2width\t5.08",
                           "picturename\tlogo.bmp", "x1\t1.27", "x2\t6.47", "y1\t1.27", "y2\t2.54",
                           "Page1\tPage", "Page2\tof", "Pagex\t17.78", "Pagey\t29.21"}));
    // Only the number of rows matters here; the names and values were compared through the tool's
    // output above.
    EXPECT_EQ(Sql(out, "SELECT Name || '=' || Value FROM tblGeneral ORDER BY ItemID").size(), 12);
    // The last four rows are the sides of one rectangle with corners 2.54,5.08 and 12.7,10.16, in
    // the order Y 5.08, X 12.7, Y 10.16, X 2.54, each with size 2. The second row has the same
    // corners but stays a single line from corner to corner.
    EXPECT_EQ(Sql(out, "SELECT X1, Y1, X2, Y2, Size FROM CollectionLines ORDER BY ItemID"),
              (QStringList{"1.27\t2.54\t7.62\t2.54\t0.5", "2.54\t5.08\t12.7\t10.16\t1", // "rect": one line
                           "2.54\t5.08\t12.7\t5.08\t2", "12.7\t5.08\t12.7\t10.16\t2",
                           "2.54\t10.16\t12.7\t10.16\t2", "2.54\t5.08\t2.54\t10.16\t2"}));
    // A set flag is stored as -1 and a cleared one as 0, so this text is bold and italic but not
    // underlined.
    EXPECT_EQ(
        Sql(out, "SELECT FontName, FontSize, X, Y, Bold, Underline, Italics, YCoord FROM CollectionText"),
        QStringList{"Arial\t10\t2.54\t5.08\t-1\t0\t-1\t7.5"});
    EXPECT_EQ(Sql(out, "SELECT Name, Value FROM Columns ORDER BY ItemID"), (QStringList{"1\t1.27", "2\t0"}));
    EXPECT_EQ(
        Sql(out, "SELECT Level, FontName, FontSize, Indent, LinesBefore, LinesAfter, Bold, Caps FROM Levels"),
        QStringList{"0\tTimes New Roman\t12\t0.64\t6\t0\t0\t0"});
    EXPECT_EQ(Sql(out, "SELECT X1, Y1, X2, Y2, Size FROM Lines"), QStringList{"0\t25.4\t20.32\t25.4\t1.5"});
    EXPECT_EQ(Sql(out, "SELECT FontSize, X, Y, Italics FROM ProjectText"), QStringList{"14\t10.16\t1.27\t0"});
    EXPECT_EQ(Sql(out, "SELECT X, Y, Justify FROM SectionText"), QStringList{"10.16\t2.54\tLeft"});
    // The longer text must arrive whole, although it exceeds the declared fifty characters, and
    // the apostrophe in the other must survive being written through SQL.
    EXPECT_EQ(Sql(out, "SELECT Text, X, Y FROM FixedText ORDER BY ItemID"),
              (QStringList{"Contractor's copy\t2.54\t27.94",
                           "A fixed text longer than the fifty characters declared\t2.54\t29.21"}));
    EXPECT_EQ(Sql(out, "SELECT Name || '=' || Value FROM ColContents ORDER BY ItemID"),
              (QStringList{"1=Letters - Upper Case", "2=Description", "3=Quantity", "4=Units", "5=Rate",
                           "6=ExtCostMajor", "7=ExtCostMinor"}));
    // The table has to exist even though nothing is put in it; a missing table would make the
    // query fail instead of giving 0.
    EXPECT_EQ(Sql(out, "SELECT COUNT(*) FROM Fields"), QStringList{"0"});

    const auto plain = RunDvtool({"v4-template", file, "Smith's A4", dir.file("plain.dvt")});
    EXPECT_EQ(Lines(plain.out).mid(0, 3),
              (QStringList{"bottommargin\t0.6", "topmargin\t4.", "col2width\t2."}))
        << "unticked, a whole number keeps its point";
    // This is the first line of the converted list before scaling: 0.5, 1, 3, 1 times 2.54 gives
    // the 1.27, 2.54, 7.62, 2.54 seen above.
    EXPECT_EQ(
        Sql(dir.file("plain.dvt"), "SELECT X1, Y1, X2, Y2 FROM CollectionLines ORDER BY ItemID LIMIT 1"),
        QStringList{"0.5\t1\t3\t1"});
}

// Each case runs twice on the same source: once to a path that does not exist, which must stay
// absent, and once to a path holding a user's file, which must keep its bytes.
TEST(OlderTemplate, AFailureShowsItsDescriptionAndLeavesTheChosenPathAsItWas) {
    struct Case {
        const char* name;
        const char* more; // statements run on the fixture
        const char* error;
    };
    // The three cases fail for different reasons: no page row for the template, a whole table
    // gone, and a null where a number is needed. For the dropped table just its name is looked for
    // in the message.
    const Case cases[] = {
        {"Plain", "", "The template Plain has no row in [Page]."},
        {"Smith's A4", "DROP TABLE \"Texts\";", "[Texts]"},
        {"Smith's A4", "UPDATE \"lines\" SET X2 = NULL;", "A row of [lines] has no X2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        // A folder for each case, so that the listing at the end of the loop shows only what this
        // case left behind.
        testsupport::TempDir dir;
        const QString file = olderfx::Make(dir.file("Ptemps.db"), "older_templates.sql", c.more);
        const auto r = RunDvtool({"v4-template", file, c.name, dir.file("new.dvt")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
        Write(dir.file("old.dvt"), "the user's template");
        // The tool has nobody to ask, so the overwrite question comes out as error text with exit
        // code 1 and the file stays.
        const auto over = RunDvtool({"v4-template", file, c.name, dir.file("old.dvt")});
        EXPECT_EQ(over.exitCode, 1);
        EXPECT_TRUE(over.err.contains("already exists. Do you want to overwrite?")) << over.err.toStdString();
        EXPECT_EQ(Bytes(dir.file("old.dvt")), "the user's template");
        // The list would also show new.dvt from the first run or a temporary file left beside
        // either target.
        EXPECT_EQ(Files(dir.path()), (QStringList{"Ptemps.db", "old.dvt"})) << "no new or half-built file";
    }
}

// The order ignores case: a1 comes before A10, whereas a plain byte comparison would put the
// capital A first. The rate 12.50 keeps its last zero and the unit " m2 " its spaces.
TEST(OlderLibrary, RowsInCodeOrderWithLevelsRatesAndUnitsAsTheyStand) {
    testsupport::TempDir dir;
    const QString file = olderfx::Make(dir.file("Libs.db"), "older_libraries.sql");
    const QString out = dir.file("walls.dvl");
    const auto r = RunDvtool({"v4-library", file, "Walls", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Lines(r.out),
              (QStringList{"a1\t0\t\t12.50\t", "A10\t\tA1\t\t", "b2\t\t\t0\t m2 ", "Finished!"}));
    // The IS NULL columns tell a missing value from a zero: b2 has a rate of 0, so its flag is 0,
    // while A10 has none and gets 1. The brackets make the spaces around m2 visible; joined to a
    // null they give null, which prints as nothing.
    EXPECT_EQ(Sql(out, "SELECT [Primary Code], Description, Level IS NULL, Rate IS NULL, Units IS NULL, "
                       "'[' || Units || ']' FROM tblMainData ORDER BY ItemID"),
              (QStringList{"a1\tWalls\t0\t0\t1\t", "A10\tBlock\t1\t1\t1\t", "b2\tBrick\t1\t0\t0\t[ m2 ]"}));
    // The query above shows only that the level of a1 is not null; this one shows that it is 0.
    EXPECT_EQ(Sql(out, "SELECT Level FROM tblMainData WHERE [Primary Code] = 'a1'"), QStringList{"0"});

    // A name that is not in the database is an error and creates no file, unlike the empty name in
    // the next test, which is found and has no rows.
    const auto missing = RunDvtool({"v4-library", file, "Roofs", dir.file("roofs.dvl")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("Error in getting the data")) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("roofs.dvl")));
}

// Calls the conversion functions directly instead of the tool, because the progress hook that can
// stop a conversion is reached only from code.
TEST(OlderLibrary, AbortKeepsTheRowsDoneAndAnEmptySourceGivesAnEmptyLibrary) {
    testsupport::TempDir dir;
    const QString file = olderfx::Make(dir.file("Libs.db"), "older_libraries.sql");
    QString why;
    const auto db = mdb::Open(file, &why);
    ASSERT_TRUE(db) << why.toStdString();
    mdb::Table rows;
    ASSERT_TRUE(older::ReadLibraryRows(*db, "Walls", &rows, &why)) << why.toStdString();
    older::LibraryConversionHooks hooks;
    QList<int> shown;
    // Returning false stops the conversion. With three rows the calls bring 33, 66 and 100, and
    // the third returns false because shown then holds three entries. Only a1 and A10 are kept, so
    // the row being reported at the stop is not in the result.
    hooks.progress = [&](int percent) {
        shown << percent;
        return shown.size() < 3;
    };
    const older::Outcome o = older::ConvertLibrary(rows, dir.file("a.dvl"), hooks);
    // A stop asked for by the hook is not a failure: ok stays true and aborted tells the two
    // endings apart.
    EXPECT_TRUE(o.ok && o.aborted);
    EXPECT_EQ(shown, (QList<int>{33, 66, 100}));
    EXPECT_EQ(Sql(dir.file("a.dvl"), "SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"),
              (QStringList{"a1", "A10"}));

    // The same table variable is used again, so the read has to replace the Walls rows; otherwise
    // the count below would not be 0.
    ASSERT_TRUE(older::ReadLibraryRows(*db, "", &rows, &why)) << why.toStdString();
    EXPECT_TRUE(older::ConvertLibrary(rows, dir.file("e.dvl")).ok);
    EXPECT_EQ(Sql(dir.file("e.dvl"), "SELECT COUNT(*) FROM tblMainData"), QStringList{"0"});
}

// The import windows in a program folder of the test's own, with the real template editor behind
// OpenDocument.
class OlderWindows : public ::testing::Test {
protected:
    // The real template editor; the other windows do nothing.
    struct Windows : testsupport::FakeDocumentWindows {
        WindowFailure LoadTemplateEditor(const QString&) override { return LoadTemplateEditorWindow(); }
        WindowFailure ShowTemplateEditor() override { return ShowLoadedTemplateEditor(); }
    } windows;
    // The service holds a plain pointer to the windows member, so TearDown has to take it out
    // again before the fixture is destroyed.
    void SetUp() override {
        testsupport::UseProjectFolder(dir.path());
        Service<DocumentWindows>::Install(&windows);
    }
    // Windows are closed first, while the service and the project folder are still in place for
    // whatever their closing needs. A test may already have closed its import window, hence the
    // checks of Current() for null.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("frmPtemplate2")) w->close();
        if (frmImportTempl* t = frmImportTempl::Current()) t->close();
        if (frmImportLib* l = frmImportLib::Current()) l->close();
        // Deletions put off with deleteLater normally wait for the event loop. Sending them now
        // destroys the closed windows before the service and the folder go, and keeps them out of
        // the next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Service<DocumentWindows>::Install(nullptr);
        testsupport::LeaveProjectFolder();
    }
    // Exactly one match is required, so neither a missing name nor a duplicate can select the
    // wrong row. A failed assertion returns only from this helper.
    static void Select(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
    }
    // Counts visible editors only: one that is loaded but not yet shown adds 0.
    static int EditorsShown() {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += widget->inherits("frmPtemplate2") && widget->isVisible();
        return shown;
    }
    // The template window loaded on the older template fixture.
    frmImportTempl& OpenTemplates(ui::ScriptedAnswers& s) {
        const QString file = dir.file("Ptemps.db");
        if (!QFile::exists(file)) olderfx::Make(file, "older_templates.sql");
        // The answer must be queued before Show, because the window asks for its database while it
        // loads.
        s.ExpectOpen(file, "Ptemps.mdb");
        return frmImportTempl::Show();
    }

    testsupport::TempDir dir;
};

TEST_F(OlderWindows, ATemplateConvertsOpensInTheEditorAndTheWindowCloses) {
    ui::ScriptedAnswers s;
    frmImportTempl& w = OpenTemplates(s);
    EXPECT_EQ(w.List->count(), 2);
    Select(w.List, "Smith's A4");
    w.chkInchestoCm->setChecked(true);
    const QString out = dir.file("smith.dvt");
    s.ExpectSave(out, "*.dvt");
    w.cmdConvert->click();
    // The window may go only after the click has returned, so the test waits for it. From then on
    // w refers to a closed window and must not be used.
    EXPECT_TRUE(testsupport::WaitFor([] { return frmImportTempl::Current() == nullptr; }));
    EXPECT_EQ(EditorsShown(), 1);
    EXPECT_EQ(CurrentTemplatePath, out);

    // The template now open in the editor is not replaced under it.
    const QByteArray converted = Bytes(out);
    frmImportTempl& again = OpenTemplates(s);
    Select(again.List, "Smith's A4");
    // No overwrite question is scripted between the save dialog and this message: a file open in
    // the editor is refused before the user is asked about replacing it.
    s.ExpectSave(out, "*.dvt")
        .Expect(out + " is open in this program or in another, so nothing was written to it.", ui::vbOK);
    again.cmdConvert->click();
    EXPECT_EQ(Bytes(out), converted);
    EXPECT_EQ(frmImportTempl::Current(), &again);
    // Remaining at 0 means every scripted answer was used, and Unexpected at 0 that no other box
    // or dialog appeared.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// An older database without a template says so when it is listed and again at Convert; nothing is asked.
TEST_F(OlderWindows, ADatabaseWithoutTemplatesSaysSoAndConvertAsksNothing) {
    const QString file =
        olderfx::Make(dir.file("Ptemps.db"), "older_templates.sql", "DELETE FROM \"Printer Templates\";");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.ExpectOpen(file, "Ptemps.mdb").Expect(file + " holds no templates to convert.", ui::vbOK);
    frmImportTempl& w = frmImportTempl::Show();
    EXPECT_EQ(w.List->count(), 0);
    // No save dialog is scripted, so one opened by Convert would be counted as unexpected below.
    s.Expect("The older database holds no templates to convert.", ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(frmImportTempl::Current(), &w);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// A name typed without the extension gets it, so that the template opens in the editor as any other.
TEST_F(OlderWindows, ATemplateNamedWithoutTheExtensionGetsItAndOpensInTheEditor) {
    ui::ScriptedAnswers s;
    frmImportTempl& w = OpenTemplates(s);
    Select(w.List, "Smith's A4");
    const QString out = dir.file("smith.dvt");
    s.ExpectSave(dir.file("smith"), "*.dvt");
    w.cmdConvert->click();
    EXPECT_TRUE(testsupport::WaitFor([] { return frmImportTempl::Current() == nullptr; }));
    EXPECT_EQ(EditorsShown(), 1);
    EXPECT_EQ(CurrentTemplatePath, out);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(dir.file("smith")));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

TEST_F(OlderWindows, DecliningTheOverwriteEndsSilentlyAndAFailureKeepsTheWindowOpen) {
    const QString out = dir.file("old.dvt");
    Write(out, "the user's template");
    ui::ScriptedAnswers s;
    frmImportTempl& w = OpenTemplates(s);
    Select(w.List, "Smith's A4");
    s.ExpectSave(out, "*.dvt")
        .Expect("The file " + out + " already exists. Do you want to overwrite?", ui::vbNo);
    w.cmdConvert->click();
    Select(w.List, "Plain");
    // The user agrees to the overwrite and the conversion then fails. The old bytes must still be
    // there afterwards, so agreeing alone must not empty or remove the file.
    s.ExpectSave(out, "*.dvt")
        .Expect("already exists. Do you want to overwrite?", ui::vbYes)
        .Expect("The template Plain has no row in [Page].", ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(Bytes(out), "the user's template");
    EXPECT_EQ(frmImportTempl::Current(), &w);
    EXPECT_EQ(EditorsShown(), 0);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

TEST_F(OlderWindows, ALibraryConvertsAndAnExistingFileIsKeptOnNo) {
    const QString file = olderfx::Make(dir.file("Libs.db"), "older_libraries.sql");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton); // the real boxes, answered by their buttons
    s.ExpectOpen(file, "Libs.mdb");
    frmImportLib& w = frmImportLib::Show();
    EXPECT_EQ(w.List->count(), 2);
    // The two entries are Walls and the library with an empty name. An empty selection must not be
    // taken for that second one, so the message is expected before any save dialog.
    s.Expect("Choose the library to convert in the list first.", ui::vbOK);
    w.cmdConvert->click(); // nothing selected, though the library without a name is listed

    Select(w.List, "Walls");
    const QString out = dir.file("walls.dvl");
    Write(out, "the user's library");
    s.ExpectSave(out, "*.dvl").Expect("This file already exists. Overwrite?", ui::vbNo);
    w.cmdConvert->click();
    EXPECT_EQ(Bytes(out), "the user's library");
    s.ExpectSave(out, "*.dvl")
        .Expect("This file already exists. Overwrite?", ui::vbYes)
        .Expect("Finished!", ui::vbOK);
    w.cmdConvert->click();
    EXPECT_EQ(Sql(out, "SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"),
              (QStringList{"a1", "A10", "b2"}));
    EXPECT_EQ(CurrentDescLibPath, out);
    EXPECT_EQ(frmImportLib::Current(), &w) << "the window stays for further conversions";
    EXPECT_EQ(w.CommonDialog1.InitDir, dir.path() + "/Libraries") << "the data folder's Libraries when unset";
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// Convert and Cancel pressed while a library converts do nothing: the conversion ends and the window stays.
TEST_F(OlderWindows, ConvertAndCancelDoNothingWhileALibraryConverts) {
    const QString file = olderfx::Make(dir.file("Libs.db"), "older_libraries.sql");
    testsupport::PressesDuringProgress progress;
    // Declared after progress and so destroyed before it, which ends the installation while the
    // object it points to still exists.
    const testsupport::Installed<FeedbackWindows> installed(&progress);
    ui::ScriptedAnswers s;
    s.ExpectOpen(file, "Libs.mdb");
    frmImportLib& w = frmImportLib::Show();
    Select(w.List, "Walls");
    // The buttons can be handed over only once the window exists. They are cleared after the
    // conversion so that later progress does not press them.
    progress.buttons = {w.cmdConvert, w.cmdCancel};
    const QString out = dir.file("walls.dvl");
    s.ExpectSave(out, "*.dvl").Expect("Finished!", ui::vbOK);
    w.cmdConvert->click();
    progress.buttons.clear();
    // Without this the test would also pass if no progress was ever shown and no button pressed.
    // The three rows below show that Cancel did not cut the conversion short, and the single
    // scripted save dialog that Convert did not start another.
    EXPECT_GT(progress.shown, 0);
    EXPECT_EQ(frmImportLib::Current(), &w);
    EXPECT_EQ(Sql(out, "SELECT COUNT(*) FROM tblMainData"), QStringList{"3"});
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0);
}

// An older database of another kind (projects given to the templates or libraries window, templates to the
// libraries window) gets one message saying so, the real box answered by its button; the window stays with an
// empty list until Cancel.
TEST_F(OlderWindows, AFileOfAnotherKindIsSaidToBeSoInOneMessage) {
    const QString projects = olderfx::Make(dir.file("Projects.db"), "older_projects.sql");
    const QString templates = olderfx::Make(dir.file("Ptemps.db"), "older_templates.sql");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.ExpectOpen(projects, "Ptemps.mdb")
            .Expect(projects + " is not a Version 4 templates file.", ui::vbOK);
        frmImportTempl& w = frmImportTempl::Show();
        EXPECT_EQ(w.List->count(), 0);
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(s.Unexpected(), 0);
        w.cmdCancel->click();
        EXPECT_TRUE(testsupport::WaitFor([] { return frmImportTempl::Current() == nullptr; }));
    }
    // A templates database is refused here just as a projects one is, so being an older database
    // is not enough.
    for (const QString& file : {projects, templates}) {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.ExpectOpen(file, "Libs.mdb").Expect(file + " is not a Version 4 libraries file.", ui::vbOK);
        frmImportLib& w = frmImportLib::Show();
        EXPECT_EQ(w.List->count(), 0);
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(s.Unexpected(), 0);
        w.cmdCancel->click();
        // The next round must start without a window, so the closing is awaited before Show is
        // called again.
        EXPECT_TRUE(testsupport::WaitFor([] { return frmImportLib::Current() == nullptr; }));
    }
}

} // namespace
