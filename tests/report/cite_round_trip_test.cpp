// A bill written to a CITE file by the report run and read back by the CITE import: texts that a reader
// would take for the end of the file or for the separator after an item, characters the file's code page
// lacks, units and rates longer than their fields, items without a quantity, numbers stored under other
// locales.

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {

// A word of 48 letters: a record holds little beside it.
const QString kLongWord = "Polytetrafluoroethylene-coated-stainless-fixings";

class CiteRoundTrip : public ::testing::Test {
protected:
    struct Row {
        QString code, description, units, quantity, rate;
    };
    struct LevelRow {
        int level;
        Row row;
        QString element = "E1~Works";
    };

    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        jet::ConnectionPtr t =
            reportfx::NewTemplate(templ, {{1, "Arial", 10, 0, false, false, false, false},
                                          {4, "Arial", 10, 0, false, false, false, false}});
        for (const char* s :
             {"UPDATE Levels SET LinesBefore = 0, LinesAfter = 0",
              "INSERT INTO Columns (Name, [Value]) VALUES ('2', '3'), ('3', '11'), ('4', '13'), ('5', '15')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('3', 'Quantity'), "
              "('4', 'Units'), ('5', 'Rate')",
              // The collections' labels end at the description's right edge, on the paper.
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('col2width', '7.5')"})
            testsupport::Exec(t, s);
        t->Close();
    }
    // The Actual Quantity the bill stores beside a quantity: what the item is priced at.
    static QVariant Actual(const QString& quantity, const QString& units) {
        return itemamount::PricedQuantity(itemamount::StoredNumber(quantity), units);
    }
    void Insert(const std::vector<Row>& rows, int level = 4) {
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const Row& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                {r.code, level, r.description, r.units, r.quantity, Actual(r.quantity, r.units), r.rate,
                 r.rate.toDouble(), "E1~" + section});
        b->Close();
    }
    void Insert(const std::vector<LevelRow>& rows) {
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const LevelRow& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                {r.row.code, r.level, r.row.description, r.row.units, r.row.quantity,
                 r.row.quantity.isEmpty() ? QVariant() : Actual(r.row.quantity, r.row.units), r.row.rate,
                 r.row.rate.isEmpty() ? QVariant() : QVariant(r.row.rate.toDouble()), r.element});
        b->Close();
    }
    testsupport::DvtoolResult Export(const QString& file, const QString& itemRates = "chkItemRate=1",
                                     const QStringList& environment = {},
                                     const QString& output = "Preview + CITE",
                                     const QString& sort = "Element") {
        testsupport::RunDvtool({"sql", bill, "DELETE FROM tblOptions WHERE Name = 'sort1'"}, dir.path());
        testsupport::RunDvtool(
            {"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', '" + sort + "')"},
            dir.path());
        return testsupport::RunDvtool({"report", bill, templ, config, "txtSectionText=1",
                                       "txtReportHeading=Main Works", "txtProjReference=R-7",
                                       "cboOutputOption=" + output, "chkIncludePrices=1", itemRates,
                                       "chkCollSumm1=1", "file=" + file},
                                      dir.path(), {}, environment);
    }
    // No line of the file has anything in the blank columns that part a record's fields (the units run on
    // into the rate, and a rate without a gross rate takes ten columns).
    static void ExpectSeparatorsBlank(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int lineNo = 0;
        for (QByteArray line : f.readAll().split('\n')) {
            ++lineNo;
            if (line.endsWith('\r')) line.chop(1);
            for (const int column : {2, 13, 64, 76}) {
                if (line.size() < column) continue;
                EXPECT_EQ(line[column - 1], ' ')
                    << "line " << lineNo << ", column " << column << ": " << line.toStdString();
            }
        }
    }
    // The file read back into a new project: its rows as "level|description|quantity|units|rate|value".
    QStringList ReadBack(const QString& file, const QString& project, QString* told = nullptr) {
        const testsupport::DvtoolResult imported = testsupport::RunDvtool(
            {"import-cite", file, project, "config=" + config}, dir.path(), {}, {"LC_ALL=C"});
        EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        if (told) *told = imported.err;
        if (imported.exitCode != 0) return {};
        jet::ConnectionPtr back = testsupport::Open(project);
        const QStringList rows =
            testsupport::Rows(back, "SELECT " + columns + " FROM tblMainData ORDER BY ItemID");
        back->Close();
        return rows;
    }
    QString columns = "[Level], Description, Quantity, Units, [Net Rate], NetRateVal";

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
    QString section = "Works END OF BOQ to the east wing, its stairs and its roof terraces";
};

