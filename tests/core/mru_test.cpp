/*
 * Tests the list of recent files, the File menus that show it and the opening of documents that
 * feeds it. The list is an array of 21 slots, newest first, kept in MRUList and stored as numbered
 * settings, and the menus are rebuilt from it. OpenDocument picks a window by the file's ending
 * and records the file once that window has opened. Its tests install fake windows that write each
 * call to one shared log, so the order of the steps can be compared. Settings and globals are
 * shared by the tests, so each fixture holds a CleanState.
 */
#include "startup_support.h"

#include "core/ActiveBarToolbar.h"
#include "core/OpenDocument.h"
#include "core/RecentFiles.h"
#include "core/RecentFilesMenus.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"
#include "platform/bars/Tool.h"
#include "platform/ui/ScriptedAnswers.h"

#include "FakeServices.h"
#include "TestSupport.h"

#include <QMainWindow>
#include <gtest/gtest.h>

using namespace startuptest;

namespace {

// Fills from slot 0 and leaves the rest empty, so comparing with it also checks that the later
// slots are empty. An empty string in the middle stands for a gap.
MRUArray Slots(std::initializer_list<const char*> paths) {
    MRUArray list;
    int i = 0;
    for (const char* p : paths)
        list[i++] = p;
    return list;
}

class RecentFilesTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    // Declared after the folder because it is built from the folder's path; it is also destroyed
    // first, while the folder still exists.
    CleanState clean{tmp.path()};
};

// An absent key ends the loading, whereas a key with an unwanted ending leaves its slot empty and
// the loading goes on.
TEST_F(RecentFilesTest, LoadStopsAtTheFirstEmptyKeyAndSkipsOtherEndings) {
    SaveSetting("MRUFiles", "0", "/p/a.dvp");
    SaveSetting("MRUFiles", "1", "/p/b.dvt");
    // Key 2 is absent, so this entry is not reached until key 2 is written further down.
    SaveSetting("MRUFiles", "3", "/p/d.dvr");
    MRUArray list;
    LoadMRU("MRUFiles", list);
    EXPECT_EQ(list, Slots({"/p/a.dvp", "/p/b.dvt"}));

    SaveSetting("MRUFiles", "1", "/p/b.txt");
    SaveSetting("MRUFiles", "2", "/p/c.dvl");
    // An ending in capitals is not accepted, so slot 4 stays empty while slot 5 is still loaded.
    SaveSetting("MRUFiles", "4", "/p/e.DVP");
    SaveSetting("MRUFiles", "5", "/p/f.dvp");
    MRUArray list2;
    LoadMRU("MRUFiles", list2);
    EXPECT_EQ(list2, Slots({"/p/a.dvp", "", "/p/c.dvl", "/p/d.dvr", "", "/p/f.dvp"}));
}

TEST_F(RecentFilesTest, AddMovesAnOlderEntryToTheTopAndDropsTheOldest) {
    // The match ignores letter case and the new spelling wins. The file stood in slot 5, so slots
    // 0 to 4 move down by one and "/g.dvp" in slot 6 keeps its place.
    MRUArray list = Slots({"/a.dvp", "/b.dvp", "/c.dvp", "/d.dvp", "/e.dvp", "/Site/F.dvp", "/g.dvp"});
    AddToMRU("/site/f.dvp", list);
    EXPECT_EQ(list, Slots({"/site/f.dvp", "/a.dvp", "/b.dvp", "/c.dvp", "/d.dvp", "/e.dvp", "/g.dvp"}));

    MRUArray full;
    // All 21 slots are taken, so adding one more pushes "/20.dvp" out and leaves "/19.dvp" last.
    for (int i = 0; i < 21; ++i)
        full[i] = QString("/%1.dvp").arg(i);
    AddToMRU("/new.dvp", full);
    EXPECT_EQ(full[0], "/new.dvp");
    EXPECT_EQ(full[1], "/0.dvp");
    EXPECT_EQ(full[20], "/19.dvp");

    // Adding the newest again keeps it once.
    AddToMRU("/new.dvp", full);
    EXPECT_EQ(full[0], "/new.dvp");
    EXPECT_EQ(full[1], "/0.dvp");
    // The result is the slot number, or -1. A search with this function alone would miss a repeat
    // of the newest file, which the checks above cover.
    EXPECT_EQ(FindInMRU("/NEW.dvp", full), -1) << "slot 0 is not searched";
    EXPECT_EQ(FindInMRU("/0.DVP", full), 1);
}

