// The Excel library import: levels and codes from the sheet's layout, the end of the data, values kept whole,
// the library put in place only when complete, and the wizard's pages and messages.

#include "DbTestSupport.h"
#include "DiskFullVfs.h"
#include "DvtoolRunner.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "ZipBomb.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/ExcelLibraryImport.h"
#include "import/frmImportExcelLibrary.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testsupport::Rows;

// A cell of the sheet: row, column, value.
struct Cell {
    int row;
    int column;
    QVariant value;
};

void WriteBook(const QString& path, const std::vector<Cell>& cells) {
    excel::Workbook book;
    excel::Worksheet* sheet = book.AppendSheet(QStringLiteral("Library"));
    sheet->Cells(1, 4).SetValue(QStringLiteral("Description")); // row 1 is never read
    for (const Cell& c : cells)
        sheet->Cells(c.row, c.column).SetValue(c.value);
    QString why;
    ASSERT_TRUE(book.SaveAs(path, &why)) << why.toStdString();
}

// Masonry (level 0, M), Walls (1, 5), Brick (2, 15), Block (2, 20), Stone (1, 6), then a row of units only
// and a row below it that must not be read.
const std::vector<Cell> kMasonry = {
    {2, 4, "Masonry"}, {2, 14, "M"}, {3, 5, "Walls"}, {3, 15, 5},           {4, 6, "Brick"},
    {4, 16, 15},       {4, 3, "m2"}, {5, 7, "Block"}, {5, 16, 20},          {5, 3, "m2"},
    {6, 5, "Stone"},   {6, 15, 6},   {7, 3, "nr"},    {8, 4, "Never read"}, {8, 14, "Z"},
};

const QStringList kMasonryRows = {"M| |0|Masonry|<null>", "M05| |1|Walls|<null>", "M05.015| |2|Brick|m2",
                                  "M05.020|M05.015|2|Block|m2", "M06| |1|Stone|<null>"};

// Imports a sheet of `cells` in `dir`: with `imported` rows (>= 0) and exactly the notes `written`, or
// (imported < 0) refused with each of `written` among its reasons and nothing left beside the workbook.
void ExpectImportedOrRefused(testsupport::TempDir& dir, const std::vector<Cell>& cells, int imported,
                             const QStringList& written) {
    const QString book = dir.file("book.xlsx"), library = dir.file("book.dvl");
    WriteBook(book, cells);
    const xllib::ImportOutcome o = xllib::ImportXLlib(book, library);
    if (imported >= 0) {
        ASSERT_TRUE(o.ok) << o.description.toStdString();
        EXPECT_EQ(o.count, imported);
        EXPECT_EQ(o.notes, written) << o.notes.join('\n').toStdString();
        QFile::remove(library);
        return;
    }
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.description.startsWith("Nothing was imported: the first worksheet of " + book +
                                         " is not laid out as a library."))
        << o.description.toStdString();
    for (const QString& reason : written)
        EXPECT_TRUE(o.description.contains(reason)) << o.description.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
}

QStringList LibraryRows(const QString& path) {
    jet::ConnectionPtr con = jet::Connection::Create();
    EXPECT_EQ(con->Open(path), 0);
    return Rows(con,
                "SELECT [Primary Code], [Use], [Level], Description, Units FROM tblMainData ORDER BY ItemID");
}

struct XlLibTest : ::testing::Test {
    testsupport::TempDir dir;
    ~XlLibTest() override { CurrentDescLibPath.clear(); }
};

TEST_F(XlLibTest, LevelsCodesAndUseFollowTheSheet) {
    WriteBook(dir.file("masonry.xlsx"), kMasonry);
    const xllib::ImportOutcome o = xllib::ImportXLlib(dir.file("masonry.xlsx"), dir.file("masonry.dvl"));
    ASSERT_TRUE(o.ok) << o.description.toStdString();
    EXPECT_EQ(o.count, 5); // the units-only row ends the data without an error
    EXPECT_EQ(LibraryRows(dir.file("masonry.dvl")), kMasonryRows);
    EXPECT_EQ(CurrentDescLibPath, dir.file("masonry.dvl"));
}

// The import ends at the first row without a description from column D on. Where that leaves most of the
// sheet unread (a quotation's table below a few lines and an empty row), nothing is imported, and the
// refusal says where the import ended and the rows it left.
TEST_F(XlLibTest, AnImportThatEndsAboveMostOfTheSheetIsRefused) {
    const std::vector<Cell> quotation = {{1, 1, "Harbour Joinery Ltd"},
                                         {2, 4, "Joinery"},
                                         {3, 5, "Doors"},
                                         {4, 5, "Door frames"},
                                         {6, 1, "Item"},
                                         {6, 2, "Description"},
                                         {6, 3, "Qty"},
                                         {6, 4, "Unit"},
                                         {6, 5, "Rate"},
                                         {6, 6, "Amount"},
                                         {7, 1, 1},
                                         {7, 2, "Oak door"},
                                         {7, 3, 4},
                                         {7, 4, "nr"},
                                         {7, 5, 450},
                                         {7, 6, 1800},
                                         {8, 1, 2},
                                         {8, 2, "Door frame"},
                                         {8, 3, 4},
                                         {8, 4, "nr"},
                                         {8, 5, 120},
                                         {8, 6, 480},
                                         {10, 5, "Total"},
                                         {10, 6, 2280}};
    ExpectImportedOrRefused(dir, quotation, -1,
                            {"The import ends at row 5, the first with no description from column D on. "
                             "Rows 6 to 8, 10 below it were not read."});
    // Quotations' title blocks above their tables: an address alone, and a title, a revision, an address
    // and a date's label.
    std::vector<Cell> address = {{1, 1, "Studio Tecnico Associato"},
                                 {2, 4, "E-mail : ufficio.tecnico@studioassociato.it"}};
    std::vector<Cell> titles = {{2, 4, "OFFERTA CLIENTE"},
                                {3, 4, "Rev. 0"},
                                {4, 4, "E-mail : commerciale@impiantinord.it"},
                                {5, 4, "Data:"}};
    // The table below, its heading row at `top` and fifty items under it.
    const auto table = [](std::vector<Cell>* sheet, int top) {
        const char* headings[] = {"Pos.", "Descrizione", "U.M.", "Q.t\u00e0", "Prezzo", "Importo"};
        for (int c = 0; c < 6; ++c)
            sheet->push_back({top, c + 1, QString::fromUtf8(headings[c])});
        for (int r = top + 1; r <= top + 50; ++r)
            for (const Cell& c : std::vector<Cell>{{r, 1, r - top},
                                                   {r, 2, QString("Voce di capitolato %1").arg(r)},
                                                   {r, 3, "m2"},
                                                   {r, 4, 2.5 * r},
                                                   {r, 5, 18.4},
                                                   {r, 6, 46.0 * r}})
                sheet->push_back(c);
    };
    table(&address, 7);
    table(&titles, 8);
    ExpectImportedOrRefused(dir, address, -1,
                            {"The import ends at row 3, the first with no description from column D on. "
                             "Rows 7 to 57 below it were not read."});
    ExpectImportedOrRefused(dir, titles, -1,
                            {"Row 5: the description is a form's label, ending in \":\" (D5 \"Data:\").",
                             "The import ends at row 6, the first with no description from column D on. "
                             "Rows 8 to 58 below it were not read."});
    // A sheet whose data runs to its last text leaves nothing unread, and nothing is said.
    WriteBook(dir.file("q.xlsx"), {quotation.begin(), quotation.begin() + 4});
    const xllib::ImportOutcome whole = xllib::ImportXLlib(dir.file("q.xlsx"), dir.file("q2.dvl"));
    ASSERT_TRUE(whole.ok) << whole.description.toStdString();
    EXPECT_EQ(whole.count, 3);
    EXPECT_EQ(whole.notes, QStringList());
}

