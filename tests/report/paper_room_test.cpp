// The program's Standard A4 template with its page settings changed, run to PDF as Print runs it: a setting
// that would put a fixed text, a page number, a foot text, a page total or a collection label off the paper,
// or a margin that is no number, is refused before anything is made, naming the text and where it would
// land; a setting whose every line lands on the paper prints, and all it prints lies on the paper.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <map>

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

// The first line the run sets over a text of the page's head, and the margin that clears every one.
constexpr const char* kTopMarginOfNought =
    "its top margin of 0 cm puts the bill's line \"A\" on page 1 over the page's head text \"Riverside "
    "Depot\" at y 1.1 cm, in the page's head; a top margin of 2.41 cm at least prints the bill below it";
// A margin stored empty is said to be so, not as a figure the user never typed.
constexpr const char* kTopMarginEmpty =
    "its top margin, empty and so read as 0 cm, puts the bill's line \"A\" on page 1 over the page's head "
    "text \"Riverside Depot\" at y 1.1 cm, in the page's head; a top margin of 2.41 cm at least prints the "
    "bill below it";

// An item of 10 at 12.50 under `element`, in `units`.
void AddPricedItem(const jet::ConnectionPtr& b, const QString& code, const QString& description,
                   const QString& element = QStringLiteral("A~Substructure"),
                   const QString& units = QStringLiteral("m")) {
    Exec(b,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual Quantity], "
         "[Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, ?, '10', '10', '12.50', 12.5, ?, 0)",
         {code, description, units, element});
}

