// One priced bill of two sections (page totals, collections and the summary) run to the PDF, the text file,
// CITE and the formatted workbook by drivers whose processes run in the C locale and in locales that show
// numbers otherwise: decimal commas with a point, a narrow no-break space or a no-break space between the
// thousands, and Arabic separators. Every total is the C run's to the penny; the workbook's file is the C
// run's, its numbers in the file format's own form, and another spreadsheet program shows its totals as the
// bill prints them.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <map>
#include <optional>
#include <zip.h>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

// The C locale first: its figures are the ones the others must give.
struct RunLocale {
    QString name;   // as the environment names it
    QString qtName; // as Qt names it, for the separators the program shows
};
const RunLocale kLocales[] = {{"C", "C"},
                              {"de_DE.UTF-8", "de_DE"},
                              {"fr_FR.UTF-8", "fr_FR"},
                              {"ru_RU.UTF-8", "ru_RU"},
                              {"ar_EG.UTF-8", "ar_EG"}};

// A total line of the bill: its label and its amount's digits ("To Final Summary: 468377140"), whatever
// separators the locale shows between them; empty for any other line. `cells` are the line's texts.
QString TotalLine(const QStringList& cells) {
    static const QRegularExpression label(
        "^(To Collection|.+ Carried to Summary|To Final Summary|1/\\d+|.+ / \\d+)$");
    qsizetype at = 0;
    while (at < cells.size() && !label.match(cells[at].trimmed()).hasMatch())
        ++at;
    if (at == cells.size()) return {};
    QString digits;
    for (const QString& cell : cells.mid(at + 1))
        for (QChar c : cell)
            if (c.isDigit()) digits += QChar(u'0' + c.digitValue());
    return digits.isEmpty() ? QString() : cells[at].trimmed() + ": " + digits;
}

QStringList PdfTotals(const QString& pdf) {
    QStringList totals;
    for (const QString& page : testsupport::PdfPages(pdf))
        for (const QString& line : page.split(u'\n')) {
            const QString total = TotalLine(line.trimmed().split(QRegularExpression("\\s{2,}")));
            if (!total.isEmpty()) totals << total;
        }
    return totals;
}

// The total lines of a previewed document's dump ("page N", "text X Y ALIGN TEXT"): its texts by page and
// line, left to right.
QStringList PreviewTotals(const QString& dump) {
    QStringList totals;
    std::map<double, std::map<double, QString>> page; // y → x → text
    const auto flush = [&] {
        for (const auto& [y, texts] : page) {
            QStringList cells;
            for (const auto& [x, text] : texts)
                cells << text;
            const QString total = TotalLine(cells);
            if (!total.isEmpty()) totals << total;
        }
        page.clear();
    };
    for (const QString& line : dump.split(u'\n')) {
        if (line.startsWith("page ")) flush();
        const QStringList f = line.split(u' ');
        if (f.size() >= 5 && f[0] == "text") page[f[2].toDouble()][f[1].toDouble()] = f.mid(4).join(u' ');
    }
    flush();
    return totals;
}

// The text file's fields, each number with a point: the file shows numbers as the user reads them.
QList<QStringList> TextFileFields(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<QStringList> rows = testsupport::ParseCsv(QString::fromLatin1(file.readAll()));
    static const QRegularExpression decimalComma("^-?\\d*,\\d+$");
    for (QStringList& row : rows)
        for (QString& field : row)
            if (decimalComma.match(field).hasMatch()) field.replace(u',', u'.');
    return rows;
}

// The parts of an xlsx file but its dates (docProps/core.xml).
std::map<QString, QByteArray> WorkbookParts(const QString& path) {
    std::map<QString, QByteArray> parts;
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    EXPECT_NE(zip, nullptr) << path.toStdString();
    if (!zip) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0) continue;
        const QString name = QString::fromUtf8(st.name);
        if (name == "docProps/core.xml") continue;
        QByteArray bytes(qsizetype(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            if (zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size)) bytes.clear();
            zip_fclose(f);
        }
        parts[name] = bytes;
    }
    zip_discard(zip);
    return parts;
}

