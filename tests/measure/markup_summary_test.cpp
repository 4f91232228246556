// Markup summaries read into the markup windows' rows: the measurement number, the field rules, the file's
// encodings and line ends, and files that cannot be read.
#include "TestSupport.h"
#include "measure/MarkupSummary.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// Subject|Comments|Measurement|Meas Type|Label of each row.
Rows Listed(const QList<MarkupRow>& rows) {
    // Joining each row into one string lets a failed comparison print whole rows.
    Rows out;
    for (const MarkupRow& r : rows)
        out.push_back(
            QStringList{r.Subject, r.Comments, r.Measurement, r.MeasType, r.Label}.join('|').toStdString());
    return out;
}

Rows Parse(const QByteArray& xml, MarkupReading reading = MarkupReading::SideCasts) {
    const MarkupList list = ParseMarkupSummary(xml, reading);
    // A parse error is reported here with its text; otherwise it would look like a file without
    // markups.
    EXPECT_TRUE(list.error.isEmpty()) << list.error.toStdString();
    return Listed(list.rows);
}

// The summary of the roof, floor, apron and wall markups, with a last markup that has no measurement.
QByteArray Summary(const char* lineEnd, const QByteArray& roofComments = "slates") {
    // Six lines hold the five markups. The roof comments are put in as raw XML, so a caller has to
    // pass "&amp;" for an ampersand.
    const QList<QByteArray> lines{
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<MarkupSummary>",
        "  <Markup><Subject>Roof</Subject><Area>48.25 sq m</Area><Label> R1 </Label>",
        "    <Comments>" + roofComments + "</Comments></Markup>",
        "  <Markup><Subject>Floor</Subject><Length>2,500.75 m</Length><Label>F1</Label></Markup>",
        "  <Markup><Subject>Apron</Subject><Label>A1</Label></Markup>",
        "  <Markup><Subject>Wall</Subject><Volume>3 500 m3</Volume></Markup>",
        "  <Markup><Subject>Note</Subject><Comments>check</Comments></Markup>",
        "</MarkupSummary>"};
    return lines.join(lineEnd);
}