// `rows` rows of numbered words ("w00001" on), headings of level 1 of `headingWords` words and items of
// `itemWords` by turns.
void LongRows(const jet::ConnectionPtr& b, int rows, int headingWords, int itemWords) {
    int word = 0;
    for (int i = 1; i <= rows; ++i) {
        QStringList words;
        for (int k = 0; k < (i % 2 ? headingWords : itemWords); ++k)
            words << QString("w%1").arg(++word, 5, 10, QChar('0'));
        if (i % 2)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) VALUES (?, 1, "
                 "?, "
                 "'A~Substructure', 0)",
                 {QString("A.%1").arg(i, 2, 10, QChar('0')), words.join(' ')});
        else
            AddPricedItem(b, QString("A.%1").arg(i, 2, 10, QChar('0')), words.join(' '));
    }
}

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
            AddPricedItem(b, QString("A.%1").arg(i, 2, 10, QChar('0')), QString("Excavate trench %1").arg(i));
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    // The template's page settings as given (others as shipped): "NULL" stores none, "MISSING" takes the
    // setting away; "Level<n>Indent", "Level<n>Font" and "Column<name>" set a level's indent and font size
    // and a column's place; "NoFootText", "NoFixedFoot" and "NoFixedHead" take away the foot text and the
    // fixed texts of the page's foot and of its head; "NoHeadingTexts" the report heading's and the section
    // name's places.
    void Set(const std::vector<std::pair<QString, QString>>& values) {
        jet::ConnectionPtr t = testsupport::Open(templ);
        for (const auto& [key, value] : values)
            if (key.startsWith("Level") && key.endsWith("Font"))
                Exec(t, "UPDATE Levels SET FontSize = ? WHERE [Level] = ?",
                     {value.toDouble(), key.mid(5).chopped(4).toInt()});
            else if (key.startsWith("Level") && key.endsWith("Face"))
                Exec(t, "UPDATE Levels SET FontName = ? WHERE [Level] = ?",
                     {value, key.mid(5).chopped(4).toInt()});
            else if (key.startsWith("Level"))
                Exec(t, "UPDATE Levels SET Indent = ? WHERE [Level] = ?",
                     {value.toDouble(), key.mid(5).chopped(6).toInt()});
            else if (value == "MISSING")
                Exec(t, "DELETE FROM tblGeneral WHERE Name = ?", {key});
            else if (key == "NoFootText")
                Exec(t, "DELETE FROM CollectionText");
            else if (key == "NoFixedFoot")
                Exec(t, "DELETE FROM FixedText WHERE Y > 20");
            else if (key == "NoFixedHead")
                Exec(t, "DELETE FROM FixedText WHERE Y < 20");
            else if (key == "NoHeadingTexts") {
                Exec(t, "DELETE FROM ProjectText");
                Exec(t, "DELETE FROM SectionText");
            } else if (key.startsWith("Column"))
                Exec(t, "UPDATE Columns SET [Value] = ? WHERE Name = ?", {value, key.mid(6)});
            else
                Exec(t, "UPDATE tblGeneral SET [Value] = ? WHERE Name = ?",
                     {value == "NULL" ? QVariant() : QVariant(value), key});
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

    // No word of the PDF over another on its page; its words.
    QList<WordBox> NoWordOverAnother() {
        const QList<WordBox> all = WordsOnThePaper();
        for (qsizetype i = 0; i < all.size(); ++i)
            for (qsizetype j = i + 1; j < all.size(); ++j) {
                const WordBox &w = all[i], &o = all[j];
                EXPECT_FALSE(w.page == o.page && w.xMin < o.xMax && o.xMin < w.xMax && w.yMin < o.yMax &&
                             o.yMin < w.yMax)
                    << w.text.toStdString() << " over " << o.text.toStdString() << " on page " << w.page;
            }
        return all;
    }

    // A run on the template as shipped with `values` set: refused (in the words said), or printed with so
    // many pairs of its words over one another.
    struct Outcome {
        bool refused = false;
        QString said;
        int overPrinted = 0;
    };
    Outcome Printed(const std::vector<std::pair<QString, QString>>& values) {
        EXPECT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set(values);
        const DvtoolResult r = Report({"LC_ALL=C"});
        if (r.err.contains("cannot print the bill")) {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            return {true, r.err, 0};
        }
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<WordBox> all = PdfWordBoxes(pdf);
        int over = 0;
        for (qsizetype i = 0; i < all.size(); ++i)
            for (qsizetype j = i + 1; j < all.size(); ++j) {
                const WordBox &w = all[i], &o = all[j];
                over += w.page == o.page && w.xMin < o.xMax && o.xMin < w.xMax && w.yMin < o.yMax &&
                        o.yMin < w.yMax;
            }
        return {false, r.err, over};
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
        {{{"TopMargin", "2,5cm"}},
         {"its top margin \"2,5cm\" is not a number of centimetres: where numbers are written with \".\", "
          "its "
          "comma could be a decimal point or a thousands separator"}},
        {{{"TopMargin", "2 in"}}, {"its top margin \"2 in\" is not a number of centimetres"}},
        {{{"col2width", "x"}}, {"its description width \"x\" is not a number of centimetres"}},
        // A row's later lines go as low as its first: without a foot text or a page number to stop above, a
        // line of the 11 point heading at the page's bottom ends 0.39 cm below it.
        {{{"NoFootText", ""}, {"NoFixedFoot", ""}, {"pagey", "0.5"}, {"BottomMargin", "-3"}},
         {"its bottom margin of -3 cm puts the bill's lines down to 31.89 cm, below the foot of the 29.7 cm "
          "page"}},
        {{{"NoFootText", ""}, {"NoFixedFoot", ""}, {"pagey", "0.5"}, {"BottomMargin", "-1.3"}},
         {"its bottom margin of -1.3 cm puts the bill's lines down to 30.19 cm"}},
        {{{"NoFootText", ""}, {"TopMargin", "26.3"}, {"BottomMargin", "0"}},
         {"its top margin of 26.3 cm and its page number at y 27.5 cm leave no room for a line of the bill "
          "on "
          "its page"}},
        {{{"TopMargin", "26"}, {"BottomMargin", "0"}},
         {"its top margin of 26 cm and its foot text at y 26.5 cm leave no room for a line of the bill on "
          "its "
          "page"}},
        // Off the paper by a level's indent or a column's place.
        {{{"col2width", "9.1"}, {"Level5Indent", "25"}},
         {"the descriptions of level 5, indented 25 cm, would print at x 27.3 cm, y 3 cm, past the right "
          "edge "
          "of the 21 cm wide page"}},
        {{{"Column3", "25"}},
         {"the Quantity of column 3 would print at x 25 cm, y 3 cm, past the right edge of the 21 cm wide "
          "page"}},
        {{{"Column5", "25"}},
         {"the Rate of column 5 would print at x 25 cm, y 3 cm, past the right edge of the 21 cm wide page"}},
        // A description width left out, empty, blank, Null, 0 or -0 is 0 cm and prints as 0 does: nothing
        // wraps, the collections' label ends at the column's left edge, and a description runs on whole.
        {{{"col2width", "MISSING"}},
         {"the collections' label \"Collection From\" would print at x 2.3 cm, y 3 cm, off the left edge"}},
        {{{"col2width", ""}}, {"the collections' label \"Collection From\" would print at x 2.3 cm"}},
        {{{"col2width", " "}}, {"the collections' label \"Collection From\" would print at x 2.3 cm"}},
        {{{"col2width", "NULL"}}, {"the collections' label \"Collection From\" would print at x 2.3 cm"}},
        {{{"col2width", "0"}}, {"the collections' label \"Collection From\" would print at x 2.3 cm"}},
        {{{"col2width", "-0"}}, {"the collections' label \"Collection From\" would print at x 2.3 cm"}},
        {{{"col2width", "MISSING"}, {"Column2", "20"}},
         {"the description \"Substructure\" of item \"A\" would print at x 20 cm, y 3 cm, past the right "
          "edge "
          "of the 21 cm wide page, as its description column has no width (col2width) to wrap it in"}},
        // A level's font is refused where two of the bill's lines in it would meet as the PDF sets them:
        // items in 20 pt, a line and a line's space apart, clear each other, but the collection's total line
        // is too wide for the PDF's cell and its second line meets its first; at the size named, 19 pt, the
        // total line fits the cell and the bill prints.
        {{{"Level4Font", "20"}},
         {"the bill's line \"Summary\" on page 5, in Arial 20 pt, would print over the line \"Substructure "
          "Carried to\" 0.44 cm above it, their letters meeting by 6 pt in the PDF; Arial 19 pt at most "
          "prints it clear"}},
        {{{"Level4Font", "19"}}, {}},
        {{{"Level4Font", "16"}}, {}},
        {{{"Level4Font", "15.9"}}, {}},
        {{{"Level1Font", "17"}}, {}},
        {{{"Level1Font", "16.9"}}, {}},
        {{{"Level0Font", "20"}}, {}},
        // Texts of the page that would print over each other.
        {{{"pagey", "26.5"}, {"pagex", "10"}},
         {"the foot text \"To Collection\" would print at x 11.4 cm, y 26.5 cm, over the page number \"Bill "
          "1 Page 1\""}},
        {{{"pagey", "26.5"}, {"pagex", "18"}},
         {"the page totals of column 6 would print at x 18.85 cm, y 26.5 cm, over the page number \"Bill 1 "
          "Page 1\""}},
        // A margin left out, empty, blank, Null, 0 or -0 is 0 cm: a top margin of 0 cm would put the bill's
        // lines over the report heading and the column captions.
        {{{"TopMargin", "MISSING"}},
         {"its top margin, not set and so read as 0 cm, puts the bill's line \"A\" on page 1 over"}},
        {{{"TopMargin", ""}}, {kTopMarginEmpty}},
        {{{"TopMargin", " "}}, {kTopMarginEmpty}},
        {{{"TopMargin", "NULL"}}, {kTopMarginEmpty}},
        {{{"TopMargin", "0"}}, {kTopMarginOfNought}},
        {{{"TopMargin", "-0"}}, {kTopMarginOfNought}},
        // The first line, a heading in the description column, clears the captions' letters from 2.4 cm
        // (the margin named clears any line the template could set there).
        {{{"TopMargin", "2.3"}},
         {"its top margin of 2.3 cm puts the bill's line \"Substructure\" on page 1 over the page's head "
          "text "
          "\"Description\" at y 2.1 cm, in the page's head; a top margin of 2.41 cm at least prints the bill "
          "below it"}},
        {{{"TopMargin", "2.4"}}, {}},
        {{{"TopMargin", "2.41"}}, {}},
        // The first line meets the page's head before any two lines meet.
        {{{"TopMargin", "1"}, {"Level4Font", "20"}},
         {"its top margin of 1 cm puts the bill's line \"Substructure\" on page 1 over the page's head "
          "text"}},
        // Items a line and a line's space apart stand clear of the report heading; the collection's total
        // meets the section's name at its head.
        {{{"TopMargin", "0.5"}, {"NoFixedHead", ""}},
         {"its top margin of 0.5 cm puts the bill's line \"3,125\" on page 4 over the page's head text "
          "\"Substructure\" at y 1.1 cm"}},
        {{{"BottomMargin", "MISSING"}}, {}},
        {{{"BottomMargin", ""}}, {}},
        {{{"BottomMargin", " "}}, {}},
        {{{"BottomMargin", "NULL"}}, {}},
        {{{"BottomMargin", "0"}}, {}},
        {{{"BottomMargin", "-0"}}, {}},
        {{{"Level4Font", "13.5"}}, {}},
        // A margin with its unit is its number; a bottom margin past the foot text stops the lines above it;
        // a page number whose foot is just above the paper's prints.
        {{{"BottomMargin", "-1.3"}}, {}},
        {{{"TopMargin", "3cm"}}, {}},
        {{{"BottomMargin", "2.5 cm"}}, {}},
        {{{"pagey", "29.3"}}, {}},
    };
    // A margin's forms of 0 print the very pages 0 prints.
    const auto printed = [&](const std::vector<std::pair<QString, QString>>& values) {
        EXPECT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set(values);
        return Report({"LC_ALL=C"}).out;
    };
    const std::map<QString, QString> asZero = {{"BottomMargin", printed({{"BottomMargin", "0"}})}};
    const QStringList zeroForms = {"MISSING", "", " ", "NULL", "0", "-0"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front().first.toStdString() + "=" + c.values.front().second.toStdString());
        ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set(c.values);
        const DvtoolResult r = Report({"LC_ALL=C"});
        EXPECT_FALSE(r.err.contains("Quit?")) << r.err.toStdString();
        if (c.said.isEmpty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("cannot print the bill")) << r.err.toStdString();
            NoWordOverAnother();
            if (const auto zero = asZero.find(c.values.front().first);
                c.values.size() == 1 && zero != asZero.end() && zeroForms.contains(c.values.front().second)) {
                EXPECT_EQ(r.out, zero->second);
            }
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

// A long bill of numbered words (descriptions of a line, of a page and of more than a page) printed with the
// margins and fonts the check lets pass at their edges, with the shipped foot text and without one: every
// word is in the PDF once, on its paper, and no word of a page over another (a line of a description, the
// foot text, the page totals, the page number).
TEST_F(PaperRoom, EveryWordOfALongBillPrintsOnceOnThePaperClearOfTheFoot) {
    jet::ConnectionPtr b = testsupport::Open(bill);
    Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
            "VALUES ('B', 1, 'Superstructure', 'B~Superstructure', 0)");
    int word = 0;
    const auto words = [&](int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QString("w%1").arg(++word, 5, 10, QChar('0'));
        return out.join(' ');
    };
    // Item lengths in words: short, long, and one that runs over two pages, among headings of level 3.
    const int lengths[] = {12, 150, 5, 900, 40, 3, 260, 70, 1200, 8, 35, 120, 2, 500, 60};
    int n = 0;
    for (const int length : lengths) {
        Exec(b,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) VALUES (?, 3, ?, "
             "'B~Superstructure', 0)",
             {QString("B.%1").arg(++n, 2, 10, QChar('0')), words(3)});
        Exec(b,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
             "Quantity], "
             "[Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'm2', '16.5', '16.5', '12.34', 12.34, "
             "'B~Superstructure', 0)",
             {QString("B.%1").arg(++n, 2, 10, QChar('0')), words(length)});
    }
    b->Close();
    const auto numbered = [](const QString& text) {
        static const QRegularExpression form("^w\\d{5}$");
        return form.match(text).hasMatch();
    };
    // Where the user writes numbers with a decimal comma too, when that locale can be had.
    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> values;
        bool german = false;
    } cases[] = {
        {"as shipped", {}},
        {"a bottom margin past the foot text", {{"BottomMargin", "-1.3"}}},
        {"no foot text, the page totals at the paper's foot",
         {{"NoFootText", ""}, {"NoFixedFoot", ""}, {"pagey", "0.5"}, {"BottomMargin", "-0.25"}}},
        {"no foot text, a bottom margin of 0.5 cm", {{"NoFootText", ""}, {"BottomMargin", "0.5"}}},
        {"no foot text, a bottom margin of 0,5 cm in de_DE",
         {{"NoFootText", ""}, {"BottomMargin", "0,5"}},
         true},
        {"the items and headings in the largest fonts whose letters keep clear of the next line",
         {{"Level4Font", "15.99"}, {"Level3Font", "15.99"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.german && !german) continue;
        ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set(c.values);
        const DvtoolResult r = Report(c.german ? *german : QStringList{"LC_ALL=C"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_FALSE(r.err.contains("cannot print the bill")) << r.err.toStdString();
        const QList<WordBox> all = WordsOnThePaper();
        QMap<QString, int> seen;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const WordBox& w = all[i];
            if (numbered(w.text)) ++seen[w.text];
            for (qsizetype j = i + 1; j < all.size(); ++j) {
                const WordBox& other = all[j];
                if (other.page != w.page) continue;
                constexpr double kTouch = 0.5; // points: the boxes of neighbouring lines may touch
                const bool overlaps = w.xMin < other.xMax - kTouch && other.xMin < w.xMax - kTouch &&
                                      w.yMin < other.yMax - kTouch && other.yMin < w.yMax - kTouch;
                EXPECT_FALSE(overlaps) << w.text.toStdString() << " on page " << w.page << " at y " << w.yMin
                                       << " over \"" << other.text.toStdString() << "\" at y " << other.yMin;
            }
        }
        EXPECT_EQ(seen.size(), word);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

// Two bills on the shipped template with its headings and items in larger fonts and with low top margins: a
// bill of 30 rows (a heading and 29 one-line items) and one of 39 long rows, headings of level 1 and items of
// level 4, each of several lines. What prints has no two words over each other, every word once and in
// order, and each page's amounts adding up to its total; what would print over something is refused by name.
TEST_F(PaperRoom, LargerFontsAndLowTopMarginsPrintClearOrAreRefusedByName) {
    const auto thirtyRows = [&](const jet::ConnectionPtr& b) {
        Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                "VALUES ('A', 1, 'w00001', 'A~Substructure', 0)");
        for (int i = 1; i <= 29; ++i)
            AddPricedItem(b, QString("A.%1").arg(i, 2, 10, QChar('0')),
                          QString("w%1").arg(i + 1, 5, 10, QChar('0')));
    };
    const auto longRows = [](const jet::ConnectionPtr& b) { LongRows(b, 39, 20, 30); };
    const struct {
        const char* bill;
        std::function<void(const jet::ConnectionPtr&)> fill;
        int words;
    } bills[] = {{"30 rows", thirtyRows, 30}, {"39 long rows", longRows, 20 * 20 + 19 * 30}};
    const struct {
        std::vector<std::pair<QString, QString>> values;
        QString said; // empty: the bill prints
    } cases[] = {
        {{{"Level1Font", "14"}}, {}},
        {{{"Level1Font", "16"}}, {}},
        {{{"Level4Font", "14"}}, {}},
        {{{"Level0Font", "16"}}, {}},
        {{{"TopMargin", "2.41"}}, {}},
        {{{"Level4Font", "20"}}, "the bill's line \""},
        {{{"TopMargin", ""}}, "its top margin, empty and so read as 0 cm, puts the bill's line \""},
        {{{"TopMargin", "NULL"}}, "its top margin, empty and so read as 0 cm, puts the bill's line \""},
        {{{"TopMargin", "0"}}, "its top margin of 0 cm puts the bill's line \""},
        {{{"TopMargin", "1"}}, "its top margin of 1 cm puts the bill's line \""},
    };
    static const QRegularExpression numbered("^w(\\d{5})$");
    for (const auto& b : bills) {
        jet::ConnectionPtr con = testsupport::Open(bill);
        Exec(con, "DELETE FROM tblMainData");
        b.fill(con);
        con->Close();
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1, %2=%3")
                             .arg(b.bill, c.values.front().first, c.values.front().second)
                             .toStdString());
            ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
            Set(c.values);
            const DvtoolResult r = Report({"LC_ALL=C"});
            if (!c.said.isEmpty()) {
                EXPECT_TRUE(r.err.contains("cannot print the bill, so the report was not made: " + c.said))
                    << r.err.toStdString();
                EXPECT_FALSE(QFileInfo::exists(pdf));
                continue;
            }
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QList<WordBox> all = WordsOnThePaper();
            int overPrinted = 0;
            for (qsizetype i = 0; i < all.size(); ++i)
                for (qsizetype j = i + 1; j < all.size(); ++j) {
                    const WordBox &w = all[i], &o = all[j];
                    overPrinted += w.page == o.page && w.xMin < o.xMax && o.xMin < w.xMax &&
                                   w.yMin < o.yMax && o.yMin < w.yMax;
                }
            EXPECT_EQ(overPrinted, 0);
            // The numbered words, page by page, line by line from the left, count up from 1.
            QList<WordBox> words;
            for (const WordBox& w : all)
                if (numbered.match(w.text).hasMatch()) words << w;
            std::stable_sort(words.begin(), words.end(), [](const WordBox& a, const WordBox& o) {
                if (a.page != o.page) return a.page < o.page;
                if (std::abs(a.yMin - o.yMin) > 1) return a.yMin < o.yMin;
                return a.xMin < o.xMin;
            });
            ASSERT_EQ(words.size(), b.words);
            for (int k = 0; k < b.words; ++k)
                EXPECT_EQ(numbered.match(words[k].text).captured(1).toInt(), k + 1) << k;
            // Each page's pounds add up to the total beside its foot text, "To Collection".
            for (qsizetype i = 1; i < all.size(); ++i) {
                if (all[i].text != "Collection" || all[i - 1].text != "To") continue;
                const WordBox& foot = all[i];
                const auto pounds = [](const WordBox& w) { return QString(w.text).remove(',').toInt(); };
                const WordBox* total = nullptr;
                for (const WordBox& w : all)
                    if (w.page == foot.page && std::abs(w.yMin - foot.yMin) < 2 && w.xMin > foot.xMax &&
                        w.text != "00" && (!total || w.xMax > total->xMax))
                        total = &w;
                ASSERT_TRUE(total) << "page " << foot.page;
                int sum = 0;
                for (const WordBox& w : all)
                    if (w.page == foot.page && &w != total && std::abs(w.xMax - total->xMax) < 1)
                        sum += pounds(w);
                EXPECT_EQ(sum, pounds(*total)) << "page " << foot.page;
                EXPECT_GT(sum, 0) << "page " << foot.page;
            }
        }
    }
}

// Where the decimal separator is ",", "2,5" is the number the template editor took: the run prints its
// lines from 2.5 cm, as it does for "2.5" anywhere; a unit after the number is read past.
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
    const double point = firstItemTop("2.5", {"LC_ALL=C"});
    EXPECT_DOUBLE_EQ(firstItemTop("2,5", *german), point);
    EXPECT_DOUBLE_EQ(firstItemTop("2,5cm", *german), point);
    EXPECT_DOUBLE_EQ(firstItemTop("2.5", *german), point);
    // An item's line lies about half a centimetre lower than under a margin of 3 cm.
    EXPECT_NEAR(firstItemTop("3 cm", {"LC_ALL=C"}) - point, 0.5 * kPointsPerCm, 0.01);
}

