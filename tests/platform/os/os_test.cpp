#include "platform/os/LimitedRead.h"
#include "platform/os/Os.h"
#include "platform/os/WriteTarget.h"

#include "SmallDisk.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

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

// The bytes read stop at the limit whatever size the file reports; a device (/dev/zero never ends), a pipe or
// a folder is no file to read.
TEST(OsLimitedRead, ReadsAFileWithinTheLimitWholeAndRefusesPastIt) {
    testsupport::TempDir tmp;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return tmp.file(name);
    };
    const QByteArray four("\0\1\2\3", 4);
    // A pipe would make a blocking open wait for a writer without end; a device may never end.
    const QString pipe = tmp.file("pipe");
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        qint64 limit;
        std::optional<QByteArray> read;
        QString why;
    } cases[] = {
        {write("four", four), 4, four, {}},
        {write("empty", {}), 4, QByteArray(), {}},
        {write("five", four + "x"), 4, std::nullopt, "it is larger than 4 bytes"},
        {"/dev/zero", 2 << 20, std::nullopt, "it is not a regular file"},
        {pipe, 4, std::nullopt, "it is not a regular file"},
        {tmp.path(), 4, std::nullopt, "it is not a regular file"},
        {tmp.file("missing"), 4, std::nullopt, "No such file or directory"},
    };
    for (const auto& c : cases) {
        QString why;
        const auto read = os::ReadFileAtMost(c.path, c.limit, &why);
        EXPECT_EQ(read, c.read) << c.path.toStdString();
        EXPECT_EQ(why, c.why) << c.path.toStdString();
    }
}

// A chosen file is written only at a new name or over a regular file (or a link to one): a pipe, a device, a
// folder or a link to one of them or to nothing is refused without being opened.
TEST(OsWriteTarget, OnlyANewNameOrARegularFileMayBeWritten) {
    testsupport::TempDir tmp;
    const auto at = [&](const char* name) { return tmp.file(name); };
    QFile regular(at("regular"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        const char* linkTo; // made a link to this
        bool writable;
    } cases[] = {
        {"missing", nullptr, true},      {"regular", nullptr, true}, {"toRegular", "regular", true},
        {"pipe", nullptr, false},        {"toPipe", "pipe", false},  {"toDevice", "/dev/null", false},
        {"toNothing", "missing", false}, {"folder", nullptr, false},
    };
    ASSERT_TRUE(QDir(tmp.path()).mkdir("folder"));
    for (const auto& c : cases) {
        if (c.linkTo) {
            ASSERT_TRUE(QFile::link(c.linkTo[0] == '/' ? QString(c.linkTo) : at(c.linkTo), at(c.name)));
        }
        QString why;
        EXPECT_EQ(os::IsWritableTarget(at(c.name), &why), c.writable) << c.name;
        EXPECT_EQ(why, c.writable ? "" : "it is not a regular file") << c.name;
    }
}

// A small file that meets a full disk only when its buffer is written out is not put in place: the old file
// stays whole and the failure says why (a save file's own commit put it in place empty and said it was
// written).
TEST(OsWriteTarget, AFileThatMeetsAFullDiskIsNotPutInPlace) {
    const testsupport::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << "a small disk needs the administrator's rights to mount";
    const QString path = disk.file("layout.ini");
    ASSERT_TRUE(os::WriteWholeFile(path, "old\n"));
    disk.Fill();
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("new text that does not fit\n"), 27);
    EXPECT_FALSE(os::CommitWhole(file));
    EXPECT_TRUE(file.errorString().contains("No space left on device")) << file.errorString().toStdString();
    EXPECT_FALSE(os::WriteWholeFile(path, "new"));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old\n");
}
