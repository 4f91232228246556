// The program's Standard A4 template with its page settings changed, run to PDF as Print runs it: a setting
// that would put a fixed text, a page number, a foot text, a page total or a collection label off the paper,
// or a margin that is no number, is refused before anything is made, naming the text and where it would
// land; a setting whose every line lands on the paper prints, and all it prints lies on the paper.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

// A word of a PDF as pdftotext places it, in points from its page's top left corner, with its page's size.
struct WordBox {
    int page = 0;
    double pageWidth = 0, pageHeight = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

QList<WordBox> PdfWordBoxes(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    static const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)")re");
    static const QRegularExpression word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)<)re");
    QList<WordBox> words;
    int page = 0;
    double width = 0, height = 0;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (const QRegularExpressionMatch m = pageTag.match(line); m.hasMatch()) {
            ++page;
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
        }
        if (const QRegularExpressionMatch m = word.match(line); m.hasMatch())
            words.append({page, width, height, m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

constexpr double kPointsPerCm = 72 / 2.54;

class PaperRoom : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::StandardA4Project(dir, bill, templ);
        ASSERT_FALSE(config.isEmpty());
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                "VALUES ('A', 1, 'Substructure', 'A~Substructure', 0)");
        // Three pages of items, each page with its total.
        for (int i = 1; i <= 70; ++i)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'm', '10', '10', "
                 "'12.50', 12.5, 'A~Substructure', 0)",
                 {QString("A.%1").arg(i, 2, 10, QChar('0')), QString("Excavate trench %1").arg(i)});
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    // The template's page settings as given (others as shipped).
    void Set(const std::vector<std::pair<QString, QString>>& values) {
        jet::ConnectionPtr t = testsupport::Open(templ);
        for (const auto& [key, value] : values)
            Exec(t, "UPDATE tblGeneral SET [Value] = ? WHERE Name = ?", {value, key});
        t->Close();
    }

    DvtoolResult Report(const QStringList& environment = {}) {
        QFile::remove(pdf);
        return RunDvtool({"report", bill, templ, config, "cboOutputOption=Preview + PDF File", "file=" + pdf,
                          "txtReportHeading=Riverside Depot", "txtSectionText=1", "txtProjReference=RD-7",
                          "chkCollSumm1=1", "chkIncludePrices=1", "chkPageTotals=1",
                          "chkIncludeSectionInfo=1", "txtCollectionSummary=Carried to Summary",
                          "txtFinalSummary=To Final Summary"},
                         dir.path(), {}, environment);
    }

    // Every word of the PDF lies on its page; the words themselves.
    QList<WordBox> WordsOnThePaper() {
        const QList<WordBox> words = PdfWordBoxes(pdf);
        EXPECT_FALSE(words.isEmpty());
        for (const WordBox& w : words)
            EXPECT_TRUE(w.xMin >= 0 && w.yMin >= 0 && w.xMax <= w.pageWidth && w.yMax <= w.pageHeight)
                << "page " << w.page << ": \"" << w.text.toStdString() << "\" at " << w.xMin << "," << w.yMin
                << " to " << w.xMax << "," << w.yMax << " on " << w.pageWidth << " by " << w.pageHeight;
        return words;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("Standard A4.dvt");
    QString pdf = dir.file("job.pdf");
};

