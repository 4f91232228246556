#include "platform/os/Os.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

TEST(OsVersion, VersionNumberJoinsMinorAndRevisionInTwoDigits) {
    EXPECT_EQ(os::ComposeVersionNumber(11, 60, 0), 116000);
    EXPECT_EQ(os::ComposeVersionNumber(9, 5, 3), 90503);
    EXPECT_EQ(os::ComposeVersionNumber(1, 1, 8), 10108);
    EXPECT_EQ(os::VersionNumber(),
              os::ComposeVersionNumber(os::VersionMajor(), os::VersionMinor(), os::VersionRevision()));
    EXPECT_EQ(os::VersionText(),
              QString("%1.%2.%3").arg(os::VersionMajor()).arg(os::VersionMinor()).arg(os::VersionRevision()));
}

TEST(OsProgram, TitleAndFolder) {
    EXPECT_EQ(os::AppTitle(), "Dunvary");
    EXPECT_EQ(QDir(os::AppPath()), QDir(QCoreApplication::applicationDirPath()));
    EXPECT_FALSE(os::AppPath().endsWith('/'));
}

TEST(OsSingleInstance, SecondHolderIsRefusedUntilTheFirstEnds) {
    testsupport::TempDir tmp;
    {
        os::SingleInstance first("Dunvary", tmp.path());
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(first.Acquire()); // asking again keeps it
        os::SingleInstance second("Dunvary", tmp.path());
        EXPECT_FALSE(second.Acquire());
        EXPECT_FALSE(second.IsHeld());
    }
    os::SingleInstance third("Dunvary", tmp.path());
    EXPECT_TRUE(third.Acquire());
}

TEST(OsVersionRecord, ThisPlatformBelongsToNeitherOlderFamily) {
    const os::VersionRecord r = os::ReadVersionRecord();
    EXPECT_NE(r.platformId, 1u);
    EXPECT_NE(r.platformId, 2u);
    EXPECT_EQ(r.recordSize, 156);
}
