// The number format of a bill's documents: the text file, the PDF and the printed bill each write their
// quantities, rates and amounts with one pair of separators (the user's, or "." and "," where a document in
// Windows-1252 cannot carry them); and the text file's texts that a spreadsheet would take for formulas.

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "platform/vb/Vb.h"
#include "report/DocumentNumbers.h"
#include "report/content/ColumnSteps.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

namespace {

using reportnumbers::EightBitSeparators;
using reportnumbers::Separators;

constexpr QChar kArabicDecimal(0x066B), kArabicGroup(0x066C);

TEST(DocumentNumbers, EightBitDocumentsKeepTheSeparatorsTheCodePageHas) {
    // Qt's own locale data, whatever the system has installed.
    ASSERT_EQ(QLocale("ar_EG").decimalPoint(), QString(kArabicDecimal));
    ASSERT_EQ(QLocale("ar_EG").groupSeparator(), QString(kArabicGroup));
    const struct {
        Separators user, written;
    } cases[] = {
        {{'.', ','}, {'.', ','}},
        {{',', '.'}, {',', '.'}},
        {{kArabicDecimal, kArabicGroup}, {'.', ','}},
        {{'.', QChar(0x2019)}, {'.', QChar(0x2019)}}, // a right quote is in the code page
        {{',', QChar(0x202F)}, {',', QChar(0xA0)}},   // a narrow space becomes a no-break space
        {{kArabicDecimal, '.'}, {'.', ','}},          // no group equal to the decimal separator
        {{',', QChar(0x066C)}, {',', '.'}},
    };
    for (const auto& c : cases) {
        const Separators got = EightBitSeparators(c.user.decimal, c.user.group);
        EXPECT_EQ(got, c.written) << int(c.user.decimal.unicode()) << " " << int(c.user.group.unicode());
    }
    EXPECT_TRUE(reportnumbers::EightBitDocument("Preview + Text File"));
    EXPECT_TRUE(reportnumbers::EightBitDocument("Preview + PDF File"));
    EXPECT_FALSE(reportnumbers::EightBitDocument("Preview"));
    EXPECT_FALSE(reportnumbers::EightBitDocument("Preview + CITE"));

    // The scope puts back what was in force before it, an unset pair included.
    vb::SetNumberSeparators(kArabicDecimal, kArabicGroup);
    {
        const auto scope = reportnumbers::DocumentNumberScope("Preview + PDF File");
        ASSERT_TRUE(scope);
        EXPECT_EQ(vb::FormatNumber(1234.5, "##,##0.00"), "1,234.50");
        EXPECT_FALSE(reportnumbers::DocumentNumberScope("Preview"));
    }
    EXPECT_EQ(vb::FormatNumber(1234.5, "##,##0.00"),
              QString("1") + kArabicGroup + "234" + kArabicDecimal + "50");
    vb::ResetNumberSeparators();
    const QChar system = vb::DecimalSeparator();
    {
        const vb::NumberSeparatorsScope scope(system == ',' ? '.' : ',', QChar());
        EXPECT_NE(vb::DecimalSeparator(), system);
    }
    EXPECT_EQ(vb::DecimalSeparator(), system);
}

TEST(DocumentNumbers, StoredNumbersTakeTheUsersDecimalSeparator) {
    vb::SetNumberSeparators(',', '.');
    const struct {
        QVariant stored;
        const char* shown;
    } cases[] = {
        {"2.5", "2,5"},
        {"12.50", "12,50"},
        {"-0.25", "-0,25"},
        {"2,5", "2,5"},
        {"7", "7"},
        {"1.5E3", "1,5E3"},
        {"1.2.3", "1.2.3"},
        {"v1.2", "v1.2"},
        {" 2.5 ", " 2,5 "},
        {2.5, "2,5"},
        {QString(QString("2") + kArabicDecimal + "5"), "2,5"},
        {QVariant(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colcontent::StoredNumberText(c.stored), QString::fromUtf8(c.shown))
            << c.stored.toString().toStdString();
    vb::ResetNumberSeparators();
}

// The columns read a row's texts as numbers again and again, and keep what each read as: a text in the user's
// format reads anew when the separators change, a stored number reads alike in any, and another text of the
// same characters reads as the first did.
TEST(DocumentNumbers, ColumnNumbersFollowTheSeparators) {
    const QVariant grouped(QString::fromLatin1("1.234,5"));
    const QVariant stored(QString::fromLatin1("12.5"));
    const QVariant again(QString::fromLatin1("1.234,5"));
    for (const auto& [decimal, group] :
         {std::pair(QChar(u','), QChar(u'.')), std::pair(QChar(u'.'), QChar(u',')),
          std::pair(QChar(u','), QChar(u'.'))}) {
        vb::NumberSeparatorsScope scope(decimal, group);
        for (const QVariant& v : {grouped, stored, again, grouped})
            EXPECT_EQ(colcontent::ColumnNumber(v), vb::ReadStoredNumber(v.toString()))
                << v.toString().toStdString() << " with " << QString(decimal).toStdString();
    }
    EXPECT_EQ(colcontent::ColumnNumber(QVariant(QString::fromLatin1("  "))), 0.0);
    EXPECT_EQ(colcontent::ColumnNumber(QVariant()), 0.0);
    EXPECT_EQ(colcontent::ColumnNumber(QVariant(7)), 7.0);
    EXPECT_EQ(colcontent::ColumnNumber(QVariant(qint64(1) << 40)), double(qint64(1) << 40));
    EXPECT_EQ(colcontent::ColumnNumber(QVariant(-0.0)), -0.0);
    EXPECT_FALSE(colcontent::ColumnNumber(QVariant(QString::fromLatin1("two"))));
}

// A quantity is read as ReadItemQuantity reads it, whether or not it has a mark that could group its digits.
TEST(DocumentNumbers, QuantitiesReadAsTheBillReadsThem) {
    const struct {
        QVariant quantity, actual;
        const char* units;
    } cases[] = {
        {"45", "45", "m"},    {"1,234", "1234", "m"},        {"1.234,5", "1234.5", "m"},
        {" 12 ", "12", "nr"}, {"2.5", "2.5", "m2"},          {"1,5", "", "%"},
        {2.5, 2.5, "m"},      {QVariant(), QVariant(), "m"}, {"abc", "abc", "item"},
        {"-3", "-3", "m"},    {"1,000,000", 1e6, "t"},
    };
    for (const auto& c : cases) {
        const ItemQuantityReading want =
            ReadItemQuantity(c.quantity, c.actual, QString::fromLatin1(c.units), colcontent::ColumnNumber);
        const ItemQuantityReading got =
            colcontent::ReadQuantity(c.quantity, c.actual, QString::fromLatin1(c.units));
        EXPECT_EQ(got.number, want.number) << c.quantity.toString().toStdString();
        EXPECT_EQ(got.group, want.group) << c.quantity.toString().toStdString();
        EXPECT_EQ(got.decimals, want.decimals) << c.quantity.toString().toStdString();
    }
    const struct {
        QVariant value;
        bool empty;
    } blanks[] = {{"", true},    {" ", true},        {"\t\n ", true}, {" 5", false},
                  {"5 ", false}, {QVariant(), true}, {0.0, false},    {QString(), true}};
    for (const auto& b : blanks)
        EXPECT_EQ(colcontent::IsEmptyValue(b.value), b.empty) << b.value.toString().toStdString();
}

TEST(DocumentNumbers, TextFieldsThatLookLikeFormulasStayText) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"=SUM(A1:A9)", "~'=SUM(A1:A9)~"},
        {"+44 131", "~'+44 131~"},
        {"-Credit", "~'-Credit~"},
        {"@cmd", "~'@cmd~"},
        {"\t=1", "~'\t=1~"},
        {"Brick = 2", "~Brick = 2~"},
        {"", "~ ~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colcontent::TextFieldOfText(c.text), c.field) << c.text;
}

// One priced bill run to the text file and to the PDF under a locale, with the bill's numbers stored as the
// program stores them there.
class DocumentNumbersRun : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        jet::ConnectionPtr t =
            reportfx::NewTemplate(templ, {{4, "Arial", 10, 0, false, false, false, false}});
        for (const char* s :
             {"UPDATE Levels SET LinesBefore = 0, LinesAfter = 0",
              "INSERT INTO Columns (Name, [Value]) VALUES ('2', '3'), ('3', '11'), ('4', '12'), ('5', '15'), "
              "('6', '18')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('3', 'Quantity'), "
              "('4', 'Units'), ('5', 'Rate'), ('6', 'ExtCost')"})
            testsupport::Exec(t, s);
        t->Close();
        QDir().mkpath(dir.file("Fonts"));
        for (const QString face : {"Helvetica", "Helvetica-Bold", "Times-Roman"})
            QFile::copy(testsupport::BinaryDir() + "/bin/Fonts/" + face + ".afm",
                        dir.file("Fonts/" + face + ".afm"));
    }

