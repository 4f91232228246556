// Formulas computed as a spreadsheet program computes them, written with their values, and the forms not
// known reported rather than taken as 0.

#include "TestSupport.h"
#include "platform/excel/FormulaEval.h"
#include "platform/excel/WorkbookReader.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <zip.h>

using namespace excel;

namespace {

// The parts of a saved workbook but docProps/core.xml, which holds the second it was saved in.
std::map<std::string, std::string> PartsButDates(const QString& path) {
    std::map<std::string, std::string> parts;
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    EXPECT_TRUE(zip) << path.toStdString();
    if (!zip) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || st.name == std::string("docProps/core.xml"))
            continue;
        std::string bytes(size_t(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            if (zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size)) bytes.clear();
            zip_fclose(f);
        }
        parts[st.name] = std::move(bytes);
    }
    zip_discard(zip);
    return parts;
}

using Kind = FormulaValue::Kind;

FormulaValue Num(double d) {
    return {Kind::Number, d, {}};
}
FormulaValue Txt(const char* s) {
    return {Kind::Text, 0, QString::fromUtf8(s)};
}
FormulaValue Err(const char* s) {
    return {Kind::Error, 0, QString::fromLatin1(s)};
}
FormulaValue Truth(bool b) {
    return {Kind::Bool, b ? 1.0 : 0.0, {}};
}

// Two sheets: "Bill items" with an item row (quantity, units, rate), a heading row, texts, and "S2".
struct EvalBook {
    Workbook book;
    Worksheet* items = book.AppendSheet("Bill items");
    Worksheet* other = book.AppendSheet("S2");
    EvalBook() {
        items->Cells(4, 3).SetValue(10.0);
        items->Cells(4, 4).SetValue(QString("nr"));
        items->Cells(4, 5).SetValue(12.345);
        items->Cells(5, 2).SetValue(QString("Heading")); // no units, no quantity
        items->Cells(6, 3).SetValue(2.0);
        items->Cells(6, 4).SetValue(QString("Item"));
        items->Cells(6, 5).SetValue(7.5);
        items->Cells(7, 4).SetValue(QString("'12")); // a text that reads as a number
        items->Cells(8, 4).SetValue(true);
        items->Cells(9, 4).SetValue(QDate(1900, 3, 1));
        other->Cells(1, 1).SetValue(3.0);
        other->Cells(2, 1).SetValue(4.0);
    }
    FormulaValue Eval(const QString& formula, Worksheet* sheet = nullptr) {
        sheet = sheet ? sheet : other;
        sheet->Cells(50, 10).SetFormula(formula);
        FormulaEvaluator eval(book);
        return eval.Evaluate(*sheet, 50, 10);
    }
};

TEST(FormulaEvaluator, ComputesTheFormsTheWorkbooksWrite) {
    const struct {
        const char* formula;
        FormulaValue value;
    } cases[] = {
        // The item total of the bill workbooks: empty units give "", "item" (any case) the rate itself.
        {"=IF(D4=\"\",\"\",IF(D4=\"item\",ROUND(1*E4,2),ROUND(C4*E4,2)))", Num(123.45)},
        {"=IF(D5=\"\",\"\",IF(D5=\"item\",ROUND(1*E5,2),ROUND(C5*E5,2)))", Txt("")},
        {"=IF(D6=\"\",\"\",IF(D6=\"item\",ROUND(1*E6,2),ROUND(C6*E6,2)))", Num(7.5)},
        {"=ROUND(C4*E4/100,2)", Num(1.23)},
        {"=ROUND(1.005,2)", Num(1.01)},
        {"=ROUND(-2.5,0)", Num(-3)},
        {"=ROUND(1234.5,-2)", Num(1200)},
        // Just below a half in binary, a half as 15 digits show it; just clear of a half; past 1e13.
        {"=ROUND(2.675,2)", Num(2.68)},
        {"=ROUND(-0.285,2)", Num(-0.29)},
        {"=ROUND(2.67499999,2)", Num(2.67)},
        {"=ROUND(10000000000000.5,0)", Num(10000000000001)},
        {"=ROUND(123456789012.345,2)", Num(123456789012.35)},
        {"=SUM(C4:E8)", Num(31.845)}, // a range's texts and truths are passed over
        {"=SUM(D9)", Num(61)},        // a date is its serial number
        {"=sum(C4:C6, 1, \"2\", TRUE)", Num(16)},
        {"=SUM($C$4:C$6)", Num(12)},
        {"='S2'!A1+S2!$A$2", Num(7)},
        {"=(C4) *(1+ (E6/100))", Num(10.75)},
        {"=2^3^2", Num(64)},
        {"=-2^2", Num(4)},
        {"=1+2*3-4/2", Num(5)},
        {"=--C4", Num(10)},
        {"=D7*2", Num(24)},
        {"=D8+1", Num(2)},
        {"=D9", Num(61)},
        {"=Z99", Num(0)},
        {"=Z99=\"\"", Truth(true)},
        {"=Z99=0", Truth(true)},
        {"=\"a\"&1.5&TRUE&Z99", Txt("a1.5TRUE")},
        {"=\"say \"\"hi\"\"\"", Txt("say \"hi\"")},
        {"=1/3&\"\"", Txt("0.333333333333333")},
        {"=\"abc\"<\"ABD\"", Truth(true)},
        {"=\"NR\"=D4", Truth(true)},
        {"=1<\"a\"", Truth(true)},
        {"=C4>=10", Truth(true)},
        {"=C4<>10", Truth(false)},
        {"=IF(C4>5,\"big\")", Txt("big")},
        {"=IF(C4>50,\"big\")", Truth(false)},
        {"=1e3+.5", Num(1000.5)},
        {"=C4/0", Err("#DIV/0!")},
        {"=D4*2", Err("#VALUE!")},
        {"=SUM(A1:A3,C4/0)", Err("#DIV/0!")},
        {"=IF(D4,1,2)", Err("#VALUE!")},
        {"=0^0", Err("#NUM!")},
        {"='No such sheet'!A1", Err("#REF!")},
    };
    for (const auto& c : cases) {
        EvalBook b;
        const FormulaValue got = b.Eval(c.formula, b.items);
        EXPECT_EQ(got.kind, c.value.kind) << c.formula << " " << got.text.toStdString();
        if (c.value.kind == Kind::Number)
            EXPECT_NEAR(got.number, c.value.number, 1e-9) << c.formula;
        else
            EXPECT_EQ(got, c.value) << c.formula << " gave " << got.text.toStdString();
    }
}