// The page number moved up into the page's head, the only text there (0.6 cm down, at x 16.9 cm), is judged
// where it stands across the page. A one-page bill whose first lines are headings in the description column
// (2.3 to 11.4 cm) prints clear of it at 0.8 cm, though the page number's letters reach below that; lower,
// its summary's first total meets it, and moved over the first heading it is refused. A bill of
// three pages whose later pages begin with priced items, their amounts under the page number, is refused
// below the margin the refusal names and prints at it, each page's number clear of its first line.
TEST_F(PaperRoom, ThePageNumberInThePagesHeadIsJudgedWhereItStandsAcrossThePage) {
    const auto headings = [&](const jet::ConnectionPtr& b) {
        Exec(b, "DELETE FROM tblMainData");
        Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
                "VALUES ('A', 1, 'Substructure', 'A~Substructure', 0), "
                "('A.00', 3, 'Excavation and filling', 'A~Substructure', 0)");
        for (int i = 1; i <= 5; ++i)
            AddPricedItem(
                b, QString("A.%1").arg(i, 2, 10, QChar('0')),
                QString("Excavate trench %1 not exceeding 2 m deep commencing at reduced level, over "
                        "widths not exceeding 0.3 m, and cart away the spoil to a tip found by the "
                        "contractor")
                    .arg(i),
                QStringLiteral("A~Substructure"), QStringLiteral("m3"));
    };
    const std::vector<std::pair<QString, QString>> head = {
        {"NoFixedHead", ""}, {"NoHeadingTexts", ""}, {"pagey", "0.6"}, {"pagex", "16.9"}};
    const auto with = [&](std::vector<std::pair<QString, QString>> more) {
        std::vector<std::pair<QString, QString>> all = head;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Every word on its paper and none over another; the page numbers printed in the head.
    const auto printsClean = [&] {
        int numbers = 0;
        for (const WordBox& w : NoWordOverAnother())
            numbers += w.text == "Page" && w.yMax < 1.2 * kPointsPerCm;
        EXPECT_GT(numbers, 0);
    };
    const auto run = [&](const std::vector<std::pair<QString, QString>>& values) {
        EXPECT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set(values);
        return Report({"LC_ALL=C"});
    };
    const QString refused = "cannot print the bill, so the report was not made: ";
    {
        SCOPED_TRACE("a bill of three pages, its later pages begun by priced items");
        const DvtoolResult r = run(with({{"TopMargin", "0.8"}}));
        static const QRegularExpression said(
            "its top margin of 0.8 cm puts the bill's line \"[^\"]*\" on page (\\d+) over the page's head "
            "text \"Bill 1 Page \\1\" at y 0.6 cm, in the page's head; a top margin of ([\\d.]+) cm at "
            "least prints the bill below it");
        const QRegularExpressionMatch m = said.match(r.err);
        ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
        EXPECT_GT(m.captured(1).toInt(), 1);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        // The margin named prints every page's first line clear of its number.
        const double least = m.captured(2).toDouble();
        const DvtoolResult atLeast = run(with({{"TopMargin", QString::number(least)}}));
        ASSERT_EQ(atLeast.exitCode, 0) << atLeast.err.toStdString();
        printsClean();
        // How far the words under a page number stand below it, as the PDF sets them: the lines may come up
        // that far, and no further.
        const QList<WordBox> words = PdfWordBoxes(pdf);
        double gap = 1e9;
        for (const WordBox& number : words) {
            if (number.yMax > 1.2 * kPointsPerCm) continue;
            for (const WordBox& w : words)
                if (w.page == number.page && w.yMin > number.yMax - 0.01 && w.xMin < number.xMax &&
                    number.xMin < w.xMax)
                    gap = std::min(gap, w.yMin - number.yMax);
        }
        ASSERT_LT(gap, 1e9);
        const double edge = std::ceil((least - gap / kPointsPerCm) * 100 - 0.05) / 100;
        SCOPED_TRACE(QString("least %1, edge %2").arg(least).arg(edge).toStdString());
        const DvtoolResult atEdge = run(with({{"TopMargin", QString::number(edge)}}));
        ASSERT_EQ(atEdge.exitCode, 0) << atEdge.err.toStdString();
        printsClean();
        const DvtoolResult below = run(with({{"TopMargin", QString::number(edge - 0.01)}}));
        EXPECT_TRUE(below.err.contains(refused + "its top margin of " + QString::number(edge - 0.01) +
                                       " cm puts the bill's line"))
            << below.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    {
        SCOPED_TRACE("a bill of one page, its first lines headings");
        jet::ConnectionPtr b = testsupport::Open(bill);
        headings(b);
        b->Close();
        for (const char* top : {"0.8", "0.92"}) {
            SCOPED_TRACE(top);
            const DvtoolResult r = run(with({{"TopMargin", top}}));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("cannot print the bill")) << r.err.toStdString();
            printsClean();
        }
        // Where numbers are written with a decimal comma, the same margin prints the same.
        if (const std::optional<QStringList> german =
                testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"))) {
            EXPECT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
            Set(with({{"TopMargin", "0,8"}}));
            const DvtoolResult r = Report(*german);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            printsClean();
        }
        // Lower, the summary's first total, under the page number, meets it.
        const DvtoolResult low = run(with({{"TopMargin", "0.3"}}));
        EXPECT_TRUE(low.err.contains(refused +
                                     "its top margin of 0.3 cm puts the bill's line \"625\" on page 1 "
                                     "over the page's head text \"Bill Summary 1\" at y 0.6 cm"))
            << low.err.toStdString();
        // Over the first heading, the page number meets it.
        const DvtoolResult r = run(with({{"TopMargin", "0.8"}, {"pagex", "3"}}));
        EXPECT_TRUE(r.err.contains(refused + "its top margin of 0.8 cm puts the bill's line \"Substructure\" "
                                             "on page 1 over the page's head text \"Bill 1 Page 1\" at y 0.6 "
                                             "cm, in the page's head; a top margin of "))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Quit?")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// A template made by the program's own New Template holds no levels, columns or page settings: Print refuses
// it before the run, in one message that says why, with no engine's words.
TEST_F(PaperRoom, ATemplateMadeByNewTemplateIsRefusedBeforeTheRunInWords) {
    ASSERT_TRUE(QFile::remove(templ));
    ASSERT_EQ(RunDvtool({"new-template", templ}, dir.path()).exitCode, 0);
    const auto bytes = [&] {
        QFile f(templ);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const DvtoolResult r = Report({"LC_ALL=C"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err.count("cannot print the bill"), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("The printer template " + templ +
                               " cannot print the bill, so the report was "
                               "not made: "))
        << r.err.toStdString();
    for (const char* engine : {"Quit?", "Error number", "BOF", "EOF", "Error in line", "sub initialise"})
        EXPECT_FALSE(r.err.contains(engine)) << engine << "\n" << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(bytes(), before);
}

// A level's font is judged by what this bill prints. The collection's total line "Superstructure Carried to
// Summary", in the items' Courier 17 pt, is too wide for the PDF writer's cell at that size and goes on to a
// second line 0.44 cm below: its letters would meet the first line's, and the run is refused naming both
// lines, the page, the font and the size that prints the bill, 16 pt, at which it stays on one line. Headings
// in Arial 18 pt, taller than a line, print where none wraps, and are refused where one does.
TEST_F(PaperRoom, ALevelFontIsRefusedOnlyWhereItsLinesWouldMeetOnThisBill) {
    jet::ConnectionPtr b = testsupport::Open(bill);
    Exec(b, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) "
            "VALUES ('B', 1, 'Superstructure', 'B~Superstructure', 0)");
    for (int i = 1; i <= 3; ++i)
        AddPricedItem(b, QString("B.%1").arg(i, 2, 10, QChar('0')), QString("Frame %1").arg(i),
                      QStringLiteral("B~Superstructure"));
    b->Close();
    const QString refused = "cannot print the bill, so the report was not made: ";
    const std::optional<QStringList> german =
        testsupport::LocaleEnvironment("de_DE.UTF-8", dir.file("locales"));
    QList<QStringList> locales = {{"LC_ALL=C", "LANG=C"}};
    if (german) locales << *german;
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> values;
        QString said; // empty: the bill prints
    } cases[] = {
        {"Courier 17 pt, the total line in two lines",
         {{"Level4Face", "Courier"}, {"Level4Font", "17"}},
         "the bill's line \"Summary\" on page 7, in Courier 17 pt, would print over the line "
         "\"Superstructure "
         "Carried to\" 0.44 cm above it, their letters meeting by 0.86 pt in the PDF; Courier 16 pt at most "
         "prints it clear"},
        {"Courier 18 pt, the total lines of both sections in two lines",
         {{"Level4Face", "Courier"}, {"Level4Font", "18"}},
         "the bill's line \"Summary\" on page 5, in Courier 18 pt, would print over the line \"Substructure "
         "Carried to\" 0.44 cm above it, their letters meeting by 1.65 pt in the PDF; Courier 16 pt at most "
         "prints it clear"},
        {"Courier 16 pt, the total line in one", {{"Level4Face", "Courier"}, {"Level4Font", "16"}}, {}},
        {"Courier 15 pt", {{"Level4Face", "Courier"}, {"Level4Font", "15"}}, {}},
        {"headings in 18 pt, none wrapped", {{"Level1Font", "18"}}, {}},
        {"headings in 19 pt, none wrapped", {{"Level1Font", "19"}}, {}},
    };
    for (const QStringList& environment : locales)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " under " + environment.join(' ').toStdString());
            ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
            Set(c.values);
            const DvtoolResult r = Report(environment);
            if (!c.said.isEmpty()) {
                // Its figures in the user's decimal form.
                const QString figures =
                    environment == locales.front() ? c.said : QString(c.said).replace('.', ',');
                EXPECT_TRUE(r.err.contains(refused + figures)) << r.err.toStdString();
                EXPECT_NE(r.exitCode, 0);
                EXPECT_FALSE(QFileInfo::exists(pdf));
                continue;
            }
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("cannot print the bill")) << r.err.toStdString();
            int summaries = 0;
            for (const WordBox& w : NoWordOverAnother())
                summaries += w.text == "Superstructure";
            EXPECT_GT(summaries, 1);
        }
    // A heading of level 1 that wraps in the description column sets its lines a line (0.49 cm) apart: in
    // 18 pt and 17 pt their letters meet; at the size named, 16 pt, they print.
    b = testsupport::Open(bill);
    Exec(b,
         "UPDATE tblMainData SET Description = 'Superstructure frame, upper floors, roof and stairs of the "
         "main building and its annexe' WHERE [Primary Code] = 'B'");
    b->Close();
    const struct {
        const char* points;
        QString said;
    } wrapped[] = {
        {"18",
         "the bill's line \"floors, roof and stairs of the\" on page 6, in Arial 18 pt, would print over "
         "the line \"Superstructure frame, upper\" 0.49 cm above it, their letters meeting by 1.84 pt in "
         "the PDF; Arial 16 pt at most prints it clear"},
        {"17",
         "the bill's line \"floors, roof and stairs of the\" on page 6, in Arial 17 pt, would print over "
         "the line \"Superstructure frame, upper\" 0.49 cm above it, their letters meeting by 0.91 pt in "
         "the PDF; Arial 16 pt at most prints it clear"},
        {"16", {}},
    };
    for (const auto& c : wrapped) {
        SCOPED_TRACE(std::string("a wrapped heading in ") + c.points + " pt");
        ASSERT_TRUE(QFile::remove(templ) && reportfx::CopyStandardTemplate(templ));
        Set({{"Level1Font", c.points}});
        const DvtoolResult r = Report({"LC_ALL=C"});
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(r.err.contains(refused + c.said)) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        NoWordOverAnother();
    }
}

