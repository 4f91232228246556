// The standard printer template that ships with the program, through whole report runs as Print runs them:
// a priced bill of two sections printed to PDF, a template with its text tables emptied, and templates whose
// columns are named by letters.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"
#include "report/TemplateLookups.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::PdfPages;
using testsupport::RunDvtool;

QString ShippedTemplate() {
    return testsupport::BinaryDir() + "/bin/Templates/Standard A4.dvt";
}

// Whole pounds with thousands separators and the pence, as the money columns print them.
QString Pounds(qint64 cents) {
    return QLocale(QLocale::English).toString(cents / 100);
}
QString Pence(qint64 cents) {
    return QString("%1").arg(cents % 100, 2, 10, QChar('0'));
}

struct BillItem {
    QString code, section, description;
    int quantity;
    qint64 rateCents;
};

class StandardTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_TRUE(QFile::copy(ShippedTemplate(), templ)) << ShippedTemplate().toStdString();
        QFile(templ).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        // Section A runs over two pages, section B fills part of one.
        for (int i = 1; i <= 30; ++i)
            items.push_back({QString("A.%1").arg(i, 2, 10, QChar('0')), "A~Substructure",
                             QString("Excavate trench %1").arg(i), i, 1025 + 100 * i});
        for (int i = 1; i <= 3; ++i)
            items.push_back(
                {QString("B.%1").arg(i), "B~Superstructure", QString("Brick wall %1").arg(i), 10 * i, 4550});
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const char* heading : {"A~Substructure", "B~Superstructure"})
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                 "VALUES (?, 1, ?, ?, 0)",
                 {QString(heading).left(1), QString(heading).mid(2) + " works", heading});
        for (const BillItem& i : items) {
            const QString rate = QString::number(double(i.rateCents) / 100, 'f', 2);
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'm', ?, ?, ?, ?, "
                 "?, 0)",
                 {i.code, i.description, QString::number(i.quantity), QString::number(i.quantity), rate,
                  rate.toDouble(), i.section});
        }
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    DvtoolResult Report(const QString& output, const QString& templatePath) {
        return RunDvtool({"report", bill, templatePath, config, "cboOutputOption=" + output,
                          "txtReportHeading=Riverside Depot", "txtSectionText=1", "chkCollSumm1=1",
                          "chkIncludePrices=1", "chkPageTotals=1", "chkIncludeSectionInfo=1",
                          "txtCollectionSummary=Carried to Summary", "txtFinalSummary=To Final Summary"},
                         dir.path());
    }
    // The amount of each printed bill page, from the references the run wrote ("1/page/letter").
    std::map<int, qint64> PageAmounts() {
        std::map<QString, int> pageOf;
        const DvtoolResult refs = RunDvtool(
            {"sql", config, "SELECT [Primary Code], [Page] FROM DVPT WHERE Units = 'm'"}, dir.path());
        for (const QString& line : refs.out.split('\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList f = line.split('\t');
            if (f.size() == 2) pageOf[f[0]] = f[1].section('/', 1, 1).toInt();
        }
        std::map<int, qint64> amounts;
        for (const BillItem& i : items) {
            EXPECT_TRUE(pageOf.count(i.code)) << i.code.toStdString() << refs.out.toStdString();
            amounts[pageOf[i.code]] += i.quantity * i.rateCents;
        }
        return amounts;
    }
    qint64 SectionTotal(const QString& section) const {
        qint64 total = 0;
        for (const BillItem& i : items)
            if (i.section == section) total += i.quantity * i.rateCents;
        return total;
    }
    static bool HasAmountLine(const QString& page, const QString& text, qint64 cents) {
        return page.contains(QRegularExpression(QRegularExpression::escape(text) + "\\s+" +
                                                    QRegularExpression::escape(Pounds(cents)) + "\\s+" +
                                                    Pence(cents) + "\\s*$",
                                                QRegularExpression::MultilineOption));
    }
    void ChangeTemplate(const QStringList& statements) {
        jet::ConnectionPtr t = testsupport::Open(templ);
        for (const QString& s : statements)
            Exec(t, s);
        t->Close();
    }
    // The PDF font metrics beside the bill, where the run looks for them.
    void CopyFonts() {
        ASSERT_TRUE(QDir(testsupport::BinaryDir() + "/bin/Fonts").exists());
        reportfx::CopyPdfMetrics(dir.path());
    }
    // The texts a run's preview drew on each page's foot line, "x text" ("text x y align text" lines).
    static QList<QStringList> FootTexts(const QString& dump, const QString& y) {
        QList<QStringList> pages;
        for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("page ")) pages.append(QStringList());
            const QStringList f = line.split(' ');
            if (f.size() >= 5 && f[0] == "text" && f[2] == y && !pages.isEmpty())
                pages.last() << f[1] + " " + f.mid(4).join(' ');
        }
        return pages;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("Standard A4.dvt");
    QVector<BillItem> items;
};