TEST(FormulaEvaluator, UnknownFormsAndCircularReferencesAreReportedNotZero) {
    const char* unknown[] = {"=AVERAGE(C4:C6)", "=C4:C6*2", "=C:C",   "=C4 C6", "=10%",
                             "=SUM(C4",         "=\"open",  "=ABCD1", "=IF(1)", "=ROUND(1)"};
    for (const char* formula : unknown) {
        EvalBook b;
        b.items->Cells(4, 3).SetFormula(formula);
        b.items->Cells(20, 1).SetFormula("=C4+1"); // depends on it: not computed either
        const QStringList problems = UnevaluatedFormulas(b.book);
        ASSERT_EQ(problems.size(), 2) << formula;
        EXPECT_TRUE(problems[0].startsWith("'Bill items'!C4 " + QString(formula) + ": "))
            << problems[0].toStdString();
        FormulaEvaluator eval(b.book);
        EXPECT_EQ(eval.Evaluate(*b.items, 4, 3).kind, Kind::Unknown) << formula;
    }
    EvalBook b;
    b.items->Cells(1, 1).SetFormula("=B1+1");
    b.items->Cells(1, 2).SetFormula("=S2!A1*A1");
    b.items->Cells(2, 1).SetFormula("=SUM(A1:A3)");
    FormulaEvaluator eval(b.book);
    EXPECT_EQ(eval.Evaluate(*b.items, 2, 1).kind, Kind::Unknown);
    EXPECT_EQ(eval.Evaluate(*b.items, 1, 1).kind, Kind::Unknown);
    EXPECT_TRUE(eval.Problems().join('\n').contains("circular")) << eval.Problems().join('\n').toStdString();
}

// A column of formulas is read once for its shape: each cell still reads its own cells, and words that only
// look like cells (in texts, sheet names, functions) or references that stay put are not moved with it.
TEST(FormulaEvaluator, FormulasOfOneShapeReadTheirOwnCells) {
    const char* shapes[] = {
        "=IF(RC4=\"\",\"\",IF(RC4=\"item\",ROUND(1*RC5,2),ROUND(RC3*RC5,2)))",
        "=RC3&\" at A1 \"&'Bill items'!RC4", // a cell's name in a text
        "=R4C3*2+R[-1]C5",                   // one reference fixed, one moving
        "=SUM(R4C5:RC5)",                    // a range growing by a row each time
        "=IF(RC3>1,TRUE,RC3)",
        "=ROUND(S2!R1C1/RC5,1)", // another sheet's cell
        "=RC3+A1(1)",            // a function named like a cell: not computed
    };
    for (const char* shape : shapes) {
        EvalBook b;
        for (int r = 4; r <= 9; ++r)
            b.items->Cells(r, 12).SetFormulaR1C1(shape);
        FormulaEvaluator shared(b.book);
        for (int r = 4; r <= 9; ++r) {
            FormulaEvaluator alone(b.book);
            const FormulaValue expected = alone.Evaluate(*b.items, r, 12);
            EXPECT_EQ(shared.Evaluate(*b.items, r, 12), expected)
                << shape << " row " << r << ": " << expected.text.toStdString();
        }
    }
}