// A library of six rows with terms and conditions under it: lines of words, no table. The library is read
// as it stands and the closing words name the rows below; a table below (its heading row and an item, three
// cells or more on each) is what makes a title block of the rows above, the edge one step past.
TEST_F(XlLibTest, TermsBelowALibraryAreNamedAndATableBelowRefusesIt) {
    std::vector<Cell> library = {{2, 4, "CONCRETE"}, {2, 14, "C"}};
    const char* items[] = {"Blinding", "Foundations", "Ground slab", "Columns", "Beams"};
    for (int i = 0; i < 5; ++i) {
        library.push_back({3 + i, 5, items[i]});
        library.push_back({3 + i, 3, "m3"});
        library.push_back({3 + i, 15, i + 1});
    }
    library.push_back({9, 1, "TERMS AND CONDITIONS"});
    for (int line = 1; line <= 7; ++line)
        library.push_back({9 + line, 1, QString("%1. Condition %1 of the rates in this library.").arg(line)});
    ExpectImportedOrRefused(dir, library, 6,
                            {"The import ends at row 8, the first with no description from column D on. Rows "
                             "9 to 16 below it were not read."});
    // Numbered terms, a number and its words: two cells, still no table.
    std::vector<Cell> numbered(library.begin(), library.end() - 7);
    for (int line = 1; line <= 7; ++line) {
        numbered.push_back({9 + line, 1, line});
        numbered.push_back({9 + line, 2, QString("Condition %1 of the rates in this library.").arg(line)});
    }
    ExpectImportedOrRefused(dir, numbered, 6,
                            {"The import ends at row 8, the first with no description from column D on. Rows "
                             "9 to 16 below it were not read."});
    // One row of three cells is a line of terms; two are a table.
    for (const int tableRows : {1, 2}) {
        SCOPED_TRACE(tableRows);
        std::vector<Cell> table = library;
        for (int r = 10; r < 10 + tableRows; ++r) {
            table.push_back({r, 2, "m3"});
            table.push_back({r, 3, 12.5});
        }
        if (tableRows == 1)
            ExpectImportedOrRefused(dir, table, 6,
                                    {"The import ends at row 8, the first with no description from column D "
                                     "on. Rows 9 to 16 below it were not read."});
        else
            ExpectImportedOrRefused(dir, table, -1,
                                    {"The import ends at row 8, the first with no description from column D "
                                     "on. Rows 9 to 16 below it were not read."});
    }
}