// Each number of the workbook's XML (a cell's value, a width, a height, a margin) that is not in the file
// format's own form: a point, no grouping.
QStringList NumbersNotInFileForm(const std::map<QString, QByteArray>& parts) {
    static const QRegularExpression number(R"((?:<v>|=")([-+]?\.?[0-9][-+0-9.,Ee]*)(?:</v>|"))");
    static const QRegularExpression fileForm(R"(^-?\d+(\.\d+)?([Ee][-+]?\d+)?$)");
    QStringList found;
    for (const auto& [name, bytes] : parts) {
        if (!name.endsWith(".xml")) continue;
        for (const QRegularExpressionMatch& m : number.globalMatch(QString::fromUtf8(bytes)))
            if (!fileForm.match(m.captured(1)).hasMatch()) found << name + ": " + m.captured(0);
    }
    return found;
}

struct Outputs {
    QStringList printed;   // the PDF's total lines
    QStringList previewed; // the previewed document's, in the user's separators
    QString finalShown;    // the "To Final Summary" amount as the preview shows it
    QList<QStringList> text;
    QByteArray cite;
    QString workbook;
};

class MoneyInEveryLocale : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::StandardA4Project(dir, bill, templ);
        ASSERT_FALSE(config.isEmpty());
        // Section A runs over two pages of amounts in millions with pence; section B fills part of one.
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const char* heading : {"A~Substructure", "B~Superstructure"})
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                 "VALUES (?, 1, ?, ?, 0)",
                 {QString(heading).left(1), QString(heading).mid(2) + " works", heading});
        const auto item = [&](const QString& code, const QString& section, int quantity, qint64 rateCents) {
            const QString rate = QString::number(double(rateCents) / 100, 'f', 2);
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'm', ?, ?, ?, ?, "
                 "?, 0)",
                 {code, "Work " + code, QString::number(quantity), QString::number(quantity), rate,
                  rate.toDouble(), section});
            netCents += quantity * rateCents;
        };
        for (int i = 1; i <= 30; ++i)
            item(QString("A.%1").arg(i, 2, 10, QChar('0')), "A~Substructure", 7 * i, 123457 + 1001 * i);
        for (int i = 1; i <= 3; ++i)
            item(QString("B.%1").arg(i), "B~Superstructure", 10 * i, 4557);
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    DvtoolResult Report(const QString& output, const QStringList& environment, const QStringList& more) {
        const DvtoolResult r = RunDvtool(
            QStringList{"report", bill, templ, config, "cboOutputOption=" + output,
                        "txtReportHeading=Riverside Depot", "txtSectionText=1", "chkCollSumm1=1",
                        "chkIncludePrices=1", "chkPageTotals=1", "chkIncludeSectionInfo=1",
                        "txtCollectionSummary=Carried to Summary", "txtFinalSummary=To Final Summary"} +
                more,
            dir.path(), {}, environment);
        EXPECT_EQ(r.exitCode, 0) << output.toStdString() << ": " << r.err.toStdString();
        return r;
    }

    // The four outputs of one locale's runs, in a folder of its own.
    Outputs Run(int index, const QStringList& environment) {
        const QString folder = dir.file(QString("run%1").arg(index));
        QDir().mkpath(folder);
        Outputs o;
        Report("Preview + PDF File", environment, {});
        QFile::rename(dir.file("job.pdf"), folder + "/job.pdf");
        o.printed = PdfTotals(folder + "/job.pdf");
        Report("Preview + Text File", environment, {"file=" + folder + "/job.txt"});
        o.text = TextFileFields(folder + "/job.txt");
        Report("Preview + CITE", environment, {"file=" + folder + "/job.ebq"});
        QFile cite(folder + "/job.ebq");
        EXPECT_TRUE(cite.open(QIODevice::ReadOnly));
        o.cite = cite.readAll();
        const DvtoolResult excel = Report("Preview + Excel", environment, {"shown=" + folder});
        o.previewed = PreviewTotals(excel.out);
        static const QRegularExpression finalLine("^text \\S+ (\\S+) \\S+ To Final Summary$",
                                                  QRegularExpression::MultilineOption);
        const QString y = finalLine.match(excel.out).captured(1);
        const QRegularExpression amount("^text \\S+ " + QRegularExpression::escape(y) +
                                            " \\S+ (\\S*\\d\\S*)$",
                                        QRegularExpression::MultilineOption);
        o.finalShown = amount.match(excel.out).captured(1);
        o.workbook = dir.file(QString("books/book%1.xlsx").arg(index));
        QDir().mkpath(dir.file("books"));
        EXPECT_TRUE(QFile::copy(folder + "/job - Bill.xlsx", o.workbook));
        return o;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("Standard A4.dvt");
    qint64 netCents = 0;
};

