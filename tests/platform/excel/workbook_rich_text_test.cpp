// Texts as other programs write them into a workbook, read as a spreadsheet shows them: rich-text runs that
// are only blanks, blanks kept with or without xml:space, escaped control characters, phonetic guides left
// out, in shared and inline strings; cells named and valued as other programs write them.

#include "TestSupport.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/WorkbookReader.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <zip.h>

namespace {

// Writes a workbook package of one sheet "BOQ" from the sheet's rows and the shared strings' items.
bool WritePackage(const QString& path, const std::string& rows, const std::string& sharedItems) {
    // The value stops inside the attribute's quotes: each part below adds the rest of its
    // namespace's path and the closing quote.
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/";
    // The parts are tied together by ids that have to agree: the workbook's sheet names rId1,
    // which the workbook's relationships resolve to worksheets/sheet1.xml, and rId2 there leads to
    // the shared strings. Only the rows and the shared items differ from call to call. Both go in
    // as raw XML, so the caller escapes its own texts.
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml",
         "<Types " + ns +
             "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\""
             "application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\""
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {"_rels/.rels", "<Relationships " + ns +
                            "package/2006/relationships\"><Relationship Id=\"rId1\" "
                            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook " + ns +
             "spreadsheetml/2006/main\" xmlns:r=\"http://schemas."
             "openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"BOQ\" "
             "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships " + ns +
             "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
             "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/"
             "sheet1.xml\"/><Relationship Id=\"rId2\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst " + ns + "spreadsheetml/2006/main\">" + sharedItems + "</sst>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet " + ns + "spreadsheetml/2006/main\"><sheetData>" + rows + "</sheetData></worksheet>"},
    };
    int code = 0;
    // ZIP_TRUNCATE starts an empty package even where the path already holds one, so no earlier
    // parts are left in it.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) return false;
    for (const auto& [name, xml] : parts) {
        // This string ends with each pass of the loop, while libzip reads a source's bytes only in
        // zip_close. Each part therefore needs a heap copy that outlives the loop.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + xml;
        char* copy = static_cast<char*>(malloc(text.size())); // libzip frees it when the file is written
        memcpy(copy, text.data(), text.size());
        zip_source_t* source = zip_source_buffer(zip, copy, text.size(), 1);
        // zip_file_add takes over the source only when it succeeds. On failure it is still ours to
        // free, and zip_discard then drops the package without writing it.
        if (!source || zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    // The file is written here, not by the calls that add parts, so this is where a failed write
    // shows.
    return zip_close(zip) == 0;
}

// Each case becomes one shared string and one cell of column A that points to it, so a failing row
// leads straight back to its case.
TEST(WorkbookRichText, TextsReadAsASpreadsheetShowsThem) {
    // In the sixth case _x000D_ reads as a carriage return and _x0009_ as a tab, while _x005F_ is
    // an escaped underscore: the x0041_ after it stays as text and is not read again as the letter
    // A. In the seventh the text inside rPh is left out, though it too sits in a t element.
    const struct {
        const char* item; // a shared string's <si> content
        const char* shown;
    } cases[] = {
        {"<r><t>50</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> </t></r><r><t>100 mm</t></r>",
         "50 100 mm"},
        {"<r><t>50</t></r><r><t> </t></r><r><t>100 mm</t></r>", "50 100 mm"},
        {"<t xml:space=\"preserve\">  lead and trail  </t>", "  lead and trail  "},
        {"<t>  no preserve  </t>", "  no preserve  "},
        {"<t> </t>", " "},
        {"<t>a_x000D_b_x0009_c_x005F_x0041_</t>", "a\rb\tc_x0041_"},
        {"<t>base</t><rPh sb=\"0\" eb=\"1\"><t>PH</t></rPh>", "base"},
        {"<t>Excavate</t><r><t xml:space=\"preserve\"> in </t></r><r><t>trench</t></r>",
         "Excavate in trench"},
    };
    std::string rows, items;
    int row = 1;
    for (const auto& c : cases) {
        items += std::string("<si>") + c.item + "</si>";
        // Shared strings count from 0 and rows from 1, so the third case stands in A3 and refers
        // to item 2.
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" t=\"s\"><v>" +
                std::to_string(row - 1) + "</v></c></row>";
        ++row;
    }
    // Row 20 lies clear of the cases' rows. Its texts are held in the cells themselves, to show
    // that inline strings keep a run, or a whole text, that is a single blank.
    rows += "<row r=\"20\"><c r=\"A20\" t=\"inlineStr\"><is><r><t>in</t></r><r><t> </t></r><r><t>line</t>"
            "</r></is></c><c r=\"B20\" t=\"inlineStr\"><is><t> </t></is></c></row>";
    testsupport::TempDir dir;
    ASSERT_TRUE(WritePackage(dir.file("rich.xlsx"), rows, items));
    QString why;
    const auto book = excel::OpenWorkbook(dir.file("rich.xlsx"), &why);
    ASSERT_TRUE(book) << why.toStdString();
    const excel::Worksheet* sheet = book->Sheet(1);
    for (int r = 1; r <= int(std::size(cases)); ++r)
        EXPECT_EQ(sheet->Text(r, 1), QString::fromUtf8(cases[r - 1].shown)) << cases[r - 1].item;
    EXPECT_EQ(sheet->Text(20, 1), "in line");
    EXPECT_EQ(sheet->Text(20, 2), " ");
}

TEST(WorkbookRichText, CellsAreFoundByTheirNamesAndReadByTheirTypes) {
    // A cell without a name takes the column after the cell before it, and a row without a number
    // the row after the last: the value 1e3 following E2 lands in F2, and the error following A3
    // in B3. Lower case and dollar signs are accepted in names. XFD is the last column, 16384, and
    // AB is 26 + 2 = 28.
    const std::string rows =
        "<row r=\"2\"><c r=\"B2\"><v>12.5</v></c><c r=\"c2\"><v>7</v></c><c r=\"$D$2\" t=\"b\">"
        "<v>1</v></c><c r=\"E2\" t=\"b\"><v>0</v></c><c><v> 1e3 </v></c><c r=\"XFD2\" t=\"str\">"
        "<v>4.5</v></c></row><row><c r=\"A3\"><v>x1</v></c><c t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"AB3\" t=\"s\"><v>0</v></c></row>"
        // Formulas whose results were stored as texts: an error's exact text is that error; a text cell
        // that only reads like one stays text.
        "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>Gone!B2*2</f><v>#REF!</v></c><c r=\"B4\" t=\"str\">"
        "<f t=\"shared\" si=\"0\"/><v>#N/A</v></c><c r=\"C4\" t=\"str\"><v>#SPILL!</v></c><c r=\"D4\" "
        "t=\"s\"><f>A9</f><v>1</v></c><c r=\"E4\" t=\"str\"><f>A9</f><v>#REF! in B2</v></c><c r=\"F4\" "
        "t=\"s\"><v>1</v></c><c r=\"G4\" t=\"inlineStr\"><is><t>#NAME?</t></is></c></row>";
    testsupport::TempDir dir;
    // Item 0 serves AB3. Item 1 serves both D4, which has a formula and so reads as an error, and
    // F4, which has none and stays text.
    ASSERT_TRUE(WritePackage(dir.file("cells.xlsx"), rows, "<si><t>shared</t></si><si><t>#REF!</t></si>"));
    QString why;
    const auto book = excel::OpenWorkbook(dir.file("cells.xlsx"), &why);
    ASSERT_TRUE(book) << why.toStdString();
    const excel::Worksheet* sheet = book->Sheet(1);
    const struct {
        int row, column;
        QVariant value;
    } cells[] = {{2, 2, 12.5},
                 {2, 3, 7.0},
                 {2, 4, true},
                 {2, 5, false},
                 {2, 6, 1000.0},
                 {2, 16384, "4.5"},
                 {3, 1, "x1"},
                 {3, 2, excel::ErrorCellValue("#DIV/0!")},
                 {3, 28, "shared"},
                 {4, 1, excel::ErrorCellValue("#REF!")},
                 {4, 2, excel::ErrorCellValue("#N/A")},
                 {4, 3, excel::ErrorCellValue("#SPILL!")},
                 {4, 4, excel::ErrorCellValue("#REF!")},
                 {4, 5, "#REF! in B2"},
                 {4, 6, "#REF!"},
                 {4, 7, "#NAME?"}};
    for (const auto& c : cells) {
        const excel::Cell* cell = sheet->Find(c.row, c.column);
        ASSERT_TRUE(cell) << c.row << "," << c.column;
        EXPECT_EQ(cell->value, c.value) << c.row << "," << c.column;
        // QVariant can call values of different numeric types equal, such as true and 1.0, so the
        // type is compared as well.
        EXPECT_EQ(cell->value.typeId(), c.value.typeId()) << c.row << "," << c.column;
    }
    // In turn: a column one past XFD, a row 0, a row beyond 1,048,576, and digits before letters.
    // One bad name refuses the whole file, so each needs a package of its own, and the reason has
    // to quote the name.
    for (const char* name : {"XFE1", "A0", "A12345678", "1A"}) {
        testsupport::TempDir bad;
        ASSERT_TRUE(WritePackage(bad.file("bad.xlsx"),
                                 std::string("<row r=\"1\"><c r=\"") + name + "\"><v>1</v></c></row>", ""));
        EXPECT_FALSE(excel::OpenWorkbook(bad.file("bad.xlsx"), &why)) << name;
        EXPECT_TRUE(why.contains(QString::fromLatin1(name))) << why.toStdString();
    }
}

} // namespace
