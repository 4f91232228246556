/*
 * Exercises the settings store through its public functions: text values kept per program, section
 * and key in an ini file. Each test starts with the store pointed at a temporary folder of its
 * own, saves or deletes through the API, then checks the result by reading back through the API,
 * by reading the raw file, or both. The raw reads catch what a lookup hides, such as a key stored
 * twice or a write made too early. The last two tests cover timing: when a batch reaches the disk,
 * and whether a change made to the file from outside is seen.
 */
#include "platform/settings/Settings.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { settings::SetStoreFolder(tmp.path()); }
    // Runs while tmp still exists, since gtest calls TearDown before it destroys the fixture and
    // its members.
    void TearDown() override { settings::SetStoreFolder({}); }
    QString FileText() {
        QFile f(settings::StoreFile("Dunvary"));
        // A file that can't be opened reads as empty text, so the checks on its content fail with
        // an ordinary message.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    testsupport::TempDir tmp;
};

} // namespace

TEST_F(SettingsStore, SectionAndKeyNamesIgnoreCaseAndKeepOneKey) {
    settings::SaveSetting("Dunvary", "Defaults", "DefReslibs", "/home/u/Resources/");
    EXPECT_EQ(settings::GetSetting("Dunvary", "defaults", "defreslibs"), "/home/u/Resources/");
    settings::SaveSetting("Dunvary", "defaults", "DEFRESLIBS", "/other/");
    EXPECT_EQ(settings::GetSetting("Dunvary", "DEFAULTS", "DefReslibs"), "/other/");
    const QString text = FileText();
    // Counted in the raw file, because a lookup would still give one answer if the second spelling
    // had added a line of its own.
    EXPECT_EQ(text.count("DefReslibs", Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_EQ(text.count("[Defaults]", Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_EQ(settings::GetAllSettings("Dunvary", "DEFAULTS").size(), 1);
}

TEST_F(SettingsStore, MissingKeysGiveTheDefault) {
    EXPECT_EQ(settings::GetSetting("Dunvary", "Defaults", "copyrogue", "1"), "1");
    settings::SaveSetting("Dunvary", "Defaults", "other", "x");
    // The first read found no section at all; here the section exists and just the key is missing.
    EXPECT_EQ(settings::GetSetting("Dunvary", "Defaults", "copyrogue", "1"), "1");
    EXPECT_EQ(settings::GetSetting("Dunvary", "Defaults", "copyrogue"), "");
}

TEST_F(SettingsStore, ValuesRoundTripAsText) {
    const QStringList values = {"1,5", "a=b", "  padded  ", "£ 12", "C:\\Users\\x", "\"quoted\"", ""};
    // All values are saved before any is read, so a later save that damaged an earlier entry would
    // show.
    for (int i = 0; i < values.size(); ++i)
        settings::SaveSetting("Dunvary", "Values", QString::number(i), values[i]);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(settings::GetSetting("Dunvary", "values", QString::number(i), "?"), values[i]) << i;
}

TEST_F(SettingsStore, DeleteKeyOrWholeSection) {
    settings::SaveSetting("Dunvary", "MRUFiles", "0", "a.dvp");
    settings::SaveSetting("Dunvary", "MRUFiles", "1", "b.dvp");
    settings::SaveSetting("Dunvary", "frmDimensions", "Left", "120");
    settings::DeleteSetting("Dunvary", "mrufiles", "0");
    EXPECT_EQ(settings::GetSetting("Dunvary", "MRUFiles", "0", "gone"), "gone");
    EXPECT_EQ(settings::GetSetting("Dunvary", "MRUFiles", "1"), "b.dvp");
    // With no key given, the whole section goes, here with key 1 still in it, while frmDimensions
    // stays.
    settings::DeleteSetting("Dunvary", "MRUFILES");
    EXPECT_TRUE(settings::GetAllSettings("Dunvary", "MRUFiles").isEmpty());
    EXPECT_EQ(settings::GetSetting("Dunvary", "frmDimensions", "left"), "120");
    settings::DeleteSetting("Dunvary", "NoSuchSection", "x"); // not an error
}

TEST_F(SettingsStore, GetAllSettingsListsKeysAndValues) {
    settings::SaveSetting("Dunvary", "Excel", "ColWidthB", "20");
    settings::SaveSetting("Dunvary", "Excel", "ColWidthA", "10");
    const auto all = settings::GetAllSettings("Dunvary", "excel");
    ASSERT_EQ(all.size(), 2);
    // Saved B first, then A, yet listed A first: the order is by key, not by time of saving.
    EXPECT_EQ(all[0], qMakePair(QString("ColWidthA"), QString("10")));
    EXPECT_EQ(all[1], qMakePair(QString("ColWidthB"), QString("20")));
}

TEST_F(SettingsStore, StoreLivesInTheChosenFolder) {
    EXPECT_EQ(settings::StoreFile("Dunvary"), tmp.file("Dunvary.ini"));
    settings::SaveSetting("Dunvary", "coding", "letterfirst", "1");
    EXPECT_TRUE(QFile::exists(tmp.file("Dunvary.ini")));
}

TEST_F(SettingsStore, BatchWritesTheFileOnceAtItsEnd) {
    settings::SaveSetting("Dunvary", "frmMain", "Left", "10");
    // Reads the file directly, since GetSetting also sees what a batch holds back.
    auto onDisk = [this] {
        QFile f(tmp.file("Dunvary.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString before = onDisk();
    {
        settings::Batch outer;
        settings::SaveSetting("Dunvary", "frmMain", "Left", "20");
        {
            settings::Batch inner;
            settings::SaveSetting("Dunvary", "frmBill", "Top", "30");
            settings::DeleteSetting("Dunvary", "frmMain", "Left");
        }
        settings::SaveSetting("Dunvary", "frmMain", "Width", "40");
        // Reads see what is held; the file is not yet written.
        EXPECT_EQ(settings::GetSetting("Dunvary", "frmBill", "Top"), "30");
        EXPECT_EQ(settings::GetSetting("Dunvary", "frmMain", "Left", "gone"), "gone");
        // The inner batch has already ended here, so this also shows that a nested end writes
        // nothing; the outer end does.
        EXPECT_EQ(onDisk(), before);
    }
    EXPECT_NE(onDisk(), before);
    EXPECT_TRUE(onDisk().contains("Top=30")) << onDisk().toStdString();
    EXPECT_EQ(settings::GetSetting("Dunvary", "frmMain", "Width"), "40");
    EXPECT_EQ(settings::GetSetting("Dunvary", "frmMain", "Left", "gone"), "gone");
}

// The store is read afresh at each use: what another program (another instance) wrote in between is what a
// read gives, and a save keeps it.
TEST_F(SettingsStore, ReadsWhatAnotherProgramWroteSinceItsLastUse) {
    settings::SaveSetting("Dunvary", "Defaults", "autobackup", "0");
    ASSERT_EQ(settings::GetSetting("Dunvary", "Defaults", "autobackup"), "0");
    QFile f(settings::StoreFile("Dunvary"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Defaults]\nautobackup=1\nlastbill=/home/u/Bills/Site A.dvp\n");
    // Closing flushes the buffered text, so the next read finds it on disk.
    f.close();
    EXPECT_EQ(settings::GetSetting("Dunvary", "Defaults", "autobackup"), "1");
    settings::SaveSetting("Dunvary", "Defaults", "autobackup", "2");
    EXPECT_EQ(settings::GetSetting("Dunvary", "Defaults", "lastbill"), "/home/u/Bills/Site A.dvp");
    EXPECT_TRUE(FileText().contains("lastbill")) << FileText().toStdString();
}
