#pragma once
// A test of the driver on a new project: a folder of its own, a private configuration database (tests side by
// side do not lock each other out) and the project B.dvp made in it by `new-bill`.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace testsupport {

class DvtoolBillTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        bill = dir.file("B.dvp");
        Run({"new-bill", bill, config});
    }
    DvtoolResult Raw(const QStringList& args) { return RunDvtool(args, dir.path()); }
    // Runs the driver, expects it to succeed and gives what it printed.
    QString Run(const QStringList& args) {
        const DvtoolResult r = Raw(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    QStringList Lines(const QStringList& args) { return Run(args).split('\n', Qt::SkipEmptyParts); }

    TempDir dir;
    QString config;
    QString bill;
};

} // namespace testsupport
