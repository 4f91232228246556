// The test driver opens a project as the program does: the run-time globals are those of start-up.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;

// A new project opened at once is current: its stored revision is the program's version, and opening it
// neither upgrades it nor stamps another revision.
TEST(BillDvtool, NewProjectOpenedKeepsTheProgramsRevision) {
    testsupport::TempDir dir;
    const QString bill = dir.file("a.dvp");
    // A copy of the seed configuration database, so that tests side by side do not lock each other.
    const QString config = testsupport::PrivateConfig(dir);
    ASSERT_FALSE(config.isEmpty());

    const testsupport::DvtoolResult version = RunDvtool({"version"}, dir.path());
    ASSERT_EQ(version.exitCode, 0);
    const QString revision = "Value\n" + version.out;
    const QStringList revisionQuery = {"sql", bill,
                                       "SELECT [Value] FROM tblOptions WHERE [Name] = 'Revision'"};

    ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
    EXPECT_EQ(RunDvtool(revisionQuery, dir.path()).out, revision);
    const testsupport::DvtoolResult open = RunDvtool({"open-bill", bill, config}, dir.path());
    ASSERT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_EQ(RunDvtool(revisionQuery, dir.path()).out, revision);
}

} // namespace