TEST_F(MoneyInEveryLocale, EveryOutputGivesTheCRunsTotals) {
    std::vector<Outputs> runs;
    for (const RunLocale& l : kLocales) {
        const std::optional<QStringList> environment =
            testsupport::LocaleEnvironment(l.name, dir.file("locales"));
        if (!environment)
            GTEST_SKIP() << "the locale " << l.name.toStdString()
                         << " is not installed and localedef cannot make it (package locales)";
        SCOPED_TRACE(l.name.toStdString());
        runs.push_back(Run(int(runs.size()), *environment));
    }
    const Outputs& c = runs.front();

    // The C run prints the bill's amounts: three page totals, the collections' lines and totals, the summary.
    ASSERT_EQ(c.printed.size(), 11) << c.printed.join('\n').toStdString();
    EXPECT_EQ(c.printed.last(), "To Final Summary: " + QString::number(netCents));
    EXPECT_EQ(c.previewed, c.printed);
    ASSERT_GT(c.text.size(), 30);
    EXPECT_TRUE(c.cite.contains("Riverside Depot"));

    for (size_t i = 1; i < runs.size(); ++i) {
        const Outputs& o = runs[i];
        const RunLocale& l = kLocales[i];
        SCOPED_TRACE(l.name.toStdString());
        // The run showed numbers in the locale's own way, and gave the C run's figures everywhere.
        EXPECT_TRUE(o.finalShown.contains(QLocale(l.qtName).groupSeparator())) << o.finalShown.toStdString();
        EXPECT_EQ(o.printed, c.printed);
        EXPECT_EQ(o.previewed, c.printed);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.cite, c.cite);
    }

    // The workbooks hold the C run's file, numbers with a point and no grouping.
    const std::map<QString, QByteArray> cParts = WorkbookParts(c.workbook);
    ASSERT_FALSE(cParts.empty());
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(kLocales[i].name.toStdString());
        const std::map<QString, QByteArray> parts = WorkbookParts(runs[i].workbook);
        EXPECT_EQ(NumbersNotInFileForm(parts), QStringList());
        for (const auto& [name, bytes] : cParts)
            EXPECT_TRUE(parts.count(name) && parts.at(name) == bytes) << name.toStdString() << " differs";
    }

    // Another spreadsheet program shows each workbook's totals as the bill prints them (the summary's lines
    // name their sections without the collection's page).
    QStringList workbooks;
    for (const Outputs& o : runs)
        workbooks << o.workbook;
    const auto shown = testsupport::SheetsShownByLibreOffice(workbooks, dir.file("lo"), true);
    QStringList expected = c.printed;
    expected.removeIf([](const QString& line) { return line.contains(" / "); });
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(kLocales[i].name.toStdString());
        QStringList totals;
        for (const auto& [sheet, rows] : shown)
            if (sheet.startsWith(QString("book%1-").arg(i)))
                for (const QStringList& row : rows)
                    if (const QString total = TotalLine(row); !total.isEmpty()) totals << total;
        EXPECT_EQ(totals, expected);
    }
}