// A chain of page totals, collections and a summary, the way the bill workbook links them across sheets.
TEST(FormulaEvaluator, LinksAcrossSheetsComputeInAnyOrder) {
    Workbook book;
    Worksheet* summary = book.AppendSheet("03-Summary");
    Worksheet* walls = book.AppendSheet("01-Walls");
    summary->Cells(6, 6).SetFormula("='01-Walls'!F40");
    summary->Cells(20, 6).SetFormula("=SUM(F6:F19)");
    walls->Cells(4, 6).SetValue(125.0);
    walls->Cells(6, 6).SetValue(80.0);
    walls->Cells(19, 6).SetFormulaR1C1("=SUM(R4C6:R18C6)");
    walls->Cells(25, 6).SetFormula("=R19C6");
    walls->Cells(40, 6).SetFormulaR1C1("=SUM(R25C6:R39C6)");
    FormulaEvaluator eval(book);
    EXPECT_EQ(eval.Evaluate(*summary, 20, 6), Num(205));
    EXPECT_EQ(eval.Evaluate(*walls, 25, 6), Num(205));
    EXPECT_TRUE(eval.Problems().isEmpty());

    // A chain running the other way, far deeper than the nesting followed at once, computes from its end.
    Worksheet* chain = book.AppendSheet("Chain");
    chain->Cells(3000, 1).SetValue(1.0);
    for (int r = 1; r < 3000; ++r)
        chain->Cells(r, 1).SetFormula(QString("=A%1+1").arg(r + 1));
    FormulaEvaluator again(book);
    EXPECT_EQ(again.Evaluate(*chain, 1, 1), Num(3000));
    EXPECT_EQ(again.Evaluate(*chain, 2000, 1), Num(1001));
    EXPECT_TRUE(again.Problems().isEmpty());
}

// A column of large amounts totals to the penny, where adding them one by one in doubles gains hundredths.
TEST(FormulaEvaluator, ASumOfLargeAmountsKeepsEveryPenny) {
    const struct {
        int count;
        double amount;
        const char* total;
    } cases[] = {
        {1000, 12345678901.23, "12345678901230.00"}, // one by one: ...230.29
        {5000, 1234567890.12, "6172839450600.00"},   // one by one: ...600.48
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Workbook book;
        Worksheet* sheet = book.AppendSheet("Bill");
        for (int r = 1; r <= c.count; ++r)
            sheet->Cells(r, 1).SetValue(c.amount);
        sheet->Cells(c.count + 1, 1).SetFormula(QString("=SUM(A1:A%1)").arg(c.count));
        FormulaEvaluator eval(book);
        const FormulaValue v = eval.Evaluate(*sheet, c.count + 1, 1);
        EXPECT_EQ(QString::number(v.number, 'f', 2), c.total);
    }
}

// The saved file holds each formula's value; a text over the cell limit is cut and the save says so once.
TEST(FormulaEvaluator, SavedFormulasCarryTheirValuesAndLongTextsAreCut) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    s->Cells(1, 1).SetValue(2.5);
    s->Cells(1, 2).SetValue(QString("nr"));
    s->Cells(2, 1).SetFormula("=A1*4");
    s->Cells(3, 1).SetFormula("=B1&\" each\"");
    s->Cells(4, 1).SetFormula("=A1/0");
    s->Cells(5, 1).SetFormula("=IF(B1=\"\",\"\",1)");
    s->Cells(6, 1).SetValue(QString(40000, u'x'));
    s->Cells(7, 1).SetValue(QString(32766, u'y') + QString::fromUtf8("😀"));
    testsupport::TempDir dir;
    QString why, note;
    ASSERT_TRUE(book.SaveAs(dir.file("v.xlsx"), &why, &note)) << why.toStdString();
    EXPECT_EQ(note,
              "The texts of 2 cells (the first, cell A6 of the sheet \"S\") were longer than a cell holds "
              "and were cut to 32,767 characters.");
    auto read = OpenWorkbook(dir.file("v.xlsx"), &why);
    ASSERT_TRUE(read) << why.toStdString();
    const Worksheet* r = read->Sheet("S");
    EXPECT_EQ(r->Find(2, 1)->formula, "=A1*4");
    EXPECT_EQ(r->Text(2, 1), "10");
    EXPECT_EQ(r->Text(3, 1), "nr each");
    EXPECT_EQ(r->Text(4, 1), "#DIV/0!");
    EXPECT_EQ(r->Text(5, 1), "1");
    EXPECT_EQ(r->Text(6, 1), QString(32767, u'x'));
    EXPECT_EQ(r->Text(7, 1), QString(32766, u'y')); // the pair of halves is not split

    // The same workbook saved twice is the same file but for the time it was saved.
    ASSERT_TRUE(book.SaveAs(dir.file("w.xlsx"), &why));
    const auto parts = PartsButDates(dir.file("v.xlsx"));
    EXPECT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts, PartsButDates(dir.file("w.xlsx")));
}

} // namespace