TEST_F(RecentFilesTest, SaveAfterClearWrites21EmptyKeys) {
    MRUList = Slots({"/a.dvp", "/b.dvl"});
    SaveMRU("MRUFiles", MRUList);
    EXPECT_EQ(GetSetting("MRUFiles", "1"), "/b.dvl");
    ClearMRU("MRUFiles", MRUList);
    EXPECT_EQ(MRUList, MRUArray{});
    // Clearing removes the stored keys as well as emptying the list.
    EXPECT_TRUE(settings::GetAllSettings("Dunvary", "MRUFiles").isEmpty());
    SaveMRU("MRUFiles", MRUList);
    const auto keys = settings::GetAllSettings("Dunvary", "MRUFiles");
    // Saving writes each slot, used or not, so no older entry can survive behind a shorter list.
    EXPECT_EQ(keys.size(), 21);
    for (const auto& kv : keys)
        EXPECT_EQ(kv.second, "");
}

TEST(PathParts, FolderAndFileNames) {
    struct Case {
        const char *path, *folder, *name;
    };
    // A bare name or an empty path gives "/" as its folder, so the folder part always ends in a
    // separator. A colon is an ordinary character in a name.
    const Case cases[] = {
        {"/home/u/Bills/Site A.dvp", "/home/u/Bills/", "Site A.dvp"},
        {"Site.dvp", "/", "Site.dvp"},
        {"/x.dvp", "/", "x.dvp"},
        {"/home/u/a:b.dvp", "/home/u/", "a:b.dvp"},
        {"", "/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
    }
    testsupport::TempDir tmp;
    WriteFile(tmp.file("a.dvp"), "x");
    EXPECT_TRUE(FileExists(tmp.file("a.dvp")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(tmp.path())) << "a folder is not a file";
    // The file a.dvp exists, so this shows that a wildcard is taken literally and not expanded.
    EXPECT_FALSE(FileExists(tmp.file("*.dvp")));
}

// The File menus as the main window builds them, for the recent-file entries.
class RecentMenuTest : public RecentFilesTest {
protected:
    QMainWindow window;
    // Needs the window, so it is declared after it and destroyed before it.
    bars::ActiveBar bar{&window};
    bars::Band* mainFile = nullptr;
    bars::Band* pfrmFile = nullptr;

    // Builds both menus with the separators that enclose the recent files: "Separator" and tSep2
    // in the main menu, tSep1 and tSep2 in the bill menu. The rebuild functions reach these bands
    // through MainActiveBar, so it is set here.
    void SetUp() override {
        mainFile = bar.AddBand("mainFile", "File Submenu", bars::BandKind::Submenu);
        for (const char* key : {"tNew", "tOpen", "tImport"})
            mainFile->AddTool(bar.NextToolID(), key);
        mainFile->AddTool(bar.NextToolID(), "Separator", bars::ToolKind::Separator);
        mainFile->AddTool(bar.NextToolID(), "tSep2", bars::ToolKind::Separator);
        mainFile->AddTool(bar.NextToolID(), "tExit")->SetCaption("E&xit");
        pfrmFile = bar.AddBand("pfrmFile", "pfrm File Submenu", bars::BandKind::Submenu);
        for (const char* key : {"tNew", "saveas", "print", "merge"})
            pfrmFile->AddTool(bar.NextToolID(), key);
        pfrmFile->AddTool(bar.NextToolID(), "tSep1", bars::ToolKind::Separator);
        pfrmFile->AddTool(bar.NextToolID(), "tSep2", bars::ToolKind::Separator);
        pfrmFile->AddTool(bar.NextToolID(), "tExit")->SetCaption("E&xit");
        MainActiveBar = &bar;
    }

    // Gives the tools' names in menu order. A recent file's tool is named by its path, so the
    // result shows both which files are listed and where.
    static QStringList Keys(const bars::Band* band) {
        QStringList keys;
        for (int i = 0; i < band->Count(); ++i)
            keys << band->Tools(i)->Name();
        return keys;
    }
};

TEST_F(RecentMenuTest, MainMenuShowsSixNumberedEntriesBeforeExit) {
    // Eight files for six places, so the last two must stay out of the menu.
    for (int i = 0; i < 8; ++i)
        MRUList[i] = QString("/p/%1.dvp").arg(i);
    RebuildMainMRUMenu();
    EXPECT_EQ(Keys(mainFile),
              QStringList({"tNew", "tOpen", "tImport", "Separator", "/p/0.dvp", "/p/1.dvp", "/p/2.dvp",
                           "/p/3.dvp", "/p/4.dvp", "/p/5.dvp", "tSep2", "tExit"}));
    // The number after the ampersand is the slot plus one and serves as the access key.
    EXPECT_EQ(mainFile->FindTool("/p/0.dvp")->Caption(), "&1 /p/0.dvp");
    EXPECT_EQ(mainFile->FindTool("/p/5.dvp")->Caption(), "&6 /p/5.dvp");
    EXPECT_EQ(mainFile->FindTool("tSep2")->Kind(), bars::ToolKind::Separator);
    EXPECT_EQ(mainFile->FindTool("tExit")->Caption(), "E&xit");
    // Rebuilding takes tools out and adds new ones, so ids could be given twice; once sorted,
    // equal ids would stand side by side.
    QList<int> ids = bar.ToolIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "tool ids stay unique";

    // A project opened since: the menu follows the list without keeping stale entries.
    AddToMRU("/p/new.dvp", MRUList);
    RebuildMainMRUMenu();
    EXPECT_EQ(Keys(mainFile),
              QStringList({"tNew", "tOpen", "tImport", "Separator", "/p/new.dvp", "/p/0.dvp", "/p/1.dvp",
                           "/p/2.dvp", "/p/3.dvp", "/p/4.dvp", "tSep2", "tExit"}));

    ClearMRU("MRUFiles", MRUList);
    // ClearMRU changes the main menu too: it takes out the recent files together with tSep2. The
    // next rebuild puts tSep2 back before tExit, even with an empty list.
    EXPECT_EQ(Keys(mainFile), QStringList({"tNew", "tOpen", "tImport", "Separator", "tExit"}));
    RebuildMainMRUMenu();
    EXPECT_EQ(Keys(mainFile), QStringList({"tNew", "tOpen", "tImport", "Separator", "tSep2", "tExit"}));
}

TEST_F(RecentMenuTest, BillMenuEntriesStandBetweenItsSeparators) {
    MRUList = Slots({"/p/a.dvp", "/p/b.dvl"});
    RebuildBillMRUMenu();
    // The second call shows that entries are replaced and not added again.
    RebuildBillMRUMenu();
    EXPECT_EQ(Keys(pfrmFile), QStringList({"tNew", "saveas", "print", "merge", "tSep1", "/p/a.dvp",
                                           "/p/b.dvl", "tSep2", "tExit"}));
    EXPECT_EQ(pfrmFile->FindTool("/p/b.dvl")->Caption(), "&2 /p/b.dvl");
    EXPECT_EQ(Keys(mainFile).size(), 6) << "the main menu is left alone";
}

// OpenDocument with fake windows that log what is asked of them.
class OpenDocumentTest : public RecentFilesTest {
protected:
    // Both fakes write to this list, so the order between document windows and the progress window
    // can be checked too.
    QStringList calls;
    int bills = 0;
    // A number other than 0 makes ShowBill fail with this error.
    WindowFailure showFailure;
    QMainWindow window;
    bars::ActiveBar bar{&window};
    // Built from the bar, so it must stay declared after it.
    bars::Tool* importXml =
        bar.AddBand("mainImport", "Import", bars::BandKind::Submenu)->AddTool(bar.NextToolID(), "tImportXML");

    // Stands in for the program's windows. It keeps only the count of open bills, which decides
    // whether OpenDocument has one to unload first.
    struct Documents : testsupport::FakeDocumentWindows {
        OpenDocumentTest& t;
        explicit Documents(OpenDocumentTest& test) : t(test) {}
        int BillCount() override { return t.bills; }
        void UnloadFirstBill() override {
            t.calls << "unload bill";
            --t.bills;
        }
        WindowFailure AddBill(const QString& path) override {
            t.calls << "add bill " + QFileInfo(path).fileName();
            ++t.bills;
            return {};
        }
        WindowFailure ShowBill(const QString&) override {
            t.calls << "show bill";
            // AddBill has already counted this bill, so a failed show takes it off again, as a
            // window that closed itself would.
            if (t.showFailure.number != 0) --t.bills;
            return t.showFailure;
        }
        void UnloadLibrary() override { t.calls << "unload library"; }
        WindowFailure ShowLibrary(const QString& path) override {
            t.calls << "library " + QFileInfo(path).fileName();
            return {};
        }
        WindowFailure ShowSteel() override {
            t.calls << "steel";
            return {};
        }
        WindowFailure LoadTemplateEditor(const QString&) override {
            // Logs the global and not the argument, so the test fails if CurrentTemplatePath is
            // set only after the editor has loaded.
            t.calls << "load template editor with " + QFileInfo(CurrentTemplatePath).fileName();
            return {};
        }
        WindowFailure ShowTemplateEditor() override {
            t.calls << "show template editor";
            return {};
        }
        WindowFailure ShowResLibrary(const QString& path) override {
            t.calls << "resource library " + QFileInfo(path).fileName();
            return {};
        }
    } documents{*this};
    struct Feedback : testsupport::FakeFeedbackWindows {
        QStringList& calls;
        explicit Feedback(QStringList& c) : calls(c) {}
        // An Abort offered is recorded: the work these open cannot be stopped.
        void ShowProgress(const QString& text, int percent, const os::RunStop* stop) override {
            calls << QString("%1 %2%3").arg(text).arg(percent).arg(stop ? " (Abort)" : "");
        }
        void UnloadProgress() override { calls << "progress gone"; }
    } feedback{calls};
    // The toolbar calls reach the test's bar as the program's reach the main window's.
    ActiveBarToolbar toolbarOnBar;
    // Holds a pointer to the toolbar above, which therefore has to be declared first and destroyed
    // last.
    testsupport::Installed<MainToolbar> toolbar{&toolbarOnBar};

    // OpenDocument needs the configuration recordset for the last-used folders and both window
    // services. Import starts disabled so that a test can see whether opening a bill enabled it.
    void SetUp() override {
        MakeConfigDb(tmp.file("config.dvc"), true, {"tblInfo"});
        ASSERT_EQ(OpenConnection(ConfigConnection, tmp.file("config.dvc"), QString()), 0);
        ASSERT_EQ(OpenRecordset(ConfigInfoRecordset, ConfigConnection, "SELECT * from tblInfo", false), 0);
        Service<DocumentWindows>::Install(&documents);
        Service<FeedbackWindows>::Install(&feedback);
        importXml->SetEnabled(false);
        MainActiveBar = &bar;
    }

    // One character is enough, because the fakes never read the file; it only has to exist and
    // have the right ending.
    QString Doc(const QString& name) {
        WriteFile(tmp.file(name), "x");
        return tmp.file(name);
    }
};

// Follows a whole opening: the old bill goes, the new one is added, the library is unloaded and
// only then is the bill shown.
TEST_F(OpenDocumentTest, ProjectClosesTheOpenBillAndIsRecorded) {
    const QString path = Doc("Site.dvp");
    bills = 1;
    NewItemElement = "E1~Walls";
    // Only the remembered element is cleared by opening a project; the remembered type has to
    // survive.
    NewItemType = "T~Kept";
    OpenDocument(path);
    EXPECT_EQ(calls, QStringList({"unload bill", "add bill Site.dvp", "unload library", "show bill"}));
    EXPECT_TRUE(importXml->Enabled());
    EXPECT_EQ(CurrentBillPath, path);
    EXPECT_EQ(MRUList[0], path);
    EXPECT_EQ(GetSetting("MRUFiles", "0"), path);
    // The stored key is empty and not absent, which shows that the whole list was saved.
    EXPECT_EQ(GetSetting("MRUFiles", "20", "missing"), "");
    EXPECT_EQ(GetInfoValue(ConfigInfoRecordset, "billpath").toString(), tmp.path() + "/");
    EXPECT_EQ(NewItemElement, "");
    EXPECT_EQ(NewItemType, "T~Kept");
    EXPECT_FALSE(ui::WaitCursorShown());

    // The same project again: closed and opened afresh, listed once.
    calls.clear();
    // The first opening left bills at 1, so this one has a bill to unload.
    OpenDocument(path);
    EXPECT_EQ(calls.first(), "unload bill");
    EXPECT_EQ(MRUList[0], path);
    EXPECT_EQ(MRUList[1], "");
}

TEST_F(OpenDocumentTest, WrongOrMissingFilesOpenNothing) {
    ui::ScriptedAnswers s;
    s.Expect("File no longer exists", ui::vbOK);
    OpenDocument(tmp.file("gone.dvp"));
    // Checked before the loop, so the single message is known to come from the missing file.
    ASSERT_EQ(s.Log().size(), 1);
    EXPECT_EQ(s.Log()[0].buttons, ui::vbExclamation + ui::vbOKOnly);
    EXPECT_EQ(s.Log()[0].title, "Dunvary");
    // These files exist, so it is the name that rules them out: an ending in capitals, another
    // ending, and "dvp" with no dot. They are passed over without a message, as none is scripted.
    for (const char* name : {"Site.DVP", "notes.txt", "dvp"})
        OpenDocument(Doc(name));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(MRUList, MRUArray{});
}

TEST_F(OpenDocumentTest, LibrariesTemplatesAndResourceLibraries) {
    bills = 1;
    // This one file name has a window of its own and leaves the open bill alone. "Steel works.dvl"
    // below begins alike but is an ordinary library.
    OpenDocument(Doc("steel.dvl"));
    EXPECT_EQ(calls, QStringList({"steel"}));
    EXPECT_EQ(MRUList[0], "") << "the steel table is not a recent file";

    calls.clear();
    const QString lib = Doc("Steel works.dvl");
    OpenDocument(lib);
    EXPECT_EQ(calls, QStringList({"unload bill", "library Steel works.dvl"}));
    EXPECT_EQ(CurrentDescLibPath, lib);
    EXPECT_EQ(GetInfoValue(ConfigInfoRecordset, "desclibpath").toString(), tmp.path() + "/");

    calls.clear();
    const QString tpl = Doc("Standard.dvt");
    OpenDocument(tpl);
    // The progress window is taken down before the editor is shown.
    EXPECT_EQ(calls, QStringList({"Fetching your printer template. Please wait 50",
                                  "load template editor with Standard.dvt", "progress gone",
                                  "show template editor"}));
    EXPECT_EQ(CurrentTemplatePath, tpl);

    calls.clear();
    const QString res = Doc("resource.dvr");
    OpenDocument(res);
    EXPECT_EQ(calls, QStringList({"resource library resource.dvr"}));
    // The resource library is stored twice: its full path as the price book setting, and its
    // folder in the configuration table.
    EXPECT_EQ(GetSetting("Defaults", "pricebook"), res);
    EXPECT_EQ(GetInfoValue(ConfigInfoRecordset, "reslibpath").toString(), tmp.path() + "/");
    // Newest first, and still without steel.dvl.
    EXPECT_EQ(MRUList[0], res);
    EXPECT_EQ(MRUList[1], tpl);
    EXPECT_EQ(MRUList[2], lib);
}

TEST_F(OpenDocumentTest, AbandonedLoadingEndsQuietlyOtherFailuresAreShown) {
    // This number ends the opening without a message: no answer is scripted here, unlike for the
    // failure with number 5 below.
    showFailure = {364, "Unable to load"};
    OpenDocument(Doc("a.dvp"));
    EXPECT_FALSE(importXml->Enabled());
    // A bill that did not open (a read-only one among them) is not offered again.
    EXPECT_EQ(MRUList, MRUArray{});
    // Nothing was saved at all; a saved empty list would give "" here instead of the default.
    EXPECT_EQ(GetSetting("MRUFiles", "0", "missing"), "missing");
    EXPECT_EQ(GetInfoValue(ConfigInfoRecordset, "billpath", "none").toString(), "none");

    showFailure = {5, "Invalid procedure call or argument"};
    ui::ScriptedAnswers s;
    s.Expect("Invalid procedure call or argument (5)", ui::vbOK);
    OpenDocument(Doc("b.dvp"));
    EXPECT_EQ(s.Log().size(), 1);
}

TEST_F(OpenDocumentTest, WindowsNotInstalledSaySoAndRecordNothing) {
    // Takes away what SetUp installed, so OpenDocument finds no window for any of the four kinds.
    testsupport::RemoveAppWindows();
    ui::ScriptedAnswers s;
    s.Expect("The bill window is not available", ui::vbOK)
        .Expect("The description library window is not available", ui::vbOK)
        .Expect("The printer template editor is not available", ui::vbOK)
        .Expect("The resource library editor is not available", ui::vbOK);
    // The order of the names matches the order of the answers above, one message for each kind of
    // file.
    for (const char* name : {"a.dvp", "b.dvl", "c.dvt", "d.dvr"})
        OpenDocument(Doc(name));
    EXPECT_EQ(s.Log().size(), 4);
    EXPECT_EQ(MRUList, MRUArray{});
    EXPECT_EQ(CurrentBillPath, "");
    // The price book must not point to a library that was never opened.
    EXPECT_EQ(GetSetting("Defaults", "pricebook", "none"), "none");
}

} // namespace