// The bill's other workbooks (the resource reports, the elemental cost workbook, the dimension report)
// written under a decimal-comma locale are the C run's files: the same cells, numbers as numbers.
TEST_F(MoneyInEveryLocale, TheOtherWorkbooksAreTheCRunsFiles) {
    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (!german)
        GTEST_SKIP()
            << "the locale de_DE.UTF-8 is not installed and localedef cannot make it (package locales)";
    ASSERT_EQ(RunDvtool({"reslib-make", bill}, dir.path()).exitCode, 0);
    jet::ConnectionPtr b = testsupport::Open(bill);
    // Bricks and a bricklayer in every item's rate.
    Exec(b, "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant, "
            "CostCode) VALUES (1, 'Material', 'General', 'Site', 'Bricks', 'nr', 2.35, 1, 'CC'), "
            "(2, 'Labour', 'General', 'Site', 'Bricklayer', 'hr', 21.37, 1, 'CC')");
    Exec(b,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
         "SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) SELECT m.ItemID, "
         "r.ResID, r.Cat1, r.Cat2, r.Cat3, r.Description, r.Units, 2.5, 1, r.SupplyCost, 5, 0, 0, 10, 'CC', "
         "False FROM tblMainData m, tblResources r WHERE m.Units = 'm'");
    // An item whose quantity and rate texts were written on a machine with decimal commas.
    Exec(b, "UPDATE tblMainData SET Quantity = '2,5', [Actual Quantity] = '2,5', [Net Rate] = '45,5', "
            "NetRateVal = 45.5 WHERE [Primary Code] = 'B.1'");
    b->Close();
    const QStringList books = {"detailed", "simple", "elemental", "dims"};
    const auto write = [&](const QStringList& environment, const QString& folder) {
        QDir().mkpath(folder);
        const auto at = [&](int i) { return folder + "/" + books[i] + ".xlsx"; };
        const QStringList runs[] = {
            {"xl-report", bill, "Resource - Detailed", at(0), "chkCollSumm1=1", "config=" + config},
            {"xl-report", bill, "Resource - Simple", at(1), "chkCollSumm1=1", "config=" + config},
            {"xl-report", bill, "Elemental", at(2), "template=" + templ, "chkCollSumm1=1",
             "config=" + config},
            {"dim-report", bill, "excel=" + at(3), "config=" + config}};
        for (const QStringList& args : runs) {
            const DvtoolResult r = RunDvtool(args, dir.path(), {}, environment);
            EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        }
    };
    write({"LC_ALL=C"}, dir.file("c"));
    write(*german, dir.file("de"));
    for (const QString& book : books) {
        SCOPED_TRACE(book.toStdString());
        const std::map<QString, QByteArray> c = WorkbookParts(dir.file("c/" + book + ".xlsx"));
        const std::map<QString, QByteArray> de = WorkbookParts(dir.file("de/" + book + ".xlsx"));
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(NumbersNotInFileForm(de), QStringList());
        // That item's quantity, rate and amount are numbers of its sheet.
        QString sheets;
        for (const auto& [name, bytes] : c)
            if (name.startsWith("xl/worksheets/")) sheets += QString::fromUtf8(bytes);
        if (book == "detailed") continue; // its rows are the resources'
        for (const char* number : {"2.5", "45.5", "113.75"})
            EXPECT_TRUE(sheets.contains(QString(">%1</v>").arg(number))) << number;
        for (const auto& [name, bytes] : c)
            EXPECT_TRUE(de.count(name) && de.at(name) == bytes) << name.toStdString() << " differs";
    }
}

} // namespace