// The bill of the user guide's walk: two trades from the starter library, each with its headings of levels 1
// to 3 and one priced item, coded by the library and sorted by code.
void GuideBill(const jet::ConnectionPtr& b) {
    Exec(b, "UPDATE tblOptions SET [Value] = 'Primary Code' WHERE Name = 'sort1'");
    const struct {
        const char *code, *description;
        int level;
        const char* units = nullptr;
        const char* quantity = nullptr;
        const char* rate = nullptr;
    } rows[] = {
        {"A", "Groundwork", 0},
        {"A10", "Site clearance", 1},
        {"A10.010", "Clearing the site", 2},
        {"A10.010.010", "Generally", 3},
        {"A10.010.010.20", "Strip topsoil average 150 mm deep and keep on site in heaps for reuse", 4, "m2",
         "288", "4.50"},
        {"B", "Concrete", 0},
        {"B10", "Concrete cast in place", 1},
        {"B10.010", "Plain concrete, 20 N/mm2", 2},
        {"B10.010.010", "Cast against the ground", 3},
        {"B10.010.010.10", "Strip foundations", 4, "m3", "7", "95"},
    };
    for (const auto& r : rows)
        Exec(b,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
             "Quantity], "
             "[Net Rate], NetRateVal, Element, UID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'A~Substructure', 0)",
             {r.code, r.level, r.description, r.units ? QVariant(r.units) : QVariant(),
              r.quantity ? QVariant(r.quantity) : QVariant(), r.quantity ? QVariant(r.quantity) : QVariant(),
              r.rate ? QVariant(r.rate) : QVariant(),
              r.rate ? QVariant(QString(r.rate).toDouble()) : QVariant()});
}

