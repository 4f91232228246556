// The elemental cost workbook through the test driver, on bills and a template made by it: the section
// sheets' rows, formulas and totals, the Summary's links and sums, and the refused first sections.

#include "DvtoolRunner.h"
#include "OtherWriter.h"
#include "TestSupport.h"
#include "platform/excel/FormulaEval.h"
#include "platform/excel/WorkbookReader.h"
#include "workbook_cells.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;
using workbookfx::At;

class ElementalWorkbook : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = testsupport::PrivateConfig(dir_);
        ASSERT_FALSE(config_.isEmpty());
        bill_ = dir_.file("job.dvp");
        tmpl_ = dir_.file("t.dvt");
        ASSERT_EQ(RunDvtool({"new-bill", bill_, config_}, dir_.path()).exitCode, 0);
        ASSERT_EQ(RunDvtool({"new-template", tmpl_}, dir_.path()).exitCode, 0);
        Sql("INSERT INTO tblInfo (Name, Value) VALUES ('floorarea', '250')");
        const auto r = RunDvtool(
            {"sql", tmpl_, "INSERT INTO ColContents (Name, [Value]) VALUES ('Col2', 'Description')"},
            dir_.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    void Sql(const QString& statement) {
        const auto r = RunDvtool({"sql", bill_, statement}, dir_.path());
        ASSERT_EQ(r.exitCode, 0) << statement.toStdString() << ": " << r.err.toStdString();
    }
    void Item(int id, const QString& code, int level, const QString& description,
              const QString& quantity = {}, const QString& units = {}, const QString& rate = {},
              const QString& element = {}) {
        auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("NULL") : "'" + t + "'"; };
        // The Actual Quantity a typed quantity is stored with.
        Sql(QStringLiteral(
                "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Quantity, "
                "[Actual Quantity], Units, [Net Rate], NetRateVal, Element) VALUES (%1, %2, %3, %4, "
                "%5, %5, %6, %7, %8, %9)")
                .arg(id)
                .arg(text(code))
                .arg(level)
                .arg(text(description), text(quantity), text(units), text(rate),
                     rate.isNull() ? QStringLiteral("NULL") : rate, text(element)));
    }

    // Runs the workbook; it, or nullptr when none was written.
    std::unique_ptr<excel::Workbook> Run(const QStringList& environment = {}) {
        const QString out = dir_.file("out.xlsx");
        result_ = RunDvtool({"xl-report", bill_, "Elemental", out, "template=" + tmpl_, "chkCollSumm1=1",
                             "chkIncludeSectionInfo=1", "config=" + config_},
                            dir_.path(), {}, environment);
        if (result_.exitCode != 0) return nullptr;
        QString error;
        auto book = excel::OpenWorkbook(out, &error);
        EXPECT_TRUE(book) << error.toStdString();
        return book;
    }

    testsupport::TempDir dir_;
    QString config_, bill_, tmpl_;
    testsupport::DvtoolResult result_;
};