TEST_F(StandardTemplate, APricedBillPrintsLetteredItemsPageTotalsCollectionsAndTheSummary) {
    ASSERT_NO_FATAL_FAILURE(CopyFonts());
    const DvtoolResult r = Report("Preview + PDF File", templ);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    const QStringList pages = PdfPages(dir.file("job.pdf"));
    // Section A's two pages and its collection, section B's page and its collection, the summary.
    ASSERT_EQ(pages.size(), 6) << pages.join("\n=====\n").toStdString();

    // Lettered, priced items under the heading, the section's name and the page label.
    EXPECT_TRUE(pages[0].contains("Riverside Depot")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("Substructure works"));
    EXPECT_TRUE(pages[0].contains(
        QRegularExpression("^\\s*A\\s+Excavate trench 1\\s+1\\s+m\\s+11\\.25\\s+11\\s+25\\s*$",
                           QRegularExpression::MultilineOption)))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(
        QRegularExpression("^\\s*B\\s+Excavate trench 2\\s", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(pages[0].contains("Bill 1 Page 1"));
    EXPECT_TRUE(pages[3].contains("Brick wall 3"));

    // Each bill page's total on its foot line.
    const std::map<int, qint64> amounts = PageAmounts();
    ASSERT_EQ(amounts.size(), 3u);
    const std::map<int, int> printedAt = {{1, 0}, {2, 1}, {4, 3}}; // the collection page is page 3
    for (const auto& [page, cents] : amounts) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(printedAt.count(page));
        const QString& text = pages[printedAt.at(page)];
        EXPECT_TRUE(HasAmountLine(text, "To Collection", cents)) << text.toStdString();
    }

    // Each section's collection lists its pages and carries its total to the summary.
    const qint64 a = SectionTotal("A~Substructure"), b = SectionTotal("B~Superstructure");
    EXPECT_TRUE(pages[2].contains("Collection From"));
    EXPECT_TRUE(HasAmountLine(pages[2], "1/1", amounts.at(1))) << pages[2].toStdString();
    EXPECT_TRUE(HasAmountLine(pages[2], "Substructure Carried to Summary", a)) << pages[2].toStdString();
    EXPECT_TRUE(HasAmountLine(pages[4], "Superstructure Carried to Summary", b)) << pages[4].toStdString();

    // The summary: each section with its collection's page, and the bill's net total.
    EXPECT_TRUE(pages[5].contains("Summary"));
    EXPECT_TRUE(HasAmountLine(pages[5], "Substructure / 3", a)) << pages[5].toStdString();
    EXPECT_TRUE(HasAmountLine(pages[5], "Superstructure / 5", b)) << pages[5].toStdString();
    qint64 net = 0;
    for (const BillItem& i : items)
        net += i.quantity * i.rateCents;
    EXPECT_TRUE(HasAmountLine(pages[5], "To Final Summary", net)) << pages[5].toStdString();
}

TEST_F(StandardTemplate, EmptyTextTablesLeaveTheirTextsOutWithoutAWord) {
    ChangeTemplate({"DELETE FROM ProjectText", "DELETE FROM SectionText", "DELETE FROM CollectionText"});
    const DvtoolResult r = Report("Preview", templ);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.contains("Riverside Depot"));
    EXPECT_FALSE(r.out.contains("To Collection"));
    EXPECT_TRUE(r.out.contains("Excavate trench 30"));
    EXPECT_TRUE(r.out.contains(" To Final Summary"));
    // The page totals stand on the line below the page's last row (the bottom margin 2.5 leaves 26).
    const QList<QStringList> foot = FootTexts(r.out, "26.49");
    ASSERT_FALSE(foot.isEmpty());
    const qint64 first = PageAmounts().at(1);
    EXPECT_EQ(foot[0], QStringList({"18.85 " + Pounds(first), "19.85 " + Pence(first)}))
        << r.out.toStdString();
}