// Headings of every level, 0 to 3, with items of levels 4 and 5 under them, descriptions of one line and of
// two.
void EveryLevelBill(const jet::ConnectionPtr& b) {
    for (int n = 0; n < 3; ++n) {
        const QString code = QString(QChar('A' + n));
        for (int level = 0; level <= 3; ++level)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) VALUES (?, ?, "
                 "?, "
                 "'A~Substructure', 0)",
                 {code + QString::number(level), level,
                  level % 2 ? QString("Heading %1 of level %2").arg(n).arg(level)
                            : QString("Heading %1 of level %2, set out at length so that it wraps in the "
                                      "description column")
                                  .arg(n)
                                  .arg(level)});
        for (int i = 0; i < 4; ++i) {
            AddPricedItem(b, code + QString("4.%1").arg(i),
                          i % 2 ? QString("Item %1").arg(i)
                                : QString("Item %1 with a description long enough to take two lines of the "
                                          "column")
                                      .arg(i));
            if (i >= 2)
                Exec(b, "UPDATE tblMainData SET [Level] = 5 WHERE [Primary Code] = ?",
                     {code + QString("4.%1").arg(i)});
        }
    }
}

// Headings of level 1 and items of level 4, each description wrapped in several lines.
void LongWrappedBill(const jet::ConnectionPtr& b) {
    LongRows(b, 24, 14, 30);
}