TEST_F(CiteRoundTrip, HostileTextsComeBackItemForItem) {
    const std::vector<Row> headings = {
        {"01", "Preliminaries and general conditions of contract xy", "", "", ""},
    };
    const std::vector<Row> items = {
        {"02", "Take down END OF BOQ sign and make good", "m2", "2", "12.50"},
        {"03",
         QString::fromUtf8("Tiled splashback to \xC5\x81\xC3\xB3"
                           "d\xC5\xBA sink, \xEF\xAC\x81xed"),
         "nr", "5", "7.25"},
        {"04", "Fixings to all external cladding rail at spacing ab " + kLongWord + " centres", "m2", "3",
         "4"},
        {"05", "Floor finish", "metres squared", "4", "12"},
        {"06", "Steel frame", "t", "1.5", "123456.50"},
        {"07", "Crane hire", "wk", "2", "1234567"},
        {"08", "Panel\fwith a form feed", "m2", "1", "3"},
        {"09", "Provisional sum", "item", "", "500.00"},
        {"10", "Concrete in bases", "1 Cum", "3", "526.9"},
    };
    Insert(headings, 1);
    Insert(items);
    const testsupport::DvtoolResult exported = Export(dir.file("boq.ebq"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The closing message names the texts written in their closest form and the units shortened.
    for (const char* told : {"was written.", "were written in their closest form:\n03 \"Tiled splashback",
                             "these units were shortened (the items that have them follow each):\n"
                             "\"metres squared\" as \"metre\": 05 \"Floor finish\""})
        EXPECT_TRUE(exported.err.contains(QString::fromUtf8(told))) << exported.err.toStdString();
    ExpectSeparatorsBlank(dir.file("boq.ebq"));
    const QStringList rows = ReadBack(dir.file("boq.ebq"), dir.file("back.dvp"));

    // The report heading and the section, then the rows in their order at their levels; a character the
    // file cannot hold comes back in its closest form, a line break as a blank, units shortened to their
    // field, a sum without a quantity as an item.
    const QStringList expected = {
        "0|Main Works|<null>|<null>|<null>|<null>",
        "0|" + section + "|<null>|<null>|<null>|<null>",
        "1|" + headings[0].description + "|<null>|<null>|<null>|<null>",
        "4|Take down END OF BOQ sign and make good|2|m2|12.50|12.5",
        QString::fromUtf8("4|Tiled splashback to L\xC3\xB3"
                          "dz sink, fixed|5|nr|7.25|7.25"),
        "4|" + items[2].description + "|3|m2|4|4",
        "4|Floor finish|4|metre|12|12",
        "4|Steel frame|1.5|t|123456.50|123456.5",
        "4|Crane hire|2|wk|1234567|1234567",
        "4|Panel with a form feed|1|m2|3|3",
        "4|Provisional sum|<null>|item|500.00|500",
        "4|Concrete in bases|3|1 Cum|526.9|526.9",
    };
    EXPECT_EQ(rows, expected);

    // The same file as other programs lay it out reads back the same rows: without the form feed after its
    // header, with a page mark after every record, without any form feed, with form feeds at its end but no
    // end record, with grouped numbers and currency signs.
    QFile written(dir.file("boq.ebq"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    // Each line (with its CR, no LF) as `change` rewrites it; the lines it gives end in LF.
    const auto variant = [&](const std::function<QByteArray(QByteArray, qsizetype)>& change) {
        QByteArray bytes;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (const QByteArray line = change(lines[i], i); !line.isNull()) bytes += line + '\n';
        return bytes;
    };
    const QByteArray feed = "\f\r", blank = QByteArray(127, ' ') + '\r';
    const auto trailer = [](const QByteArray& l) {
        const QByteArray t = l.trimmed();
        return t == "END OF BOQ" || t == "END OF FILE" || t.startsWith("QHT=") || t.startsWith("RHT=") ||
               t.startsWith("EHT=");
    };
    const std::pair<const char*, QByteArray> variants[] = {
        {"header without its form feed",
         variant([](QByteArray l, qsizetype i) { return i == 12 ? QByteArray() : l; })},
        {"a page mark after every record",
         variant([&](QByteArray l, qsizetype) { return l == blank ? l + "\n" + feed : l; })},
        {"no form feeds", variant([&](QByteArray l, qsizetype) { return l == feed ? QByteArray() : l; })},
        {"no end record", variant([&](QByteArray l, qsizetype) { return trailer(l) ? QByteArray() : l; })},
        {"a lone LF typed into a record",
         variant([](QByteArray l, qsizetype) { return l.contains("Steel frame") ? l.insert(29, '\n') : l; })},
        {"a lone CR typed into a record's quantity",
         variant([](QByteArray l, qsizetype) { return l.contains("Crane hire") ? l.insert(69, '\r') : l; })},
        {"grouped and currency numbers", variant([](QByteArray l, qsizetype) {
             return l.replace("1234567 ", "1,234,567")
                 .replace("526.9", "\xA3"
                                   "526.9");
         })},
    };
    for (const auto& [name, bytes] : variants) {
        SCOPED_TRACE(name);
        const QString file = dir.file(QString(name).replace(' ', '_') + ".ebq");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        EXPECT_EQ(ReadBack(file, dir.file(QString(name).replace(' ', '_') + ".dvp")), expected);
    }
}

// Every shape of bill the run prints, exported under each locale and sorted by its sections or by code, reads
// back row for row: the same levels, quantities, units and money; a heading on the page of the items it
// heads.
TEST_F(CiteRoundTrip, EveryShapeOfBillComesBackAsItWas) {
    const std::vector<LevelRow> shapes = {
        {0, {"01", "Substructure", "", "", ""}},
        {1, {"01.001", "Excavation", "", "", ""}},
        {2, {"01.001.001", "Reduce levels", "", "", ""}},
        {3, {"01.001.001.001", "Topsoil strip", "", "", ""}},
        {4, {"01.001.001.001.01", "Excavate topsoil", "m3", "12", "8.50"}},
        {4, {"01.001.001.001.02", "Dispose of spoil", "tonne", "2.5", "196"}},
        {4, {"01.001.001.001.03", "Hardcore, none in this phase", "m2", "0", "12"}},
        {4, {"01.001.001.001.04", "Notes: work to be done in dry weather", "", "", ""}},
        {4, {"01.001.001.001.05", "[PAGE BREAK]", "", "", ""}},
        {2, {"01.001.002", "Trenches", "", "", ""}},
        {4, {"01.001.002.000.01", "Steel frame", "t", "1.25", "123456.78"}},
        {4, {"01.001.002.000.02", "Crane", "wk", "3", "9876543.21"}},
        {0, {"02", "Superstructure", "", "", ""}, "E2~Frame"},
        {1, {"02.001", "Walls", "", "", ""}, "E2~Frame"},
        {4, {"02.001.000.000.01", "Brick wall", "m2", "40", "52.75"}, "E2~Frame"},
    };
    Insert(shapes);
    columns = "[Level], Description, Quantity, Units, [Net Rate], NetRateVal, [Actual Quantity], Page";
    // The bill's rows as read back: level, description, quantity, units, rate and the item's money.
    std::vector<QStringList> expected;
    for (const LevelRow& r : shapes)
        if (r.row.description != "[PAGE BREAK]")
            expected.push_back(
                {QString::number(r.level), r.row.description, r.row.quantity, r.row.units, r.row.rate});
    const auto money = [](const QStringList& row) {
        return vb::Round(vb::Val(row.value(2)) * vb::Val(row.value(4)), 2);
    };
    for (const QString sort : {"Element", "Primary Code"}) {
        for (const char* locale : {"C", "de_DE.UTF-8", "ar_EG.UTF-8"}) {
            SCOPED_TRACE(sort.toStdString() + " " + locale);
            const std::optional<QStringList> env =
                testsupport::LocaleEnvironment(locale, dir.file("locales"));
            if (!env) GTEST_SKIP() << "the locale " << locale << " is not installed";
            const QString name = QString(locale).left(5) + QString(sort).remove(' ');
            const testsupport::DvtoolResult r =
                Export(dir.file(name + ".ebq"), "chkItemRate=1", *env, "Preview + CITE", sort);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("not written")) << r.err.toStdString();
            QString told;
            const QStringList back = ReadBack(dir.file(name + ".ebq"), dir.file(name + ".dvp"), &told);
            EXPECT_FALSE(told.contains("rounded")) << told.toStdString();
            std::vector<QStringList> rows;
            QStringList pages;
            for (const QString& row : back) {
                QStringList f = row.split('|');
                pages << f.value(1) + "@" + f.value(7);
                for (QString& v : f)
                    if (v == "<null>") v.clear();
                rows.push_back(f.mid(0, 5));
            }
            // Sorted by its sections, the file opens with the report heading and each section: they come
            // back as level-0 headings before the section's rows.
            if (sort == "Element") {
                ASSERT_GE(rows.size(), 2u);
                EXPECT_EQ(rows[0], QStringList({"0", "Main Works", "", "", ""}));
                EXPECT_EQ(rows[1], QStringList({"0", "Works", "", "", ""}));
                rows.erase(rows.begin(), rows.begin() + 2);
                const auto frame =
                    std::find(rows.begin(), rows.end(), QStringList({"0", "Frame", "", "", ""}));
                ASSERT_NE(frame, rows.end());
                rows.erase(frame);
            }
            ASSERT_EQ(rows.size(), expected.size()) << back.join("\n").toStdString();
            double total = 0, totalBack = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                // A zero quantity is written as none: the item comes back unmeasured, its money 0 as it was.
                QStringList want = expected[i];
                if (want[2] == "0") want[2].clear();
                EXPECT_EQ(rows[i].mid(0, 2), want.mid(0, 2)) << i;
                EXPECT_EQ(vb::Val(rows[i][2]), vb::Val(want[2])) << want[1].toStdString();
                EXPECT_EQ(rows[i][3], want[3]) << want[1].toStdString();
                EXPECT_EQ(vb::Val(rows[i][4]), vb::Val(want[4])) << want[1].toStdString();
                total += money(expected[i]);
                totalBack += money(rows[i]);
            }
            EXPECT_DOUBLE_EQ(totalBack, total);
            // Each section's name and its first heading are read on the page of its first item.
            if (sort == "Element") {
                const qsizetype frame = pages.indexOf(QRegularExpression("^Frame@.*"));
                ASSERT_GE(frame, 0);
                EXPECT_EQ(pages[frame].section('@', 1), pages[frame + 3].section('@', 1))
                    << pages.join(" ").toStdString();
            }
            const qsizetype trenches = pages.indexOf(QRegularExpression("^Trenches@.*"));
            ASSERT_GE(trenches, 1);
            EXPECT_NE(pages[trenches].section('@', 1), pages[trenches - 1].section('@', 1))
                << "after the page break";
            EXPECT_EQ(pages[trenches].section('@', 1), pages[trenches + 1].section('@', 1));
        }
    }
}

// A bill of three sections, each a page or more long and closed by its collection page, with lettered items:
// read back, every item is on the page it was printed on.
TEST_F(CiteRoundTrip, ItemsComeBackOnThePagesTheyWerePrintedOn) {
    {
        jet::ConnectionPtr t = testsupport::Open(templ);
        testsupport::Exec(t, "INSERT INTO Columns (Name, [Value]) VALUES ('1', '1')");
        testsupport::Exec(t, "INSERT INTO ColContents (Name, [Value]) VALUES ('1', 'Letters - Upper Case')");
        // The page number at the page's foot, clear of the first line's letter.
        testsupport::Exec(t, "INSERT INTO tblGeneral (Name, [Value]) VALUES ('pagey', '28')");
        t->Close();
    }
    std::vector<LevelRow> rows;
    for (int s = 1; s <= 3; ++s) {
        const QString element = QString("E%1~Section %1").arg(s);
        rows.push_back({0, {QString("0%1").arg(s), QString("Heading %1").arg(s), "", "", ""}, element});
        for (int i = 1; i <= 40 * s; ++i)
            rows.push_back({4,
                            {QString("0%1.000.000.000.%2").arg(s).arg(i, 3, 10, QChar('0')),
                             QString("Item %1-%2").arg(s).arg(i), "m2", "2", "10"},
                            element});
    }
    Insert(rows);
    const testsupport::DvtoolResult r = Export(dir.file("pages.ebq"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The page each item was printed on, from the preview's pages.
    QHash<QString, int> printed;
    int page = 0;
    for (const QString& line : r.out.split('\n')) {
        if (line.startsWith("page ")) ++page;
        const QStringList f = line.split(' ');
        if (f.size() >= 5 && f[0] == "text" && f.mid(4).join(' ').startsWith("Item "))
            printed[f.mid(4).join(' ')] = page;
    }
    ASSERT_EQ(printed.size(), 240);
    ASSERT_GT(printed.value("Item 3-1"), 4) << "two sections with their collection pages before it";
    columns = "Description, Page";
    const QStringList back = ReadBack(dir.file("pages.ebq"), dir.file("pages.dvp"));
    int items = 0;
    for (const QString& row : back) {
        const QString description = row.section('|', 0, 0);
        if (!description.startsWith("Item ")) continue;
        ++items;
        EXPECT_EQ(row.section('|', 1).toInt(), printed.value(description)) << description.toStdString();
    }
    EXPECT_EQ(items, 240);
}

// Characters with no close form in the file's code page (another script) refuse the file, naming the items.
TEST_F(CiteRoundTrip, TextsTheFileCannotCarryRefuseItNamingThem) {
    Insert({{"01", "Brick wall", "m2", "2", "12"},
            {"02",
             QString::fromUtf8("\xD7\xA7\xD7\x99\xD7\xA8 \xD7\x91\xD7\x9C\xD7\x95\xD7\xA7\xD7\x99\xD7\x9D"),
             "m2", "3", "40"},
            {"03", "Render",
             QString::fromUtf8("\xD0\xBC"
                               "2"),
             "1", "9"}});
    const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"));
    EXPECT_EQ(r.exitCode, 1) << "a refused file is no success";
    EXPECT_TRUE(r.err.contains("was not written")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("have no close form there:\n02 \"")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\n03 \"Render\"")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("01 \"Brick wall\"")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("boq.ebq")));
}

// Quantities stored in the user's format ("12,13", "12\u066B13") and exports run under other locales: the
// file declares "." its decimal point, and every number in it has one; read back under C, item for item.
TEST_F(CiteRoundTrip, EveryLocaleWritesNumbersWithAPoint) {
    Insert({{"01", "Overheads", "%", "12,13", "5"},
            {"02", "Profit", "%",
             QString::fromUtf8("2\xD9\xAB"
                               "5"),
             "7.5"},
            {"03", "Brick wall", "m2", "1234", "12.25"}});
    QStringList expected;
    for (const char* locale : {"C", "de_DE.UTF-8", "ar_EG.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::optional<QStringList> env = testsupport::LocaleEnvironment(locale, dir.file("locales"));
        if (!env) GTEST_SKIP() << "the locale " << locale << " is not installed";
        const QString file = dir.file(QString(locale).left(5) + ".ebq");
        const testsupport::DvtoolResult r = Export(file, "chkItemRate=1", *env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ExpectSeparatorsBlank(file);
        const QStringList rows = ReadBack(file, dir.file(QString(locale).left(5) + ".dvp"));
        EXPECT_TRUE(rows.contains("4|Overheads|12.13|%|5|5")) << rows.join("\n").toStdString();
        EXPECT_TRUE(rows.contains("4|Profit|2.5|%|7.5|7.5")) << rows.join("\n").toStdString();
        EXPECT_TRUE(rows.contains("4|Brick wall|1234|m2|12.25|12.25")) << rows.join("\n").toStdString();
        if (expected.isEmpty()) expected = rows;
        EXPECT_EQ(rows, expected);
    }
}

// The heading the run marks before the last item has no rate: neither the CITE record nor the text line
// carries a "0" for it.
TEST_F(CiteRoundTrip, AHeadingGetsNoRate) {
    Insert({{"01", "Brick wall", "m2", "2", "12"}});
    Insert({{"02", "External works", "", "", ""}}, 3);
    Insert({{"03", "Paving", "m2", "5", "20"}});
    ASSERT_EQ(Export(dir.file("boq.ebq")).exitCode, 0);
    QFile cite(dir.file("boq.ebq"));
    ASSERT_TRUE(cite.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = cite.readAll().split('\n');
    const auto heading = std::find_if(lines.cbegin(), lines.cend(),
                                      [](const QByteArray& l) { return l.contains("External works"); });
    ASSERT_NE(heading, lines.cend());
    EXPECT_EQ(heading->mid(63).trimmed(), "");
    ASSERT_EQ(Export(dir.file("boq.txt"), "chkItemRate=1", {}, "Preview + Text File").exitCode, 0);
    QFile text(dir.file("boq.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    for (const QByteArray& line : text.readAll().split('\n'))
        if (line.contains("External works")) {
            EXPECT_FALSE(line.contains("\"0\"")) << line.toStdString();
        }
}

// A quantity with its unit typed in ("12 m", as a file written elsewhere may hold one) goes into the file as
// the quantity the bill prices, never as its text run into the unit; without an Actual Quantity, as none.
// The run says nothing of a type mismatch: the warnings named the item.
TEST_F(CiteRoundTrip, AQuantityWithItsUnitTypedInGoesOutAsTheBillPricesIt) {
    jet::ConnectionPtr b = testsupport::Open(bill);
    const QVariantList rows[] = {{"01", "Kerb", "12 m", "12"}, {"02", "Edging", "12 m", QVariant()}};
    for (const QVariantList& r : rows)
        testsupport::Exec(b,
                          "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                          "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 'm', ?, "
                          "?, '5', 5, ?, 0)",
                          {r[0], r[1], r[2], r[3], "E1~" + section});
    b->Close();
    const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Type mismatch") || r.err.contains("Error number")) << r.err.toStdString();
    QFile cite(dir.file("boq.ebq"));
    ASSERT_TRUE(cite.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cite.readAll().contains("12 m m")) << "a quantity's text with its unit";
    EXPECT_EQ(ReadBack(dir.file("boq.ebq"), dir.file("back.dvp")),
              (QStringList{"0|Main Works|<null>|<null>|<null>|<null>",
                           "0|" + section + "|<null>|<null>|<null>|<null>", "4|Kerb|12|m|5|5",
                           "4|Edging|<null>|m|5|5"}));
}

// A record's first "²" goes into the file as the digit 2, as readers take it: the closing message names the
// item and its word. A warning whose description holds a line break stays on one line of the messages.
TEST_F(CiteRoundTrip, SuperscriptsWrittenAsDigitsAreNamed) {
    // The run checks every row but the first for its quantity.
    Insert({{"01", "Screed", "m\u00B2", "3", "10"}, {"02", "Membrane\r\nlaid loose", "m2", "", "12"}});
    const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("warning\tItem has no quantity 02, Membrane laid loose\n"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("was written.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("as the digits 2 and 3, as readers of CITE files take them:\n01 \"Screed\": "
                               "\"m\u00B2\" as \"m2\""))
        << r.err.toStdString();
    const QStringList back = ReadBack(dir.file("boq.ebq"), dir.file("back.dvp"));
    EXPECT_TRUE(back.join('\n').contains("Screed|3|m2|10")) << back.join('\n').toStdString();
}

TEST_F(CiteRoundTrip, ARateWhoseWholePartDoesNotFitRefusesTheFile) {
    Insert({{"01", "Brick wall", "m2", "2", "12"}, {"02", "Steel frame", "t", "1.5", "12345678901.5"}});
    const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"));
    EXPECT_EQ(r.exitCode, 1) << "a refused file is no success";
    EXPECT_TRUE(r.err.contains("was not written")) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains("the whole pounds of these rates do not fit it:\n02 \"Steel frame\": 12345678901.5"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("boq.ebq")));
}

// A quantity longer than its field is written to as many decimals as the field holds, and its item named
// with the money that moves (in a unit whose places the import keeps); one whose whole part does not fit
// refuses the file, naming its item. Read back under C and a decimal comma, the bill's money differs by what
// the message names and no more.
TEST_F(CiteRoundTrip, AQuantityTooWideForItsFieldIsCutOrRefused) {
    Insert({{"01", "Brick wall", "m2", "3", "12.25"},
            {"02", "Plain credit", "t", "-12500000.25", "0.07"},
            {"03", "Grouped credit", "t", "-12.500.000,25", "0.07"},
            {"04", "Long quantity", "t", "123456789.125", "100"}});
    // The grouped text is what an older spreadsheet import stored beside the number it prices.
    testsupport::RunDvtool(
        {"sql", bill, "UPDATE tblMainData SET [Actual Quantity] = -12500000.25 WHERE [Primary Code] = '03'"},
        dir.path());
    const double billTotal = 3 * 12.25 - 2 * 875000.02 + 12345678912.5;
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::optional<QStringList> env = testsupport::LocaleEnvironment(locale, dir.file("locales"));
        if (!env) GTEST_SKIP() << "the locale " << locale << " is not installed";
        const QString file = dir.file(QString(locale).left(2) + ".ebq");
        const testsupport::DvtoolResult r = Export(file, "chkItemRate=1", *env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Error")) << r.err.toStdString();
        const QString moved = QString(locale) == "C" ? "-2.50" : "-2,50";
        const QString zero = QString(locale) == "C" ? "0.00" : "0,00";
        for (const QString& told : QStringList{
                 "was written.",
                 "02 \"Plain credit\": quantity -12500000.25 written as -12500000.3 (" + zero + ")",
                 "03 \"Grouped credit\": quantity -12.500.000,25 written as -12500000.3 (" + zero + ")",
                 "04 \"Long quantity\": quantity 123456789.125 written as 123456789.1 (" + moved +
                     ")\nThe file's total differs from the bill's by " + moved})
            EXPECT_TRUE(r.err.contains(told)) << told.toStdString() << "\n" << r.err.toStdString();
        ExpectSeparatorsBlank(file);
        columns = "Description, Quantity, [Actual Quantity], NetRateVal";
        const QStringList back = ReadBack(file, dir.file(QString(locale).left(2) + ".dvp"));
        double total = 0;
        QStringList quantities;
        for (const QString& row : back) {
            const QStringList f = row.split('|');
            if (f[3] == "<null>") continue;
            quantities << f[0] + " " + f[1];
            total += itemamount::ItemAmount(vb::Val(f[2]), vb::Val(f[3]));
        }
        EXPECT_EQ(quantities, QStringList({"Brick wall 3", "Plain credit -12500000.3",
                                           "Grouped credit -12500000.3", "Long quantity 123456789.1"}));
        EXPECT_EQ(itemamount::MovedText(total - billTotal), "-2.50");
    }

    testsupport::RunDvtool(
        {"sql", bill, "UPDATE tblMainData SET Quantity = '123456789012.5' WHERE [Primary Code] = '04'"},
        dir.path());
    const testsupport::DvtoolResult r = Export(dir.file("refused.ebq"));
    EXPECT_EQ(r.exitCode, 1) << "a refused file is no success";
    EXPECT_TRUE(r.err.contains("was not written")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the whole part of these quantities does not fit it:\n04 \"Long quantity\": "
                               "123456789012.5"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("refused.ebq")));
}

// A bill as users' bills are: 120 items under one heading, rates from a spreadsheet with more decimals than
// the rate field holds, units longer than their field, a file named in Cyrillic letters. The file is
// written under each locale; the closing message names every item whose money in the file differs and every
// unit shortened, with its items; read back, the bill keeps its order, levels, quantities and rates, and
// its money differs by what the message names.
TEST_F(CiteRoundTrip, ALargeBillComesBackInItsOrderWithItsMoney) {
    std::vector<LevelRow> rows = {{0, {"01", "Substructure", "", "", ""}},
                                  {1, {"01.001", "Excavation", "", "", ""}}};
    for (int i = 1; i <= 120; ++i)
        rows.push_back({4,
                        {QString("01.001.000.000.%1").arg(i, 3, 10, QChar('0')), QString("Item %1").arg(i),
                         "m3", QString::number(i), QString::number(10 + i) + ".25"}});
    const auto set = [&](int item, const QString& units, const QString& quantity, const QString& rate) {
        Row& r = rows[size_t(item + 1)].row;
        r.units = units;
        r.quantity = quantity;
        r.rate = rate;
    };
    set(7, "m2", "3", "3924.502970092"); // written to the field's five decimals, its money the same
    set(9, "t", "10", "1234567.891234"); // two decimals fit: a penny less in the file
    set(10, "ONE No", "2", "15");
    set(11, "ONE No.", "4", "15");
    set(12, "ONE Nos.", "6", "15");
    set(13, "ONE Nos.", "1", "15");
    Insert(rows);
    columns =
        "[Level], Description, Quantity, Units, [Net Rate], NetRateVal, [Actual Quantity], [Primary Code]";
    double billTotal = 0;
    for (const LevelRow& r : rows)
        billTotal += itemamount::ItemAmount(vb::Val(r.row.quantity), vb::Val(r.row.rate));
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::optional<QStringList> env = testsupport::LocaleEnvironment(locale, dir.file("locales"));
        if (!env) GTEST_SKIP() << "the locale " << locale << " is not installed";
        const QString name = QString::fromUtf8("\u0421\u043C\u0435\u0442\u0430 ") + QString(locale).left(2);
        const QString file = dir.file(name + ".ebq");
        const testsupport::DvtoolResult r = Export(file, "chkItemRate=1", *env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The rates as the file holds them; the money in the user's own format.
        const QString cent = QString(locale) == "C" ? "-0.01" : "-0,01";
        for (const QString& told : QStringList{
                 "was written.", "the file's name, as \"Smeta " + QString(locale).left(2) + ".ebq\"",
                 "01.001.000.000.009 \"Item 9\": rate 1234567.891234 written as 1234567.89 (" + cent +
                     ")\nThe file's total differs from the bill's by " + cent,
                 "\"ONE No\" as \"ONENo\": 01.001.000.000.010 \"Item 10\"\n"
                 "\"ONE No.\" as \"ONENo\": 01.001.000.000.011 \"Item 11\"\n"
                 "\"ONE Nos.\" as \"ONENo\": 01.001.000.000.012 \"Item 12\", 01.001.000.000.013 \"Item 13\""})
            EXPECT_TRUE(r.err.contains(told)) << told.toStdString() << "\n" << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Item 7\"")) << "its money is the same";
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("CFR=Smeta " + QByteArray(locale).left(2) + ".ebq\r\n"));

        const QStringList back = ReadBack(file, dir.file(QString(locale).left(2) + ".dvp"));
        // The report heading and the section, then the bill's rows in its order.
        ASSERT_EQ(back.size(), 2 + 122) << back.join("\n").toStdString();
        QStringList codes;
        double total = 0;
        for (qsizetype i = 2; i < back.size(); ++i) {
            const QStringList f = back[i].split('|');
            const Row& want = rows[size_t(i - 2)].row;
            EXPECT_EQ(f[0].toInt(), rows[size_t(i - 2)].level) << i;
            EXPECT_EQ(f[1], want.description);
            EXPECT_EQ(vb::Val(f[2]), vb::Val(want.quantity)) << want.description.toStdString();
            EXPECT_EQ(QString(f[3]).replace("<null>", ""),
                      want.units.startsWith("ONE") ? "ONENo" : want.units);
            const double rate = want.rate == "3924.502970092"   ? 3924.50297
                                : want.rate == "1234567.891234" ? 1234567.89
                                                                : vb::Val(want.rate);
            EXPECT_EQ(vb::Val(f[5]), rate) << want.description.toStdString();
            total += itemamount::ItemAmount(vb::Val(f[6]), vb::Val(f[5]));
            codes << f[7];
        }
        QStringList sorted = codes;
        sorted.sort();
        EXPECT_EQ(sorted, codes) << "the codes sort in the file's order";
        EXPECT_EQ(itemamount::MovedText(total - billTotal), "-0.01");
    }
}

// A sum's rate is its money: too wide for the field, it refuses the file whether item rates are printed
// or not.
TEST_F(CiteRoundTrip, ASumsRateGoesIntoTheFileOrRefusesItWhenTooWide) {
    Insert({{"01", "Provisional sum", "item", "1", "12345678901.125"}});
    for (const QString& itemRates : {QString("chkItemRate=0"), QString("chkItemRate=1")}) {
        SCOPED_TRACE(itemRates.toStdString());
        const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"), itemRates);
        EXPECT_EQ(r.exitCode, 1) << "a refused file is no success";
        EXPECT_TRUE(r.err.contains("was not written")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("01 \"Provisional sum\": 12345678901.125")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("boq.ebq")));
    }
    // A rate that fits comes back with the sum, although the page prints no item rates.
    testsupport::RunDvtool({"sql", bill, "UPDATE tblMainData SET [Net Rate] = '500.00', NetRateVal = 500"},
                           dir.path());
    ASSERT_EQ(Export(dir.file("boq.ebq"), "chkItemRate=0").exitCode, 0);
    const testsupport::DvtoolResult imported = testsupport::RunDvtool(
        {"import-cite", dir.file("boq.ebq"), dir.file("back.dvp"), "config=" + config}, dir.path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    jet::ConnectionPtr back = testsupport::Open(dir.file("back.dvp"));
    EXPECT_EQ(testsupport::Rows(back, "SELECT [Net Rate] FROM tblMainData WHERE Units = 'item'"),
              QStringList{"500.00"});
    back->Close();
}

TEST(CiteRecords, FiguresKeepToTheirFieldOrAreRefused) {
    const struct {
        QString stored;
        std::optional<double> value;
        std::optional<QString> written;
    } cases[] = {
        {"12.50", 12.5, "12.50"},
        {"12345.75", 12345.75, "12345.75"},
        {"123456.50", 123456.5, "123456.50"},
        {"99999999", 99999999, "99999999"},
        {"1234567.25", 1234567.25, "1234567.25"},
        {"12345678.125", 12345678.125, "12345678.1"}, // to the decimals the field holds
        {"3924.502970092", 3924.502970092, "3924.50297"},
        {"-3924.502970092", -3924.502970092, "-3924.503"}, // without the nought it would end in
        {"9999.999996", 9999.999996, "10000"},
        {"12345678901", 12345678901.0, std::nullopt}, // the whole part does not fit
        {"9999999999.7", 9999999999.7, std::nullopt}, // nor does it rounded
        {"1,234.50", 1234.5, "1234.5"},               // a reader takes no thousands separator
        {"12,5", 12.5, "12.5"},                       // stored under a decimal-comma locale
        {"inc", std::nullopt, "inc"},
        {"see note", std::nullopt, std::nullopt}, // a reader stops at the blank
        {"", 0.0, ""},
        {"1e-05", 1e-05, "0.00001"}, // never an exponent
        {"2.5E+3", 2500.0, "2500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CiteFigureText({c.stored, c.value}, kCiteRateWidth), c.written) << c.stored.toStdString();
    // Before a gross rate the net rate has eight columns.
    EXPECT_EQ(CiteFigureText({"123456.78", 123456.78}, kCiteRateWidthBeforeGross), "123456.8");
    EXPECT_EQ(CiteFigureText({"123456789", 123456789.0}, kCiteRateWidthBeforeGross), std::nullopt);
    EXPECT_EQ(CiteRateWidth(CiteBlankRecord()), kCiteRateWidth);
    // A quantity has eleven.
    EXPECT_EQ(CiteFigureText({"-12500000.25", -12500000.25}, kCiteQuantityWidth), "-12500000.3");
    EXPECT_EQ(CiteFigureText({"-1234567890.5", -1234567890.5}, kCiteQuantityWidth), "-1234567891");
    EXPECT_EQ(CiteFigureText({"123456789012", 123456789012.0}, kCiteQuantityWidth), std::nullopt);

    ReportRunState run;
    run.ExportLine = CiteBlankRecord();
    PutAtColumn(run.ExportLine, kCiteGrossColumn, "150.00");
    run.CitePendingRate = CiteFigure{"12345.75", 12345.75};
    run.PlaceCiteRate();
    EXPECT_EQ(run.ExportLine.mid(kCiteRateColumn - 1, 15), "12345.75 150.00");
    EXPECT_TRUE(run.CiteRefusedRates.isEmpty());
}

TEST(CiteRecords, TextsUnitsAndNumbersAsTheFileCarriesThem) {
    const struct {
        QString text;
        QString written;
        CiteCarried::Fit fit;
    } texts[] = {
        {"Brick wall", "Brick wall", CiteCarried::Same},
        {QString::fromUtf8("Fa\u00E7ade 12m\u00B2 \u20AC5"),
         QString::fromUtf8("Fa\u00E7ade 12m\u00B2 \u20AC5"), CiteCarried::Same},
        {"a\tb\fc\x7f", "a b c ", CiteCarried::Same},
        {QString::fromUtf8("\u0141\u00F3d\u017A \uFB01xed \u2212"
                           "5 \u2264 6 x\u0301\u200B"),
         QString::fromUtf8("L\u00F3"
                           "dz fixed -5 <= 6 x"),
         CiteCarried::Closest},
        {QString::fromUtf8("Wall \u05E7\u05D9\u05E8"), "Wall ???", CiteCarried::Lost},
        {QString::fromUtf8("Tile \xF0\x9F\x98\x80"), "Tile ?", CiteCarried::Lost},
    };
    for (const auto& t : texts) {
        const CiteCarried carried = CiteCarry(t.text);
        EXPECT_EQ(carried.text, t.written) << t.text.toStdString();
        EXPECT_EQ(carried.fit, t.fit) << t.text.toStdString();
    }
    EXPECT_EQ(CiteUnits("m2"), "m2");
    EXPECT_EQ(CiteUnits("1 Cum"), "1 Cum");
    EXPECT_EQ(CiteUnits("tonne"), "tonne");
    EXPECT_EQ(CiteUnits("metres squared"), "metre");
    // The file's name in the header: other alphabets in Latin letters, a character without one as "_".
    const std::pair<const char*, const char*> names[] = {
        {"boq.ebq", "boq.ebq"},
        {"\u0421\u043C\u0435\u0442\u0430.ebq", "Smeta.ebq"},
        {"\u0429\u0443\u043A\u0430 \u0401\u0436 \u0457.ebq", "Shchuka Ezh yi.ebq"},
        {"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1.ebq", "Ellada.ebq"},
        {"\u5DE5\u7A0B 7.ebq", "__ 7.ebq"},
        {"Fa\u00E7ade \u0141\u00F3d\u017A.ebq", "Fa\u00E7ade L\u00F3dz.ebq"},
    };
    for (const auto& [name, latin] : names) {
        const CiteCarried carried = CiteFileNameText(QString::fromUtf8(name));
        EXPECT_EQ(carried.text, QString::fromUtf8(latin)) << name;
        EXPECT_EQ(carried.fit, QString::fromUtf8(name) == QString::fromUtf8(latin) ? CiteCarried::Same
                                                                                   : CiteCarried::Closest);
    }
    EXPECT_EQ(CiteStoredNumber("12,13", 12.13), "12.13");
    EXPECT_EQ(CiteStoredNumber(QString::fromUtf8("12\u066B13"), 12.13), "12.13");
    EXPECT_EQ(CiteStoredNumber(" 12.50 ", 12.5), "12.50");
    EXPECT_EQ(CiteStoredNumber("1e-05", 1e-05), "0.00001");
    EXPECT_EQ(CiteStoredNumber("about 3", std::nullopt), "about 3");

    // Each field keeps to its columns, a blank column before the next.
    QString line = CiteBlankRecord();
    PutAtColumn(line, kCiteUnitsColumn, CiteUnits("1 Cum"), kCiteUnitsWidth);
    PutAtColumn(line, kCiteRateColumn, "526.9");
    EXPECT_EQ(line.mid(kCiteUnitsColumn - 1, 10), "1 Cum526.9");
    EXPECT_EQ(vb::ToAnsi(line).size(), line.size());
}

} // namespace
