// `dvtool compact FILE`: 0, or the error number and text, on standard output.

#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "platform/jet/Jet.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;
using Result = testsupport::DvtoolResult;

TEST(CompactDvtool, PrintsTheResult) {
    testsupport::TempDir dir;
    const QString doc = dir.file("Site A.dvp");
    ASSERT_EQ(jet::CreateDatabase(doc), 0);

    const Result ok = RunDvtool({"compact", doc}, dir.path());
    EXPECT_EQ(ok.exitCode, 0);
    // Success prints the bare number, with no text after it.
    EXPECT_EQ(ok.out, "0\n");
    EXPECT_TRUE(QFile::exists(dir.file("Backups/Site A_backup.dvp")));

    // Without its extension the name matches no file in the folder, so the compaction fails. The
    // output then starts with the error number, a space and the text, while the exit code need
    // only differ from 0.
    const Result bad = RunDvtool({"compact", dir.file("Site A")}, dir.path());
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(
        bad.out.startsWith("5 Unable to compact database " + dir.file("Site A") + " please try running"))
        << bad.out.toStdString();
}

} // namespace
