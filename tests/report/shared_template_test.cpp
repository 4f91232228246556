// Several reports printing with one printer template at the same time, each in a program of its own: the
// template is only read, so none of them is refused it.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

#include <QFile>
#include <future>
#include <vector>

namespace {

// Builds one template, then a separate config and bill for each of three reports, and runs the
// reports concurrently against that template. Setup is sequential and closes its database
// connections before the first report starts, so only the report runs overlap. Each run is then
// judged by its exit code, its error text and its own output file.
TEST(SharedTemplate, ThreeReportsAtOnceOnOneTemplateEachRunToTheEnd) {
    testsupport::TempDir dir;
    const QString templ = dir.file("t.dvt");
    jet::ConnectionPtr t = reportfx::NewTemplate(templ, {{4, "Arial", 10, 0, false, false, false, false}});
    testsupport::Exec(t, "INSERT INTO Columns (Name, [Value]) VALUES ('2', '3')");
    // Column 2 carries Description, the field whose text the last check looks for.
    testsupport::Exec(t, "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description')");
    t->Close();
    constexpr int kReports = 3;
    std::vector<QStringList> runs;
    // Config, bill and output file differ by i, which leaves the template as the only file passed
    // to all three runs.
    for (int i = 0; i < kReports; ++i) {
        const QString config = testsupport::PrivateConfig(dir, QString("config%1.dvc").arg(i));
        const QString bill = dir.file(QString("job%1.dvp").arg(i));
        ASSERT_EQ(testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (int item = 1; item <= 200; ++item)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, UID) VALUES (?, 4, "
                "?, 0)",
                {QString::number(item), QString("Item %1 of bill %2").arg(item).arg(i)});
        b->Close();
        runs.push_back(
            {"report", bill, templ, config, "cboOutputOption=Preview + Text File", "file=" + bill + ".txt"});
    }
    // Started together, each in a thread of its own.
    std::vector<std::future<testsupport::DvtoolResult>> started;
    const QString folder = dir.path();
    for (const QStringList& args : runs)
        started.push_back(
            std::async(std::launch::async, [args, folder] { return testsupport::RunDvtool(args, folder); }));
    // If an ASSERT returns early, the remaining futures still wait for their runs when destroyed,
    // and dir outlives them because it was declared first.
    for (int i = 0; i < kReports; ++i) {
        SCOPED_TRACE(i);
        const testsupport::DvtoolResult r = started[size_t(i)].get();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("setting the connection")) << r.err.toStdString();
        QFile out(dir.file(QString("job%1.dvp.txt").arg(i)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // Item 200 is the last one inserted, and the bill number tells this report's text from the
        // others'.
        EXPECT_TRUE(out.readAll().contains(QString("Item 200 of bill %1").arg(i).toUtf8()));
    }
}

} // namespace
