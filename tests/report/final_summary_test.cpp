// A bill whose like items do not all print one line (a description at three rates, a heading and its item
// of one text, typed quantities finer than their unit, amounts that would lose a penny merged), printed with
// every collection option and both sort keys: each output's final summary, and each file's items, add up to
// the bill's own total to the penny.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"
#include "calc/ItemAmount.h"

#include <QRegularExpression>

namespace {

using testsupport::DvtoolResult;
using testsupport::RunDvtool;

// 563.75 + 379.18 + 135.30 (granite) + 34,000.00 (well) + 3.70 + 3.34 (topsoil) + 0.01 + 0.01 (sealant)
// + 1,250.01 (12.5 % of 10,000.04).
const QString kTotal = QStringLiteral("36335.30");

class FinalSummary : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::PricedProject(dir, bill);
        ASSERT_FALSE(config.isEmpty());
        reportfx::CopyPdfMetrics(dir.path());
        jet::ConnectionPtr b = testsupport::Open(bill);
        // code, level, description, units, quantity, actual quantity, rate, element, location
        const QVariantList rows[] = {
            {"A", 0, "Works", {}, {}, {}, {}, "E1~Works", "L1~Ground"},
            {"A.1", 4, "Granite paving", "m2", "12.5", "12.5", 45.10, "E1~Works", "L1~Ground"},
            {"A.2", 4, "Granite paving", "m2", "7.25", "7.25", 52.30, "E1~Works", "L1~Ground"},
            {"A.3", 4, "Granite paving", "m2", "3", "3", 45.10, "E1~Works", "L2~First"},
            {"A.4", 1, "Pozo artesiano", {}, {}, {}, {}, "E1~Works", "L2~First"},
            {"A.5", 4, "Pozo artesiano", "glb", "1", "1", 34000, "E1~Works", "L2~First"},
            {"B", 0, "External", {}, {}, {}, {}, "E2~External", "L1~Ground"},
            {"B.1", 4, "Topsoil", "m2", "1.234", "1.234", 3, "E2~External", "L1~Ground"},
            {"B.1", 4, "Topsoil", "m2", "1.112", "1.112", 3, "E2~External", "L1~Ground"},
            {"B.2", 4, "Sealant", "m2", "0.1", "0.1", 0.05, "E2~External", "L2~First"},
            {"B.2", 4, "Sealant", "m2", "0.1", "0.1", 0.05, "E2~External", "L2~First"},
            {"B.3", 4, "Fees", "%", "12.5", "0.125", 10000.04, "E2~External", "L2~First"},
        };
        int id = 0;
        for (const QVariantList& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, Element, Location, UID) VALUES (?, ?, ?, ?, ?, "
                "?, "
                "?, ?, ?, ?, ?, 0)",
                {++id, r[0], r[1], r[2], r[3], r[4], r[5], r[6].isNull() ? QVariant() : r[6].toString(), r[6],
                 r[7], r[8]});
        b->Close();
    }

    QString Run(const QStringList& args) {
        const DvtoolResult r = RunDvtool(args, dir.path(), {}, {"LC_ALL=C"});
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // The bill's total as its window shows it.
    QString BillTotal(const QString& project) {
        const QRegularExpressionMatch m =
            QRegularExpression("total £([\\d,.]+)\n").match(Run({"open-bill", project, config}));
        return m.hasMatch() ? m.captured(1).remove(',') : QString("<none>");
    }
    // A run of the report with the sort keys and collection boxes and the output option; its document's dump.
    QString Report(const QString& sort1, const QString& sort2, bool collect1, bool collect2,
                   const QString& option, const QStringList& more = {}) {
        jet::ConnectionPtr b = testsupport::Open(bill);
        testsupport::Exec(b, "DELETE FROM tblOptions WHERE Name IN ('sort1', 'sort2')");
        testsupport::Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', ?), ('sort2', ?)",
                          {sort1, sort2});
        b->Close();
        return Run(QStringList{"report", bill, dir.file("t.dvt"), config, "cboOutputOption=" + option,
                               "txtSectionText=4", QString("chkCollSumm1=%1").arg(int(collect1)),
                               QString("chkCollSumm2=%1").arg(int(collect2)), "chkIncludePrices=1",
                               "chkPageTotals=1", "chkIncludeSectionInfo=1",
                               "txtCollectionSummary=Carried to Summary",
                               "txtFinalSummary=To Final Summary"} +
                   more);
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
};

// An amount as whole units ("36,335") and hundredths ("30") print it, as one number ("36335.30").
QString Amount(QString units, const QString& hundredths) {
    return units.remove(',') + "." + hundredths;
}

// The final summary's amount in the document's dump: the whole units and hundredths printed on its line.
QString DumpSummary(const QString& dump) {
    const QStringList lines = dump.split('\n');
    const qsizetype at = lines.indexOf(QRegularExpression(".* To Final Summary"));
    if (at < 0) return "<none>";
    return Amount(lines.value(at + 1).section(' ', -1), lines.value(at + 2).section(' ', -1));
}

