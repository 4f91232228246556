// `dvtool eval`, `fmtqty`, `level` and `seccode`: what they print, and a fault's value and text.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

using Result = testsupport::DvtoolResult;
using testsupport::RunDvtool;

TEST(CalcDvtool, PrintsValuesAndOnAFaultTheValueAndItsText) {
    const struct {
        QStringList args;
        int exitCode;
        const char* out;
    } cases[] = {
        {{"eval", "2^3^2"}, 0, "64\n"},
        {{"eval", "2*(3+1"}, 0, "0\nError evaluating (3+1\n"},
        {{"eval", "abc"}, 1, "0\nError evaluating abc\n"},
        {{"fmtqty", "2.125", "2"}, 0, "2.13\n"},
        {{"level", "A1.010.020"}, 0, "2\n"},
        {{"seccode", "E1.020.030"}, 0, "E123\n"},
    };
    for (const auto& c : cases) {
        const Result r = RunDvtool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(RunDvtool({"eval", "abc"}).err, "Error evaluating 'abc' as a constant.\n");
}

} // namespace
