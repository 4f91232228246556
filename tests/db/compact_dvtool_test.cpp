// `dvtool compact FILE`: 0, or the error number and text, on standard output.

#include "TestSupport.h"
#include "platform/jet/Jet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode;
    QString out;
};

Result Dvtool(const QStringList& args, const QString& dataFolder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DV_DATA_FOLDER", dataFolder);
    env.insert("XDG_CONFIG_HOME", dataFolder + "/settings"); // no setting of the person running the tests
    p.setProcessEnvironment(env);
    // The build tree: from the environment, else two levels above this test program (tests/db).
    QString build = testsupport::BinaryDir();
    if (build.isEmpty()) build = QCoreApplication::applicationDirPath() + "/../..";
    p.start(QDir(build).filePath("bin/dvtool"), args);
    EXPECT_TRUE(p.waitForFinished(30000))
        << p.errorString().toStdString() << " " << QString::fromUtf8(p.readAllStandardError()).toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

TEST(CompactDvtool, PrintsTheResult) {
    testsupport::TempDir dir;
    const QString doc = dir.file("Site A.dvp");
    ASSERT_EQ(jet::CreateDatabase(doc), 0);

    const Result ok = Dvtool({"compact", doc}, dir.path());
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, "0\n");
    EXPECT_TRUE(QFile::exists(dir.file("Backups/Site A_backup.dvp")));

    const Result bad = Dvtool({"compact", dir.file("Site A")}, dir.path());
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(
        bad.out.startsWith("5 Unable to compact database " + dir.file("Site A") + " please try running"))
        << bad.out.toStdString();
}

} // namespace
