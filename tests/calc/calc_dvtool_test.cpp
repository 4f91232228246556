// `dvtool eval`, `fmtqty`, `level` and `seccode`: what they print, and a fault's value and text.

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode;
    QString out;
    QString err;
};

Result Dvtool(const QStringList& args) {
    QProcess p;
    // The build tree: from the environment, else two levels above this test program (tests/calc).
    QString build = testsupport::BinaryDir();
    if (build.isEmpty()) build = QCoreApplication::applicationDirPath() + "/../..";
    p.start(QDir(build).filePath("bin/dvtool"), args);
    EXPECT_TRUE(p.waitForFinished(30000)) << p.errorString().toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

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
        const Result r = Dvtool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(Dvtool({"eval", "abc"}).err, "Error evaluating 'abc' as a constant.\n");
}

} // namespace
