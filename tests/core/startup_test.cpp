/*
 * Runs the program's start-up against a throwaway program folder, data folder and settings store,
 * and judges it by the files left on disk, the globals, the configuration tables and the log of
 * window calls. The fixture lays out the program folder; a test then alters that folder, the data
 * folder or the settings and calls Start, more than once where a repeated start matters. Some
 * tests set the folder globals and call a single step such as CopySupportFiles instead. An ending
 * of the program arrives as a thrown ProgramEnded, and a test that expects a message box must have
 * its ScriptedAnswers alive before Start.
 */
#include "startup_support.h"

#include "core/RecentFiles.h"
#include "core/Startup.h"
#include "platform/excel/ExcelApp.h"
#include "platform/os/Os.h"
#include "platform/ui/ScriptedAnswers.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace startuptest;

namespace {

// A program folder with its support files, a data folder named by config.ini, and the settings store, all
// in one temporary folder.
class StartupTest : public ::testing::Test {
protected:
    // The order of these members matters. The paths below are built from tmp, which is therefore
    // made first and destroyed last, after clean has closed the configuration and let go of the
    // settings folder. calls must likewise precede the two window fakes that hold a reference to
    // it.
    testsupport::TempDir tmp;
    CleanState clean{tmp.file("settings")};
    CatchEnd catchEnd;
    QString prog = tmp.file("prog");
    QString data = tmp.file("dv");
    StartupOptions options{tmp.file("lock"), 0};
    QStringList calls;
    // The windows log what start-up asks of them.
    struct Windows : testsupport::FakeStartupWindows {
        QStringList& calls;
        explicit Windows(QStringList& c) : calls(c) {}
        void LoadMainWindow() override {
            // Whether the configuration is open is noted at the moment of the call, because by the
            // time a test looks at the log the connection has changed.
            calls << QString("main window loaded, config open: %1").arg(ConfigConnection != nullptr);
        }
        void ShowSplash() override { calls << "splash"; }
        void ShowMainWindow() override { calls << "main window shown"; }
        void UnloadSplash() override { calls << "splash gone"; }
        void ShowProjectManager() override { calls << "project manager"; }
    } windows{calls};
    struct Documents : testsupport::FakeDocumentWindows {
        QStringList& calls;
        explicit Documents(QStringList& c) : calls(c) {}
        void CreateCollections() override { calls << "collections"; }
    } documents{calls};

    void SetUp() override {
        QDir().mkpath(prog);
        QDir().mkpath(options.lockFolder);
        SetProgramFolder(prog);
        MakeConfigDb(prog + "/config.dvc");
        WriteFile(prog + "/dictionary.txt", "abacus\nbeam\n");
        WriteFile(prog + "/ver.dat", "100000");
        WriteFile(prog + "/Fonts/Helvetica.afm", "StartFontMetrics 4.1\n");
        WriteFile(prog + "/Fonts/extra/Times.afm", "StartFontMetrics 4.1\n");
        WriteFile(prog + "/Fonts/.cache/x", "x");
        // The data folder is named here but not made, so a test can tell from its existence
        // whether start-up got as far as creating it.
        WriteFile(prog + "/config.ini", ("dunvarydir=" + data + "\n").toUtf8());
        Service<DocumentWindows>::Install(&documents);
        Service<StartupWindows>::Install(&windows);
    }

    // The configuration globals survive from one start to the next within a test, so they are
    // closed first, as they would be in a new process.
    void Start() {
        CloseConfig();
        RunMain(options);
    }

