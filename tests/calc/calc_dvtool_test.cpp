// `dvtool eval`, `fmtqty`, `level` and `seccode`: what they print, and a fault's value and text; the cost
// plan of rates written under another locale.

#include "DvtoolBillTest.h"
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Rate and quantity texts written with a point and with a decimal comma (a bill made or imported under
// another locale holds either), costed in the C locale and in one that writes decimal commas: each rate keeps
// its value and the heading gets their sum.
using CostPlanLocales = testsupport::DvtoolBillTest;

TEST_F(CostPlanLocales, RatesWrittenUnderAnyLocaleKeepTheirValue) {
    for (const QString locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale.toStdString());
        const std::optional<QStringList> environment =
            testsupport::LocaleEnvironment(locale, dir.file("locales"));
        if (!environment)
            GTEST_SKIP() << "the locale " << locale.toStdString()
                         << " is not installed and localedef cannot make it (package locales)";
        const QString copy = dir.file(QFileInfo(locale).baseName() + ".dvp");
        ASSERT_TRUE(QFile::copy(bill, copy));
        Run({"sql", copy,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
             "Quantity], "
             "[Net Rate], NetRateVal, UID) VALUES ('A', 1, 'Works', NULL, NULL, NULL, NULL, NULL, 0), "
             "('A.1', 4, "
             "'Trench', 'm', '2', '2', '1244.58', 1244.58, 0), ('A.2', 4, 'Wall', 'm', '1,5', '1,5', '10,5', "
             "10.5, 0)"});
        const Result r = RunDvtool({"costplan", copy}, dir.path(), {}, *environment);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(Lines({"sql", copy, "SELECT [Primary Code], NetRateVal FROM tblMainData ORDER BY ItemID"}),
                  QStringList({"Primary Code\tNetRateVal", "A\t2504.91", "A.1\t1244.58", "A.2\t10.5"}));
    }
}

// A heading under a heading, of money whose pence no double holds: 42.25 and 33.33 at 95,350,000,000,000.25
// are 4,028,537,500,000,010.56 and 3,178,015,500,000,008.33. The section's rate is their exact sum, and the
// heading above takes that sum to the penny, not its double (…019.00).
TEST_F(CostPlanLocales, AHeadingPastWhatADoubleHoldsRollsUpToThePenny) {
    Run({"sql", bill,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual Quantity], "
         "[Net Rate], NetRateVal, UID) VALUES ('A', 0, 'Works', NULL, NULL, NULL, NULL, NULL, 0), ('A1', 1, "
         "'Frame', NULL, NULL, NULL, NULL, NULL, 0), ('A1.1', 4, 'Steel', 't', '42.25', '42.25', "
         "'95350000000000.25', 95350000000000.25, 0), ('A1.2', 4, 'Bolts', 't', '33.33', '33.33', "
         "'95350000000000.25', 95350000000000.25, 0)"});
    const Result r = RunDvtool({"costplan", bill}, dir.path(), {}, {"LC_ALL=C"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("A\t0\t1\t7206553000000018.89\nA1\t1\t1\t7206553000000018.89\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("total\t7206553000000018.89\n")) << r.out.toStdString();
}

} // namespace