// The size the refusal names prints the bill, and the size above it does not: each refusal of a level set
// from 10 to 24 pt, on three bills. The test command runs a few of the sizes; DV_WHOLE_SWEEP=1 runs them all.
TEST_F(PaperRoom, TheSizeARefusalNamesPrintsTheBillAndTheSizeAboveItDoesNot) {
    const struct {
        const char* name;
        void (*fill)(const jet::ConnectionPtr&);
    } bills[] = {{"the guide's bill", GuideBill},
                 {"a bill of every level", EveryLevelBill},
                 {"a bill of long wrapped descriptions", LongWrappedBill}};
    std::vector<std::pair<int, int>> sweep = {{1, 24}, {4, 20}, {0, 18}, {3, 22}, {2, 16}};
    if (qEnvironmentVariable("DV_WHOLE_SWEEP") == "1") {
        sweep.clear();
        for (int level = 0; level <= 5; ++level)
            for (int points = 10; points <= 24; ++points)
                sweep.emplace_back(level, points);
    }
    static const QRegularExpression named("(\\d+) pt at most prints it clear");
    static const QRegularExpression noSize("no size of its font prints it clear");
    int refusals = 0;
    for (const auto& bill : bills) {
        jet::ConnectionPtr b = testsupport::Open(this->bill);
        Exec(b, "DELETE FROM tblMainData");
        bill.fill(b);
        b->Close();
        for (const auto& [level, points] : sweep) {
            const QString key = QString("Level%1Font").arg(level);
            SCOPED_TRACE(
                QString("%1, level %2 at %3 pt").arg(bill.name).arg(level).arg(points).toStdString());
            const Outcome first = Printed({{key, QString::number(points)}});
            if (!first.refused) {
                EXPECT_EQ(first.overPrinted, 0) << "printed over itself, unrefused";
                continue;
            }
            ++refusals;
            EXPECT_FALSE(first.said.contains(noSize)) << first.said.toStdString();
            const QRegularExpressionMatch m = named.match(first.said);
            ASSERT_TRUE(m.hasMatch()) << first.said.toStdString();
            EXPECT_FALSE(named.match(first.said, m.capturedEnd()).hasMatch()) << first.said.toStdString();
            const int size = m.captured(1).toInt();
            ASSERT_LT(size, points);
            const Outcome advised = Printed({{key, QString::number(size)}});
            EXPECT_FALSE(advised.refused) << size << " pt: " << advised.said.toStdString();
            EXPECT_EQ(advised.overPrinted, 0) << size << " pt";
            if (size + 1 < points) {
                const Outcome above = Printed({{key, QString::number(size + 1)}});
                EXPECT_TRUE(above.refused || above.overPrinted > 0) << size + 1 << " pt prints clean";
            }
            if (qEnvironmentVariable("DV_WHOLE_SWEEP") == "1")
                std::printf("%s, level %d at %d pt: named %d pt\n", bill.name, level, points, size);
        }
    }
    EXPECT_GT(refusals, 0);
}

