// The printer template editor without its window: opening a template (copy, backup, keys), the toolbar's
// Add and Delete, the font dialogs and the page settings filled and saved.

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "ProjectFolder.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"
#include "report/PaperRoom.h"
#include "report/TemplateEditor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testsupport::Exec;

class TemplateEditorTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.file("t.dvt"); }
    void TearDown() override { CurrentTemplatePath.clear(); }
    // A template made by the program, with the given name/value rows.
    void MakeTemplate(const QList<QPair<QString, QString>>& general = {}) {
        ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
        jet::ConnectionPtr con = testsupport::Open(path);
        for (const auto& [k, v] : general)
            Exec(con, "INSERT INTO tblGeneral (Name, [Value]) VALUES (?, ?)", {k, v});
        con->Close();
    }
    bool Load(TemplateEditor& e) {
        CurrentTemplatePath = path;
        return e.Load();
    }
    QVariant Stored(const QString& sql) {
        jet::ConnectionPtr con = testsupport::Open(path);
        const jet::RecordsetPtr rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open(sql, con, true), 0) << sql.toStdString();
        return rs->Eof() ? QVariant() : rs->Value(0);
    }
    std::map<QString, QString> Shown(const TemplateEditor& e) {
        std::map<QString, QString> m;
        for (const auto& [c, v] : e.Settings.Shown())
            m[c] = v;
        return m;
    }

    testsupport::TempDir dir;
    testsupport::DataFoldersAt folders{dir.path()};
    QString path;
};