// Other files read as a library, row by row: what each row is, and the sheet imported with its rows that are
// not a library's named by their cells, or refused when none or most of its rows are not a library's. A
// price book whose only fault is units longer than the field holds, carrying a count or a size, imports with
// them cut and named.
TEST_F(XlLibTest, RowsThatAreNotALibrarysAreNamedOrTheSheetRefused) {
    // A database export: id, name, price, image, created.
    std::vector<Cell> dbExport = {
        {1, 1, "id"}, {1, 2, "name"}, {1, 3, "price"}, {1, 4, "image"}, {1, 5, "created"}};
    const char* images[] = {"images/p1.jpg", "images/p2.jpg", "https://shop.example/p3.png"};
    for (int r = 2; r <= 4; ++r)
        for (const Cell& c : std::vector<Cell>{{r, 1, r - 1},
                                               {r, 2, QString("Product %1").arg(r - 1)},
                                               {r, 3, r == 3 ? 7600 : 1000},
                                               {r, 4, images[r - 2]},
                                               {r, 5, QDate(2024, 3, r)}})
            dbExport.push_back(c);
    // A form's title block: labels in D, their values beside them.
    const std::vector<Cell> form = {{1, 1, "VARIATION ORDER"},
                                    {2, 4, "Client:"},
                                    {2, 5, "Quay Hotel"},
                                    {3, 4, "Date:"},
                                    {3, 5, QDate(2024, 3, 12)},
                                    {4, 4, "Contract data:"},
                                    {4, 5, "JCT 2016"},
                                    {5, 4, "Form:"},
                                    {5, 5, "VO-3"}};
    // A price book of bricks and boards whose units carry a count or a size.
    const std::vector<Cell> bricks = {{2, 4, "Bricks and boards"},
                                      {2, 14, "B"},
                                      {3, 5, "Common bricks"},
                                      {3, 15, 1},
                                      {3, 3, "1000 bricks"},
                                      {4, 5, "Facing bricks"},
                                      {4, 15, 2},
                                      {4, 3, "Thousand bricks"},
                                      {5, 5, "Cement"},
                                      {5, 15, 3},
                                      {5, 3, "hundredweight"},
                                      {6, 5, "Plasterboard"},
                                      {6, 15, 4},
                                      {6, 3, "Sheets (8x4)"},
                                      {7, 5, "Plywood"},
                                      {7, 15, 5},
                                      {7, 3, "Sheets 2400x1200"}};
    // A library with a few rows that are not a library's among its own.
    const std::vector<Cell> mixed = {{2, 4, "Masonry"},
                                     {3, 5, "Walls"},
                                     {4, 6, "Brick"},
                                     {4, 3, "m2"},
                                     {5, 6, "Block"},
                                     {5, 3, "7600"},
                                     {6, 6, "Stone"},
                                     {6, 3, "m2"},
                                     {7, 4, "Notes:"},
                                     {8, 4, "C:\\photos\\wall.jpg"},
                                     {9, 4, QDate(2024, 3, 12)},
                                     {10, 5, "Copings"},
                                     {10, 3, "m"},
                                     {11, 5, "Sills"},
                                     {11, 3, "m"},
                                     {12, 5, "Lintels"},
                                     {12, 3, "nr"},
                                     {13, 4, "orders@brickworks.example"},
                                     {14, 16, "Wall ties"}};
    const struct {
        const char* name;
        std::vector<Cell> cells;
        int imported;        // -1: refused
        QStringList written; // the notes when imported, the reasons when refused
    } cases[] = {
        {"database export",
         dbExport,
         -1,
         {"Rows 2 to 4: the units in column C name no unit (C2 \"1000\").",
          "Rows 2 to 4: the description is a file's path or an address (D2 \"images/p1.jpg\")."}},
        {"form's title block",
         form,
         -1,
         {"Rows 2 to 5: the description is a form's label, ending in \":\" (D2 \"Client:\")."}},
        {"one label", {{2, 4, "Client:"}}, -1, {"Row 2: the description is a form's label"}},
        {"bricks and boards",
         bricks,
         6,
         {"Units longer than the 10 characters a library's units hold, cut to fit: row 3, \"1000 bricks\" "
          "kept "
          "as \"1000 brick\"; row 4, \"Thousand bricks\" kept as \"Thousand b\"; row 5, \"hundredweight\" "
          "kept "
          "as \"hundredwei\"; row 6, \"Sheets (8x4)\" kept as \"Sheets (8x\"; row 7, \"Sheets 2400x1200\" "
          "kept "
          "as \"Sheets 240\"."}},
        {"library with stray rows",
         mixed,
         13,
         {"Units that name no unit (a number, a price or a sign), left out: C5 \"7600\".",
          "Descriptions without a word (a date, a sign or a blank), imported as they stand: D9 "
          "\"12/03/2024\".",
          "Descriptions that are file paths or addresses (web or e-mail), imported as they stand: D8 "
          "\"C:\\photos\\wall.jpg\"; D13 \"orders@brickworks.example\".",
          "Descriptions that are a form's labels (ending in \":\"), imported as they stand: D7 \"Notes:\".",
          "Descriptions read from the code's columns (N to S) or after them, imported as they stand: P14 "
          "\"Wall ties\"."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectImportedOrRefused(dir, c.cells, c.imported, c.written);
    }
    // The units kept are what a library holds; a price left out leaves the row without units.
    WriteBook(dir.file("m.xlsx"), mixed);
    ASSERT_TRUE(xllib::ImportXLlib(dir.file("m.xlsx"), dir.file("m.dvl")).ok);
    EXPECT_EQ(LibraryRows(dir.file("m.dvl")).mid(3, 2),
              QStringList({".| |2|Block|<null>", ".| |2|Stone|m2"}));
}

TEST_F(XlLibTest, LevelByFirstColumnWithText) {
    // Column 6 counts as 7, 8 as 9, 10 as 11; 12 and beyond (code columns too) are level 5.
    const std::vector<std::pair<int, int>> cases = {{4, 0},  {5, 1},  {6, 2},  {7, 2},  {8, 3}, {9, 3},
                                                    {10, 4}, {11, 4}, {12, 5}, {13, 5}, {16, 5}};
    std::vector<Cell> cells;
    int row = 2;
    for (const auto& [column, level] : cases)
        cells.push_back({row++, column, QStringLiteral("Text %1").arg(column)});
    WriteBook(dir.file("levels.xlsx"), cells);
    std::vector<xllib::LibraryRow> written;
    const xllib::ImportOutcome o =
        xllib::ImportXLlib(dir.file("levels.xlsx"), dir.file("levels.dvl"), {},
                           [&](const xllib::LibraryRow& r) { written.push_back(r); });
    ASSERT_TRUE(o.ok) << o.description.toStdString();
    ASSERT_EQ(written.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(written[i].level, cases[i].second) << "column " << cases[i].first;
        EXPECT_EQ(written[i].description, QStringLiteral("Text %1").arg(cases[i].first));
    }
}

TEST_F(XlLibTest, FormatCodeByLevel) {
    const struct {
        QString code;
        int level;
        QString piece;
    } cases[] = {{"A", 0, ""},    {"10", 1, "10"}, {"5", 1, "05"},   {"5", 2, ".005"}, {"12", 3, ".012"},
                 {"7", 4, ".07"}, {"7", 5, ".07"}, {"X1", 2, ".X1"}, {"", 1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(xllib::FormatCode(c.code, c.level), c.piece) << c.code.toStdString() << " " << c.level;
}

TEST_F(XlLibTest, QuotesAndLongUnitsAreStoredWhole) {
    WriteBook(
        dir.file("q.xlsx"),
        {{2, 4, "Wall 1'6 high"}, {2, 14, "O'B"}, {2, 3, "m2 o'walls"}, {3, 5, "Cap 'A'"}, {3, 15, "1'"}});
    const xllib::ImportOutcome o = xllib::ImportXLlib(dir.file("q.xlsx"), dir.file("q.dvl"));
    ASSERT_TRUE(o.ok) << o.description.toStdString();
    EXPECT_EQ(LibraryRows(dir.file("q.dvl")),
              QStringList({"O'B| |0|Wall 1'6 high|m2 o'walls", "O'B1'| |1|Cap 'A'|<null>"}));
}

// 16 million empty cells in a file of about 60 KB: refused with the reader's reason, no library made.
TEST_F(XlLibTest, AZipBombIsRefusedAndNoLibraryIsMade) {
    ASSERT_TRUE(testsupport::WriteBombBook(dir.file("bomb.xlsx"), "<c/>", 16'000'001));
    const xllib::ImportOutcome o = xllib::ImportXLlib(dir.file("bomb.xlsx"), dir.file("bomb.dvl"));
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.description.contains("it unpacks to more than 8 MB")) << o.description.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({"bomb.dvl*"}).isEmpty());
}

TEST_F(XlLibTest, AFailedImportLeavesTheOldLibraryAndNoOther) {
    WriteBook(dir.file("book.xlsx"), kMasonry);
    QFile book(dir.file("book.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadWrite));
    ASSERT_TRUE(book.resize(book.size() / 2)); // a truncated workbook
    book.close();
    // No library where there was none.
    xllib::ImportOutcome o = xllib::ImportXLlib(dir.file("book.xlsx"), dir.file("new.dvl"));
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.description.contains("book.xlsx")) << o.description.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("new.dvl")));
    // An existing library is kept as it was.
    WriteBook(dir.file("good.xlsx"), kMasonry);
    ASSERT_TRUE(xllib::ImportXLlib(dir.file("good.xlsx"), dir.file("old.dvl")).ok);
    o = xllib::ImportXLlib(dir.file("book.xlsx"), dir.file("old.dvl"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(LibraryRows(dir.file("old.dvl")), kMasonryRows);
    // The workbook itself is never the library.
    o = xllib::ImportXLlib(dir.file("good.xlsx"), dir.file("good.xlsx"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A code piece that reads as an infinity or NaN ends the import naming its row; no library and no work copy
// is left.
TEST_F(XlLibTest, InfinitiesAndNaNsInACodeAreRefusedWithTheirRow) {
    for (const char* text : {"1e309", "nan", "-inf"}) {
        SCOPED_TRACE(text);
        std::vector<Cell> cells = kMasonry;
        cells.push_back({5, 16, QString(text)}); // Block's code piece
        WriteBook(dir.file("n.xlsx"), cells);
        const xllib::ImportOutcome o = xllib::ImportXLlib(dir.file("n.xlsx"), dir.file("n.dvl"));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.description,
                  QString("Row 5: the code \"%1\" is not a number; nothing was imported.").arg(text));
        EXPECT_FALSE(QFileInfo::exists(dir.file("n.dvl")));
        EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A sheet carries more than a library reads: a row number in A, a note after the codes, a second text beside
// a description. The rows are read as the layout says, and the columns passed over are named, left to right;
// row 1 is never read, so its title is not named. A coded list (Code, Title, Unit, Category in A to D) holds
// part of the layout: its categories are read and its codes and titles named as not imported.
TEST_F(XlLibTest, TextsOutsideTheLayoutArePassedOverAndNamed) {
    std::vector<Cell> numbered = kMasonry;
    for (int r = 2; r <= 6; ++r)
        numbered.push_back({r, 1, r - 1});
    numbered.push_back({1, 1, "No."});
    std::vector<Cell> noted = kMasonry;
    noted.push_back({2, 20, "Check with engineer"});
    noted.push_back({5, 20, "Dense blocks only"});
    std::vector<Cell> both = numbered;
    both.push_back({4, 20, "See drawing 12"});
    both.push_back({3, 8, "(external)"}); // beside Walls, in a column of a deeper level
    const std::vector<Cell> coded = {{2, 1, "01-0101"},    {2, 2, "Excavation"}, {2, 3, "m3"},
                                     {2, 4, "Earthworks"}, {3, 1, "01-0102"},    {3, 2, "Fill"},
                                     {3, 3, "m3"},         {3, 4, "Earthworks"}};
    const struct {
        const char* name;
        std::vector<Cell> cells;
        QStringList rows;
        QStringList passedOver;
    } cases[] = {
        {"numbered", numbered, kMasonryRows, {"A"}},
        {"noted", noted, kMasonryRows, {"T"}},
        {"both", both, kMasonryRows, {"A", "H", "T"}},
        {"coded", coded, {"| |0|Earthworks|m3", "| |0|Earthworks|m3"}, {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString book = dir.file(QString(c.name) + ".xlsx"),
                      library = dir.file(QString(c.name) + ".dvl");
        WriteBook(book, c.cells);
        const xllib::ImportOutcome o = xllib::ImportXLlib(book, library);
        ASSERT_TRUE(o.ok) << o.description.toStdString();
        EXPECT_EQ(LibraryRows(library), c.rows);
        EXPECT_EQ(o.passedOver, c.passedOver);
    }
    EXPECT_EQ(xllib::PassedOverNote({}), "");
    EXPECT_EQ(xllib::PassedOverNote({"T"}),
              "The texts in column T were not imported: a library row holds its units in column C, its "
              "description in the first column with text from D on, and its code's parts in columns N to S.");
    EXPECT_TRUE(
        xllib::PassedOverNote({"A", "H", "T"}).startsWith("The texts in columns A, H and T were not"));
}

// Sheets of other layouts whose texts land in the wrong fields: a price book (Category, Code, Item Name, Item
// Unit, Rate) puts its item names where the units go and its units where the descriptions go; a schedule of
// rates (No., Code, Description, Unit, Rate) its page-long descriptions in the units; a budget (Code, Unit,
// Summary, Quantity, Price) its summaries in the units and its quantities in the descriptions; a coded list
// (Code, Title, Unit, Category) its category numbers in the descriptions; bills their section names or item
// names in column C, on every row or on a few; a price schedule its heading, product names and total. Each is
// refused, naming the rows, what they hold and the layout read, and no library is made. A library with
// units spelt out on every row, or with exactly half its rows odd, imports.
TEST_F(XlLibTest, ASheetOfSwappedTextsIsRefusedNamingItsRowsAndTheLayout) {
    const QString longest =
        "Earth work in excavation by mechanical means over areas " + QString(5403 - 56, u'x');
    const std::vector<Cell> priceBook = {{1, 1, "Category"},
                                         {1, 2, "Code"},
                                         {1, 3, "Item Name"},
                                         {1, 4, "Item Unit"},
                                         {1, 5, "Rate"},
                                         {2, 1, "Earthworks"},
                                         {2, 2, "EW-01"},
                                         {2, 3, "Excavation in ordinary soil"},
                                         {2, 4, "cum"},
                                         {2, 5, 185.5},
                                         {3, 1, "Concrete"},
                                         {3, 2, "CC-02"},
                                         {3, 3, "Plain cement concrete 1:4:8"},
                                         {3, 4, "cum"},
                                         {3, 5, 5120},
                                         {4, 1, "Finishes"},
                                         {4, 2, "FN-07"},
                                         {4, 3, "Cement plaster 12 mm"},
                                         {4, 4, "sqm"},
                                         {4, 5, "210.00"}};
    const std::vector<Cell> schedule = {{1, 1, "Sl. No."},
                                        {1, 2, "Code"},
                                        {1, 3, "Description"},
                                        {1, 4, "Unit"},
                                        {1, 5, "Rate"},
                                        {2, 1, 1},
                                        {2, 2, "2.1"},
                                        {2, 3, longest},
                                        {2, 4, "cum"},
                                        {2, 5, "1,250.00"},
                                        {3, 1, 2},
                                        {3, 2, "2.2"},
                                        {3, 3, "Filling available excavated earth in trenches"},
                                        {3, 4, "cum"},
                                        {4, 1, 3},
                                        {4, 2, "2.3"},
                                        {4, 3, "Supplying and stacking of hard stone"},
                                        {4, 4, "cum"}};
    const std::vector<Cell> budget = {{1, 1, "Código"},    {1, 2, "Ud"},
                                      {1, 3, "Resumen"},   {1, 4, "Cantidad"},
                                      {1, 5, "Precio"},    {2, 1, "01.01"},
                                      {2, 2, "m3"},        {2, 3, "Excavación en zanja"},
                                      {2, 4, 125.5},       {2, 5, 18.4},
                                      {3, 1, "01.02"},     {3, 2, "m2"},
                                      {3, 3, "Encofrado"}, {3, 4, "1.250,00"},
                                      {3, 5, 22.1},        {4, 1, "01.03"},
                                      {4, 2, "kg"},        {4, 3, "Acero B 500 S en barras"},
                                      {4, 4, 3400},        {4, 5, 1.2}};
    const std::vector<Cell> coded = {{1, 1, "کد"},       {1, 2, "عنوان"},
                                     {1, 3, "واحد"},     {1, 4, "فصل"},
                                     {2, 1, "010101"},   {2, 2, "خاکبرداری با ماشین"},
                                     {2, 3, "متر مکعب"}, {2, 4, 1},
                                     {3, 1, "010102"},   {3, 2, "خاکریزی و کوبیدن"},
                                     {3, 3, "متر مکعب"}, {3, 4, 1},
                                     {4, 1, "020101"},   {4, 2, "بتن مگر"},
                                     {4, 3, "متر مکعب"}, {4, 4, "۲"}};
    // A bill of eight columns (Item, Ref, Section, Description, Qty, Unit, Rate, Amount), its section named
    // in column C on every row.
    std::vector<Cell> sectioned = {{1, 1, "Item"}, {1, 3, "Section"}, {1, 4, "Description"}, {1, 6, "Unit"}};
    const char* work[] = {
        "Excavate topsoil",        "Excavate trenches",  "Disposal off site", "Hardcore bed",
        "Concrete in foundations", "Brickwork in walls", "Block partitions",  "Lintels"};
    for (int r = 2; r <= 9; ++r) {
        for (const Cell& c : std::vector<Cell>{{r, 1, QString(QChar(u'A' + r - 2))},
                                               {r, 3, r <= 6 ? "SUBSTRUCTURE" : "SUPERSTRUCTURE"},
                                               {r, 4, work[r - 2]},
                                               {r, 5, 10.0 * r},
                                               {r, 6, "m3"},
                                               {r, 7, 42.5},
                                               {r, 8, 425.0 * r}})
            sectioned.push_back(c);
    }
    // A bill whose column C names the kind of item on a few of its rows, among short texts and blanks.
    std::vector<Cell> itemNames = {{1, 1, "No."}, {1, 3, "Type"}, {1, 4, "Description"}, {1, 5, "Unit"}};
    for (int r = 2; r <= 13; ++r) {
        itemNames.push_back({r, 1, r - 1});
        itemNames.push_back({r, 4, QString("Item %1 as drawing").arg(r - 1)});
        itemNames.push_back({r, 5, "nr"});
    }
    for (const Cell& c : std::vector<Cell>{
             {3, 3, "GLASS DOORS"}, {6, 3, "Civil and Structural"}, {10, 3, "wash basins"}, {4, 3, "P1"}})
        itemNames.push_back(c);
    // A French price schedule: its title in row 1, its headings in row 2, product names in C, the total alone
    // in G.
    const std::vector<Cell> bordereau = {{1, 1, "Bordereau de prix - R\u00e9seau"},
                                         {2, 1, "N\u00b0"},
                                         {2, 3, "D\u00e9signation"},
                                         {2, 4, "Unit\u00e9"},
                                         {2, 7, "Total HT"},
                                         {3, 1, 1},
                                         {3, 3, "Meraki MS350-24P"},
                                         {3, 4, "U"},
                                         {3, 7, 384000.0},
                                         {4, 1, 2},
                                         {4, 3, "C\u00e2ble RJ45"},
                                         {4, 4, "ml"},
                                         {4, 7, 43199.65},
                                         {5, 1, "TOTAL"},
                                         {5, 7, 427199.65}};
    // A library whose units are spelt out on every row, the same ones again and again.
    std::vector<Cell> spelt;
    const char* units[] = {"square metre", "cubic metres", "linear metre",
                           "Quadratmeter", "nr of pairs",  "per 100mm run"};
    for (int r = 2; r <= 13; ++r) {
        spelt.push_back({r, 4, QString("Item %1").arg(r)});
        spelt.push_back({r, 3, units[(r - 2) % 6]});
    }
    // A library with bare numbers for half its descriptions: imported, the numbers named.
    const std::vector<Cell> halfOdd = {{2, 4, "2023"}, {3, 5, "Walls"}, {4, 4, "2024"}, {5, 5, "Brick"}};
    const struct {
        const char* name;
        std::vector<Cell> cells;
        QStringList reasons; // none: imported, these rows with these notes
        int rows = 0;
        QStringList notes = {};
    } cases[] = {
        {"price book",
         priceBook,
         {"Rows 2 to 4: the units in column C are longer than the 10 characters a library's units hold (row "
          "2, "
          "\"Excavation in ordinary soil\")."}},
        {"schedule",
         schedule,
         {"Rows 2 to 4: the units in column C are longer than the 10 characters a library's units hold (row "
          "2, "
          "\"Earth work in excavation by mechanical m…\")."}},
        {"budget",
         budget,
         {"Rows 2, 4: the units in column C are longer than",
          "Rows 2 to 4: the description is a bare number (row 2, column D: \"125.5\")."}},
        {"coded", coded, {"Rows 2 to 4: the description is a bare number (row 2, column D: \"1\")."}},
        {"sectioned bill",
         sectioned,
         {"Rows 2 to 9: the units in column C are longer than the 10 characters a library's units hold (row "
          "2, "
          "\"SUBSTRUCTURE\")."}},
        {"bill with item names",
         itemNames,
         {"Rows 3, 6, 10: the units in column C are longer than the 10 characters a library's units hold "
          "(row "
          "3, \"GLASS DOORS\")."}},
        {"price schedule",
         bordereau,
         {"Rows 2 to 3: the units in column C are longer than the 10 characters a library's units hold (row "
          "2, "
          "\"D\u00e9signation\").",
          "Row 5: the description is a bare number (column G: \"427199.65\")."}},
        {"units spelt out",
         spelt,
         {},
         12,
         {"Units longer than the 10 characters a library's units hold, cut to fit: row 2, \"square metre\" "
          "kept "
          "as \"square met\"; row 3, \"cubic metres\""}},
        {"half odd",
         halfOdd,
         {},
         4,
         {"Descriptions that are bare numbers, imported as they stand: row 2, column D: \"2023\"; row 4, "
          "column "
          "D: \"2024\"."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString book = dir.file("book.xlsx"), library = dir.file("book.dvl");
        WriteBook(book, c.cells);
        const xllib::ImportOutcome o = xllib::ImportXLlib(book, library);
        if (c.reasons.isEmpty()) {
            ASSERT_TRUE(o.ok) << o.description.toStdString();
            EXPECT_EQ(o.count, c.rows);
            ASSERT_EQ(o.notes.size(), c.notes.size()) << o.notes.join('\n').toStdString();
            for (qsizetype i = 0; i < c.notes.size(); ++i)
                EXPECT_TRUE(o.notes[i].startsWith(c.notes[i])) << o.notes[i].toStdString();
            QFile::remove(library);
            continue;
        }
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.number, 0);
        EXPECT_TRUE(o.description.startsWith("Nothing was imported: the first worksheet of " + book +
                                             " is not laid out as a library. From row 2 down, each row holds "
                                             "its units in column C"))
            << o.description.toStdString();
        for (const QString& reason : c.reasons)
            EXPECT_TRUE(o.description.contains(reason)) << o.description.toStdString();
        EXPECT_TRUE(o.description.endsWith("Arrange the sheet in this layout, or correct these rows, and "
                                           "import it again."));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    }
}

// Lists of other shapes read as a library: a Swedish quantity list (Benämning, Mängd, Enhet, Kod) reads its
// trade codes as descriptions, and its names in column A are named as not read; a Spanish take-off (Partida,
// SubPartida, Artículo, Denominación, Cantidad) reads its article codes as units on every row, and a Korean
// piping quotation's first data row is a second heading row whose "RUST Y/N" over the code column its next
// rows carry down in their codes: both are refused. Without rows that carry it, the heading row is passed
// over and named. A library whose first heading's code is a word, or with one code for a unit, imports (the
// code for a unit left out and named).
TEST_F(XlLibTest, ListsOfOtherShapesAreRefusedOrTheirColumnsNamed) {
    std::vector<Cell> swedish = {{1, 1, "Benämning"}, {1, 2, "Mängd"}, {1, 3, "Enhet"}, {1, 4, "Kod"}};
    const char* names[] = {"Innervägg, gipsskiva 13 mm", "Bärande stomme, trä 45x170", "Undertak, gips",
                           "Skivbeklädnad, dubbel"};
    const char* trades[] = {"GIPS", "STOMME", "GIPS", "GIPS"};
    for (int r = 2; r <= 5; ++r)
        for (const Cell& c : std::vector<Cell>{{r, 1, QString::fromUtf8(names[r - 2])},
                                               {r, 2, 12.5 * r},
                                               {r, 3, r == 3 ? "m" : "m2"},
                                               {r, 4, trades[r - 2]}})
            swedish.push_back(c);

    std::vector<Cell> spanish = {{1, 1, "Partida"},
                                 {1, 2, "SubPartida"},
                                 {1, 3, QString::fromUtf8("Artículo")},
                                 {1, 4, QString::fromUtf8("Denominación")},
                                 {1, 5, "Cantidad"}};
    const char* rooms[] = {"Cocina", "Dormitorio 1", "Baño", "Salón", "Pasillo", "Garaje"};
    for (int r = 2; r <= 88; ++r)
        for (const Cell& c : std::vector<Cell>{{r, 1, QString("%1").arg(r / 10 + 1, 2, 10, QChar(u'0'))},
                                               {r, 2, QString("%1.%2").arg(r / 10 + 1).arg(r % 10)},
                                               {r, 3, QString("BT%1").arg(12 + r, 3, 10, QChar(u'0'))},
                                               {r, 4, QString::fromUtf8(rooms[r % 6])},
                                               {r, 5, r % 7 + 1}})
            spanish.push_back(c);

    // The quotation's second heading row is its first data row (the pipe type over C, the welding over D,
    // "RUST Y/N" over N); the 17 rows under it give their size from column E, so that their codes carry
    // N2's text down; the rest give their grade in D.
    std::vector<Cell> korean = {
        {1, 1, "품명"},         {1, 2, "재질"},     {1, 3, "규격"}, {1, 4, "사양"}, {2, 3, "SEAMLESS/WELDED"},
        {2, 4, "WELDING TYPE"}, {2, 14, "RUST Y/N"}};
    const char* parts[] = {"배관", "엘보", "티", "레듀샤", "플랜지"};
    for (int r = 3; r <= 150; ++r) {
        for (const Cell& c :
             std::vector<Cell>{{r, 1, QString::fromUtf8(parts[r % 5])},
                               {r, 2, QString::fromUtf8("스테인리스")},
                               {r, 3, r % 12 == 0 ? "304" : "SEAMLESS"},
                               {r, r <= 19 ? 5 : 4, QString("SUS304 PIPE %1A SCH10S").arg(15 + 5 * (r % 9))}})
            korean.push_back(c);
    }
    std::vector<Cell> flat = korean;
    for (Cell& c : flat)
        if (c.column == 5) c.column = 4;
    std::vector<Cell> wordCode = kMasonry; // its first row words only, a short unit and a word for a code
    wordCode[1].value = "MAS";
    wordCode.push_back({2, 3, "LS"});
    std::vector<Cell> oneCode = kMasonry;
    oneCode.push_back({4, 3, "BT014"}); // Brick's units

    const struct {
        const char* name;
        std::vector<Cell> cells;
        QStringList written; // the notes when imported, the reasons when refused
        int imported = -1;   // -1: refused
    } cases[] = {
        {"Swedish quantity list",
         swedish,
         {QString::fromUtf8(
             "Column A holds text on 4 of 4 rows and is not read (A2 \"Innervägg, gipsskiva 13 "
             "mm\").")},
         4},
        {"Spanish take-off",
         spanish,
         {"Rows 2 to 88: the units in column C read as codes, letters and digits naming no measure (C2 "
          "\"BT014\")."}},
        {"Korean quotation",
         korean,
         {"Row 2: the first row holds words only, a second heading row (C2 \"SEAMLESS/WELDED\", D2 "
          "\"WELDING TYPE\", N2 \"RUST Y/N\").",
          "Rows 3 to 19: the code carries down the heading N2 \"RUST Y/N\" of the first row (row 3, \"RUST "
          "Y/N\")."}},
        {"its second heading row over rows that carry nothing",
         flat,
         {"The first row holds words only, a second heading row, passed over: row 2 (C2 \"SEAMLESS/WELDED\", "
          "D2 \"WELDING TYPE\", N2 \"RUST Y/N\").",
          "Units that name no unit (a number, a price or a sign), left out: C12 \"304\"; C24 \"304\"; C36 "
          "\"304\"; C48 \"304\"; C60 \"304\"; C72 \"304\"; C84 \"304\"; C96 \"304\"; C108 \"304\"; "
          "C120 \"304\"; C132 \"304\"; C144 \"304\".",
          QString::fromUtf8("Column A holds text on 148 of 149 rows and is not read (A3 \"레듀샤\")."),
          QString::fromUtf8("Column B holds text on 148 of 149 rows and is not read (B3 \"스테인리스\").")},
         148},
        {"a library whose first row is words only",
         wordCode,
         {"The import ends at row 7, the first with no description from column D on. Row 8 below it was not "
          "read."},
         5},
        {"one code for a unit",
         oneCode,
         {"Units that read as codes (letters and digits naming no measure), left out: C4 \"BT014\".",
          "The import ends at row 7, the first with no description from column D on. Row 8 below it was not "
          "read."},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectImportedOrRefused(dir, c.cells, c.imported, c.written);
    }
    WriteBook(dir.file("one.xlsx"), oneCode);
    ASSERT_TRUE(xllib::ImportXLlib(dir.file("one.xlsx"), dir.file("one.dvl")).ok);
    EXPECT_EQ(LibraryRows(dir.file("one.dvl")).at(2), "M05.015| |2|Brick|<null>");
}

// A library of the right layout with odd rows of its own imports whole: units spelt out longer than the
// field holds, on most of its items, are cut to fit and named with what was kept (ten characters are taken
// as they stand); a heading that is a year, or any number, is imported as it stands and named.
TEST_F(XlLibTest, ALibrarysOwnOddRowsAreImportedAndNamed) {
    std::vector<Cell> cells = kMasonry;
    cells.push_back({2, 4, "2024"});          // Masonry's description
    cells.push_back({4, 3, "linear metre"});  // Brick's units
    cells.push_back({5, 3, " m2 of walls "}); // Block's
    cells.push_back({6, 3, "m2 of wall"});    // Stone's: ten characters
    const QString book = dir.file("odd.xlsx"), library = dir.file("odd.dvl");
    WriteBook(book, cells);
    const xllib::ImportOutcome o = xllib::ImportXLlib(book, library);
    ASSERT_TRUE(o.ok) << o.description.toStdString();
    EXPECT_EQ(LibraryRows(library),
              QStringList({"M| |0|2024|<null>", "M05| |1|Walls|<null>", "M05.015| |2|Brick|linear met",
                           "M05.020|M05.015|2|Block|m2 of wall", "M06| |1|Stone|m2 of wall"}));
    EXPECT_EQ(o.notes,
              QStringList({"Units longer than the 10 characters a library's units hold, cut to fit: row 4, "
                           "\"linear metre\" kept as \"linear met\"; row 5, \"m2 of walls\" kept as \"m2 of "
                           "wall\".",
                           "Descriptions that are bare numbers, imported as they stand: row 2, column D: "
                           "\"2024\".",
                           "The import ends at row 7, the first with no description from column D on. Row 8 "
                           "below it was not read."}));
    // One row of another layout's texts among a library's rows is still one odd row.
    cells.push_back({3, 3, "Excavation in ordinary soil by hand"});
    WriteBook(book, cells);
    const xllib::ImportOutcome again = xllib::ImportXLlib(book, library);
    ASSERT_TRUE(again.ok) << again.description.toStdString();
    EXPECT_EQ(again.count, 5);
    EXPECT_TRUE(again.notes.front().contains("row 3, \"Excavation in ordinary soil by hand\" kept as "
                                             "\"Excavation\""))
        << again.notes.front().toStdString();
}

// A formula's error value, a real error cell or the error's text a formula left as its result, is neither a
// description nor a unit: read as empty, and named by its cell.
TEST_F(XlLibTest, ErrorValuesOfFormulasAreReadAsEmptyAndNamed) {
    const QString book = dir.file("err.xlsx"), library = dir.file("err.dvl");
    {
        excel::Workbook b;
        excel::Worksheet* sheet = b.AppendSheet(QStringLiteral("Library"));
        for (const Cell& c : kMasonry)
            sheet->Cells(c.row, c.column).SetValue(c.value);
        sheet->Cells(4, 3).SetFormula(QStringLiteral("=1/0"));                         // Brick's units
        sheet->Cells(5, 7).SetFormula(QStringLiteral("=Z1/0"));                        // Block's description
        sheet->Cells(2, 14).SetValue(excel::ErrorCellValue(QStringLiteral("#NAME?"))); // Masonry's code
        sheet->Cells(6, 15).SetFormula(QStringLiteral("=Z1/0"));                       // Stone's code piece
        QString why;
        ASSERT_TRUE(b.SaveAs(book, &why)) << why.toStdString();
    }
    const xllib::ImportOutcome o = xllib::ImportXLlib(book, library);
    ASSERT_TRUE(o.ok) << o.description.toStdString();
    EXPECT_EQ(LibraryRows(library),
              QStringList({"| |0|Masonry|<null>", "05| |1|Walls|<null>", "05.015| |2|Brick|<null>",
                           "05.020|05.015|2||m2", "| |1|Stone|<null>"}));
    EXPECT_TRUE(
        o.notes.filter("error values")
            .value(0)
            .startsWith("Cells hold error values from formulas, read as empty: N2 #NAME?, C4 #DIV/0!, "
                        "G5 #DIV/0!, O6 #DIV/0!"))
        << o.notes.join('\n').toStdString();
}

// The library is built under a hidden name beside it: a folder that cannot take it, or a disk that fills, is
// said of the library and its folder, and nothing is left there.
TEST_F(XlLibTest, AFolderThatCannotTakeTheLibraryIsSaidByItsName) {
    WriteBook(dir.file("m.xlsx"), kMasonry);
    const QString missing = dir.file("gone/m.dvl");
    xllib::ImportOutcome o = xllib::ImportXLlib(dir.file("m.xlsx"), missing);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.number, 0);
    EXPECT_EQ(o.description, "Unable to create the library " + missing + ": the folder " + dir.file("gone") +
                                 " does not exist.");
    {
        testsupport::DiskFull full(".m.dvl.", 4096);
        o = xllib::ImportXLlib(dir.file("m.xlsx"), dir.file("m.dvl"));
        EXPECT_GT(full.refusedWrites(), 0);
    }
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.number, 0);
    EXPECT_EQ(o.description, "Unable to create the library " + dir.file("m.dvl") +
                                 ": there is not enough space on the disk. Free some space and try again.");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"m.xlsx"});

    const testsupport::SmallDisk readOnly(64, testsupport::SmallDisk::ReadOnly);
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    o = xllib::ImportXLlib(dir.file("m.xlsx"), readOnly.file("m.dvl"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.description, "Unable to create the library " + readOnly.file("m.dvl") + ": the folder " +
                                 readOnly.path() +
                                 " is on a read-only disk. Choose a folder on a writable disk.");
}

// What a killed import left beside the library goes at the next import of it.
TEST_F(XlLibTest, TheLeftoversOfAKilledImportGoAtTheNextOne) {
    const QString left = dir.file(".m.dvl." + QString(32, 'f') + ".new");
    for (const QString& path : {left, left + "-journal"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a killed import");
    }
    WriteBook(dir.file("m.xlsx"), kMasonry);
    ASSERT_TRUE(xllib::ImportXLlib(dir.file("m.xlsx"), dir.file("m.dvl")).ok);
    EXPECT_EQ(LibraryRows(dir.file("m.dvl")), kMasonryRows);
    EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(XlLibTest, ProposedLibraryPath) {
    for (const auto& [in, out] :
         std::vector<std::pair<QString, QString>>{{"/a/lib.xls", "/a/lib.dvl"},
                                                  {"/a/lib.XLSX", "/a/lib.dvl"},
                                                  {"/a/BOOK.XLS", "/a/BOOK.dvl"},
                                                  {"/a.xls/lib.xlsx", "/a.xls/lib.dvl"},
                                                  {"/a/lib.csv", "/a/lib.csv.dvl"}})
        EXPECT_EQ(xllib::ProposedLibraryPath(in), out);
}

TEST_F(XlLibTest, ThePriceBookConnectionStaysOpenOnThePriceBook) {
    const QString bookPath = dir.file("book.dvr");
    clsDBManagement().CreateResLibrary(bookPath);
    ASSERT_EQ(OpenConnection(PriceBookConnection, bookPath, QString()), 0);
    WriteBook(dir.file("m.xlsx"), kMasonry);
    EXPECT_TRUE(xllib::ImportXLlib(dir.file("m.xlsx"), dir.file("m.dvl")).ok);
    ASSERT_TRUE(PriceBookConnection && PriceBookConnection->IsOpen());
    EXPECT_EQ(PriceBookConnection->Path(), bookPath);
    PriceBookConnection->Close();
    PriceBookConnection.reset();
}

TEST_F(XlLibTest, TestDriverPrintsEachRowAndFailsWithoutOutput) {
    WriteBook(dir.file("m.xlsx"), kMasonry);
    auto r = testsupport::RunDvtool({"import-xllib", dir.file("m.xlsx"), dir.file("m.dvl")}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "M\t \t0\tMasonry\t\nM05\t \t1\tWalls\t\nM05.015\t \t2\tBrick\tm2\n"
                     "M05.020\tM05.015\t2\tBlock\tm2\nM06\t \t1\tStone\t\nimported\t5\n"
                     "note\tThe import ends at row 7, the first with no description from column D on. Row 8 "
                     "below it was not read.\n");
    r = testsupport::RunDvtool({"import-xllib", dir.file("missing.xlsx"), dir.file("x.dvl")}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("missing.xlsx"));
    EXPECT_FALSE(QFile::exists(dir.file("x.dvl")));
}

// ---- The wizard ----

struct XlLibWizardTest : XlLibTest {
    frmImportExcelLibrary wizard;
};

TEST_F(XlLibWizardTest, PathsAreCheckedBeforeTheImport) {
    ui::ScriptedAnswers answers;
    answers.Expect("Please enter the path for the Excel file.", ui::vbOK);
    wizard.txtStep1_ExcelFilePath->setText("   ");
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    answers.Expect("Please enter the path for the Dunvary library file.", ui::vbOK);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("m.xlsx"));
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    answers.Expect("The library file cannot be the Excel file itself.", ui::vbOK);
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("m.xlsx"));
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(XlLibWizardTest, BrowsingProposesTheLibraryBesideTheWorkbook) {
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("lib.XLSX"), "Select Microsoft Excel Document to Import")
        .ExpectSave(dir.file("other.dvl"), "Select Dunvary Library File Destination")
        .ExpectSave(dir.file("Job1"), "Select Dunvary Library File Destination");
    wizard.cmdStep1_BrowseExcel_Click();
    EXPECT_EQ(wizard.txtStep1_ExcelFilePath->text(), dir.file("lib.XLSX"));
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("lib.dvl"));
    wizard.cmdStep1_BrowseDunvary_Click();
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("other.dvl"));
    wizard.cmdStep1_BrowseDunvary_Click(); // a name typed without the extension gets it
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Job1.dvl"));
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(XlLibWizardTest, ASuccessfulImportReachesTheCompletionPage) {
    WriteBook(dir.file("m.xlsx"), kMasonry);
    WriteBook(dir.file("old.xlsx"), {{2, 4, "Old"}});
    ASSERT_TRUE(xllib::ImportXLlib(dir.file("old.xlsx"), dir.file("m.dvl")).ok);
    ui::ScriptedAnswers answers;
    answers.Expect(dir.file("m.dvl") + " already exists!\r\nDo you want to replace it?", ui::vbYes);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("m.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("m.dvl"));
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.lblCount->text(), "7"); // the row that ended the data
    EXPECT_TRUE(wizard.cmdNext->isEnabled());
    EXPECT_TRUE(wizard.cmdBack->isEnabled());
    EXPECT_EQ(LibraryRows(dir.file("m.dvl")), kMasonryRows);
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 2);
    EXPECT_EQ(wizard.cmdNext->text(), "&Finish");
    EXPECT_FALSE(wizard.cmdCancel->isEnabled());
    EXPECT_EQ(wizard.lblPassedOver->text(), "The import ends at row 7, the first with no description from "
                                            "column D on. Row 8 below it was not read.");
    EXPECT_EQ(answers.Remaining(), 0);
}

// A library name typed without its extension gets it, as in the save dialog; the completion page names the
// columns the import did not read and the odd rows it imported.
TEST_F(XlLibWizardTest, ATypedNameIsCompletedAndTheCompletionNamesWhatWasNotRead) {
    std::vector<Cell> numbered = kMasonry;
    for (int r = 2; r <= 6; ++r)
        numbered.push_back({r, 1, r - 1});
    numbered.push_back({4, 3, "square metre"});
    WriteBook(dir.file("m.xlsx"), numbered);
    QStringList rows = kMasonryRows;
    rows[2] = "M05.015| |2|Brick|square met";
    ui::ScriptedAnswers answers;
    wizard.txtStep1_ExcelFilePath->setText(dir.file("m.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("Masonry"));
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Masonry.dvl"));
    EXPECT_EQ(LibraryRows(dir.file("Masonry.dvl")), rows);
    EXPECT_FALSE(QFile::exists(dir.file("Masonry")));
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 2);
    EXPECT_EQ(wizard.lblPassedOver->text(),
              xllib::PassedOverNote({"A"}) +
                  "\n\nUnits longer than the 10 characters a library's units hold, cut to fit: row 4, "
                  "\"square metre\" kept as \"square met\".\n\nThe import ends at row 7, the first with no "
                  "description from column D on. Row 8 below it was not read.");
    EXPECT_EQ(answers.Unexpected(), 0);
}

// A bare name goes into the libraries folder, where File > Open looks, not into the working folder.
TEST_F(XlLibWizardTest, ABareNameIsWrittenInTheLibrariesFolder) {
    WriteBook(dir.file("m.xlsx"), kMasonry);
    ASSERT_TRUE(QDir(dir.path()).mkdir("Libraries"));
    SaveSetting(settings::keys::DefDlibs, dir.file("Libraries") + "/");
    ui::ScriptedAnswers answers;
    wizard.txtStep1_ExcelFilePath->setText(dir.file("m.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText("Masonry");
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("Libraries/Masonry.dvl"));
    EXPECT_EQ(LibraryRows(dir.file("Libraries/Masonry.dvl")), kMasonryRows);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("Masonry.dvl")));
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(XlLibWizardTest, AFailedImportShowsItsReasonAndNeverTheCompletionPage) {
    QFile bad(dir.file("bad.xlsx"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not a whole workbook");
    bad.close();
    ui::ScriptedAnswers answers;
    answers.Expect("bad.xlsx", ui::vbOK);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("bad.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("bad.dvl"));
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    EXPECT_FALSE(QFile::exists(dir.file("bad.dvl")));
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

// A sheet in another layout (a bill: descriptions in column B) yields no library row: the wizard says that
// nothing was imported and why, and leaves the library already there as it was.
TEST_F(XlLibWizardTest, ASheetInAnotherLayoutImportsNothingAndSaysWhy) {
    WriteBook(dir.file("m.xlsx"), kMasonry);
    ASSERT_TRUE(xllib::ImportXLlib(dir.file("m.xlsx"), dir.file("m.dvl")).ok);
    excel::Workbook book;
    excel::Worksheet* sheet = book.AppendSheet(QStringLiteral("Bill"));
    for (int r = 1; r <= 5; ++r) {
        sheet->Cells(r, 1).SetValue(QString("A%1").arg(r));
        sheet->Cells(r, 2).SetValue(QString("Brick wall %1").arg(r));
        sheet->Cells(r, 3).SetValue(double(r));
    }
    QString why;
    ASSERT_TRUE(book.SaveAs(dir.file("bill.xlsx"), &why)) << why.toStdString();
    ui::ScriptedAnswers answers;
    answers.Expect("already exists!", ui::vbYes)
        .Expect("Nothing was imported: the first worksheet of " + dir.file("bill.xlsx") +
                    " is not laid out as a library.",
                ui::vbOK);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("bill.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("m.dvl"));
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 0) << "never the completion page";
    EXPECT_EQ(LibraryRows(dir.file("m.dvl")), kMasonryRows);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

// The layout is fixed (units in column C whatever heads it, a title above in row 1 unread), so Back and Next
// keep nothing but the two paths: the checks and the import run again, the library the first import wrote is
// replaced only on Yes, and it comes out the same, not added to.
TEST_F(XlLibWizardTest, BackAndNextImportTheSameLibraryAgain) {
    std::vector<Cell> titled = kMasonry;
    titled.push_back({1, 1, "MASONRY DESCRIPTIONS"});
    WriteBook(dir.file("m.xlsx"), titled);
    ui::ScriptedAnswers answers;
    wizard.txtStep1_ExcelFilePath->setText(dir.file("m.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("m.dvl"));
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    ASSERT_EQ(LibraryRows(dir.file("m.dvl")), kMasonryRows);

    wizard.cmdBack->click();
    ASSERT_EQ(wizard.CurrentStep(), 0);
    EXPECT_EQ(wizard.txtStep1_ExcelFilePath->text(), dir.file("m.xlsx"));
    EXPECT_EQ(wizard.txtStep1_DunvaryFilePath->text(), dir.file("m.dvl"));
    answers.Expect("already exists!", ui::vbNo);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    answers.Expect("already exists!", ui::vbYes);
    wizard.cmdNext->click();
    ASSERT_EQ(wizard.CurrentStep(), 1);
    EXPECT_EQ(wizard.lblCount->text(), "7");
    EXPECT_EQ(LibraryRows(dir.file("m.dvl")), kMasonryRows);
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.CurrentStep(), 2);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(XlLibWizardTest, DecliningTheReplacementKeepsTheOldLibrary) {
    WriteBook(dir.file("m.xlsx"), kMasonry);
    QFile old(dir.file("m.dvl"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    ui::ScriptedAnswers answers;
    answers.Expect("already exists!", ui::vbNo);
    wizard.txtStep1_ExcelFilePath->setText(dir.file("m.xlsx"));
    wizard.txtStep1_DunvaryFilePath->setText(dir.file("m.dvl"));
    wizard.cmdNext_Click();
    EXPECT_EQ(wizard.CurrentStep(), 0);
    QFile check(dir.file("m.dvl"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "keep me");
}

} // namespace