TEST_F(StandardTemplate, ResourceCategoriesWithoutTheirColumnsDrawNothingOffThePage) {
    // Every item's rate built up from resources of two categories; the template prints no resource column.
    jet::ConnectionPtr b = testsupport::Open(bill);
    for (const char* category : {"Labour", "Materials"})
        Exec(b,
             "INSERT INTO tblRates (BillID, ResID, Cat1, Description, SupplyQuant, ReqQuantity, Units, "
             "BuyRate, "
             "NetRate) SELECT ItemID, 1, ?, 'Part', 1, 1, 'nr', 5, 5 FROM tblMainData WHERE Units = 'm'",
             {QString(category)});
    b->Close();
    ASSERT_NO_FATAL_FAILURE(CopyFonts());
    const DvtoolResult r = Report("Preview + PDF File", templ);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");

    // The preview: every text starts on the page ("text x y align text").
    int texts = 0;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        if (f.size() < 5 || f[0] != "text") continue;
        ++texts;
        EXPECT_GT(f[1].toDouble(), 0) << line.toStdString();
    }
    EXPECT_GT(texts, 100);
    // The PDF: every text is placed right of the page's left edge ("x y Td").
    QFile pdf(dir.file("job.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QRegularExpression place("^(-?[0-9.]+) -?[0-9.]+ Td\r?$", QRegularExpression::MultilineOption);
    int placed = 0;
    for (const QRegularExpressionMatch& m : place.globalMatch(QString::fromLatin1(pdf.readAll()))) {
        ++placed;
        EXPECT_GE(m.captured(1).toDouble(), 0) << m.captured(0).toStdString();
    }
    EXPECT_EQ(placed, texts);
}

// Columns 1 to 7 renamed A to G, in both tables.
QStringList ByLetters() {
    QStringList statements;
    for (int n = 1; n <= 7; ++n)
        for (const char* table : {"Columns", "ColContents"})
            statements << QString("UPDATE %1 SET Name = '%2' WHERE Name = '%3'")
                              .arg(table, QString(QChar('A' + n - 1)), QString::number(n));
    return statements;
}

TEST_F(StandardTemplate, ColumnsNamedByLettersGetTheirPageTotals) {
    const struct {
        const char* what;
        QStringList changes;
        QStringList foot; // the first page's foot line: "x text"
    } cases[] = {
        {"numbers", {}, {"11.4 To Collection", "18.85 %1", "19.85 %2"}},
        {"letters A to G", ByLetters(), {"11.4 To Collection", "18.85 %1", "19.85 %2"}},
        {"one amount column named F",
         {"DELETE FROM ColContents WHERE Name = '6'",
          "UPDATE ColContents SET [Value] = 'Total1' WHERE Name = '7'",
          "UPDATE Columns SET Name = 'F' WHERE Name = '7'",
          "UPDATE ColContents SET Name = 'F' WHERE Name = '7'"},
         {"11.4 To Collection", "19.85 %1.%2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(templ));
        ASSERT_TRUE(QFile::copy(ShippedTemplate(), templ));
        QFile(templ).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ChangeTemplate(c.changes);
        const DvtoolResult r = Report("Preview", templ);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "");
        const qint64 first = PageAmounts().at(1);
        QStringList expected;
        for (const QString& e : c.foot)
            expected << QString(e).replace("%1", Pounds(first)).replace("%2", Pence(first));
        const QList<QStringList> foot = FootTexts(r.out, "26.5");
        ASSERT_FALSE(foot.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(foot[0], expected);
    }
}

TEST(TemplateColumnNames, AnyNameButAnEmptyOneOrZeroNamesAColumn) {
    const struct {
        const char* name;
        bool names;
    } cases[] = {{"7", true},    {"A", true},    {"Col 2", true}, {"2a", true}, {"0", false},
                 {" 0 ", false}, {"0.0", false}, {"", false},     {"  ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TemplateLookups::NamesColumn(c.name), c.names) << c.name;
}

} // namespace
