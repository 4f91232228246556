// Section collections and the final summary of whole report runs through the test driver, as Print runs
// them: the pages each section end adds, the page numbering, the listing of second-level sections, long
// collections and the summary.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

struct CollectionRow {
    QString code, element, location;
    double quantity = 1, rate = 0;
};

class CollectionRun : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        // Description from 2, 10 cm wide; whole units at 16, hundredths at 18; a fresh page's top at 3 and
        // its foot at 27, the foot text at (10, 27.2) apart from the page total's figures on its line; page
        // labels "Page 4 of n" and "Page Summary n".
        jet::ConnectionPtr t = reportfx::NewTemplate(templ, reportfx::DistinctLevels());
        for (const char* s :
             {"UPDATE Levels SET LinesBefore = 0, LinesAfter = 0",
              "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
              "INSERT INTO SectionText (FontName, FontSize, X, Y, Justify) VALUES ('Arial', 10, 10, 1, "
              "'Right')",
              "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 10, 27.2)",
              "INSERT INTO [Lines] (X1, Y1, X2, Y2, Size) VALUES (14, 2.5, 19, 2.5, 1)",
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '3'), ('BottomMargin', '1.5'), "
              "('col2width', '10'), ('page1', 'Page'), ('page2', 'of'), ('pagex', '1'), ('pagey', '28')",
              "INSERT INTO Columns (Name, [Value]) VALUES ('2', '2'), ('7', '16'), ('8', '18')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('7', 'ExtCostMajor'), "
              "('8', 'ExtCostMinor')"})
            Exec(t, s);
        t->Close();
    }

    void Items(const QVector<CollectionRow>& rows, const QString& sort1 = "Element",
               const QString& sort2 = "None") {
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const CollectionRow& r : rows) {
            const QString q = QString::number(r.quantity);
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
                 "Quantity], [Net Rate], NetRateVal, Element, Location, UID) VALUES (?, 4, ?, 'nr', ?, ?, ?, "
                 "?, "
                 "?, ?, 0)",
                 {r.code, "Item " + r.code, q, q, QString::number(r.rate), r.rate, r.element, r.location});
        }
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', ?), ('sort2', ?)", {sort1, sort2});
        b->Close();
    }
    // The bill without rows or sort fields, for a run of other rows.
    void Clear() {
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b, "DELETE FROM tblMainData");
        Exec(b, "DELETE FROM tblOptions WHERE Name IN ('sort1', 'sort2')");
        b->Close();
    }
    // A heading row (no units) of the sections named.
    void Heading(const QString& code, int level, const QString& text, const QString& element,
                 const QString& location = "") {
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, Location, UID) VALUES "
             "(?, "
             "?, ?, ?, ?, 0)",
             {code, level, text, element, location});
        b->Close();
    }
    void Template(const QString& statement) {
        jet::ConnectionPtr t = testsupport::Open(templ);
        Exec(t, statement);
        t->Close();
    }
    DvtoolResult Report(const QStringList& values = {}) {
        const DvtoolResult r = RunDvtool(
            QStringList({"report", bill, templ, config, "cboOutputOption=Preview", "txtSectionText=4",
                         "chkCollSumm1=1", "chkIncludePrices=1", "chkPageTotals=1", "chkIncludeSectionInfo=1",
                         "txtCollectionSummary=Carried to Summary", "txtFinalSummary=To Final Summary"}) +
                values,
            dir.path());
        return r;
    }
    // Of each page, its label ("label text") and the texts ending at the Description column's right edge
    // ("y text"), or with `amounts` the texts of the money columns ("x y text").
    static QList<QStringList> Pages(const QString& dump, bool amounts = false) {
        QList<QStringList> pages;
        for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("page ")) pages.append(QStringList());
            const QStringList f = line.split(' ');
            if (f.size() < 5 || f[0] != "text" || pages.isEmpty()) continue;
            const QString text = f.mid(4).join(' ');
            if (amounts && (f[1] == "16" || f[1] == "18"))
                pages.last() << f[1] + " " + f[2] + " " + text;
            else if (!amounts && f[1] == "1" && f[2] == "28")
                pages.last() << "label " + text;
            else if (!amounts && f[1] == "12")
                pages.last() << f[2] + " " + text;
        }
        return pages;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
};

