// The saved file as a zip package and its XML: texts that need escaping, characters beyond the basic plane,
// numbers in their shortest exact form, and a sheet whose XML runs to megabytes, checked through libzip's
// consistency checks and checksums, a strict XML parse and the program's own reader.

#include "TestSupport.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/WorkbookReader.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

using namespace excel;

namespace {

// Every part of the zip file, read with libzip checking the directory against the parts' headers and each
// part's checksum; empty when the file fails those checks.
std::map<std::string, std::string> Parts(const QString& path) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    EXPECT_TRUE(zip) << "libzip error " << code;
    if (!zip) return {};
    std::map<std::string, std::string> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        EXPECT_EQ(zip_stat_index(zip, zip_uint64_t(i), 0, &st), 0);
        std::string bytes(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        EXPECT_TRUE(f) << st.name;
        if (!f) continue;
        EXPECT_EQ(zip_fread(f, bytes.data(), st.size), zip_int64_t(st.size)) << st.name;
        char more;
        EXPECT_EQ(zip_fread(f, &more, 1), 0) << st.name << ": its checksum"; // read to the end: CRC checked
        zip_fclose(f);
        parts[st.name] = std::move(bytes);
    }
    zip_discard(zip);
    return parts;
}

TEST(WorkbookPackage, TextsAndNumbersKeepTheirValueThroughTheXml) {
    const QString nonBmp = QString::fromUtf8("tile \xF0\x9F\x80\x84 and \xF0\x9D\x94\xB8");
    const struct {
        QString written;
        const char* inXml; // as the sheet's XML holds it
    } texts[] = {
        {"Smith & Sons <Ltd> \"quoted\" 'single'", "Smith &amp; Sons &lt;Ltd&gt; \"quoted\" 'single'"},
        {"a&b&&c<<>>", "a&amp;b&amp;&amp;c&lt;&lt;&gt;&gt;"},
        {"tab\there\nnext line", "tab\there\nnext line"},
        {QString("bell") + QChar(7) + "unit" + QChar(0x1F) + "cr\r", "bell_x0007_unit_x001F_cr_x000D_"},
        {nonBmp, "tile \xF0\x9F\x80\x84 and \xF0\x9D\x94\xB8"},
        {"  spaced  ", "  spaced  "},
        {QString::fromUtf8("\xC2\xA3 12 \xE2\x82\xAC \xC3\xA9"), "\xC2\xA3 12 \xE2\x82\xAC \xC3\xA9"},
        {QString(40000, u'x') + nonBmp, nullptr}, // cut to a cell's length
    };
    const double numbers[] = {0.1 + 0.2, 1e20, 5e-324, -1234.5, 1.0 / 3, 123456789.12345679};
    const char* numbersInXml[] = {"0.30000000000000004", "1e+20", "5e-324", "-1234.5", "0.3333333333333333",
                                  "123456789.12345679"};

    Workbook book;
    Worksheet* s = book.AppendSheet("R&D's <costs>");
    int row = 1;
    for (const auto& t : texts)
        s->Cells(row++, 1).SetValue("'" + t.written);
    for (double n : numbers)
        s->Cells(row++, 1).SetValue(n);
    s->Cells(row, 1).SetFormula("=A1&\"<&>\"");
    s->GetPageSetup().printTitleRows = "$1:$2";
    testsupport::TempDir dir;
    const QString path = dir.file("escaped.xlsx");
    QString why, note;
    ASSERT_TRUE(book.SaveAs(path, &why, &note)) << why.toStdString();
    EXPECT_TRUE(note.contains("cut to 32,767 characters")) << note.toStdString();

    const auto parts = Parts(path);
    for (const auto& [name, xml] : parts) {
        pugi::xml_document doc;
        EXPECT_TRUE(
            doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_wconv_attribute))
            << name;
    }
    ASSERT_TRUE(parts.count("xl/worksheets/sheet1.xml"));
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    for (const auto& t : texts) {
        if (t.inXml) {
            EXPECT_NE(sheet.find(std::string(">") + t.inXml + "</t>"), std::string::npos) << t.inXml;
        }
    }
    for (const char* n : numbersInXml)
        EXPECT_NE(sheet.find(std::string("<v>") + n + "</v>"), std::string::npos) << n;
    EXPECT_NE(sheet.find("<f>A1&amp;\"&lt;&amp;&gt;\"</f>"), std::string::npos);
    EXPECT_NE(parts.at("xl/workbook.xml").find("'R&amp;D''s &lt;costs&gt;'!$1:$2</definedName>"),
              std::string::npos);

    auto back = OpenWorkbook(path, &why);
    ASSERT_TRUE(back) << why.toStdString();
    const Worksheet* t = back->Sheet(1);
    EXPECT_EQ(t->Name(), "R&D's <costs>");
    row = 1;
    for (const auto& w : texts) {
        SCOPED_TRACE(row);
        const QString read = t->Find(row++, 1)->value.toString();
        if (!w.inXml) {
            EXPECT_EQ(read, QString(32767, u'x'));
        } else {
            EXPECT_EQ(read, w.written);
        }
    }
    for (double n : numbers)
        EXPECT_EQ(t->Find(row++, 1)->value.toDouble(), n);
    EXPECT_EQ(t->Find(row, 1)->value.toString(), texts[0].written + "<&>");
}