    void Items(QChar decimal) {
        const auto n = [&](const char* text) { return QString::fromLatin1(text).replace('.', decimal); };
        jet::ConnectionPtr b = testsupport::Open(bill);
        testsupport::Exec(b, "DELETE FROM tblMainData");
        // The second item's texts were written under a locale with a decimal point.
        const QVariantList rows[] = {{"01", "Brick wall", n("2.5"), n("1234.5"), 1234.5},
                                     {"02", "Block wall", "1.5", "20.25", 20.25},
                                     {"03", "=SUM(A1:A9)", "4", "10", 10.0}};
        for (const QVariantList& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, UID) VALUES (?, 4, ?, 'm2', ?, ?, "
                "?, ?, 0)",
                {r[0], r[1], r[2], r[2], r[3], r[4]});
        b->Close();
    }

    testsupport::DvtoolResult Report(const QString& locale, const QString& option) {
        QStringList args = {"report",
                            bill,
                            templ,
                            config,
                            "txtSectionText=1",
                            "chkIncludePrices=1",
                            "cboOutputOption=" + option,
                            "file=" + dir.file("boq.txt")};
        if (!locale.isEmpty()) args << "locale=" + locale;
        return testsupport::RunDvtool(args, dir.path());
    }
    static QByteArray Read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString PdfText() const {
        QProcess text;
        text.start("pdftotext", {"-layout", dir.file("job.pdf"), "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
};

TEST_F(DocumentNumbersRun, TheTextFileAndThePdfWriteOneFormatEach) {
    const struct {
        const char* locale; // empty: the C locale the tests run in
        QChar stored;       // the decimal separator the bill's texts were written with there
        QChar decimal, group;
    } cases[] = {
        {"", '.', '.', ','},
        {"de_DE", ',', ',', '.'},
        {"ar_EG", kArabicDecimal, '.', ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        Items(c.stored);
        const auto n = [&](const char* text) {
            return QString::fromLatin1(text)
                .replace(',', '\x01')
                .replace('.', c.decimal)
                .replace('\x01', c.group);
        };

        QFile::remove(dir.file("boq.txt"));
        testsupport::DvtoolResult r = Report(c.locale, "Preview + Text File");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString lines = QString::fromLatin1(Read(dir.file("boq.txt")));
        const auto line = [&](const char* description, const char* q, const char* rate, const char* amount) {
            return "\"" + QString(description) + "\",\"" + n(q) + "\",\"m2\",\"" + n(rate) + "\",\"" +
                   n(amount) + "\"\r\n";
        };
        EXPECT_EQ(lines, line("Brick wall", "2.5", "1234.5", "3086.25") +
                             line("Block wall", "1.5", "20.25", "30.38") +
                             line("'=SUM(A1:A9)", "4", "10", "40"));
        // The printed bill beside it writes the same.
        for (const char* shown : {"2.5", "1,234.50", "3,086.25", "1.5", "20.25"})
            EXPECT_TRUE(r.out.contains(" " + n(shown) + "\n")) << shown << "\n" << r.out.toStdString();

        r = Report(c.locale, "Preview + PDF File");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString pdf = PdfText();
        EXPECT_FALSE(pdf.contains('?')) << pdf.toStdString();
        for (const char* shown : {"2.5", "1,234.50", "3,086.25", "1.5", "20.25", "10.00", "40.00"})
            EXPECT_TRUE(pdf.contains(n(shown))) << shown << "\n" << pdf.toStdString();
        for (const char* other : {"2.5", "1.5"})
            EXPECT_FALSE(pdf.contains(QString(other).replace('.', c.decimal == '.' ? ',' : '.')))
                << pdf.toStdString();
    }
}

TEST_F(DocumentNumbersRun, APreviewAloneShowsTheUsersOwnSeparators) {
    Items(kArabicDecimal);
    const testsupport::DvtoolResult r = Report("ar_EG", "Preview");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString d(kArabicDecimal), g(kArabicGroup);
    for (const QString& shown : {"2" + d + "5", "1" + g + "234" + d + "50", "3" + g + "086" + d + "25"})
        EXPECT_TRUE(r.out.contains(" " + shown + "\n")) << shown.toStdString() << "\n" << r.out.toStdString();
}

// Quantities stored with a thousands comma, as the older spreadsheet import stored priced quantities: two
// like items of "1,234" at 2 print one line of 2,468 at 4,936.00, as each prints 1,234 on its own. The same
// text beside an actual quantity of 1.234 is a decimal comma's. A "%" item's "1,500" is priced at a hundredth
// of it: beside 15 it is 1,500 %, at 200 the 3,000.00 its amount is.
TEST_F(DocumentNumbersRun, MergedQuantitiesStoredWithAThousandsCommaKeepTheirSize) {
    jet::ConnectionPtr b = testsupport::Open(bill);
    testsupport::Exec(b, "DELETE FROM tblMainData");
    const char* rows[][6] = {{"01", "Screed", "m2", "1,234", "1234", "2"},
                             {"02", "Screed", "m2", "1,234", "1234", "2"},
                             {"03", "Other", "m2", "1,234", "1234", "2"},
                             {"04", "Lime", "m2", "1,234", "1.234", "2"},
                             {"05", "Fees", "%", "1,500", "15", "200"}};
    for (const auto& r : rows)
        testsupport::Exec(
            b,
            "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
            "[Actual Quantity], [Net Rate], NetRateVal, UID) VALUES (?, 4, ?, ?, ?, ?, ?, ?, 0)",
            {r[0], r[1], r[2], r[3], r[4], r[5], QString(r[5]).toDouble()});
    b->Close();
    const struct {
        const char* locale;
        QStringList lines;
    } cases[] = {
        {"", {"2,468", "4,936.00", "1,234", "2,468.00", "1.234", "2.47", "1,500", "3,000.00"}},
        {"de_DE", {"2.468", "4.936,00", "1.234", "2.468,00", "1,234", "2,47", "1.500", "3.000,00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const testsupport::DvtoolResult r = Report(c.locale, "Preview");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList shown = r.out.split('\n').filter(QRegularExpression("^text (11|18) "));
        QStringList texts;
        for (const QString& t : shown)
            texts << t.section(' ', 4);
        EXPECT_EQ(texts, c.lines) << r.out.toStdString();
    }
}

} // namespace