TEST_F(CollectionRun, EachSectionGetsItsCollectionAndTheSummaryListsThem) {
    Items({{"01", "A~Walls", "", 10, 10}, {"02", "C~Roof", "", 25, 10}});
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> pages = Pages(r.out);
    ASSERT_EQ(pages.size(), 5) << r.out.toStdString();
    EXPECT_EQ(pages[1], QStringList({"label Page 4 of 2", "3 Collection From", "3.735 4/1",
                                     "4.96 Walls Carried to Summary"}));
    EXPECT_EQ(pages[3].mid(2), QStringList({"3.735 4/3", "4.96 Roof Carried to Summary"}));
    EXPECT_EQ(pages[4], QStringList({"label Page Summary 1", "3 Summary", "3.49 Walls / 2", "3.98 Roof / 4",
                                     "5.45 To Final Summary"}));
}

TEST_F(CollectionRun, PrintReferenceNamesThePageAndNumbersEachSectionFromOne) {
    // Two pages of section R (a page holds under 50 one-line items), one of section S.
    QVector<CollectionRow> rows;
    for (int i = 1; i <= 52; ++i)
        rows.push_back({QString("%1").arg(i, 3, 10, QChar('0')), "R~Walls", "", 1, 0});
    rows.push_back({"100", "S~Roof", "", 1, 0});
    Items(rows);
    for (const bool printRef : {true, false}) {
        SCOPED_TRACE(printRef);
        const DvtoolResult r = Report({printRef ? "chkPrintRef=1" : "chkPrintRef=0"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QStringList> pages = Pages(r.out);
        ASSERT_GE(pages.size(), 5);
        EXPECT_TRUE(pages[2].contains(printRef ? "4.47 4/R /2" : "4.47 4/2"))
            << pages[2].join('\n').toStdString();
        EXPECT_EQ(pages[3].first(), printRef ? "label Page 4 of S/1" : "label Page 4 of 4");
    }
}

TEST_F(CollectionRun, ASecondLevelChangeCollectsItsPagesAndTheFirstLevelListsItsSections) {
    Items({{"01", "E1~Walls", "L1~Ground", 1, 10},
           {"02", "E1~Walls", "L2~First", 1, 20},
           {"03", "E2~Roof", "L3~Top", 1, 30}},
          "Element", "Location");
    const DvtoolResult r = Report({"chkCollSumm2=1", "chkIncludeSectionInfo=0"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> pages = Pages(r.out);
    // Ground, its collection, First, its collection, Walls's collection, Top, its collection, Roof's.
    ASSERT_EQ(pages.size(), 8) << r.out.toStdString();
    EXPECT_EQ(pages[1].mid(1), QStringList({"3 Collection From", "3.735 4/1", "4.96 Carried to Summary"}));
    EXPECT_EQ(pages[4].mid(1),
              QStringList({"3 Collection From", "3.735 Ground", "4.47 First", "5.695 Carried to Summary"}));
    EXPECT_EQ(pages[7].mid(1), QStringList({"3 Collection From", "3.735 Top", "4.96 Carried to Summary"}));
}

TEST_F(CollectionRun, ALongCollectionGoesOnUnderBroughtForward) {
    // Forty items of a page each (the last one's page change leaves an empty page): forty-one collection
    // lines, 32 to a page.
    Template("UPDATE Levels SET LinesAfter = 60");
    QVector<CollectionRow> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({QString("%1").arg(i, 3, 10, QChar('0')), "E1~Walls", "", 1, 10});
    Items(rows);
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> pages = Pages(r.out);
    ASSERT_EQ(pages.size(), 44) << r.out.toStdString();
    EXPECT_EQ(pages[41].filter(" 4/").size(), 32);
    EXPECT_EQ(pages[42].mid(1, 2), QStringList({"3 Brought forward", "3.735 4/33"}));
    EXPECT_EQ(pages[42].last(), "10.84 Walls Carried to Summary");
}

// The foot text belongs to pages carried to a collection: a summary page shows none, whatever page came
// before it (no collection, one of the second level only, one that went on over a page).
TEST_F(CollectionRun, SummaryPagesHaveNoFootText) {
    Template("INSERT INTO tblGeneral (Name, [Value]) VALUES ('collection', 'To Collection')");
    const struct {
        const char* name;
        int linesAfter;
        QStringList values;
    } cases[] = {
        {"first level", 0, {}},
        {"no collections", 0, {"chkCollSumm1=0"}},
        {"second level alone", 0, {"chkCollSumm1=0", "chkCollSumm2=1"}},
        {"a collection over two pages", 60, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Template(QString("UPDATE Levels SET LinesAfter = %1").arg(c.linesAfter));
        QVector<CollectionRow> rows;
        for (int i = 1; i <= (c.linesAfter > 0 ? 40 : 3); ++i)
            rows.push_back({QString("%1").arg(i, 3, 10, QChar('0')), "E1~Walls",
                            i % 2 ? "L1~Ground" : "L2~First", 1, 10});
        Items(rows, "Element", "Location");
        const DvtoolResult r = Report(c.values);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Each page's label and foot text.
        QStringList labels, feet;
        for (const QString& line : r.out.split('\n')) {
            if (line.startsWith("page ")) labels << "", feet << "";
            if (line.startsWith("text 1 28 0 ") && !labels.isEmpty()) labels.last() = line.mid(12);
            if (line.startsWith("text 10 27.2 2 ") && !feet.isEmpty()) feet.last() = line.mid(15);
        }
        ASSERT_EQ(labels.filter("Summary").size(), 1) << r.out.toStdString();
        for (qsizetype i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(labels[i].toStdString());
            // The bill's first page always carries its foot text; a summary page never does.
            if (i == 0) {
                EXPECT_EQ(feet[i], "To Collection");
            }
            if (labels[i].contains("Summary")) {
                EXPECT_EQ(feet[i], "");
            }
        }
    }
}

TEST_F(CollectionRun, TheHeadingThatOpensASectionPrintsInItsOwnLevelsIndentAndType) {
    const struct {
        int level;
        QString sort2, element1, location1, element2, location2;
        QStringList values;
    } cases[] = {
        {1, "None", "A~Sub", "", "B~Super", "", {}},
        {2, "Location", "A~Sub", "L1~Ground", "A~Sub", "L2~First", {"chkCollSumm2=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Clear();
        Heading("01", c.level, "Substructure", c.element1, c.location1);
        Items({{"01.01", c.element1, c.location1, 2, 10}}, "Element", c.sort2);
        Heading("02", c.level, "Superstructure", c.element2, c.location2);
        Items({{"02.01", c.element2, c.location2, 3, 10}}, "Element", c.sort2);
        const DvtoolResult r = Report(c.values);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Each heading with the font in force where it prints ("x font").
        QStringList headings;
        QString font;
        for (const QString& line : r.out.split('\n')) {
            const QStringList f = line.split(' ');
            if (f[0] == "font") font = f.mid(1, 2).join(' ');
            if (f[0] == "text" && f.size() >= 5 && f[4].endsWith("structure")) headings << f[1] + " " + font;
        }
        // Description at 2; level 1 indented 1 in bold 12 point, level 2 indented 0.5 in bold 11 point.
        const QString expected = c.level == 1 ? "3 1 12" : "2.5 1 11";
        EXPECT_EQ(headings, QStringList({expected, expected})) << r.out.toStdString();
    }
}

TEST_F(CollectionRun, OneFigureTotalsAreTheSumsOfTheAmountsPrinted) {
    // Extensions of 0.125, each printed to the hundredth (0.13): three in section A, one in C. Without a
    // column of whole units every amount prints at the hundredths' place, 18.
    const struct {
        const char* content;
        QString item; // an extension as the column prints it
    } cases[] = {{"ExtCost", "0.13"}, {"Total1", ".13"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Clear();
        Template("DELETE FROM ColContents WHERE Name IN ('7', '8')");
        Template(QString("INSERT INTO ColContents (Name, [Value]) VALUES ('8', '%1')").arg(c.content));
        Items({{"01", "A~Walls", "", 1, 0.125},
               {"02", "A~Walls", "", 1, 0.125},
               {"03", "A~Walls", "", 1, 0.125},
               {"04", "C~Roof", "", 1, 0.125}});
        const DvtoolResult r = Report();
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList amounts;
        for (const QStringList& page : Pages(r.out, true))
            for (const QString& text : page)
                amounts << text.section(' ', 2);
        EXPECT_EQ(amounts, QStringList({c.item, c.item, c.item, "0.39", // A and its page total
                                        "0.39", "0.39",                 // A's collection
                                        c.item, "0.13",                 // C
                                        "0.13", "0.13",                 // C's collection
                                        "0.39", "0.13", "0.52"}))       // the summary
            << r.out.toStdString();
    }
}

TEST_F(CollectionRun, ATemplateWithoutMoneyColumnsSaysSoAndListsNoSections) {
    Template("DELETE FROM ColContents WHERE Name IN ('7', '8')");
    Items({{"01", "C~Roof", "", 1, 10}});
    const DvtoolResult r = Report();
    EXPECT_TRUE(r.err.contains("An error occured in collSummary. ExtCostMajor is not setup in the template. "
                               "Aborting report"))
        << r.err.toStdString();
    const QList<QStringList> pages = Pages(r.out);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), QStringList({"label Page Summary 1"}));
}

} // namespace