TEST_F(PaperRoom, SettingsThatPutATextOffThePaperAreRefusedNamingItAndWhereItLands) {
    const struct {
        std::vector<std::pair<QString, QString>> values;
        QStringList said; // empty: the bill prints
    } cases[] = {
        // Turned, the shipped page's foot band lies below a 21 cm page.
        {{{"Landscape", "True"}},
         {"the fixed text \"Project Reference\" would print at x 1 cm, y 27.5 cm, below the foot of the 21 "
          "cm "
          "high page",
          "the page number \"Bill 1 Page 1\" would print at x 16.9 cm, y 27.5 cm, below the foot",
          "the foot text \"To Collection\" would print at x 11.4 cm, y 26.5 cm, below the foot",
          "the page totals of column 6 would print at x 18.85 cm, y 26.5 cm, below the foot",
          "the page totals of column 7 would print at x 19.85 cm, y 26.5 cm, below the foot"}},
        {{{"col2width", "-3"}},
         {"its description column is -3 cm wide, which is no width",
          "the collections' label \"Collection From\" would print at x -0.7 cm, y 3 cm, off the left edge"}},
        {{{"col2width", "1000000000"}},
         {"its description column, 1000000000 cm wide from x 2.3 cm, puts the descriptions' lines out to x "
          "1000000002.3 cm, past the right edge of the 21 cm wide page",
          "the collections' label \"Collection From\" would print at x 1000000002.3 cm, y 3 cm, past the "
          "right "
          "edge"}},
        {{{"pagey", "-10"}},
         {"the page number \"Bill 1 Page 1\" would print at x 16.9 cm, y -10 cm, above the top of the page"}},
        {{{"pagex", "20.5"}},
         {"the page number \"Bill 1 Page 1\" would print at x 20.5 cm, y 27.5 cm, past"}},
        {{{"TopMargin", "x"}}, {"its top margin \"x\" is not a number of centimetres"}},
        {{{"BottomMargin", "0x10"}}, {"its bottom margin \"0x10\" is not a number of centimetres"}},
        {{{"TopMargin", "1,5"}}, {"its top margin \"1,5\" is not a number of centimetres"}},
        {{{"BottomMargin", "-3"}},
         {"its bottom margin of -3 cm puts the bill's lines down to 31.36 cm, below the foot of the 29.7 cm "
          "page"}},
        {{{"BottomMargin", "-1.4"}}, {"its bottom margin of -1.4 cm puts the bill's lines down to 29.76 cm"}},
        // An empty margin is 0, as stored templates have it; the last line of a bottom margin of -1.3 cm
        // still lands on the paper, as does a page number whose foot is just above the paper's.
        {{{"TopMargin", ""}}, {}},
        {{{"BottomMargin", "-1.3"}}, {}},
        {{{"pagey", "29.3"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front().first.toStdString() + "=" + c.values.front().second.toStdString());
        ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set(c.values);
        const DvtoolResult r = Report({"LC_ALL=C"});
        EXPECT_FALSE(r.err.contains("Quit?")) << r.err.toStdString();
        if (c.said.isEmpty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("cannot print the bill")) << r.err.toStdString();
            WordsOnThePaper();
            continue;
        }
        EXPECT_TRUE(r.err.contains("The printer template " + templ +
                                   " cannot print the bill, so the report was not made: "))
            << r.err.toStdString();
        for (const QString& said : c.said)
            EXPECT_TRUE(r.err.contains(said)) << said.toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(r.out, "no preview\n");
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// Where the decimal separator is ",", "1,5" is the number the template editor took: the run prints its
// lines from 1.5 cm, as it does for "1.5" anywhere.
TEST_F(PaperRoom, AMarginInTheUsersDecimalFormPrintsWhereItSays) {
    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    if (!german) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed and localedef cannot make it";
    const auto firstItemTop = [&](const QString& top, const QStringList& environment) {
        Set({{"TopMargin", top}});
        const DvtoolResult r = Report(environment);
        EXPECT_FALSE(r.err.contains("cannot print the bill")) << r.err.toStdString();
        for (const WordBox& w : WordsOnThePaper())
            if (w.text == "Excavate") return w.yMin;
        ADD_FAILURE() << "no item printed";
        return -1.0;
    };
    const double point = firstItemTop("1.5", {"LC_ALL=C"});
    EXPECT_DOUBLE_EQ(firstItemTop("1,5", *german), point);
    EXPECT_DOUBLE_EQ(firstItemTop("1.5", *german), point);
    // An item's line lies about half a centimetre lower than under a margin of 2 cm.
    EXPECT_NEAR(firstItemTop("2", {"LC_ALL=C"}) - point, 0.5 * kPointsPerCm, 0.01);
}

} // namespace
