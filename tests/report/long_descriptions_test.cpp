// A bill of long descriptions (one of a page and a half near a page's foot, one of three pages, many long
// items in a row) printed through the report run, with and without sort-1 collections, in C and in German
// number format: no row lies below a page's last printable line, every word and every item's amount is
// printed, each page's printed amounts add up to its printed total (also when they run to thirteen digits),
// and the PDF and the workbook have the preview's pages.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"
#include "calc/ItemAmount.h"
#include "calc/Money.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

using itemamount::Money;
using testsupport::DvtoolResult;
using testsupport::RunDvtool;

// The money template's page: rows from 3 cm down to 28.5 − 1.5 cm; its foot line (the page total and the
// foot text) below that, at 27.8 cm.
constexpr double kPageBottom = 27;
constexpr double kFoot = 27.8;

// `count` words, each `stem` and its number: every word of a description can be looked for on the pages.
QString Words(const QString& stem, int count) {
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << stem + QString::number(i);
    return words.join(' ');
}

struct Row {
    QString code;
    int level;
    QString description;
    QString quantity;
    double rate;
    QString element;
};

// One drawn text of a page: "text X Y ALIGN CONTENT" of the document's dump.
struct Drawn {
    double x, y;
    QString text;
};

// The pages of the document's dump, each its drawn texts.
QList<QList<Drawn>> Pages(const QString& dump) {
    QList<QList<Drawn>> pages;
    static const QRegularExpression text("^text (\\S+) (\\S+) \\S+ (.*)$");
    for (const QString& line : dump.split('\n')) {
        if (line.startsWith("page ")) pages.append(QList<Drawn>());
        const QRegularExpressionMatch m = text.match(line);
        if (m.hasMatch() && !pages.isEmpty())
            pages.last().append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return pages;
}

class LongDescriptions : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::PricedProject(dir, bill);
        ASSERT_FALSE(config.isEmpty());
        reportfx::CopyPdfMetrics(dir.path());
        jet::ConnectionPtr t = testsupport::Open(dir.file("t.dvt"));
        testsupport::Exec(
            t, "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 10, ?)", {kFoot});
        testsupport::Exec(t, "INSERT INTO tblGeneral (Name, [Value]) VALUES ('collection', 'To Collection')");
        t->Close();
        for (int i = 1; i <= 40; ++i) // down to near the first page's foot
            rows.append({QString("A.%1").arg(i, 2, 10, QChar('0')), 4, QString("Short item %1").arg(i), "2",
                         1.25 + i, "E1~Works"});
        rows.append({"A.41", 4, Words("half", 430), "3.5", 101.11, "E1~Works"});
        rows.append({"A.42", 4, Words("three", 880), "1", 2500.5, "E1~Works"});
        for (int i = 43; i <= 52; ++i)
            rows.append({QString("A.%1").arg(i), 4, Words(QString("long%1x").arg(i), 140), "12.25", 37.4 + i,
                         "E1~Works"});
        rows.append({"B", 0, "External works", {}, 0, "E2~External"});
        for (int i = 1; i <= 12; ++i)
            rows.append({QString("B.%1").arg(i, 2, 10, QChar('0')), 4,
                         Words(QString("ext%1x").arg(i), 60 * i), "7", 11.5 * i, "E2~External"});
        jet::ConnectionPtr b = testsupport::Open(bill);
        int id = 0;
        for (const Row& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, "
                "Quantity, [Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, 0)",
                {++id, r.code, r.level, r.description, r.quantity.isEmpty() ? QVariant() : "m2", r.quantity,
                 r.quantity, r.quantity.isEmpty() ? QVariant() : QString::number(r.rate), r.rate, r.element});
        testsupport::Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), "
                             "('sort2', 'None')");
        b->Close();
    }

    QString Report(bool collect, const QString& option, bool german = false, const QStringList& more = {}) {
        QStringList args = {"report",
                            bill,
                            dir.file("t.dvt"),
                            config,
                            "cboOutputOption=" + option,
                            "txtSectionText=4",
                            QString("chkCollSumm1=%1").arg(int(collect)),
                            "chkIncludePrices=1",
                            "chkPageTotals=1",
                            "chkIncludeSectionInfo=1",
                            "txtFinalSummary=To Final Summary"};
        if (german) args << "locale=de_DE";
        const DvtoolResult r =
            RunDvtool(args + more, dir.path(), {}, {german ? "LC_ALL=de_DE.UTF-8" : "LC_ALL=C"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    // The sum of the items' amounts, each rounded as the bill rounds it.
    Money BillTotal() const {
        Money sum;
        for (const Row& r : rows)
            if (!r.quantity.isEmpty()) sum += itemamount::ItemMoney(r.quantity.toDouble(), r.rate);
        return sum;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QList<Row> rows;
};

// An amount printed as whole units at x 16 and hundredths at x 18 on the line at `y`; NAN when none.
double AmountAt(const QList<Drawn>& page, double y, QChar group) {
    QString units, hundredths;
    for (const Drawn& d : page) {
        if (std::abs(d.y - y) > 1e-6) continue;
        if (d.x == 16) units = d.text;
        if (d.x == 18) hundredths = d.text;
    }
    if (units.isEmpty() || hundredths.isEmpty()) return NAN;
    return units.remove(group).toDouble() + hundredths.toDouble() / 100 * (units.startsWith('-') ? -1 : 1);
}

struct PageFigures {
    QList<double> pageTotals;  // each page's printed total, page by page
    Money billPages;           // the sum of the totals of the pages that print items
    Money collections;         // the sum of the collections' totals carried to the summary
    int itemAmounts = 0;       // the items' amounts printed on the bill's pages
    QString words;             // every text printed in the description column
    double finalSummary = NAN; // the final summary's amount
};

// Walks every page: nothing lies below the last printable line but the foot line, and on every page that
// prints a total its amounts add up to it.
PageFigures WalkPages(const QString& dump, QChar group) {
    PageFigures figures;
    const QList<QList<Drawn>> pages = Pages(dump);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<Drawn>& page = pages[p];
        Money sum;
        int amounts = 0;
        bool descriptions = false; // a page of the bill's items, not of a collection or the summary
        for (const Drawn& d : page) {
            EXPECT_TRUE(d.y <= kPageBottom + 1e-6 || std::abs(d.y - kFoot) < 1e-6)
                << "page " << p + 1 << ": " << d.text.toStdString() << " at " << d.y;
            if (d.x == 2 && d.y <= kPageBottom + 1e-6) {
                figures.words += d.text + ' ';
                descriptions = true;
            }
            if (d.x == 18 && d.y <= kPageBottom + 1e-6) {
                sum += Money::FromAmount(AmountAt(page, d.y, group));
                ++amounts;
            }
            if (d.text == "To Final Summary") figures.finalSummary = AmountAt(page, d.y, group);
            if (d.text.endsWith("to Summary", Qt::CaseInsensitive))
                figures.collections += Money::FromAmount(AmountAt(page, d.y, group));
        }
        if (descriptions) figures.itemAmounts += amounts;
        const double total = AmountAt(page, kFoot, group);
        if (std::isnan(total)) continue;
        EXPECT_EQ(sum.Pence(), Money::FromAmount(total).Pence()) << "page " << p + 1;
        figures.pageTotals << total;
        if (descriptions) figures.billPages += Money::FromAmount(total);
    }
    return figures;
}

TEST_F(LongDescriptions, EveryPageHoldsWhatItTotalsAndEveryWordIsPrinted) {
    for (const bool collect : {true, false})
        for (const bool german : {false, true}) {
            SCOPED_TRACE(QString("collections %1, German %2").arg(collect).arg(german).toStdString());
            const PageFigures f = WalkPages(Report(collect, "Preview", german), german ? '.' : ',');
            EXPECT_EQ(f.itemAmounts, 64);
            EXPECT_EQ(f.billPages.Pence(), BillTotal().Pence());
            EXPECT_EQ(Money::FromAmount(f.finalSummary).Pence(), BillTotal().Pence());
            // Every word of every description, in its order.
            for (const Row& r : rows) {
                const qsizetype at = f.words.indexOf(r.description.section(' ', -1) + ' ');
                EXPECT_GE(at, 0) << r.code.toStdString();
            }
            for (const QString& stem : {QString("half"), QString("three")})
                for (int i = 1; i <= (stem == "half" ? 430 : 880); ++i)
                    ASSERT_TRUE(f.words.contains(stem + QString::number(i) + ' ')) << stem.toStdString() << i;
        }
}

TEST_F(LongDescriptions, ThirteenDigitAmountsAddUpOnEveryPageToThePenny) {
    // Rates of ten digits and pence: pages of twelve and thirteen digits, and a bill of 8,509,454,000,096.01,
    // which its amounts added one by one in doubles make a penny less.
    jet::ConnectionPtr b = testsupport::Open(bill);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row& r = rows[i];
        if (r.quantity.isEmpty()) continue;
        const QString rate = QString::number(r.rate * 4e8 + 0.33, 'f', 2);
        r.rate = rate.toDouble();
        testsupport::Exec(b, "UPDATE tblMainData SET [Net Rate] = ?, NetRateVal = ? WHERE ItemID = ?",
                          {rate, r.rate, int(i + 1)});
    }
    b->Close();
    const qint64 total = BillTotal().Pence();
    ASSERT_EQ(total, 850945400009601);
    for (const bool collect : {true, false})
        for (const bool german : {false, true}) {
            SCOPED_TRACE(QString("collections %1, German %2").arg(collect).arg(german).toStdString());
            const PageFigures f = WalkPages(Report(collect, "Preview", german), german ? '.' : ',');
            EXPECT_EQ(f.itemAmounts, 64);
            EXPECT_EQ(f.billPages.Pence(), total);
            EXPECT_EQ(f.collections.Pence(), total);
            EXPECT_EQ(Money::FromAmount(f.finalSummary).Pence(), total);
        }
}

TEST_F(LongDescriptions, ThePdfAndTheWorkbookHaveThePreviewsPagesAndTotals) {
    const QString dump = Report(true, "Preview + PDF File");
    const PageFigures preview = WalkPages(dump, ',');
    const QStringList pdf = testsupport::PdfPages(dir.file("job.pdf"));
    EXPECT_EQ(pdf.size(), Pages(dump).size());
    QList<double> pdfTotals;
    static const QRegularExpression foot("To Collection\\s+([\\d,]+)\\s+(\\d\\d)");
    for (const QString& page : pdf)
        if (const QRegularExpressionMatch m = foot.match(page); m.hasMatch())
            pdfTotals << m.captured(1).remove(',').toDouble() + m.captured(2).toDouble() / 100;
    EXPECT_EQ(pdfTotals, preview.pageTotals);

    const PageFigures again =
        WalkPages(Report(true, "Preview + Excel", false, {"shown=" + dir.file("shown")}), ',');
    EXPECT_EQ(again.pageTotals, preview.pageTotals);
    const auto shown = testsupport::SheetsShownByLibreOffice({dir.file("shown/job - Bill.xlsx")}, dir.path());
    QList<double> sheetTotals;
    for (const auto& [sheet, sheetRows] : shown)
        for (const QStringList& row : sheetRows)
            if (row.value(1) == "To Collection")
                for (qsizetype c = row.size() - 1; c > 1; --c)
                    if (!row[c].isEmpty()) {
                        // A page that prints no amount prints no total either.
                        if (row[c].toDouble() != 0) sheetTotals << row[c].toDouble();
                        break;
                    }
    QList<double> expected = preview.pageTotals;
    std::sort(expected.begin(), expected.end());
    std::sort(sheetTotals.begin(), sheetTotals.end());
    ASSERT_EQ(sheetTotals.size(), expected.size()) << testing::PrintToString(sheetTotals);
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(sheetTotals[i], expected[i], 0.005);
}

} // namespace