// A sheet of 120,000 rows: its XML (about 16 MB) passes through the writer's blocks many times over, and its
// rows come back in order.
TEST(WorkbookPackage, ASheetOfManyRowsIsWholeAndReadsBack) {
    Workbook book;
    Worksheet* s = book.AppendSheet("Rows");
    constexpr int kRows = 120000;
    for (int r = 1; r <= kRows; ++r) {
        s->Cells(r, 1).SetValue(QString("Row %1 \u00e9").arg(r));
        s->Cells(r, 2).SetValue(r * 0.25);
    }
    book.AppendSheet("After")->Cells(1, 1).SetValue(QString("last"));
    testsupport::TempDir dir;
    const QString path = dir.file("rows.xlsx");
    QString why;
    ASSERT_TRUE(book.SaveAs(path, &why)) << why.toStdString();
    const auto parts = Parts(path);
    ASSERT_TRUE(parts.count("xl/worksheets/sheet1.xml"));
    EXPECT_GT(parts.at("xl/worksheets/sheet1.xml").size(), size_t(8) << 20);
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml", "xl/workbook.xml",
          "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet2.xml"})
        EXPECT_TRUE(parts.count(part)) << part;

    WorkbookLimits limits;
    auto back = OpenWorkbook(path, &why, limits);
    ASSERT_TRUE(back) << why.toStdString();
    const Worksheet* t = back->Sheet(1);
    EXPECT_EQ(t->CellMap().size(), size_t(2 * kRows));
    for (int r : {1, 65536, 65537, kRows}) {
        EXPECT_EQ(t->Find(r, 1)->value.toString(), QString("Row %1 \u00e9").arg(r));
        EXPECT_EQ(t->Find(r, 2)->value.toDouble(), r * 0.25);
    }
    EXPECT_EQ(back->Sheet(2)->Text(1, 1), "last");
}

// An OpenDocument spreadsheet is a zip package without a workbook part: it is named as what it is, with the
// way to bring it in; another package without the part is still said to lack it.
TEST(WorkbookPackage, AnOpenDocumentSpreadsheetIsNamedAndTheWayToImportItSaid) {
    testsupport::TempDir dir;
    auto writeZip = [](const QString& path, const std::map<std::string, std::string>& parts) {
        int code = 0;
        zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_TRUE(zip) << "libzip error " << code;
        for (const auto& [name, bytes] : parts) {
            zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
            ASSERT_GE(zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
        }
        ASSERT_EQ(zip_close(zip), 0);
    };
    const std::string content =
        "<?xml version=\"1.0\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><office:body><office:spreadsheet/>"
        "</office:body></office:document-content>";
    writeZip(dir.file("rates.ods"), {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                     {"content.xml", content},
                                     {"META-INF/manifest.xml", "<manifest/>"}});
    writeZip(dir.file("other.xlsx"), {{"content.xml", content}});
    QString why;
    EXPECT_FALSE(OpenWorkbook(dir.file("rates.ods"), &why));
    EXPECT_EQ(why,
              "The workbook " + dir.file("rates.ods") +
                  " cannot be read: it is an OpenDocument spreadsheet (.ods), which is not read here; open "
                  "it in the spreadsheet program, save it as .xlsx and import that file.");
    EXPECT_FALSE(OpenWorkbook(dir.file("other.xlsx"), &why));
    EXPECT_TRUE(why.endsWith("its part xl/workbook.xml is missing.")) << why.toStdString();
}

// A file of no bytes, named as either form of workbook, is called empty.
TEST(WorkbookPackage, AnEmptyFileIsCalledEmpty) {
    testsupport::TempDir dir;
    for (const char* name : {"empty.xlsx", "empty.xls"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QString why;
        EXPECT_FALSE(OpenWorkbook(f.fileName(), &why));
        EXPECT_EQ(why, "The workbook " + f.fileName() + " cannot be read: the file is empty.");
    }
}

} // namespace
