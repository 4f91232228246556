/*
 * Checks the file and folder helpers on real temporary folders, the search for a loaded form, and
 * the global defaults. Failures show in two ways: TryCopyFile returns a number, with 0 for
 * success, while TryMakeDir leaves a text in LastErrorText. That text stays until cleared, so the
 * folder test empties it before judging a further call.
 */
#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void WriteBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so compare only with contents that are not empty.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TryCopyFile, CopiesReplacesAndReportsFailures) {
    testsupport::TempDir tmp;
    WriteBytes(tmp.file("a.dvc"), "new contents");
    WriteBytes(tmp.file("b.dvc"), "old");
    EXPECT_EQ(TryCopyFile(tmp.file("a.dvc"), tmp.file("c.dvc")), 0);
    EXPECT_EQ(ReadBytes(tmp.file("c.dvc")), "new contents");
    EXPECT_EQ(TryCopyFile(tmp.file("a.dvc"), tmp.file("b.dvc")), 0); // an existing target is replaced
    EXPECT_EQ(ReadBytes(tmp.file("b.dvc")), "new contents");
    // 53 stands for a missing source and 76 for a missing target folder.
    EXPECT_EQ(TryCopyFile(tmp.file("missing"), tmp.file("d.dvc")), 53);
    EXPECT_EQ(TryCopyFile(tmp.file("a.dvc"), tmp.file("no/such/d.dvc")), 76);
    EXPECT_FALSE(QFile::exists(tmp.file("d.dvc")));
    // The three are a.dvc, b.dvc and c.dvc.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 3); // no temporary copy left behind
}

TEST(TryMakeDir, OneLevelAndFailuresLeaveTheirText) {
    testsupport::TempDir tmp;
    LastErrorText.clear();
    TryMakeDir(tmp.file("Config/"));
    EXPECT_TRUE(DirectoryExists(tmp.file("Config")));
    EXPECT_TRUE(DirectoryExists(tmp.file("Config/")));
    EXPECT_TRUE(LastErrorText.isEmpty());
    // A folder that already exists counts as a failure and leaves a text.
    TryMakeDir(tmp.file("Config"));
    EXPECT_FALSE(LastErrorText.isEmpty());
    LastErrorText.clear();
    TryMakeDir(tmp.file("a/b")); // only one level is made
    EXPECT_FALSE(LastErrorText.isEmpty());
    EXPECT_FALSE(DirectoryExists(tmp.file("a")));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(IsFormLoaded, ComparesTheNameExactly) {
    EXPECT_FALSE(IsFormLoaded("frmDimensions"));
    {
        // The widget is never shown: existing is enough to count as loaded, and the name is no
        // longer found once the widget is destroyed.
        QWidget w;
        w.setObjectName("frmDimensions");
        EXPECT_TRUE(IsFormLoaded("frmDimensions"));
        EXPECT_FALSE(IsFormLoaded("FRMDIMENSIONS"));
    }
    EXPECT_FALSE(IsFormLoaded("frmDimensions"));
}

TEST(Globals, NewItemDefaultsKeepTypeAndSupplier) {
    // All eight get a value first, so that a cleared default can be told from a kept one.
    NewItemElement = "E~Walls";
    NewItemLocation = "L";
    NewItemBill = "B";
    NewItemGroup = "G";
    NewItemPlot = "P";
    NewItemTrade = "T";
    NewItemType = "A~House Type A";
    NewItemSupplier = "S";
    ClearNewItemDefaults();
    for (const QString* v :
         {&NewItemElement, &NewItemLocation, &NewItemBill, &NewItemGroup, &NewItemPlot, &NewItemTrade})
        EXPECT_TRUE(v->isEmpty());
    EXPECT_EQ(NewItemType, "A~House Type A");
    EXPECT_EQ(NewItemSupplier, "S");
}

TEST(Globals, PlatformStandIns) {
    EXPECT_EQ(ReadRegistryValue("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                "Shell Folders\\",
                                "Personal"),
              "");
    WindowsFolder = "/opt/win/";
    // The trailing slash is dropped.
    EXPECT_EQ(GetWindowsFolder(), "/opt/win");
    WindowsFolder.clear();
    EXPECT_EQ(GetWindowsFolder(), "");
}