// A template with index entries out of order is refused as it opens: one message naming the damage, the
// file byte for byte and no working copy of it left.
TEST_F(TemplateEditorTest, ADamagedTemplateIsRefusedInWordsAndLeftAsItWas) {
    MakeTemplate({{"topmargin", "2.5"}, {"leftmargin", "1"}, {"rightmargin", "1"}, {"bottommargin", "2"}});
    {
        jet::ConnectionPtr con = testsupport::Open(path);
        Exec(con, "CREATE INDEX ixName ON tblGeneral (Name)");
        con->Close();
    }
    ASSERT_NO_FATAL_FAILURE(testsupport::SwapFirstAndLastEntries(path, "ixName"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();

    TemplateEditor e;
    ui::ScriptedAnswers s;
    s.Expect(path + " is damaged: its index ixName does not match the rows of its table", ui::vbOK);
    EXPECT_FALSE(Load(e));
    ASSERT_EQ(s.Log().size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    EXPECT_FALSE(QFile::exists(ConfigFolder + "TempTemplate.dvt"));
}

TEST_F(TemplateEditorTest, OpeningKeysTheKnownTablesCopiesAndBacksUp) {
    {
        jet::ConnectionPtr con;
        ASSERT_EQ(CreateJetDatabase(path), 0);
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        Exec(
            con,
            "CREATE TABLE Levels ([Level] INTEGER, FontName TEXT(50), FontSize DOUBLE, Indent DOUBLE, "
            "Bold YESNO, Underline YESNO, Italics YESNO, Caps YESNO, LinesBefore DOUBLE, LinesAfter DOUBLE)");
        Exec(con, "INSERT INTO Levels ([Level], FontName) VALUES (4, 'Arial')");
        Exec(con, "CREATE TABLE General (Name TEXT(50), [Value] TEXT(50))");
        Exec(con, "INSERT INTO General (Name, [Value]) VALUES ('topmargin', '2.5')");
        // A table this program does not make is left as it is, whatever its name.
        Exec(con, "CREATE TABLE [Notes; DROP TABLE Levels] (Remark TEXT(50))");
        con->Close();
    }
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    EXPECT_EQ(e.GeneralTable, "General");
    EXPECT_EQ(e.Settings.Text.at("txtTopMargin"), "2.5");
    ASSERT_TRUE(e.RsLevels);
    EXPECT_EQ(e.RsLevels->Value("FontName").toString(), "Arial");
    EXPECT_GE(e.RsLevels->FieldIndex("ItemID"), 0);
    EXPECT_EQ(jet::Catalog(e.TemplateConnection).Columns("Notes; DROP TABLE Levels").size(), 1);
    EXPECT_TRUE(QFile::exists(ConfigFolder + "TempTemplate.dvt"));
    EXPECT_FALSE(QDir(DataFolder + "Backups").entryList({"t_backup*"}).isEmpty());
    e.Close();
    EXPECT_EQ(CurrentTemplatePath, "");

    // Opened again, the keyed tables are left as they are.
    TemplateEditor again;
    ASSERT_TRUE(Load(again));
    EXPECT_EQ(again.RsLevels->RecordCount(), 1);
    again.Close();
}

TEST_F(TemplateEditorTest, ATemplateThatDoesNotOpenIsNamedAndLeftAlone) {
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database at all, just text that is long enough to be read as a header");
    bad.close();
    for (const QString& p : {path, QString()}) {
        ui::ScriptedAnswers s;
        // A file that is no database is said in words, not in the engine's.
        s.Expect(p.isEmpty() ? "could not be opened" : p + " is damaged: it is not a file Dunvary can read",
                 ui::vbOK);
        TemplateEditor e;
        CurrentTemplatePath = p;
        EXPECT_FALSE(e.Load());
        EXPECT_EQ(s.Log().size(), 1);
    }
    EXPECT_FALSE(QFile::exists(ConfigFolder + "TempTemplate.dvt"));
    EXPECT_FALSE(QDir(DataFolder + "Backups").exists() &&
                 !QDir(DataFolder + "Backups").entryList(QDir::Files).isEmpty());
}

// Settings saved on a full disk: the user is told, and the stored settings stay as they were, whole.
// An empty file and a description library are not opened as a template: said for what they are, left as
// they were, no working copy and no backup.
TEST_F(TemplateEditorTest, AnEmptyFileOrAnotherKindIsRefusedForWhatItIs) {
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"empty", [&] { QFile(path).open(QIODevice::WriteOnly); }, " is empty: it holds 0 of"},
        {"a description library",
         [&] { ASSERT_EQ(clsDBManagement().CreateDescLibrary(path, clsDBManagement::Existing::Replace), 0); },
         " is a description library, not a printer template."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        ASSERT_NO_FATAL_FAILURE(c.make());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ui::ScriptedAnswers s;
        s.Expect(path + c.said, ui::vbOK);
        TemplateEditor e;
        EXPECT_FALSE(Load(e));
        ASSERT_EQ(s.Log().size(), 1);
        EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        EXPECT_FALSE(QFile::exists(ConfigFolder + "TempTemplate.dvt"));
        EXPECT_FALSE(QDir(DataFolder + "Backups").exists() &&
                     !QDir(DataFolder + "Backups").entryList(QDir::Files).isEmpty());
    }
}

TEST_F(TemplateEditorTest, SettingsSavedOnAFullDiskAreSaidAndTheStoredOnesKept) {
    testsupport::SmallDisk disk(1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no memory file system can be mounted here";
    path = disk.file("t.dvt");
    MakeTemplate({{"topmargin", "2"}});
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    ASSERT_EQ(e.Settings.Enter("txtTopMargin", "3"), "");
    ASSERT_EQ(e.Settings.Enter("txtBottomMargin", "4"), "");
    disk.Fill();
    ui::ScriptedAnswers s;
    s.Expect("The settings of the template " + e.TemplateConnection->Path() +
                 " were not saved: there is not enough space on the disk. Free some space and try again.",
             ui::vbOK);
    EXPECT_FALSE(e.SaveNonDataBoundItems());
    EXPECT_EQ(s.Remaining(), 0);
    e.Close(false);
    QFile::remove(disk.file(".filler"));
    EXPECT_EQ(Stored("SELECT Value FROM tblGeneral WHERE Name = 'topmargin'").toString(), "2");
    EXPECT_EQ(Stored("SELECT Count(*) FROM tblGeneral").toInt(), 1) << "none of the other settings either";
}

// Settings saved while another program writes the template: said in words, without a number, and nothing
// of them stored.
TEST_F(TemplateEditorTest, SettingsSavedWhileAnotherProgramWritesTheTemplateAreSaid) {
    MakeTemplate({{"topmargin", "2"}});
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // Nothing typed: nothing to write, and so nothing refused.
        ui::ScriptedAnswers none;
        EXPECT_TRUE(e.SaveNonDataBoundItems());
        EXPECT_EQ(none.Unexpected(), 0);
    }
    ASSERT_EQ(e.Settings.Enter("txtTopMargin", "3"), "");
    ui::ScriptedAnswers s;
    s.Expect("The settings of the template " + e.TemplateConnection->Path() +
                 " were not saved: another program is using the file. Close it there and try again.",
             ui::vbOK);
    EXPECT_FALSE(e.SaveNonDataBoundItems());
    EXPECT_EQ(s.Remaining(), 0);
    ASSERT_EQ(s.Log().size(), 1);
    EXPECT_FALSE(s.Log()[0].prompt.contains("-2147467259")) << s.Log()[0].prompt.toStdString();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    e.Close(false);
    EXPECT_EQ(Stored("SELECT Value FROM tblGeneral WHERE Name = 'topmargin'").toString(), "2");
}

TEST_F(TemplateEditorTest, AddAndDeleteActOnTheGridLastClicked) {
    MakeTemplate();
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    // Grids without rows to add: a message, and Delete does nothing there.
    for (const char* grid : {"", "CollectionText", "Page", "SectionText", "ProjectText"}) {
        ui::ScriptedAnswers s;
        s.Expect("Cannot add items to this grid", ui::vbOK);
        e.CurrentGrid = grid;
        e.tAdd();
        e.tDelete();
        EXPECT_EQ(s.Log().size(), 1) << grid;
    }
    e.CurrentGrid = "Levels";
    e.tAdd();
    e.tAdd();
    EXPECT_EQ(e.RsLevels->RecordCount(), 2);
    EXPECT_EQ(e.RsLevels->AbsolutePosition(), 2);
    for (const char* f : {"LinesBefore", "LinesAfter", "Indent"})
        EXPECT_EQ(e.RsLevels->Value(f).toDouble(), 0) << f;

    e.CurrentGrid = "FixedText";
    e.tAdd();
    EXPECT_EQ(Stored("SELECT X & ',' & Y FROM FixedText").toString(), "5,5");

    e.CurrentGrid = "Lines";
    e.tAdd();
    EXPECT_EQ(e.RsLines->RecordCount(), 1);
    e.tDelete();
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Lines").toInt(), 0);
    {
        // Nothing left to delete: the database's refusal is shown.
        ui::ScriptedAnswers s;
        s.Expect("", ui::vbOK);
        e.tDelete();
    }
    e.Close();
}

TEST_F(TemplateEditorTest, FontDialogsWriteWhatTheyPass) {
    MakeTemplate();
    {
        jet::ConnectionPtr con = testsupport::Open(path);
        Exec(con, "INSERT INTO Levels ([Level], FontName) VALUES (4, NULL)");
        Exec(con, "INSERT INTO ProjectText (FontName, FontSize, Underline) VALUES ('Arial', 9, -1)");
        con->Close();
    }
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    {
        // Cancelled: the proposed 12 and the false flags stay, nothing of the dialog is written.
        ui::ScriptedAnswers s;
        s.ExpectFont(std::nullopt);
        EXPECT_FALSE(e.ChooseFont("Levels"));
        EXPECT_EQ(s.Log().size(), 1);
    }
    EXPECT_EQ(Stored("SELECT FontSize FROM Levels").toDouble(), 12);
    EXPECT_TRUE(Stored("SELECT FontName FROM Levels").isNull());
    EXPECT_EQ(Stored("SELECT Bold & Italics & Underline FROM Levels").toString(), "000");
    {
        ui::ScriptedAnswers s;
        s.ExpectFont(ui::FontChoice{"Courier New", 14, true, false, true, false});
        EXPECT_TRUE(e.ChooseFont("Levels"));
    }
    EXPECT_EQ(
        Stored("SELECT FontName & '|' & FontSize & '|' & Bold & Italics & Underline FROM Levels").toString(),
        "Courier New|14|-10-1");
    {
        // The bill heading passes no underline: the row keeps its own.
        ui::ScriptedAnswers s;
        s.ExpectFont(ui::FontChoice{"Times", 11, false, true, false, false});
        EXPECT_TRUE(e.ChooseFont("ProjectText"));
    }
    EXPECT_EQ(Stored("SELECT FontName & '|' & Italics & '|' & Underline FROM ProjectText").toString(),
              "Times|-1|-1");
    {
        ui::ScriptedAnswers s;
        s.ExpectFont(ui::FontChoice{"Verdana", 8, true, true, false, false});
        EXPECT_TRUE(e.ChooseFont("Page"));
    }
    e.Close();
    EXPECT_EQ(Stored("SELECT [Value] FROM tblGeneral WHERE Name = 'pagefontname'").toString(), "Verdana");
    EXPECT_EQ(Stored("SELECT [Value] FROM tblGeneral WHERE Name = 'pagebold'").toString(), "True");
}

TEST_F(TemplateEditorTest, SettingsShowTheirDefaultsAndAreSavedInTheirForms) {
    MakeTemplate({{"other", "1"}});
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    std::map<QString, QString> shown = Shown(e);
    const std::pair<const char*, const char*> defaults[] = {
        {"txtTopMargin", "0"},      {"txtX1", "0"},
        {"txtCol2Width", "0"},      {"txtPictureName", "0"},
        {"txtPage1", "0"},          {"txtTop", "1.5"},
        {"txtRight", "0.5"},        {"txtHeader", "1"},
        {"txtWidthCol(1)", "49"},   {"txtWidthCol(5)", "11"},
        {"txtDefLineHeight", "15"}, {"cboXlincrement", "2"},
        {"optPortrait", "1"},       {"txtPageHeight", "770"},
        {"grdPage.Font", "Arial"},  {"grdPage.Y", "27"},
        {"grdPage.Bold", "0"}};
    for (const auto& [control, value] : defaults)
        EXPECT_EQ(shown[control], value) << control;

    {
        ui::ScriptedAnswers s;
        // A refused entry is kept, said with what Esc puts back; the settings are not saved while it stands.
        EXPECT_EQ(e.Settings.Enter("txtTopMargin", "abc"),
                  "Invalid value entered. Top Margin. The box keeps it until it is corrected; Esc in the box "
                  "puts back \"0\".");
        EXPECT_TRUE(e.Settings.Enter("txtX1", "").startsWith("Invalid value entered. X1. "));
        s.Expect("were not saved: Invalid value entered. Top Margin", ui::vbOK);
        EXPECT_FALSE(e.SaveNonDataBoundItems());
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(e.Settings.GiveUp("txtTopMargin"), "0");
        EXPECT_EQ(e.Settings.Refused()->first, "txtX1");
        EXPECT_EQ(e.Settings.Enter("txtX1", "1"), "");
        EXPECT_FALSE(e.Settings.Refused());
        EXPECT_EQ(e.Settings.Enter("txtCol2Width", "9.5"), "");
        EXPECT_EQ(e.Settings.Enter("txtPage1", "Page"), "");
        EXPECT_EQ(e.Settings.Enter("txtPage2", "2 of"), "");
        EXPECT_EQ(e.Settings.Enter("cboXlincrement", "1"), "");
        EXPECT_EQ(e.Settings.Enter("optLandscape", "1"), "");
        EXPECT_EQ(e.Settings.Enter("grdPage.Size", "12"), "");
    }
    e.Close();
    const std::pair<const char*, const char*> stored[] = {
        {"topmargin", "0"},      {"x1", "1"},          {"col2width", "9.5"},  {"page1", "Page "},
        {"page2", "2 of "},      {"xlincrement", "0"}, {"landscape", "True"}, {"pagefontsize", "12"},
        {"txtpageheight", "770"}};
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Stored(QString("SELECT [Value] FROM tblGeneral WHERE Name = '%1'").arg(key)).toString(),
                  value)
            << key;

    // Read again, the page texts come back as typed and the orientation as saved.
    TemplateEditor again;
    ASSERT_TRUE(Load(again));
    shown = Shown(again);
    EXPECT_EQ(shown["txtPage1"], "Page");
    EXPECT_EQ(shown["txtPage2"], "2 of");
    EXPECT_EQ(shown["optLandscape"], "1");
    EXPECT_EQ(shown["cboXlincrement"], "1");
    again.Close();
}

// A centimetre box takes what the report run reads, and is saved as the number the run reads: a number with
// its unit, and a decimal comma where the user writes one; where numbers are written with ".", a comma could
// be either separator and is refused in words, as the run refuses it.
TEST_F(TemplateEditorTest, ACentimetreBoxTakesWhatTheRunReadsAndSavesItsNumber) {
    const struct {
        QChar decimal;
        const char* typed;
        const char* message; // empty: taken
        const char* saved;   // as stored, read back by the run
    } cases[] = {
        {'.', "2cm", "", "2"},
        {'.', "1.5 cm", "", "1.5"},
        {'.', "1,5",
         "Invalid value entered. Top Margin: \"1,5\" is not a number of centimetres: where numbers are "
         "written "
         "with \".\", its comma could be a decimal point or a thousands separator",
         "3"},
        {'.', "1,000", "Invalid value entered. Top Margin: \"1,000\" is not", "3"},
        {'.', "2 in", "Invalid value entered. Top Margin", "3"},
        {',', "2,5cm", "", "2.5"},
        {',', "1.5", "", "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(path);
        MakeTemplate({{"topmargin", "3"}});
        const vb::NumberSeparatorsScope separators(c.decimal, c.decimal == u'.' ? u',' : u'.');
        TemplateEditor e;
        ASSERT_TRUE(Load(e));
        const QString said = e.Settings.Enter("txtTopMargin", c.typed);
        if (QString(c.message).isEmpty())
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        else
            EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.message))) << said.toStdString();
        EXPECT_EQ(TemplateCentimetres(c.typed).has_value(), said.isEmpty());
        // A refused entry is never saved as another figure: given up, the stored margin stays.
        if (!said.isEmpty()) e.Settings.GiveUp("txtTopMargin");
        e.Close();
        const QVariant stored = Stored("SELECT [Value] FROM tblGeneral WHERE Name = 'topmargin'");
        EXPECT_EQ(stored.toString(), c.saved);
        EXPECT_EQ(TemplateCentimetres(stored), QString(c.saved).toDouble());
    }
}