// The guide's bill with its headings of level 1 in 24 pt and a top margin of 1 cm: one refusal names both,
// each with what prints, and the template changed as it says prints the bill.
TEST_F(PaperRoom, ARefusalNamesTheMarginAndTheFontTogether) {
    jet::ConnectionPtr b = testsupport::Open(bill);
    Exec(b, "DELETE FROM tblMainData");
    GuideBill(b);
    b->Close();
    const Outcome first = Printed({{"Level1Font", "24"}, {"TopMargin", "1"}});
    ASSERT_TRUE(first.refused);
    EXPECT_EQ(first.said.count("cannot print the bill"), 1);
    static const QRegularExpression margin("its top margin of 1 cm puts the bill's line .*; a top margin of "
                                           "([\\d.]+) cm at least prints the bill below it; ");
    static const QRegularExpression font("in Arial 24 pt, would print over the line .*; Arial (\\d+) pt at "
                                         "most prints it clear");
    const QRegularExpressionMatch m = margin.match(first.said), f = font.match(first.said);
    ASSERT_TRUE(m.hasMatch()) << first.said.toStdString();
    ASSERT_TRUE(f.hasMatch()) << first.said.toStdString();
    const Outcome mended = Printed({{"Level1Font", f.captured(1)}, {"TopMargin", m.captured(1)}});
    EXPECT_FALSE(mended.refused) << mended.said.toStdString();
    EXPECT_EQ(mended.overPrinted, 0);
}

} // namespace
