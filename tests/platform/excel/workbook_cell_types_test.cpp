// What kind of value each written cell is in the saved file: a number stays a number, a text that looks like
// one stays text, a formula keeps its cached result of the right kind. Read from the sheet's XML (its t=
// attribute and value) and through the program's own reader.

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

struct XmlCell {
    std::string type;  // the t= attribute; empty for a number
    std::string value; // the <v> text, or an inline text's <is><t>
    bool formula = false;
};

// The cells of the first sheet's XML part, by name ("A1").
std::map<std::string, XmlCell> SheetXml(const QString& path) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) return {};
    std::string xml;
    zip_stat_t st;
    if (zip_stat(zip, "xl/worksheets/sheet1.xml", 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0)) {
            xml.resize(size_t(st.size));
            if (zip_fread(f, xml.data(), st.size) != zip_int64_t(st.size)) xml.clear();
            zip_fclose(f);
        }
    }
    zip_discard(zip);
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    std::map<std::string, XmlCell> cells;
    for (auto row : doc.child("worksheet").child("sheetData").children("row"))
        for (auto c : row.children("c"))
            cells[c.attribute("r").value()] = {c.attribute("t").value(),
                                               c.child("v") ? c.child("v").text().get()
                                                            : c.child("is").child("t").text().get(),
                                               bool(c.child("f"))};
    return cells;
}

struct TypeCase {
    const char* cell;
    QVariant written; // a text is set as the user types it; a formula starts "="
    const char* fileType;
    const char* fileValue; // the <v> text or the inline text
    QVariant readBack;
};

TEST(WorkbookCellTypes, EachWrittenValueKeepsItsKindInTheFile) {
    const TypeCase cases[] = {
        {"A1", 1.0, "", "1", 1.0},
        {"A2", 12.5, "", "12.5", 12.5},
        {"A3", -3.0, "", "-3", -3.0},
        {"A4", 0.0, "", "0", 0.0},
        {"A5", 7, "", "7", 7.0}, // an int, as a count is handed over
        {"A6", -0.25, "", "-0.25", -0.25},
        {"A7", 123456789012345.0, "", "123456789012345", 123456789012345.0},
        {"A8", QString("42"), "", "42", 42.0}, // a text wholly a number becomes one
        {"A9", QString("'007"), "inlineStr", "007", QString("007")},
        {"A10", QString("1.50"), "", "1.5", 1.5},
        {"A11", QString("'-4"), "inlineStr", "-4", QString("-4")},
        {"A12", QString("12 each"), "inlineStr", "12 each", QString("12 each")},
        {"A13", true, "b", "1", true},
        {"A14", false, "b", "0", false},
        {"A15", QString("=A1+A2"), "", "13.5", 13.5},
        {"A16", QString("=A3*A5"), "", "-21", -21.0},
        {"A17", QString("=A9&\"x\""), "str", "007x", QString("007x")},
        // A formula's error stored as text reads back as the error it is.
        {"A18", QString("=A2/A4"), "str", "#DIV/0!", ErrorCellValue("#DIV/0!")},
        {"A19", QDate(2024, 1, 31), "", "45322", QDate(2024, 1, 31)},
        // A text shaped like the file's own character escape stays the text typed.
        {"A20", QString("Ref_x0041_b"), "inlineStr", "Ref_x005F_x0041_b", QString("Ref_x0041_b")},
        // An error value read from a workbook stays one, shown as its code.
        {"A21", ErrorCellValue("#REF!"), "e", "#REF!", ErrorCellValue("#REF!")},
    };
    Workbook book;
    Worksheet* s = book.AppendSheet("Types");
    for (const TypeCase& c : cases) {
        Range r = s->GetRange(c.cell);
        if (c.written.typeId() == QMetaType::QString && c.written.toString().startsWith('='))
            r.SetFormula(c.written.toString());
        else
            r.SetValue(c.written);
    }
    s->GetRange("B1").SetNumberFormat("@"); // text kept as typed
    s->GetRange("B1").SetValue(QString("42"));
    s->GetRange("B2").SetBold(true); // formatted, never written
    s->GetRange("B3").SetValue(QString("'"));
    // Half a pair of halves ends one text and the other half starts the next: each is written on its own.
    const QString halfEnds = QString("a") + QChar(0xD83D), halfStarts = QChar(0xDE00) + QString("b");
    s->GetRange("B4").SetValue(halfEnds);
    s->GetRange("B5").SetValue(halfStarts);

    testsupport::TempDir dir;
    const QString path = dir.file("types.xlsx");
    QString why;
    ASSERT_TRUE(book.SaveAs(path, &why)) << why.toStdString();
    const auto xml = SheetXml(path);
    auto back = OpenWorkbook(path, &why);
    ASSERT_TRUE(back) << why.toStdString();
    const Worksheet* t = back->Sheet(1);

    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.cell);
        ASSERT_TRUE(xml.count(c.cell));
        const XmlCell& x = xml.at(c.cell);
        EXPECT_EQ(x.type, c.fileType);
        if (c.fileValue) {
            EXPECT_EQ(x.value, c.fileValue);
        }
        const bool isFormula =
            c.written.typeId() == QMetaType::QString && c.written.toString().startsWith('=');
        EXPECT_EQ(x.formula, isFormula);
        const Area a = ParseArea(c.cell);
        const Cell* read = t->Find(a.row1, a.col1);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->value.typeId(), c.readBack.typeId()) << read->value.typeName();
        EXPECT_EQ(read->value, c.readBack);
        EXPECT_EQ(read->formula, isFormula ? c.written.toString() : QString());
    }

    EXPECT_EQ(xml.at("B1").type, "inlineStr");
    EXPECT_EQ(t->Find(1, 2)->value, QVariant(QString("42")));
    for (const char* empty : {"B2", "B3"}) {
        SCOPED_TRACE(empty);
        ASSERT_TRUE(xml.count(empty)) << "a blank cell keeps its format";
        EXPECT_EQ(xml.at(empty).type, "");
        EXPECT_EQ(xml.at(empty).value, "");
        EXPECT_FALSE(xml.at(empty).formula);
    }
    EXPECT_EQ(t->Find(4, 2)->value, QVariant(QString::fromUtf8(halfEnds.toUtf8())));
    EXPECT_EQ(t->Find(5, 2)->value, QVariant(QString::fromUtf8(halfStarts.toUtf8())));
    EXPECT_FALSE(t->Find(2, 2)->value.isValid());
    EXPECT_TRUE(t->Find(2, 2)->Format().bold);
}

} // namespace