TEST_F(TemplateEditorTest, AnEmptyNameValueTableShowsEmptyBoxesAndLandscapeItsHeight) {
    MakeTemplate();
    TemplateEditor e;
    ASSERT_TRUE(Load(e));
    std::map<QString, QString> shown = Shown(e);
    for (const char* control : {"txtTopMargin", "txtBottomMargin", "txtX1", "txtY2", "txtPictureName"})
        EXPECT_EQ(shown[control], "") << control;
    e.CurrentGrid.clear();
    ASSERT_EQ(e.Settings.Enter("txtTopMargin", "1"), ""); // something to save
    e.RsGeneral->Close(); // a store that cannot be written stops the save with the error's text
    ui::ScriptedAnswers s;
    s.Expect("Object variable or With block variable not set", ui::vbOK);
    e.Close();

    QFile::remove(path);
    MakeTemplate({{"landscape", "True"}});
    TemplateEditor l;
    ASSERT_TRUE(Load(l));
    EXPECT_EQ(Shown(l)["txtPageHeight"], "385");
    l.Close();
}

// The editor shows the orientation the report prints: any number but 0, or "True", is landscape.
TEST_F(TemplateEditorTest, TheOrientationReadsAsTheReportRunReadsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"True", "1"}, {"-1", "1"}, {"1", "1"}, {"False", "0"}, {"0", "0"}};
    for (const auto& [stored, landscape] : cases) {
        QFile::remove(path);
        MakeTemplate({{"landscape", stored}});
        TemplateEditor e;
        ASSERT_TRUE(Load(e));
        EXPECT_EQ(Shown(e)["optLandscape"], landscape) << stored;
        e.Close();
    }
}

} // namespace