// Two sections by code: Frame's items from row 5 and its total after a section change, Roof's total as the
// last sheet's, and the Summary linking both.
TEST_F(ElementalWorkbook, SectionSheetsTotalsAndSummary) {
    Item(1, "A", 0, "Frame");
    Item(2, "A.1", 1, "Column", "4", "m", "12.5");
    Item(3, "A.2", 1, "Lump sum", "3", "Item", "300");
    Item(4, "A.3", 1, "Odd", "abc", "m", "2");
    Item(5, "B", 0, "Roof");
    Item(6, "B.1", 1, "Tiles", "10", "m2", "20");
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    EXPECT_TRUE(result_.err.contains("workbook shown\tjob - Elemental Cost.xlsx"))
        << result_.err.toStdString();
    EXPECT_TRUE(result_.out.contains("box\tchkIncludeSectionInfo\t0")) << result_.out.toStdString();
    ASSERT_EQ(book->Count(), 4);
    EXPECT_EQ(book->Sheet(1)->Name(), "Sheet1");
    const excel::Worksheet* frame = book->Sheet("01-Frame");
    const excel::Worksheet* roof = book->Sheet("02-Roof");
    const excel::Worksheet* summary = book->Sheet("Summary");
    ASSERT_TRUE(frame && roof && summary);
    EXPECT_EQ(book->Sheet(4), summary);

    const QStringList frameRows[] = {
        {"", "Frame", "", "", "", "", "", ""},
        {"A.1", "Column", "4", "m", "12.5", R"(=IF(D5="","",ROUND(C5*E5,2)))", "=F5/250", "=F5/250/10.7639"},
        {"A.2", "Lump sum", "3", "Item", "300", R"(=IF(D6="","",ROUND(C6*E6,2)))", "=F6/250",
         "=F6/250/10.7639"},
        {"A.3", "Odd", "0", "m", "2", R"(=IF(D7="","",ROUND(C7*E7,2)))", "=F7/250", "=F7/250/10.7639"},
        {"", "", "", "", "", "", "", ""},
        {"", "Total", "", "", "", "=SUM(F3:F8)", "=SUM(G3:G8)", "=SUM(H3:H8)"},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(At(frame, excel::CellName(4 + r, 1 + c)), frameRows[r][c]) << 4 + r << "," << 1 + c;
    EXPECT_EQ(frame->Find(4, 2)->Format().indent, 0);
    EXPECT_EQ(frame->Find(5, 2)->Format().indent, 3);
    EXPECT_EQ(At(frame, "G3"), QString::fromUtf8("Cost/m²"));
    EXPECT_EQ(At(frame, "H3"), QString::fromUtf8("Cost/ft²"));
    EXPECT_EQ(frame->Find(5, 7)->Format().numberFormat, "#,##0.00");
    EXPECT_EQ(frame->Find(5, 8)->Format().EdgeKind(excel::xlEdgeRight), excel::Line::Thin);
    EXPECT_EQ(frame->ColumnWidthAt(1), 20);
    EXPECT_EQ(frame->GetPageSetup().orientation, excel::xlLandscape);

    // Each sheet's "&section" header names its own section.
    EXPECT_TRUE(frame->GetPageSetup().rightHeader.endsWith("Frame"))
        << frame->GetPageSetup().rightHeader.toStdString();
    EXPECT_TRUE(roof->GetPageSetup().rightHeader.endsWith("Roof"))
        << roof->GetPageSetup().rightHeader.toStdString();

    // The last sheet's total divides by the floor area.
    EXPECT_EQ(At(roof, "B5"), "Tiles");
    EXPECT_EQ(At(roof, "B7"), "Total");
    EXPECT_EQ(At(roof, "F7"), "=SUM(F3:F6)");
    EXPECT_EQ(At(roof, "G7"), "=F7/250");
    EXPECT_EQ(At(roof, "H7"), "=F7/250/10.7639");

    const QStringList summaryRows[] = {
        {"", "", "Total", QString::fromUtf8("Cost/m²"), QString::fromUtf8("Cost/ft²")},
        {"Frame", "", "='01-Frame'!F9", "='01-Frame'!G9", "='01-Frame'!H9"},
        {"Roof", "", "='02-Roof'!F7", "='02-Roof'!G7", "='02-Roof'!H7"},
        {"", "", "", "", ""},
        {"Total", "", "=SUM(D3:D6)", "=SUM(E3:E6)", "=SUM(F3:F6)"},
        {QString::fromUtf8("Total floor area 250m²"), "", "", "", ""},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(At(summary, excel::CellName(3 + r, 2 + c)), summaryRows[r][c]) << 3 + r << "," << 2 + c;
    EXPECT_EQ(At(summary, "B9"), "");
    EXPECT_EQ(summary->ColumnWidthAt(2), 35);
}

// Quantities the older spreadsheet import stored with a thousands comma ("1,234" beside an Actual Quantity of
// 1234, and a "%" item's "1,500" beside 15), and one a decimal-comma machine stored ("1.234,5" beside 1234.5)
// are read as the bill prices them, in the C locale and in de_DE: the workbook's total is the bill's,
// 1,234 × 7 + 15 × 200 + 1,234.5 × 2.
TEST_F(ElementalWorkbook, GroupedQuantitiesGiveTheBillsTotal) {
    Item(1, "A", 0, "Frame");
    Sql("INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Quantity, [Actual Quantity], "
        "Units, [Net Rate], NetRateVal) VALUES (2, 'A.1', 1, 'Column', '1,234', '1234', 'm', '7', 7), "
        "(3, 'A.2', 1, 'Preliminaries', '1,500', '15', '%', '200', 200), "
        "(4, 'A.3', 1, 'Beam', '1.234,5', '1234.5', 'm', '2', 2)");
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::optional<QStringList> environment =
            testsupport::LocaleEnvironment(locale, dir_.file("locales"));
        if (!environment)
            GTEST_SKIP() << "the locale " << locale
                         << " is not installed and localedef cannot make it (package locales)";
        const auto book = Run(*environment);
        ASSERT_TRUE(book) << result_.err.toStdString();
        const excel::Worksheet* frame = book->Sheet("01-Frame");
        const excel::Worksheet* summary = book->Sheet("Summary");
        ASSERT_TRUE(frame && summary);
        EXPECT_EQ(At(frame, "C5"), "1234");
        EXPECT_EQ(At(frame, "C6"), "1500");
        EXPECT_EQ(At(frame, "C7"), "1234.5");
        excel::FormulaEvaluator values(*book);
        const struct {
            const excel::Worksheet* sheet;
            const char* cell;
            double value;
        } figures[] = {{frame, "F5", 8638}, {frame, "F6", 3000}, {frame, "F7", 2469}, {summary, "D6", 14107}};
        for (const auto& f : figures) {
            const excel::Area a = excel::ParseArea(f.cell);
            const excel::FormulaValue v = values.Evaluate(*f.sheet, a.row1, a.col1);
            EXPECT_EQ(v.kind, excel::FormulaValue::Kind::Number) << f.cell << " " << v.text.toStdString();
            EXPECT_DOUBLE_EQ(v.number, f.value) << f.cell;
        }
    }
}

// Sections by element, one of them named "Summary": every section is listed and summed.
TEST_F(ElementalWorkbook, EverySectionIsListedInTheSummary) {
    Sql("INSERT INTO tblOptions (Name, Value) VALUES ('sort1', 'Element')");
    Item(1, "A.1", 1, "Beam", "1", "m", "5", "E1~Frame");
    Item(2, "A.2", 1, "Note", {}, {}, {}, "E2~Summary");
    Item(3, "A.3", 1, "Slate", "2", "m2", "7", "E3~Roof");
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("Summary");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(book->Sheet("02-Summary"));
    EXPECT_EQ(At(summary, "B4"), "Frame");
    EXPECT_EQ(At(summary, "B5"), "Summary");
    EXPECT_EQ(At(summary, "D5"), "='02-Summary'!F6");
    EXPECT_EQ(At(summary, "B6"), "Roof");
    EXPECT_EQ(At(summary, "D8"), "=SUM(D3:D7)");
}

// A 31st section is summed like the first (distinct descriptions, which the work table does not merge).
TEST_F(ElementalWorkbook, ThirtyOneSectionsAreAllSummed) {
    Sql("INSERT INTO tblOptions (Name, Value) VALUES ('sort1', 'Element')");
    QStringList rows;
    for (int i = 1; i <= 31; ++i)
        rows << QStringLiteral("(%1, 'A.%1', 1, 'Item %1', '1', 'm', '1', 1, 'E%2~Zone %1')")
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    Sql("INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Quantity, Units, [Net Rate], "
        "NetRateVal, Element) VALUES " +
        rows.join(", "));
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("Summary");
    ASSERT_TRUE(summary);
    EXPECT_EQ(At(summary, "B34"), "Zone 31");
    EXPECT_EQ(At(summary, "D34"), "='31-Zone 31'!F6");
    EXPECT_EQ(At(summary, "D36"), "=SUM(D3:D35)");
}

// A section's total, or the bill's, too large to count is refused as a report is, before anything is made.
// Money a spreadsheet cannot add to the penny is said on the last sheet and in a message, as the bill
// workbook says it; ordinary money is not.
TEST_F(ElementalWorkbook, SumsASpreadsheetCannotMakeToThePennyAreSaid) {
    const QString note = "The bill's amounts are too large for a spreadsheet";
    const struct {
        const char *wall, *roof;
        bool said;
    } cases[] = {{"40000000000000.43", "43382484558558.42", true}, {"1234567.89", "2.55", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall);
        Sql("DELETE FROM tblMainData");
        Item(1, "A", 0, "Frame");
        Item(2, "A.1", 1, "Wall", "1", "nr", c.wall);
        Item(3, "A.2", 1, "Roof", "1", "nr", c.roof);
        const auto book = Run();
        ASSERT_TRUE(book) << result_.err.toStdString();
        EXPECT_EQ(result_.err.contains(note), c.said) << result_.err.toStdString();
        const excel::Worksheet* last = book->Sheet(book->Count());
        const excel::Worksheet::Used used = last->UsedRange();
        bool onSheet = false;
        for (int row = used.firstRow; row < used.firstRow + used.rowCount; ++row)
            onSheet = onSheet || last->Text(row, 2).contains(note);
        EXPECT_EQ(onSheet, c.said);
    }
}

TEST_F(ElementalWorkbook, MoneyTooLargeToCountIsRefusedInTheReportsWords) {
    Sql("INSERT INTO tblOptions (Name, Value) VALUES ('sort1', 'Element')");
    const struct {
        const char* element2;
        const char* what;
    } cases[] = {{"E1~Walls", "the total of the section \"Walls\""}, {"E2~Roof", "the bill's total"}};
    for (const auto& c : cases) {
        Sql("DELETE FROM tblMainData");
        Item(1, "A.1", 4, "Wall", "1", "nr", "50000000000000000", "E1~Walls");
        Item(2, "A.2", 4, "Roof", "1", "nr", "50000000000000000", c.element2);
        EXPECT_EQ(Run(), nullptr) << c.what;
        EXPECT_TRUE(
            result_.err.contains(QString("The report was not made: %1 is too large to add to the penny "
                                         "(more than 92,233,720,368,547,758.07).")
                                     .arg(c.what)))
            << result_.err.toStdString();
        EXPECT_FALSE(result_.err.contains("workbook shown")) << result_.err.toStdString();
    }
}

// A bill another program holds cannot take the check's corrections: the workbook is refused in words, and the
// driver fails as for any other refused command.
TEST_F(ElementalWorkbook, AHeldBillIsRefusedInWords) {
    Sql("INSERT INTO tblOptions (Name, Value) VALUES ('sort1', 'Element')");
    Item(1, "A.1", 4, "Wall", "1", "nr", "5", "E1~Walls");
    testsupport::OtherWriter other(bill_);
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(Run(), nullptr);
    EXPECT_EQ(result_.exitCode, 1);
    EXPECT_TRUE(result_.err.contains(
        "The elemental cost workbook was not made: the bill " + QFileInfo(bill_).absoluteFilePath() +
        " could not be written: another program is using the file. Close it there "
        "and try again."))
        << result_.err.toStdString();
    EXPECT_FALSE(result_.err.contains("locked") || result_.err.contains("Error number") ||
                 result_.err.contains("workbook shown"))
        << result_.err.toStdString();
    EXPECT_EQ(result_.out, "no workbook\n");
}

// A first section that is empty or holds "]" is refused; nothing is shown and the dialog is left as it was.
TEST_F(ElementalWorkbook, RefusesABadFirstSection) {
    const struct {
        const char* sort1;
        const char* description;
        const char* element;
    } cases[] = {{"Primary Code", "Walls]", "E1~Walls"}, {"Element", "Walls", ""}};
    for (const auto& c : cases) {
        Sql("DELETE FROM tblMainData");
        Sql("DELETE FROM tblOptions WHERE Name = 'sort1'");
        Sql(QStringLiteral("INSERT INTO tblOptions (Name, Value) VALUES ('sort1', '%1')").arg(c.sort1));
        Item(1, "A", 0, c.description, {}, {}, {}, c.element);
        Item(2, "A.1", 1, "Wall", "1", "m2", "5", "E1~Walls");
        EXPECT_EQ(Run(), nullptr) << c.sort1;
        EXPECT_TRUE(result_.err.contains("Section name is not setup properly")) << result_.err.toStdString();
        EXPECT_FALSE(result_.out.contains("box\t")) << result_.out.toStdString();
    }
}

} // namespace
