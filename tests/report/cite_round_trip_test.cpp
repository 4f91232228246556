// A bill written to a CITE file by the report run and read back by the CITE import: texts that a reader
// would take for the end of the file or for the separator after an item, characters the file's code page
// lacks, units and rates longer than their fields.

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"

#include <QFile>

namespace {

// A word of 48 letters: a record holds little beside it.
const QString kLongWord = "Polytetrafluoroethylene-coated-stainless-fixings";

class CiteRoundTrip : public ::testing::Test {
protected:
    struct Row {
        QString code, description, units, quantity, rate;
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
              "('4', 'Units'), ('5', 'Rate')"})
            testsupport::Exec(t, s);
        t->Close();
    }
    void Insert(const std::vector<Row>& rows, int level = 4) {
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const Row& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                {r.code, level, r.description, r.units, r.quantity, r.quantity.toDouble(), r.rate,
                 r.rate.toDouble(), "E1~" + section});
        b->Close();
    }
    testsupport::DvtoolResult Export(const QString& file, const QString& itemRates = "chkItemRate=1") {
        testsupport::RunDvtool(
            {"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element')"}, dir.path());
        return testsupport::RunDvtool({"report", bill, templ, config, "txtSectionText=1",
                                       "txtReportHeading=Main Works", "txtProjReference=R-7",
                                       "cboOutputOption=Preview + CITE", "chkIncludePrices=1", itemRates,
                                       "chkCollSumm1=1", "file=" + file},
                                      dir.path());
    }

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
        {"03", QString::fromUtf8("Tiled splashback \xF0\x9F\x98\x80 to sink, glazed"), "nr", "5", "7.25"},
        {"04", "Fixings to all external cladding rail at spacing ab " + kLongWord + " centres", "m2", "3",
         "4"},
        {"05", "Floor finish", "metres squared", "4", "12"},
        {"06", "Steel frame", "t", "1.5", "12345678.50"},
        {"07", "Crane hire", "wk", "2", "1234567.25"},
        {"08", "Panel\fwith a form feed", "m2", "1", "3"},
    };
    Insert(headings, 1);
    Insert(items);
    const testsupport::DvtoolResult exported = Export(dir.file("boq.ebq"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    const testsupport::DvtoolResult imported = testsupport::RunDvtool(
        {"import-cite", dir.file("boq.ebq"), dir.file("back.dvp"), "config=" + config}, dir.path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    jet::ConnectionPtr back = testsupport::Open(dir.file("back.dvp"));
    const QStringList rows = testsupport::Rows(
        back, "SELECT [Level], Description, Quantity, Units, [Net Rate], NetRateVal FROM tblMainData "
              "ORDER BY ItemID");
    back->Close();

    // The report heading and the section, then the rows in their order; a character the file cannot hold
    // comes back as "?", a line break as a blank, units as their first five characters, a rate in its
    // shortest form when the stored one does not fit.
    const QStringList expected = {
        "0|Main Works|<null>|<null>|<null>|<null>",
        "1|" + section + "|<null>|<null>|<null>|<null>",
        "3|" + headings[0].description + "|<null>|<null>|<null>|<null>",
        "4|Take down END OF BOQ sign and make good|2|m2|12.50|12.5",
        "4|Tiled splashback ? to sink, glazed|5|nr|7.25|7.25",
        "4|" + items[2].description + "|3|m2|4|4",
        "4|Floor finish|4|metre|12|12",
        "4|Steel frame|1.5|t|12345678.5|12345678.5",
        "4|Crane hire|2|wk|1234567.25|1234567.25",
        "4|Panel with a form feed|1|m2|3|3",
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(CiteRoundTrip, ARateThatCannotBeWrittenUnchangedRefusesTheFile) {
    Insert({{"01", "Brick wall", "m2", "2", "12"}, {"02", "Steel frame", "t", "1.5", "12345678.125"}});
    const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("was not written")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("02 \"Steel frame\": 12345678.125")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("boq.ebq")));
}

// A sum's rate is its money: too wide for the field, it refuses the file whether item rates are printed
// or not.
TEST_F(CiteRoundTrip, ASumsRateGoesIntoTheFileOrRefusesItWhenTooWide) {
    Insert({{"01", "Provisional sum", "item", "1", "12345678.125"}});
    for (const QString& itemRates : {QString("chkItemRate=0"), QString("chkItemRate=1")}) {
        SCOPED_TRACE(itemRates.toStdString());
        const testsupport::DvtoolResult r = Export(dir.file("boq.ebq"), itemRates);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("was not written")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("01 \"Provisional sum\": 12345678.125")) << r.err.toStdString();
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

TEST(CiteRecords, RatesKeepToTheirFieldOrAreRefused) {
    const struct {
        QString stored;
        std::optional<double> value;
        int width;
        std::optional<QString> written;
    } cases[] = {
        {"12.50", 12.5, 10, "12.50"},
        {"1234567.25", 1234567.25, 10, "1234567.25"},
        {"12345678.50", 12345678.5, 10, "12345678.5"},
        {"12345678.125", 12345678.125, 10, std::nullopt},
        {"1,234.50", 1234.5, 10, "1234.5"}, // the reader takes no thousands separator
        {"123456.75", 123456.75, 8, std::nullopt},
        {"1234567", 1234567, 8, "1234567"},
        {"inc", std::nullopt, 10, "inc"},
        {"see note", std::nullopt, 10, std::nullopt}, // the reader stops at the blank
        {"", 0.0, 10, ""},
        {"1e-05", 1e-05, 10, "0.00001"}, // never an exponent
        {"2.5E+3", 2500.0, 10, "2500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CiteRateText({c.stored, c.value}, c.width), c.written) << c.stored.toStdString();

    // Beside a gross rate from column 91 the net rate leaves column 90 blank.
    ReportRunState run;
    const auto place = [&run](const QString& rate) {
        run.ExportLine = CiteBlankRecord();
        PutAtColumn(run.ExportLine, kCiteGrossColumn, "150.00");
        run.CitePendingRate = CiteRate{rate, rate.toDouble()};
        run.PlaceCiteRate();
        return run.ExportLine.mid(kCiteRateColumn - 1, 10);
    };
    EXPECT_EQ(place("12345.75"), "12345.75 1");
    EXPECT_TRUE(run.CiteRefusedRates.isEmpty());
    EXPECT_EQ(place("123456.75"), "         1");
    EXPECT_EQ(run.CiteRefusedRates.size(), 1);
}

TEST(CiteRecords, FieldsKeepToTheirColumns) {
    QString line = CiteBlankRecord();
    PutAtColumn(line, 77, QString::fromUtf8("m\xF0\x9F\x98\x80 squared"), 5);
    PutAtColumn(line, 82, "12");
    EXPECT_EQ(line.mid(76, 8), "m? sq12 ");
    EXPECT_EQ(vb::ToAnsi(line).size(), line.size());
    EXPECT_EQ(CiteText("a\tb\fc\x7f" + QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x8B")), "a b c \u20AC?");
}

} // namespace