// The final summary's amount on the PDF's last page, as pdftotext shows it.
QString PdfSummary(const QString& pdf) {
    const QStringList pages = testsupport::PdfPages(pdf);
    const QRegularExpressionMatch m =
        QRegularExpression("To Final Summary\\s+([\\d,]+)\\s+(\\d\\d)").match(pages.value(pages.size() - 1));
    return m.hasMatch() ? Amount(m.captured(1), m.captured(2)) : QString("<none>");
}

// The sum of the amounts of a text file's lines, in the field of the whole units.
QString TextFileSum(const QString& path, int field) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    double sum = 0;
    for (const QStringList& line : testsupport::ParseCsv(QString::fromLatin1(f.readAll())))
        sum += line.value(field).trimmed().toDouble();
    return QString::number(sum, 'f', 2);
}

// The sum of the amounts of a CITE file's item records, each its quantity (a hundredth of it in "%") times
// its rate as the bill prints it.
QString CiteSum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    double sum = 0;
    for (const QByteArray& record : f.readAll().split('\n')) {
        const QString r = QString::fromLatin1(record);
        if (r.size() < 82 || r[0] == u' ') continue;
        const double quantity = r.mid(64, 11).trimmed().toDouble();
        const QString units = r.mid(76, 5).trimmed();
        const double rate = r.mid(81, 9).trimmed().toDouble();
        sum += itemamount::ItemAmount(units == "%" ? quantity / 100 : quantity, rate);
    }
    return QString::number(sum, 'f', 2);
}

TEST_F(FinalSummary, EveryOutputOfEveryCollectionOptionCarriesTheBillsTotal) {
    ASSERT_EQ(BillTotal(bill), kTotal);
    const struct { const char *sort1, *sort2; } keys[] = {{"Element", "Location"}, {"Location", "Element"}};
    QStringList books;
    QStringList runs, flats;
    for (const auto& k : keys) {
        for (const bool collect1 : {false, true}) {
            for (const bool collect2 : {false, true}) {
                const QString run =
                    QString("%1-%2-%3%4").arg(k.sort1, k.sort2).arg(int(collect1)).arg(int(collect2));
                SCOPED_TRACE(run.toStdString());
                EXPECT_EQ(DumpSummary(Report(k.sort1, k.sort2, collect1, collect2, "Preview")), kTotal);

                Report(k.sort1, k.sort2, collect1, collect2, "Preview + PDF File");
                EXPECT_EQ(PdfSummary(dir.file("job.pdf")), kTotal);

                const QString text = dir.file(run + ".txt");
                Report(k.sort1, k.sort2, collect1, collect2, "Preview + Text File", {"file=" + text});
                EXPECT_EQ(TextFileSum(text, 4), kTotal);

                const QString cite = dir.file(run + ".ebq");
                Report(k.sort1, k.sort2, collect1, collect2, "Preview + CITE", {"file=" + cite});
                EXPECT_EQ(CiteSum(cite), kTotal);

                const QString shown = dir.file(run);
                Report(k.sort1, k.sort2, collect1, collect2, "Preview + Excel", {"shown=" + shown});
                books << shown + "/" + run + ".xlsx";
                QFile::rename(shown + "/job - Bill.xlsx", books.back());
                runs << run;
            }
        }
        // The flat workbook lists each printed line's quantity and rate, whatever is collected.
        const QString flat = QString("%1-%2-flat").arg(k.sort1, k.sort2);
        Report(k.sort1, k.sort2, true, true, "Preview + Excel (Unformatted)", {"shown=" + dir.file(flat)});
        books << dir.file(flat + "/" + flat + ".xlsx");
        QFile::rename(dir.file(flat + "/job - Bill.xlsx"), books.back());
        flats << flat;
    }

    // Each formatted workbook's summary sheet as LibreOffice shows it: the amount on the final summary's row.
    const auto sheets = testsupport::SheetsShownByLibreOffice(books, dir.path());
    for (const QString& run : runs) {
        SCOPED_TRACE(run.toStdString());
        QString summary = "<none>";
        for (const auto& [name, rows] : sheets) {
            if (!name.startsWith(run + "-") || !name.endsWith("-Summary")) continue;
            for (const QStringList& row : rows)
                if (row.value(1) == "To Final Summary")
                    summary = QString::number(row.last().toDouble(), 'f', 2);
        }
        EXPECT_EQ(summary, kTotal);
    }
    // Each flat workbook's lines: quantity (a hundredth of it in "%") times rate, as the bill prints them.
    for (const QString& flat : flats) {
        SCOPED_TRACE(flat.toStdString());
        const auto found = sheets.find(flat + "-Sheet1");
        ASSERT_NE(found, sheets.end());
        double sum = 0;
        for (const QStringList& row : found->second.mid(1)) {
            const double quantity = row.value(5).toDouble();
            sum += itemamount::ItemAmount(row.value(6) == "%" ? quantity / 100 : quantity,
                                          row.value(7).toDouble());
        }
        EXPECT_EQ(QString::number(sum, 'f', 2), kTotal);
    }
}

} // namespace