TEST(MarkupSummaryTest, MeasurementNumbers) {
    // A comma counts as a thousands separator when one to three digits stand before it and groups
    // of exactly three follow; otherwise the number ends there, as in "2,500,75", which gives
    // 2500. Blanks between digits are skipped, D works like e as an exponent, and an exponent
    // without digits is ignored. Text without a leading number, or a value too large for a double,
    // gives 0. Results have at most 15 significant digits and no exponent.
    const struct {
        const char* text;
        const char* number;
    } cases[] = {
        {"12.5 m", "12.5"},
        {"12.50", "12.5"},
        {"1,250.00", "1250"},
        {"2,500.75 m", "2500.75"},
        {"1,234,567", "1234567"},
        {"2,500,75", "2500"},
        {"1,25", "1"},
        {"1234,567", "1234"},
        {"12,5000", "12"},
        {"3 500 m3", "3500"},
        {"\t-4.5\n", "-4.5"},
        {"+.5", "0.5"},
        {"1.5e3 mm", "1500"},
        {"2D2", "200"},
        {"1e", "1"},
        {"", "0"},
        {"sq m", "0"},
        {"&H10", "0"},
        {"1e999", "0"},
        {"-0", "0"},
        {"0.1", "0.1"},
        {"1e20", "100000000000000000000"},
        {"1.23456789012345678", "1.23456789012346"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasurementNumber(QString::fromUtf8(c.text)), QString::fromUtf8(c.number)) << c.text;
}

TEST(MarkupSummaryTest, ListsEachMarkupSortedBySubjectWhateverTheLineEnds) {
    // Note is missing because it has neither a label nor a measurement. Apron has a label, which
    // is enough for the side cast reading.
    const Rows expected{"Apron||||A1", "Floor||2500.75|Length|F1", "Roof|slates|48.25|Area|R1",
                        "Wall||3500|Volume|"};
    EXPECT_EQ(Parse(Summary("\r\n")), expected);
    Rows amp = expected;
    amp[2] = "Roof|slates & tiles|48.25|Area|R1";
    EXPECT_EQ(Parse(Summary("\n", "slates &amp; tiles")), amp);
    // A carriage return alone is a line end too.
    EXPECT_EQ(Parse(Summary("\r", "slates &amp; tiles")), amp);
    // The dimension reading lists only measured markups.
    EXPECT_EQ(Parse(Summary("\r\n"), MarkupReading::Dimensions),
              Rows({"Floor||2500.75|Length|F1", "Roof|slates|48.25|Area|R1", "Wall||3500|Volume|"}));
}

TEST(MarkupSummaryTest, FieldRules) {
    // Attributes, a measurement before the subject, a text over several lines, a later measurement winning,
    // CDATA, other elements, a nested summary and letter case of the tag names.
    const QByteArray xml = "<Root><Page n=\"1\">"
                           "<Markup id=\"7\"><Length>4 m</Length><Subject kind=\"x\">Beam</Subject>"
                           "<Label>L1</Label><Author>Kim</Author></Markup>"
                           "<Markup><Subject>  Slab </Subject><Comments>first line\r\n  second </Comments>"
                           "<Area>10</Area><Measurement>12 m2</Measurement></Markup>"
                           "<markup><Subject>Lower case</Subject><Length>9</Length></markup>"
                           "<Markup><Subject><![CDATA[a < b]]></Subject><Length>1</Length></Markup>"
                           "<Markup><SUBJECT>Shout</SUBJECT><Volume>2</Volume></Markup>"
                           "</Page></Root>";
    // The tag names are matched by exact case: SUBJECT is ignored, leaving an empty subject that
    // sorts first, and the lower-case markup is not listed at all. The subject keeps its outer
    // blanks while the comments lose theirs. The line break inside the comments becomes one blank,
    // which with the two of the indent makes three.
    EXPECT_EQ(Parse(xml), Rows({"||2|Volume|", "  Slab |first line   second|12|Measurement|",
                                "a < b||1|Length|", "Beam||4|Length|L1"}));
    // Without the Measurement element the slab keeps its area.
    EXPECT_EQ(Parse(xml, MarkupReading::Dimensions).at(1), "  Slab |first line   second|10|Area|");
}

TEST(MarkupSummaryTest, EqualSubjectsKeepFileOrderAndCaseIsIgnored) {
    QByteArray xml = "<S>";
    for (const char* m :
         {"<Subject>wall</Subject><Label>1</Label>", "<Subject>Apron</Subject><Label>2</Label>",
          "<Subject>Wall</Subject><Label>3</Label>", "<Subject>WALL</Subject><Label>4</Label>"})
        xml += QByteArray("<Markup>") + m + "<Length>1</Length></Markup>";
    xml += "</S>";
    // The labels give the file order: 1, 3 and 4 stay in that order although their subjects differ
    // in case, so the sort must be stable as well as ignoring case.
    EXPECT_EQ(Parse(xml),
              Rows({"Apron||1|Length|2", "wall||1|Length|1", "Wall||1|Length|3", "WALL||1|Length|4"}));
}

TEST(MarkupSummaryTest, ManyMarkupsAndNone) {
    QByteArray xml = "<S>";
    for (int i = 0; i < 750; ++i)
        xml += "<Markup><Subject>S" + QByteArray::number(100000 + i) + "</Subject><Length>" +
               QByteArray::number(i) + "</Length></Markup>";
    xml += "</S>";
    const Rows rows = Parse(xml);
    ASSERT_EQ(rows.size(), 750u);
    EXPECT_EQ(rows.back(), "S100749||749|Length|");
    EXPECT_TRUE(Parse("<S><Item>1</Item></S>").empty());
    // A subject by itself is not enough to be listed, even in the side cast reading.
    EXPECT_TRUE(Parse("<S><Markup><Subject>Only</Subject></Markup></S>").empty());
}

TEST(MarkupSummaryTest, Encodings) {
    const QString text = QString::fromUtf8("<S><Markup><Subject>Café</Subject><Comments>ü 25°</Comments>"
                                           "<Length>1</Length></Markup></S>");
    const QString declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text;
    const Rows expected{"Café|ü 25°|1|Length|"};
    // These encoders write no byte order mark, so the cases with a mark put it in front by hand
    // and the plain ones test detection without it.
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const QByteArray utf16le = le(declared), utf16be = be(declared);
    EXPECT_EQ(Parse(text.toUtf8()), expected);
    EXPECT_EQ(Parse("\xEF\xBB\xBF" + text.toUtf8()), expected);
    EXPECT_EQ(Parse("\xFF\xFE" + utf16le), expected);
    EXPECT_EQ(Parse("\xFE\xFF" + utf16be), expected);
    EXPECT_EQ(Parse(utf16le), expected); // no mark: the declaration's first characters tell
    EXPECT_EQ(Parse(utf16be), expected);
    // Bytes that are not UTF-8 are Windows-1252.
    EXPECT_EQ(Parse("<S><Markup><Subject>Caf\xE9</Subject><Comments>\xFC 25\xB0</Comments>"
                    "<Length>1</Length></Markup></S>"),
              expected);
    // These bytes are printable in Windows-1252 but control codes in Latin-1, so this tells the
    // two apart.
    EXPECT_EQ(DecodeMarkupText("\x80 \x93x\x94"), QString::fromUtf8("€ “x”"));
}

TEST(MarkupSummaryTest, AFileThatCannotBeReadSaysWhyAndListsNothing) {
    testsupport::TempDir dir;
    const QString broken = dir.file("broken.xml");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The closing tag of the root is missing. The one markup is complete, yet it must not be
    // listed, because a file is taken whole or not at all.
    f.write("<S><Markup><Subject>Roof</Subject><Length>4</Length></Markup>");
    // Closed first so that the bytes are in the file before it is read through its path.
    f.close();
    const MarkupList parsed = ReadMarkupSummary(broken, MarkupReading::SideCasts);
    EXPECT_TRUE(parsed.rows.isEmpty());
    EXPECT_FALSE(parsed.error.isEmpty());

    ui::ScriptedAnswers answers;
    answers.Expect("The markup file could not be read: " + parsed.error, ui::vbOK);
    // Just the start of the message is given, as the reason for a missing file is not fixed by
    // this test.
    answers.Expect("The markup file could not be read: ", ui::vbOK);
    // LoadMarkupFile shows the reason itself and hands back an empty list, so its caller sees no
    // difference between a failed file and one without markups.
    EXPECT_TRUE(LoadMarkupFile(broken, MarkupReading::SideCasts).isEmpty());
    EXPECT_TRUE(LoadMarkupFile(dir.file("missing.xml"), MarkupReading::Dimensions).isEmpty());
    EXPECT_EQ(answers.Remaining(), 0);
}

// A device may never end: it is no file to read.
TEST(MarkupSummaryTest, ADeviceIsRefused) {
    // Reading this path to its end would not finish, so the refusal has to come before the
    // contents are read.
    const MarkupList parsed = ReadMarkupSummary("/dev/zero", MarkupReading::SideCasts);
    EXPECT_TRUE(parsed.rows.isEmpty());
    EXPECT_EQ(parsed.error, "it is not a regular file");
    ui::ScriptedAnswers answers;
    answers.Expect("The markup file could not be read: it is not a regular file", ui::vbOK);
    EXPECT_TRUE(LoadMarkupFile("/dev/zero", MarkupReading::Dimensions).isEmpty());
    EXPECT_EQ(answers.Remaining(), 0);
}

} // namespace
