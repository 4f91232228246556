// Workbooks written here, opened by another spreadsheet program: LibreOffice recalculates their formulas and
// saves them in the older .xls format, which the reader must read back the same.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;

// Its own profile, set to recalculate every formula of a workbook it loads (its default keeps cached
// results).
const char* kRecalcOnLoad =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
    "oor:op=\"fuse\"><value>0</value></prop></item>\n"
    "</oor:items>\n";

class LibreOfficePeer : public ::testing::Test {
protected:
    void SetUp() override {
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";
        ASSERT_TRUE(QDir().mkpath(dir.file("profile/user")));
        QFile xcu(dir.file("profile/user/registrymodifications.xcu"));
        ASSERT_TRUE(xcu.open(QIODevice::WriteOnly));
        xcu.write(kRecalcOnLoad);
    }
    // Converts `file` into the format `to` in the folder "out"; the converted file's path.
    QString Convert(const QString& file, const QString& to) {
        QProcess p;
        p.start(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                          "--convert-to", to, "--outdir", dir.file("out"), file});
        EXPECT_TRUE(p.waitForFinished(120000)) << "LibreOffice did not end";
        const QString out = dir.file("out/" + QFileInfo(file).completeBaseName() + "." + to);
        EXPECT_TRUE(QFile::exists(out)) << p.readAllStandardError().toStdString();
        return out;
    }
    QString MakeWorkbook(const QByteArray& cells) {
        const QString path = dir.file("w.xlsx");
        QProcess p;
        p.start(testsupport::DvtoolPath(), {"xl-make", path});
        p.write(cells);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return path;
    }

    testsupport::TempDir dir;
    QString soffice;
};

TEST_F(LibreOfficePeer, RecalculatesWrittenFormulasAndItsXlsReadsTheSame) {
    const QString xlsx = MakeWorkbook("A1\t12.5\nA2\tO'Brien\nA3\tdate:2024-01-31\nA4\t=A1*2\n");

    QFile csv(Convert(xlsx, "csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList values = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].trimmed(), "12.5");
    EXPECT_EQ(values[1].trimmed(), "O'Brien");
    EXPECT_EQ(values[3].trimmed(), "25");

    const auto fromXlsx = RunDvtool({"xl-dump", xlsx});
    const auto fromXls = RunDvtool({"xl-dump", Convert(xlsx, "xls")});
    ASSERT_EQ(fromXls.exitCode, 0) << fromXls.err.toStdString();
    // The values read the same; a formula of the older format arrives without its text.
    QStringList expected = fromXlsx.out.split('\n', Qt::SkipEmptyParts);
    expected.removeIf([](const QString& line) { return line.section('\t', 2).startsWith('='); });
    QStringList got = fromXls.out.split('\n', Qt::SkipEmptyParts);
    got.removeIf([](const QString& line) { return line.section('\t', 1, 1) == "A4"; });
    EXPECT_EQ(got, expected);
}

} // namespace