    // Every table of the configuration database with its rows, to compare two starts.
    QString DumpConfig() {
        // Each value is written after a space, so a table with one row reads like "tblInfo:
        // Revision 0". A table that cannot be opened leaves just its name and a colon, which still
        // shows in a comparison.
        QString dump;
        for (const QString& t : jet::Catalog(ConfigConnection).Tables()) {
            dump += t + ":";
            auto rs = jet::Recordset::Create();
            if (rs->Open("SELECT * FROM [" + t + "]", ConfigConnection, true) != 0) continue;
            for (; !rs->Eof(); rs->MoveNext())
                for (int i = 0; i < rs->FieldCount(); ++i)
                    dump += " " + rs->Value(i).toString();
            dump += "\n";
        }
        return dump;
    }
};

TEST_F(StartupTest, FirstStartMakesTheFoldersCopiesSupportFilesAndOpensTheConfiguration) {
    WriteFile(prog + "/config.mdb", "never wanted");
    Start();
    // The 0 after "config open" fixes the order: the main window is loaded before the
    // configuration database is opened, so loading it cannot rely on the connection.
    EXPECT_EQ(calls, QStringList({"collections", "main window loaded, config open: 0", "splash",
                                  "main window shown", "splash gone", "project manager"}));
    EXPECT_EQ(DataFolder, data + "/");
    EXPECT_EQ(ConfigFolder, data + "/Config/");
    EXPECT_EQ(HelpFile, prog + "/guide.html");
    EXPECT_EQ(excel::WorkbooksFolder(), data + "/Workbooks");
    EXPECT_EQ(VersionNumber, os::VersionNumber());
    // The program folder's ver.dat holds 100000, so finding the running version here shows that
    // the file is written by start-up and not merely copied.
    EXPECT_EQ(ReadFile(ConfigFolder + "ver.dat"), QByteArray::number(os::VersionNumber()));
    EXPECT_EQ(ReadFile(ConfigFolder + "dictionary.txt"), "abacus\nbeam\n");
    EXPECT_FALSE(QFile::exists(ConfigFolder + "config.mdb")) << "config.dvc was there";
    EXPECT_TRUE(QFile::exists(data + "/Fonts/Helvetica.afm"));
    EXPECT_TRUE(QFile::exists(data + "/Fonts/extra/Times.afm"));
    EXPECT_FALSE(QFile::exists(data + "/Fonts/.cache")) << "hidden folders stay behind";
    EXPECT_EQ(ConfigDbName, "config.dvc");
    ASSERT_TRUE(ConfigConnection && ConfigConnection->IsOpen());
    EXPECT_EQ(QFileInfo(ConfigConnection->Path()).canonicalFilePath(),
              QFileInfo(ConfigFolder + "config.dvc").canonicalFilePath());
    ASSERT_TRUE(UnitsRecordset && UnitsRecordset->IsOpen());
    ASSERT_TRUE(UnitsRecordset->FindValue("Units", "item"));
    // The fixture's database gives Item 3 dimensions, so 0 proves that start-up corrected the row.
    // The search for "item" also shows that the lookup ignores case.
    EXPECT_EQ(UnitsRecordset->Value("Dims").toInt(), 0) << "item units take no dimensions";
    EXPECT_FALSE(jet::Catalog(ConfigConnection).Columns("tblUnits").isEmpty());
    // The fixture makes the unit table without this column; start-up adds it, and it lands after
    // the existing ones.
    EXPECT_EQ(jet::Catalog(ConfigConnection).Columns("tblUnits").last().name, "DP");
    ASSERT_TRUE(ConfigInfoRecordset && ConfigInfoRecordset->IsOpen());
    EXPECT_EQ(GetInfoValue(ConfigInfoRecordset, "Revision").toString(), "0");
    EXPECT_EQ(AutoCorrectList[0].Name, "(P)");
    EXPECT_EQ(AutoCorrectList[1].Value, "(Approximate)");
    EXPECT_EQ(GetSetting("Defaults", "DefBills"), data + "/Bills");
    EXPECT_EQ(GetSetting("Defaults", "DefTemplates"), data + "/Templates");
    EXPECT_EQ(PriceBookPath, data + "/Libraries/resource.dvr");
    EXPECT_FALSE(QFile::exists(data + "/Bills")) << "made only when the dialogs need them";
    EXPECT_FALSE(QFile::exists(data + "/Templates")) << "no template ships here";
}

TEST_F(StartupTest, MissingConfigurationTablesAreMadeOnceAndASecondStartChangesNothing) {
    Start();
    jet::Catalog cat(ConfigConnection);
    for (const char* t :
         {"tblPlots", "tblTrades", "tblBills", "tblTypes", "tblSuppliers", "tblInfo", "tblAutoCorrect"})
        EXPECT_TRUE(cat.HasTable(t)) << t;
    // The fixture's database has only the unit table, so the tables above were all made by this
    // start. The dump then catches a second start that adds the default rows again, which a check
    // for the tables alone would miss.
    const QString first = DumpConfig();
    EXPECT_TRUE(first.contains("tblInfo: Revision 0\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("tblAutoCorrect: (P) (Provisional) (A) (Approximate)\n"))
        << first.toStdString();

    // The user's own default folder stays; ver.dat is rewritten whole.
    SaveSetting("Defaults", "DefBills", "/elsewhere");
    // Eleven digits are long enough to leave a tail behind a shorter number written over them
    // without truncating the file.
    WriteFile(ConfigFolder + "ver.dat", "99999999999");
    Start();
    EXPECT_EQ(DumpConfig(), first);
    EXPECT_EQ(GetSetting("Defaults", "DefBills"), "/elsewhere");
    EXPECT_EQ(ReadFile(ConfigFolder + "ver.dat"), QByteArray::number(os::VersionNumber()));
}

TEST_F(StartupTest, SecondInstanceIsRefusedAndTouchesNothing) {
    // The test itself holds the instance lock, under the same title and in the same folder that
    // start-up uses, so Start finds it taken.
    os::SingleInstance running(os::AppTitle(), options.lockFolder);
    ASSERT_TRUE(running.Acquire());
    ui::ScriptedAnswers s;
    s.Expect("Dunvary is already running on this machine.", ui::vbOK);
    EXPECT_THROW(Start(), ProgramEnded);
    EXPECT_EQ(s.Log().size(), 1);
    EXPECT_EQ(s.Log()[0].prompt, "Dunvary is already running on this machine.");
    EXPECT_TRUE(calls.isEmpty());
    // Neither the data folder nor the settings file exists, so the refusal comes before start-up
    // writes anything of its own.
    EXPECT_FALSE(QFile::exists(data));
    EXPECT_FALSE(QFile::exists(tmp.file("settings/Dunvary.ini")));
}

TEST_F(StartupTest, PerUserSettingsThatDoNotConvertLeaveTheirDefaultsQuietly) {
    struct Case {
        const char *copyrogue, *letterfirst, *excel;
        int rogue;
        const char* coding;
        bool multiline;
    };
    // A missing setting and an unreadable one differ. Without a stored value the results are 1,
    // numeric and true; stored text that does not convert gives 0 for "abc", numeric for "yes" and
    // false for "maybe".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1, "numeric", true},
        {"7", "1", "0", 7, "letterfirst", false},
        {"abc", "0", "maybe", 0, "numeric", false},
        {"2", "yes", "True", 2, "numeric", true},
    };
    for (const Case& c : cases) {
        // The settings store lasts for the whole test, so the values of the previous case are
        // removed; a null in the table then really means a missing setting.
        DeleteSetting("Defaults", "copyrogue");
        DeleteSetting("Defaults", "excelmultiline");
        DeleteSetting("coding", "letterfirst");
        if (c.copyrogue) SaveSetting("Defaults", "copyrogue", c.copyrogue);
        if (c.letterfirst) SaveSetting("coding", "letterfirst", c.letterfirst);
        if (c.excel) SaveSetting("Defaults", "excelmultiline", c.excel);
        Start(); // no message expected
        EXPECT_EQ(CopyRogueSetting, c.rogue) << c.copyrogue;
        EXPECT_EQ(CodingMode, c.coding) << c.letterfirst;
        EXPECT_EQ(SettingFlag(settings::keys::ExcelMultiLine), c.multiline) << c.excel;
    }
}

TEST_F(StartupTest, RecentFilesAreLoadedAtStart) {
    SaveSetting("MRUFiles", "0", "/p/a.dvp");
    SaveSetting("MRUFiles", "1", "/p/b.dvl");
    Start();
    // The names of the stored values are the positions in the list, and a position without a
    // stored value stays empty.
    EXPECT_EQ(MRUList[0], "/p/a.dvp");
    EXPECT_EQ(MRUList[1], "/p/b.dvl");
    EXPECT_EQ(MRUList[2], "");
}

TEST_F(StartupTest, ConfigIniRules) {
    // The fallback folder is derived from USERPROFILE, so the variable is pointed into the
    // temporary folder to keep the expected path known.
    qputenv("USERPROFILE", tmp.file("home").toUtf8());
    const QString fallback = tmp.file("home") + "/Documents/Dunvary/";
    struct Case {
        QByteArray ini;
        QString folder;
    };
    // The key ignores case but must touch the equals sign, the value is trimmed and gets one
    // closing slash, and the last matching line wins. The split is at the first equals sign, so
    // "dunvarydir=/srv/a=b" gives /srv/a=b/. An empty value or the bare "x" is not accepted as a
    // folder and leads to the fallback.
    const Case cases[] = {
        {"dunvarydir=/srv/dv", "/srv/dv/"},
        {"DunvaryDir=  /srv/dv/  \r\n", "/srv/dv/"},
        {"dunvarydir =/srv/dv", fallback},
        {"dunvarydir=x", fallback},
        {"dunvarydir=", fallback},
        {"dunvarydir=/a\nother=/b\ndunvarydir=/c", "/c/"},
        {"no equals here\n\ndunvarydir=/srv/a=b", "/srv/a=b/"},
    };
    for (const Case& c : cases) {
        WriteFile(prog + "/config.ini", c.ini);
        // Cleared for each case, or a folder read from the previous file would stand in for one
        // that this file does not supply.
        DataFolder.clear();
        ReadConfigIni();
        EXPECT_EQ(ResolveDataFolder(DataFolder), c.folder) << c.ini.toStdString();
    }
    QFile::remove(prog + "/config.ini");
    qunsetenv("USERPROFILE");
    // With USERPROFILE gone the same path is built from HOME instead.
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(ResolveDataFolder(QString()), home + "/Documents/Dunvary/");
}

TEST_F(StartupTest, DefaultDataFolderIsMadeWithItsParents) {
    QFile::remove(prog + "/config.ini");
    // The home folder named here does not exist, so home, Documents and Dunvary must all be
    // created on the way to the data folder.
    qputenv("USERPROFILE", tmp.file("home").toUtf8());
    Start();
    qunsetenv("USERPROFILE");
    EXPECT_EQ(DataFolder, tmp.file("home") + "/Documents/Dunvary/");
    EXPECT_TRUE(QFile::exists(DataFolder + "Config/config.dvc"));
    EXPECT_TRUE(ConfigConnection && ConfigConnection->IsOpen());
}

TEST_F(StartupTest, ApostropheInTheDataFolderIsWarnedOnceAndStartGoesOn) {
    data = tmp.file("O'Brien");
    // SetUp has already written config.ini with the earlier folder, so changing data alone would
    // have no effect on start-up.
    WriteFile(prog + "/config.ini", ("dunvarydir=" + data + "\n").toUtf8());
    ui::ScriptedAnswers s;
    s.Expect("Your Dunvary documents directory contains an invalid character. Dunvary will fail to print.",
             ui::vbOK);
    Start();
    EXPECT_EQ(s.Log().size(), 1);
    EXPECT_EQ(DataFolder, data + "/");
    EXPECT_TRUE(ConfigConnection && ConfigConnection->IsOpen());
}

TEST_F(StartupTest, FallsBackToTheOlderConfigurationNameWithoutAMessage) {
    // A config.dvc already in the data folder keeps the one in the program folder from being
    // copied over it. It cannot be opened, and start-up turns to config.mdb beside it. No answer
    // is scripted, as no box is expected.
    WriteFile(data + "/Config/config.dvc", "not a database");
    MakeConfigDb(data + "/Config/config.mdb");
    Start();
    EXPECT_EQ(ConfigDbName, "config.mdb");
    EXPECT_EQ(QFileInfo(ConfigConnection->Path()).fileName(), "config.mdb");
}

TEST_F(StartupTest, MissingConfigurationEndsTheProgramAfterTheReport) {
    QFile::remove(prog + "/config.dvc");
    ui::ScriptedAnswers s;
    s.Expect("Config file is missing", ui::vbOK);
    EXPECT_THROW(Start(), ProgramEnded);
    ASSERT_EQ(s.Log().size(), 1);
    EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical + ui::vbOKOnly);
    // Only the showing of the window is ruled out: the main window is loaded before the
    // configuration is opened, so the log is not empty here.
    EXPECT_FALSE(calls.contains("main window shown"));
}

TEST_F(StartupTest, MissingUnitTableEndsTheProgram) {
    QFile::remove(prog + "/config.dvc");
    // The database opens normally but has no tblUnits. Other missing tables are created at
    // start-up; this one is not, and its absence ends the program.
    MakeConfigDb(prog + "/config.dvc", false);
    ui::ScriptedAnswers s;
    s.Expect("Units missing from Config file", ui::vbOK);
    EXPECT_THROW(Start(), ProgramEnded);
    EXPECT_EQ(s.Log().size(), 1);
}

TEST_F(StartupTest, OlderConfigurationFileIsCopiedOnlyIntoAFolderWithoutEither) {
    WriteFile(prog + "/config.mdb", "older");
    // CopySupportFiles works from these globals, which a full start would have set before calling
    // it, and the test makes the configuration folder itself.
    DataFolder = data + "/";
    ConfigFolder = DataFolder + "Config/";
    QDir().mkpath(ConfigFolder);
    CopySupportFiles();
    EXPECT_TRUE(QFile::exists(ConfigFolder + "config.dvc"));
    EXPECT_FALSE(QFile::exists(ConfigFolder + "config.mdb"));

    // With both seeds present the newer name wins again, even though the folder now holds neither
    // file.
    QFile::remove(ConfigFolder + "config.dvc");
    CopySupportFiles();
    EXPECT_TRUE(QFile::exists(ConfigFolder + "config.dvc"));
    EXPECT_FALSE(QFile::exists(ConfigFolder + "config.mdb"));

    // Without a newer-named seed, the older one is copied, once: the user's copy is never replaced.
    QFile::remove(prog + "/config.dvc");
    QFile::remove(ConfigFolder + "config.dvc");
    CopySupportFiles();
    EXPECT_EQ(ReadFile(ConfigFolder + "config.mdb"), "older");
    WriteFile(ConfigFolder + "config.mdb", "the user's");
    CopySupportFiles();
    EXPECT_EQ(ReadFile(ConfigFolder + "config.mdb"), "the user's");
}

TEST_F(StartupTest, ExistingFontsFolderIsNeverRefreshed) {
    // One file is enough to make the folder exist, and existence alone decides: the shipped fonts
    // are not merged in beside it.
    WriteFile(data + "/Fonts/mine.afm", "mine");
    DataFolder = data + "/";
    ConfigFolder = DataFolder + "Config/";
    QDir().mkpath(ConfigFolder);
    CopySupportFiles();
    EXPECT_FALSE(QFile::exists(data + "/Fonts/Helvetica.afm"));
    EXPECT_EQ(ReadFile(data + "/Fonts/mine.afm"), "mine");
}

TEST_F(StartupTest, DefaultResourceLibraryIsCopiedOnlyWhereTheUserHasNone) {
    DataFolder = data + "/";
    ConfigFolder = DataFolder + "Config/";
    QDir().mkpath(ConfigFolder);
    CopySupportFiles(); // none ships: nothing to copy
    EXPECT_FALSE(QFile::exists(DataFolder + "Libraries/resource.dvr"));
    WriteFile(prog + "/resource.dvr", "shipped");
    CopySupportFiles();
    // The test never makes the Libraries folder, so the copy has to create it.
    EXPECT_EQ(ReadFile(DataFolder + "Libraries/resource.dvr"), "shipped");
    WriteFile(DataFolder + "Libraries/resource.dvr", "the user's");
    CopySupportFiles();
    EXPECT_EQ(ReadFile(DataFolder + "Libraries/resource.dvr"), "the user's");
}

TEST_F(StartupTest, TheStarterLibraryIsCopiedOnlyIntoALibrariesFolderWithoutADescriptionLibrary) {
    DataFolder = data + "/";
    ConfigFolder = DataFolder + "Config/";
    QDir().mkpath(ConfigFolder);
    WriteFile(prog + "/estimate.dvl", "shipped");
    CopySupportFiles();
    EXPECT_EQ(ReadFile(DataFolder + "Libraries/estimate.dvl"), "shipped");
    WriteFile(DataFolder + "Libraries/estimate.dvl", "the user's");
    CopySupportFiles();
    EXPECT_EQ(ReadFile(DataFolder + "Libraries/estimate.dvl"), "the user's");

    // A library of the user's own under another name keeps the lower grid's choice: none is added.
    QFile::remove(DataFolder + "Libraries/estimate.dvl");
    // The test is the extension, not the file name: any .dvl file holds the starter library back.
    // The resource library differs, being looked for under its own name.
    WriteFile(DataFolder + "Libraries/Mine.dvl", "the user's");
    CopySupportFiles();
    EXPECT_FALSE(QFile::exists(DataFolder + "Libraries/estimate.dvl"));
}

// A support file that ships with the program, made by the build beside dvtool.
QString Shipped(const QString& name) {
    // Without a configured build folder the path starts two levels above the test program, and
    // cleanPath then removes the ".." parts.
    const QString build = testsupport::BinaryDir().isEmpty()
                              ? QCoreApplication::applicationDirPath() + "/../.."
                              : testsupport::BinaryDir();
    return QDir::cleanPath(build + "/bin/" + name);
}

QString ShippedConfig() {
    return Shipped("config.dvc");
}

TEST_F(StartupTest, TheStandardTemplateIsCopiedIntoATemplatesFolderWithoutATemplate) {
    QDir().mkpath(prog + "/Templates");
    ASSERT_TRUE(QFile::copy(Shipped("Templates/Standard A4.dvt"), prog + "/Templates/Standard A4.dvt"))
        << Shipped("Templates/Standard A4.dvt").toStdString();
    Start();
    ASSERT_EQ(StandardTemplatePath(), data + "/Templates/Standard A4.dvt");
    jet::ConnectionPtr t;
    ASSERT_EQ(OpenConnection(t, StandardTemplatePath(), QString()), 0);
    auto levels = jet::Recordset::Create();
    ASSERT_EQ(levels->Open("SELECT [Level] FROM Levels ORDER BY [Level]", t, true), 0);
    QStringList found;
    for (; !levels->Eof(); levels->MoveNext())
        found << levels->Value(0).toString();
    EXPECT_EQ(found, QStringList({"0", "1", "2", "3", "4", "5"}));
    // The recordset is released before the connection it reads from is closed.
    levels.reset();
    t->Close();

    // A folder that holds a template of the user's gets none; nor does a removed standard one come back.
    QFile::remove(StandardTemplatePath());
    // The upper-case extension counts as a template too, so the standard one that was just removed
    // is not copied again.
    WriteFile(data + "/Templates/Mine.DVT", "the user's");
    Start();
    EXPECT_EQ(QDir(data + "/Templates").entryList(QDir::Files), QStringList({"Mine.DVT"}));
}

TEST_F(StartupTest, TheShippedConfigurationStartsTheProgramAndNeedsNoTableMade) {
    QFile::remove(prog + "/config.dvc");
    ASSERT_TRUE(QFile::copy(ShippedConfig(), prog + "/config.dvc")) << ShippedConfig().toStdString();
    // QFile::copy carries the permissions over, and a read-only file from the build would stay
    // read-only here, so write access is granted before start-up works with it.
    QFile(prog + "/config.dvc").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QStringList shipped;
    {
        // The table list is taken from the untouched file, and the connection is closed before
        // Start uses the same file as its seed.
        jet::ConnectionPtr seed;
        ASSERT_EQ(OpenConnection(seed, prog + "/config.dvc", QString()), 0);
        shipped = jet::Catalog(seed).Tables();
        seed->Close();
    }
    // Both lists are sorted so that the comparison does not depend on the order in which the
    // catalog names the tables.
    shipped.sort();

    Start(); // no question expected
    EXPECT_TRUE(calls.contains("project manager"));
    QStringList tables = jet::Catalog(ConfigConnection).Tables();
    tables.sort();
    EXPECT_EQ(tables, shipped);
    ASSERT_TRUE(UnitsRecordset && UnitsRecordset->FindValue("Units", "m2"));
    EXPECT_EQ(UnitsRecordset->Value("Dims").toInt(), 2);
    EXPECT_TRUE(UnitsRecordset->Value("DP").isValid());
    EXPECT_EQ(AutoCorrectList[0].Name, "(P)");
    EXPECT_EQ(AutoCorrectList[0].Value, "(Provisional)");
    auto fonts = jet::Recordset::Create();
    ASSERT_EQ(fonts->Open("SELECT [Level] FROM tblBillFonts ORDER BY [Level]", ConfigConnection, true), 0);
    EXPECT_EQ(fonts->RecordCount(), 6);

    const QString first = DumpConfig();
    Start();
    EXPECT_EQ(DumpConfig(), first);
}

// A configuration database that is damaged (page 2 counting one cell more than it holds), empty, or a file
// of another kind: start-up says in one box what is wrong with which file and what to do (the backup to
// restore, the shipped configuration to start from), in words without the engine's, and ends, the file left
// byte for byte.
TEST_F(StartupTest, ADamagedConfigurationIsSaidInWordsAndLeftAsItWas) {
    QFile::remove(prog + "/config.dvc");
    ASSERT_TRUE(QFile::copy(ShippedConfig(), prog + "/config.dvc")) << ShippedConfig().toStdString();
    QFile(prog + "/config.dvc").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Start(); // the backup the words name
    // This first start succeeds and leaves both the sound configuration and its backup. The
    // damaged bytes are derived from the former, and the messages must name the latter.
    const QString config = ConfigFolder + "config.dvc", backup = DataFolder + "Backups/config_backup.dvc";
    ASSERT_TRUE(QFile::exists(backup));
    const QByteArray sound = ReadFile(config);
    struct Case {
        const char* what;
        std::function<QByteArray()> bytes;
        QString said;
    };
    const Case cases[] = {
        {"page 2 with one cell more than it holds",
         [&] {
             QByteArray b = sound;
             // The page size is a big-endian pair in the file header: bytes 16 and 0 give 4096.
             // Page 1 starts at offset 0, so page 2 starts at exactly that offset. The uchar casts
             // matter because a plain char may be negative, which would spoil the shifted sum.
             const int pageSize = (uchar(b[16]) << 8) | uchar(b[17]);
             const char type = b[pageSize];
             EXPECT_TRUE(type == 2 || type == 5 || type == 10 || type == 13) << "page 2 is a b-tree page";
             // The cell count is big-endian as well and is written back in two halves, so a carry
             // survives: 255 cells become 256, stored as 1 and 0.
             const int cells = ((uchar(b[pageSize + 3]) << 8) | uchar(b[pageSize + 4])) + 1;
             b[pageSize + 3] = char(cells >> 8);
             b[pageSize + 4] = char(cells & 0xff);
             return b;
         },
         config + " is damaged: "},
        {"empty", [] { return QByteArray(); }, config + " is empty: "},
        {"a bill",
         [&] {
             // A database without a unit table but with tblMainData passes for a bill. It is
             // closed before its bytes are read, so that the file is complete.
             const QString bill = tmp.file("job.dvp");
             MakeConfigDb(bill, false);
             jet::ConnectionPtr con;
             EXPECT_EQ(OpenConnection(con, bill, QString()), 0);
             EXPECT_EQ(
                 con->Execute("CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Quantity TEXT(30))"), 0);
             con->Close();
             return ReadFile(bill);
         },
         config + " is a bill, not a configuration database. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bytes are kept for the comparison at the end. Each case builds its own from scratch
        // or from sound, so damage does not pile up from case to case.
        const QByteArray bytes = c.bytes();
        WriteFile(config, bytes);
        // The successful start above logged "main window shown"; left in place, it would fail the
        // last check of this loop.
        calls.clear();
        ui::ScriptedAnswers s;
        s.Expect(c.said, ui::vbOK);
        EXPECT_THROW(Start(), ProgramEnded);
        ASSERT_EQ(s.Log().size(), 1);
        const QString said = s.Log()[0].prompt;
        EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
        EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical + ui::vbOKOnly);
        EXPECT_TRUE(said.contains("Restore the backup Dunvary made of it when it last opened it, " + backup))
            << said.toStdString();
        EXPECT_TRUE(said.contains("Or start from the configuration Dunvary ships with: copy " + prog +
                                  "/config.dvc in place of " + config))
            << said.toStdString();
        // Technical wording must not reach the user, nor the older file name that start-up also
        // tries, since neither helps in choosing between the two remedies.
        for (const char* notSaid :
             {"Error number", "Quit?", "config.mdb", "administrator", "SQLite", "malformed"})
            EXPECT_FALSE(said.contains(notSaid)) << notSaid;
        // The file must be neither repaired nor replaced by the seed, so that whatever it still
        // holds remains for the user to recover.
        EXPECT_EQ(ReadFile(config), bytes);
        EXPECT_FALSE(calls.contains("main window shown"));
    }
}

TEST(ResetWindowPositions, SixToolWindowsAt500) {
    testsupport::TempDir tmp;
    CleanState clean(tmp.path());
    // One window starts with a stored position and the others with none, so the loop covers both
    // overwriting a value and creating it.
    SaveSetting("frmDimensions", "Left", "7000");
    ResetWindowPositions();
    for (const char* form :
         {"frmSort", "frmAndOn", "frmDimensions", "frmReportPrint2", "frmResAnalysis", "frmSideCast"}) {
        EXPECT_EQ(GetSetting(form, "Left"), "500") << form;
        EXPECT_EQ(GetSetting(form, "Top"), "500") << form;
    }
}

} // namespace
