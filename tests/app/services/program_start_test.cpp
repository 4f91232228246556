// The program started under limits on its address space, as `ulimit -v` sets them: it starts, or it says in
// words that it has not enough memory to start and ends with a failure. It never waits for ever, as it did on
// its splash when its painting handed work to a thread that could not be started (off screen here: 120, 150
// and 200 MB).
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "db/OutOfMemory.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The program as main starts it, ended once it has started (tests/app/services/start).
QString StartChildPath() {
    return QDir(testsupport::BinaryDir()).filePath(QStringLiteral("bin/dunvary-start"));
}

struct Limit {
    qint64 megabytes; // 0: none
    bool starts;
};

TEST(ProgramStart, UnderALimitOnItsAddressSpaceItStartsOrSaysItCannotAndNeverHangs) {
    // Off screen the libraries alone take about 100 MB and the start about 135 MB in all.
    const Limit limits[] = {{0, true}, {116, false}, {124, false}, {150, true}, {200, true}, {300, true}};
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.megabytes);
        testsupport::TempDir home; // the program's documents folder is found in its home
        const testsupport::DvtoolResult run = testsupport::RunChildProgram(
            StartChildPath(), {}, home.path(), {}, {"HOME=" + home.path()}, limit.megabytes << 20);
        if (limit.starts) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, "started\n");
            EXPECT_FALSE(run.err.contains(NoMemoryToStartText()));
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(NoMemoryToStartText() + '\n')) << run.err.toStdString();
            EXPECT_FALSE(run.out.contains("started"));
        }
    }
}

} // namespace
