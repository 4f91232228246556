/*
 * Stores one value in a temporary settings store, reads it back under other spellings of section
 * and key, and then searches the ini file itself to prove that the key was written once. Deleting
 * the section under a third spelling must bring the caller's default back.
 */
#include "core/mdlGlobal.h"

#include "platform/settings/Settings.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(ProgramSettings, SectionsAndKeysIgnoreCaseUnderTheProgramTitle) {
    testsupport::TempDir tmp;
    settings::SetStoreFolder(tmp.path());
    SaveSetting("Defaults", "DefReslibs", "/home/u/Dunvary/Libraries/");
    EXPECT_EQ(GetSetting("defaults", "defreslibs"), "/home/u/Dunvary/Libraries/");
    EXPECT_EQ(GetSetting("defaults", "Defreslibs"), "/home/u/Dunvary/Libraries/");
    EXPECT_EQ(GetSetting("Defaults", "copyrogue", "1"), "1");
    QFile f(tmp.file("Dunvary.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text.count("defreslibs", Qt::CaseInsensitive), 1) << text.toStdString();
    DeleteSetting("DEFAULTS");
    EXPECT_EQ(GetSetting("Defaults", "DefReslibs", "none"), "none");
    settings::SetStoreFolder({});
}
