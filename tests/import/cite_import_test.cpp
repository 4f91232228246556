// The CITE import: levels and codes, the record groups of a file, the rows written to a new project, and
// files refused before anything is made.

#include "CiteFixture.h"
#include "DiskFullVfs.h"
#include "DocumentSupport.h"
#include "DvtoolRunner.h"
#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "import/CiteImport.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using citefx::File;
using citefx::Record;

TEST(CiteLevel, TheFirstCharacterLessOneHeldToNoughtToFour) {
    const std::pair<const char*, const char*> cases[] = {{"1", "0"}, {"2", "1"}, {"4", "3"}, {"5", "4"},
                                                         {"9", "4"}, {"0", "0"}, {" ", "0"}, {"x", "0"}};
    for (const auto& [text, level] : cases)
        EXPECT_EQ(cite::LevelFromCite(text), level) << text;
    EXPECT_EQ(testsupport::RunDvtool({"cite-level", "5"}).out, "4\n");
}

TEST(CiteCodes, CountersMakeDottedCodesAndAnEmptyFirstCounterPrintsAsNoughtNought) {
    cite::LevelCodes codes;
    cite::IncrementLevelCode("4", codes, 1);
    EXPECT_EQ(cite::GetCode(codes, "4"), "00.010.010.010.01") << "an item before any heading";
    codes = {};
    ASSERT_EQ(cite::IncrementLevelCode("0", codes, 10), 0);
    EXPECT_EQ(cite::GetCode(codes, "0"), "01");
    cite::IncrementLevelCode("1", codes, 1);
    EXPECT_EQ(cite::GetCode(codes, "1"), "01.001");
    cite::IncrementLevelCode("4", codes, 1);
    cite::IncrementLevelCode("4", codes, 1);
    EXPECT_EQ(cite::GetCode(codes, "4"), "01.001.000.000.02");
    codes[0] = "B";
    EXPECT_EQ(cite::GetCode(codes, "0"), "B");
    cite::IncrementLevelCode("0", codes, 10);
    EXPECT_EQ(codes[0], "1") << "a code text counts as 0";
    codes[1] = "2147483647";
    EXPECT_EQ(cite::IncrementLevelCode("1", codes, 1), 6) << "counters are 32-bit";
}

// However many rows a heading has, the codes of its rows sort as text in the file's order: every code of a
// heading is padded to the width of its count.
TEST(CiteCodes, EveryCodeOfAHeadingIsPaddedToTheWidthOfItsCount) {
    const auto group = [](const char* level, const QString& description) {
        return cite::CiteGroup{level, description, description, {}, {}, {}};
    };
    const struct {
        int items;           // under the one heading
        int headings;        // level-1 headings before it
        const char* first;   // the first item's code
        const char* heading; // the first level-1 heading's code
    } cases[] = {
        {99, 1, "01.001.000.000.01", "01.001"},     {100, 1, "01.001.000.000.001", "01.001"},
        {120, 1, "01.001.000.000.001", "01.001"},   {1005, 1, "01.001.000.000.0001", "01.001"},
        {2, 1000, "01.1000.000.000.01", "01.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        std::vector<cite::CiteGroup> groups = {group("0", "Substructure")};
        for (int h = 0; h < c.headings; ++h)
            groups.push_back(group("1", QString("Heading %1").arg(h)));
        for (int i = 0; i < c.items; ++i)
            groups.push_back(group("4", QString("Item %1").arg(i)));
        groups.push_back(group("0", "Frame"));
        groups.push_back(group("4", "Column"));
        QStringList codes;
        ASSERT_EQ(cite::GroupCodes(groups, {}, &codes), 0);
        EXPECT_EQ(codes[1], c.heading);
        EXPECT_EQ(codes[qsizetype(1 + c.headings)], c.first);
        EXPECT_EQ(codes.last(), "02.000.000.000.01") << "another heading's rows keep their own width";
        QStringList sorted = codes;
        sorted.sort();
        EXPECT_EQ(sorted, codes);
    }
}

TEST(CiteParse, GroupsContinuationsPageBreaksAndTheEnd) {
    const QStringList lines = {"header",
                               " \f ",
                               Record('1', "Substructure"),
                               "",
                               Record('9', "Mason's cut"),
                               Record('9', "and pointing", "7,25", "t", "88.5      90.00"),
                               " ",
                               "\f",
                               "",
                               Record('9', "Next page", "2", "m"),
                               "",
                               "\f",
                               Record('9', "Third page", "1", "nr"),
                               "x",
                               "END OF BOQ",
                               Record('9', "after the end", "1")};
    QString why;
    QStringList notes;
    const auto groups = cite::ParseCite(lines, "f.ebq", &why, &notes);
    ASSERT_TRUE(groups) << why.toStdString();
    ASSERT_EQ(groups->size(), 4u);
    EXPECT_EQ(notes, QStringList{"Lines of text after the bill's end (line 15) that were not read: 1."});
    const cite::CiteGroup& g = (*groups)[1];
    EXPECT_EQ(g.level, "4");
    EXPECT_EQ(g.firstDescription, "Mason's cut");
    EXPECT_EQ(g.description, "Mason's cut and pointing");
    EXPECT_EQ(g.quantity, "7.25");
    EXPECT_EQ(g.units, "t");
    EXPECT_EQ(g.rate, "88.5") << "the first number of columns 82 to 91";
    EXPECT_EQ((*groups)[0].page, 1);
    EXPECT_EQ((*groups)[2].page, 2) << "the empty line after the form feed is passed over";
    EXPECT_EQ((*groups)[3].page, 3);

    // Form feeds in a row are an empty page: the records go on after them, up to the end record or the end
    // of the file. A record of the same level without its separator continues a record that has no fields
    // yet; a record of another level, or after one with fields, starts a group of its own.
    auto count = [&](const QStringList& body) {
        const auto gs = cite::ParseCite(body, "f.ebq", &why);
        return gs ? int(gs->size()) : -1;
    };
    EXPECT_EQ(count({"\f", Record('1', "A"), "", "\f", "\f", "", "\f", Record('1', "B"), "", "END OF BOQ"}),
              2);
    EXPECT_EQ(count({"\f", Record('1', "A"), "", "\f", "\f", Record('1', "B"), ""}), 2);
    EXPECT_EQ(count({"\f", Record('1', "A"), "", "see END OF BOQ here", ""}), 2);
    EXPECT_EQ(count({"\f", Record('1', "A"), Record('1', "continued"), "", "END OF BOQ"}), 1);
    EXPECT_EQ(count({"\f", Record('1', "A"), Record('2', "B"), Record('9', "C", "1", "m"),
                     Record('9', "D", "2", "m"), "END OF BOQ"}),
              4);
}

// Item references name the page an item was printed on ("01/4/A", "02/004/12"). A collection page has no
// page mark, so the items after one are on their references' pages, not on the count of marks; a heading is
// on the page of the items after it, or, with none, moved as the last reference moved the count.
TEST(CiteParse, ItemsAreOnThePagesTheirReferencesName) {
    const auto item = [](const QString& reference, const QString& description) {
        QString line = Record('9', description, "1", "m2", "10");
        line.replace(2, reference.size(), reference);
        return line;
    };
    const QStringList lines = {"\f", Record('1', "Substructure"), "", item("01/1/A", "Wall"), "", "\f",
                               item("01/2/A", "Render"), "",
                               // The section's collection page, page 3, has no mark.
                               "\f", Record('1', "Frame"), "", item("02/4/A", "Column"), "",
                               item("02/004/12", "Beam"), "", "\f", Record('2', "Roof"), "",
                               // A heading does not take the page of an item across a page mark.
                               "\f", item("02/6/A", "Slab"), "", "END OF BOQ"};
    QString why;
    const auto groups = cite::ParseCite(lines, "f.ebq", &why);
    ASSERT_TRUE(groups) << why.toStdString();
    QStringList pages;
    for (const cite::CiteGroup& g : *groups)
        pages << g.description + "@" + QString::number(g.page);
    EXPECT_EQ(pages, QStringList({"Substructure@1", "Wall@1", "Render@2", "Frame@4", "Column@4", "Beam@4",
                                  "Roof@5", "Slab@6"}));
}

// Our own file as other programs lay it out: a header without its form feed, no form feeds at all, form
// feeds at the end and no end record, or records without separators; each gives every record back. A line
// is the end record only as a line of its own: "END OF BOQ" inside a description, or a continuation that
// reads so with records after it, is text.
TEST(CiteParse, EveryRecordIsReadWhateverThePageMarks) {
    const QString indent(13, ' ');
    const QStringList header = {indent + "VER=CITE42", indent + "DEC=."};
    const QStringList records = {Record('1', "Substructure"),
                                 Record('9', "Take down END OF BOQ sign", "2", "m2", "12.50"),
                                 Record('9', "Brick wall in"),
                                 indent + "END OF BOQ",
                                 Record(' ', "pattern", "4", "m2", "9.50"), // the item's last record
                                 Record('9', "Sum", "", "item", "500.00")};
    const QStringList trailer = {indent + "END OF BOQ", indent + "QHT=2", indent + "END OF FILE", "\f"};
    const auto layout = [&](bool headerFeed, bool pageFeeds, bool separators, bool endFeeds, bool end) {
        QStringList lines = header;
        if (headerFeed) lines << "\f";
        for (qsizetype i = 0; i < records.size(); ++i) {
            lines << records[i];
            if (i == 2 || i == 3) continue; // the item's continuations
            if (separators) lines << QString(127, ' ');
            if (pageFeeds && i == 1) lines << "\f";
        }
        if (endFeeds)
            lines << "\f"
                  << "\f";
        if (end) lines += trailer;
        return lines;
    };
    const struct {
        const char* name;
        QStringList lines;
    } variants[] = {
        {"as written", layout(true, true, true, true, true)},
        {"header without its form feed", layout(false, true, true, true, true)},
        {"no form feeds", layout(false, false, true, false, true)},
        {"form feeds at the end, no end record", layout(true, true, true, true, false)},
        {"no separators", layout(true, true, false, false, true)},
        {"no trailer's END OF BOQ", layout(true, true, true, true, false) + trailer.mid(1)},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        QString why;
        const auto groups = cite::ParseCite(v.lines, "f.ebq", &why);
        ASSERT_TRUE(groups) << why.toStdString();
        QStringList read;
        for (const cite::CiteGroup& g : *groups)
            read << QStringList{g.level, g.description, g.quantity, g.units, g.rate}.join('|');
        EXPECT_EQ(read, QStringList({"0|Substructure|||", "4|Take down END OF BOQ sign|2|m2|12.50",
                                     "4|Brick wall in END OF BOQ pattern|4|m2|9.50", "4|Sum||item|500.00"}));
    }
}

// Control characters other than the layout's own are dropped from the fields, the columns after them kept,
// and counted; a record that the end of the file cuts short refuses the file naming its line.
TEST(CiteParse, ControlCharactersAreDroppedAndACutRecordRefused) {
    QString why;
    QStringList notes;
    QString wall = Record('9', "Wall", "3", "m2", "12");
    wall[17] = QChar(0);
    const auto groups = cite::ParseCite(
        {"\f", wall, QString("\t\x01"), Record('9', "Tie\x7f", "1", "nr"), ""}, "f.ebq", &why, &notes);
    ASSERT_TRUE(groups) << why.toStdString();
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[0].description, "Wall");
    EXPECT_EQ((*groups)[0].quantity, "3");
    EXPECT_EQ((*groups)[1].description, "Tie");
    EXPECT_EQ(notes, QStringList({"Control characters dropped from the file's text: 4.",
                                  "The file ends without its \"END OF BOQ\" line: it may be incomplete."}));

    const QStringList cut = {"\f", Record('1', "A"), "", Record('9', "Wall", "3", "m")};
    EXPECT_TRUE(cite::ParseCite(cut, "f.ebq", &why, nullptr, true));
    EXPECT_FALSE(cite::ParseCite(cut, "f.ebq", &why, nullptr, false));
    EXPECT_EQ(why, "The CITE file f.ebq is cut short inside its record at line 4; nothing was imported.");
}

// A number is read whole in the decimal mark the file declares, or refused: never its leading digits.
TEST(CiteParse, NumbersAreReadWhole) {
    const QChar none, point('.'), comma(',');
    const std::tuple<QString, QChar, std::optional<QString>> cases[] = {
        {"1,234.50", point, "1234.50"},
        {"1,234.50", none, "1234.50"},
        {"1.234,5", comma, "1234.5"},
        {"1.234.567", none, "1234567"},
        {"7,25", none, "7.25"},
        {"7,25", point, std::nullopt},
        {"£3.77", point, "3.77"},
        {"(12)", point, "-12"},
        {"-£1,200", point, "-1200"},
        {"£ (4.5)", point, std::nullopt},
        {"( 4.5 )", point, "-4.5"},
        {"2E+1", point, "2E+1"},
        {"1,23,456", point, std::nullopt},
        {"12m", point, std::nullopt},
        {"1.2.3", none, std::nullopt},
        {"--3", point, std::nullopt},
        {".5", point, ".5"},
        {"inc", point, "inc"},
        {"", point, ""},
    };
    for (const auto& [text, decimal, expected] : cases)
        EXPECT_EQ(cite::FieldNumber(text, decimal), expected)
            << text.toStdString() << " " << QString(decimal).toStdString();

    // The declared mark governs the file; a field that is no number is refused naming line and field.
    QString why;
    const QString indent(13, ' ');
    auto groups = cite::ParseCite({indent + "DEC=,", "\f", Record('9', "Wall", "1.234,5", "m2", "£3,77"), ""},
                                  "f.ebq", &why);
    ASSERT_TRUE(groups) << why.toStdString();
    EXPECT_EQ((*groups)[0].quantity, "1234.5");
    EXPECT_EQ((*groups)[0].rate, "3.77");
    // A number in the mark the file does not declare is read in that mark, and its line named.
    QStringList notes;
    groups = cite::ParseCite({indent + "DEC=.", "\f", Record('9', "Wall", "7,25", "m2", "1,500"), "",
                              Record('9', "Tie", "1.234,5", "nr"), "", "END OF BOQ"},
                             "f.ebq", &why, &notes);
    ASSERT_TRUE(groups) << why.toStdString();
    EXPECT_EQ((*groups)[0].quantity, "7.25");
    EXPECT_EQ((*groups)[0].rate, "1500") << "grouped in the declared mark";
    EXPECT_EQ((*groups)[1].quantity, "1234.5");
    EXPECT_EQ(notes,
              QStringList{"Numbers written with the decimal mark the file does not declare (\"DEC=.\"):\n"
                          "line 3: the quantity \"7,25\" read as 7.25\n"
                          "line 5: the quantity \"1.234,5\" read as 1234.5"});
    EXPECT_FALSE(cite::ParseCite({"\f", Record('9', "Wall", "1", "m2", "12.5.0"), ""}, "f.ebq", &why));
    EXPECT_EQ(why, "The CITE file f.ebq, line 2: the rate \"12.5.0\" is not a number; nothing was imported.");
}

// Other programs' files as they lay them out: a title starting with a digit before the header's form feed,
// a stray CR in a file of CR LF lines. Each reads as written.
TEST(CiteFile, TitlesAndStrayCarriageReturnsReadAsWritten) {
    testsupport::TempDir dir;
    const QString indent(13, ' ');
    QString wall = Record('9', "Wall", "1,500", "m2", "150.80");
    wall[63] = '\r'; // the blank column after the description
    const QByteArray bytes = (QStringList{"2024/117 Extension to school", "3 Bridge Street", indent + "DEC=.",
                                          "\f", Record('1', "Substructure"), "", wall, "", "END OF BOQ"}
                                  .join("\r\n") +
                              "\r\n")
                                 .toLatin1();
    citefx::Write(dir.file("f.ebq"), bytes);
    QString why;
    QStringList notes;
    const auto groups = cite::ReadCiteFile(dir.file("f.ebq"), &why, &notes);
    ASSERT_TRUE(groups) << why.toStdString();
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[0].description, "Substructure");
    EXPECT_EQ((*groups)[0].page, 1);
    EXPECT_EQ((*groups)[1].quantity, "1500") << "the declared decimal point";
    EXPECT_EQ((*groups)[1].rate, "150.80");
    // The record the CR cut is read whole, named with its money.
    EXPECT_EQ(notes,
              QStringList({"Line breaks inside records, dropped (each record read whole):\nline 7: "
                           "\"Wall\": read whole as 1500 m2 \u00d7 150.80 = 226,200.00, its first line "
                           "alone no quantity \u00d7 no rate = 0.00 (-226,200.00)",
                           "Control characters dropped from the file's text: 1."}));
    // Without a form feed the header ends at the first line in a record's shape.
    const auto titled =
        cite::ParseCite({"2024/117 Extension to school", indent + "DEC=,", Record('1', "Substructure"), "",
                         Record('9', "Wall", "1,5", "m2"), "", "END OF BOQ"},
                        "f.ebq", &why);
    ASSERT_TRUE(titled) << why.toStdString();
    ASSERT_EQ(titled->size(), 2u);
    EXPECT_EQ((*titled)[1].quantity, "1.5");
    // With neither, at the first line that starts with a digit.
    QString packed = Record('9', "Wall", "3", "m2");
    packed.replace(1, 12, "A/1/A/123456");
    const auto bare = cite::ParseCite({"BILL", packed, "", "END OF BOQ"}, "f.ebq", &why);
    ASSERT_TRUE(bare) << why.toStdString();
    ASSERT_EQ(bare->size(), 1u);
    EXPECT_EQ((*bare)[0].quantity, "3");
}

// A record out of its columns (a line set 40 columns late, a rate that runs on for a megabyte) or a quantity
// with digits that is no number: the file is refused naming the line, never read as an item priced at 0.
TEST(CiteParse, FieldsAreBoundedByTheirColumns) {
    const QString late = QString(40, ' ') +
                         Record('9', "Brick wall in cement mortar to the east elevation", "3", "m2", "12.50");
    const std::pair<QString, QString> refused[] = {
        {late, "line 3: the quantity \"in cement m\" runs past its columns into the text beside it"},
        {Record('9', "Wall", "3", "m2", "12.50" + QString(1 << 20, 'x')),
         "line 3: the rate \"12.50xxxxx\" runs past its columns into the text beside it"},
        {Record('9', "Wall", "3 m", "m2", "12.50"), "line 3: the quantity \"3 m\" is not a number"},
    };
    for (const auto& [line, named] : refused) {
        QString why;
        EXPECT_FALSE(cite::ParseCite({"\f", Record('1', "Heading"), line, "", "END OF BOQ"}, "f.ebq", &why));
        EXPECT_TRUE(why.contains(named)) << why.toStdString();
    }
    // A word for a rate ("inc") and other programs' columns after the rate's stay as they are.
    QString why;
    const auto groups = cite::ParseCite(
        {"\f", Record('9', "Wall", "3", "m2", "inc"), "",
         Record('9', "Tie", "2", "nr", "12.50     " + QString(20, ' ') + "25.00"), "", "END OF BOQ"},
        "f.ebq", &why);
    ASSERT_TRUE(groups) << why.toStdString();
    EXPECT_EQ((*groups)[0].rate, "inc");
    EXPECT_EQ((*groups)[1].rate, "12.50");
}

// A hand edit leaves a lone LF or CR in a file of CR LF lines. Typed into a record, at any column, it is
// dropped and the record read whole, its line and column named; in the place of a blank column it stays
// there as a control character; before a record or after its end it ends the line. No item loses its
// quantity or rate.
TEST(CiteFile, ALoneLineBreakNeverCostsARecordItsFields) {
    testsupport::TempDir dir;
    const QString wall = Record('9', "Brick wall in cement mortar", "12.5", "m2", "52.75");
    const QStringList body = {
        Record('1', "Substructure"), "", wall, "", Record('9', "Render", "3", "m2", "10"), ""};
    const auto read = [&](const QStringList& lines, QStringList* notes) {
        citefx::Write(dir.file("f.ebq"), File(lines));
        QString why;
        auto groups = cite::ReadCiteFile(dir.file("f.ebq"), &why, notes);
        EXPECT_TRUE(groups) << why.toStdString();
        QStringList out;
        for (const cite::CiteGroup& g : groups.value_or(std::vector<cite::CiteGroup>{}))
            out << QStringList{g.level, g.description, g.quantity, g.units, g.rate, QString::number(g.page)}
                       .join('|');
        return out;
    };
    const QStringList expected = read(body, nullptr);
    ASSERT_EQ(expected.size(), 3);
    ASSERT_EQ(expected[1], "4|Brick wall in cement mortar|12.5|m2|52.75|1");
    for (const QChar stray : {QChar('\n'), QChar('\r')}) {
        for (const int column : {1, 2, 5, 13, 14, 30, 63, 64, 65, 70, 73, 75, 76, 77, 79, 82, 84, 86, 87}) {
            SCOPED_TRACE((stray == '\n' ? "LF before column " : "CR before column ") +
                         std::to_string(column));
            QStringList lines = body;
            lines[2].insert(column - 1, stray);
            QStringList notes;
            EXPECT_EQ(read(lines, &notes), expected);
            EXPECT_PRED2([](const QString& note, const QString& lead) { return note.startsWith(lead); },
                         notes.value(0),
                         column == 1 || column == 87
                             ? QString("Lone line breaks read as the end of a line (a record, a page mark or "
                                       "the end follows them):\nline 7")
                             : QString("Line breaks inside records, dropped (each record read whole):\n"
                                       "line 6 (column %1)")
                                   .arg(column));
        }
    }
    // In the place of the blank column before the quantity it is a control character of the record.
    QStringList replaced = body;
    replaced[2][63] = '\n';
    QStringList notes;
    EXPECT_EQ(read(replaced, &notes), expected);
    EXPECT_EQ(notes,
              QStringList({"Line breaks inside records, dropped (each record read whole):\nline 6: \"Brick "
                           "wall in cement mortar\": read whole as 12.5 m2 \u00d7 52.75 = 659.38, its "
                           "first line alone no quantity \u00d7 no rate = 0.00 (-659.38)",
                           "Control characters dropped from the file's text: 1."}));
    // A record written after it, or a blank record: it ends the line.
    QStringList joined = body;
    joined[2] += "\n" + QString(127, ' ') + "\n" + Record('9', "Tie", "2", "nr", "1.50");
    const QStringList back = read(joined, &notes);
    EXPECT_EQ(back.mid(0, 2), expected.mid(0, 2));
    EXPECT_EQ(back.value(2), "4|Tie|2|nr|1.50|1");
    EXPECT_EQ(back.mid(3), expected.mid(2));
    EXPECT_EQ(notes.value(0), "Lone line breaks read as the end of a line (a record, a page mark or the end "
                              "follows them):\nline 7\nline 8");
}

// Files whose lines end in LF or CR alone, or our own CR LF form with a CR LF typed into a field: a record
// that a break cuts is read whole and named, whatever the break and the line ends, except two characters
// cut from a trimmed record by the file's own line end: they read as the separator, and are named. A footer
// that does not complete the record before it, and a number alone after a separator, are not read, and
// named.
TEST(CiteFile, ARecordALineBreakCutIsReadWholeWhateverTheLineEnds) {
    testsupport::TempDir dir;
    const QStringList body = {Record('1', "Substructure"),
                              "",
                              Record('9', "Render", "3", "m2", "6.25"),
                              "",
                              Record('9', "Brick wall in cement mortar", "12.5", "m2", "52.75"),
                              ""};
    const auto read = [&](const QStringList& lines, const QString& end, QStringList* notes, QString* why) {
        QByteArray bytes = File(lines);
        bytes.replace("\r\n", end.toLatin1());
        citefx::Write(dir.file("f.ebq"), bytes);
        const auto groups = cite::ReadCiteFile(dir.file("f.ebq"), why, notes);
        QStringList out;
        for (const cite::CiteGroup& g : groups.value_or(std::vector<cite::CiteGroup>{}))
            out << QStringList{g.level, g.description, g.quantity, g.units, g.rate}.join('|');
        return out;
    };
    QString why;
    const QStringList expected = read(body, "\r\n", nullptr, &why);
    ASSERT_EQ(expected.size(), 3) << why.toStdString();
    const struct {
        int line, column;
    } cuts[] = {{6, 84} /* 6.|25 */, {6, 85} /* 6.2|5 */,           {8, 73} /* 1|2.5 */,
                {8, 78} /* m|2 */,   {8, 30} /* the description */, {6, 65} /* before the quantity */};
    // The rate as cut, and the money it takes from the item.
    const QMap<int, std::pair<QString, QString>> asCut = {{84, {"6. = 18.00", "+0.75"}},
                                                          {85, {"6.2 = 18.60", "+0.15"}}};
    for (const QString end : {"\r\n", "\n", "\r"})
        for (const QString typed : {"\r\n", "\n", "\r"})
            for (const auto& cut : cuts)
                for (const bool paddedRest : {false, true}) {
                    SCOPED_TRACE(QString("%1 lines, %2 typed at line %3 column %4%5")
                                     .arg(end.toLatin1().toHex(), typed.toLatin1().toHex())
                                     .arg(cut.line)
                                     .arg(cut.column)
                                     .arg(paddedRest ? ", the rest padded" : "")
                                     .toStdString());
                    QStringList lines = body;
                    lines[cut.line - 4].insert(cut.column - 1, typed);
                    // The rest padded with blanks to a record's width.
                    if (paddedRest)
                        lines[cut.line - 4] = lines[cut.line - 4].leftJustified(128 + typed.size());
                    QStringList notes;
                    // Two digits cut from a rate read as a separator unless the break is a lone one in a file
                    // of CR LF lines: the rate stays as cut, and the line is named with the item and its
                    // money.
                    if (cut.column >= 84 && (end != "\r\n" || typed == "\r\n")) {
                        QStringList separated = expected;
                        separated[1] = "4|Render|3|m2|" + body[2].mid(81, cut.column - 82);
                        EXPECT_EQ(read(lines, end, &notes, &why), separated) << why.toStdString();
                        EXPECT_EQ(
                            notes.value(0),
                            QString(
                                "Lines read as they stand, though a line break may have cut them from the "
                                "record before (check that record's figures):\nline 7: \"%1\" after "
                                "\"Render\" (line 6): read as 3 m2 \u00d7 %2, as its rest 3 m2 \u00d7 "
                                "6.25 = 18.75 (%3)")
                                .arg(body[2].mid(cut.column - 1), asCut[cut.column].first,
                                     asCut[cut.column].second));
                        continue;
                    }
                    EXPECT_EQ(read(lines, end, &notes, &why), expected) << why.toStdString();
                    EXPECT_TRUE(notes.value(0).startsWith(QString("Line breaks inside records, dropped (each "
                                                                  "record read whole):\nline %1 (column %2)")
                                                              .arg(cut.line)
                                                              .arg(cut.column)))
                        << notes.value(0).toStdString();
                }
    for (const QString end : {"\r\n", "\n"}) {
        // Text out of a record's columns right after an item is not its rest: the item keeps its money and
        // the line is named.
        QStringList lines = body;
        lines.insert(3, "Page 2 of 10");
        QStringList notes;
        EXPECT_EQ(read(lines, end, &notes, &why), expected) << why.toStdString();
        EXPECT_EQ(
            notes,
            QStringList{
                "Lines out of a record's columns after a record, not read:\nline 7: \"Page 2 of 10\" after "
                "\"Render\" (line 6)"});
        // A number alone where a record should start.
        lines = body;
        lines.insert(4, "25");
        notes.clear();
        EXPECT_EQ(read(lines, end, &notes, &why), expected);
        EXPECT_EQ(notes,
                  QStringList{"Numbers alone where a record should start, not read:\nline 8: \"25\" after "
                              "\"Render\" (line 6): read as 3 m2 \u00d7 6.25 = 18.75, as its rest 3 m2 "
                              "\u00d7 6.2525 = 18.76 (+0.01)"});
    }
}

// The bill's own file sorted by its sections opens with the report heading (the header's QSN=) and the
// section, and writes the bill's levels from 3: its rows read back at their levels. Another file reads each
// level digit less one.
TEST(CiteParse, LevelsOfTheBillsOwnFileReadBackAsTheyWere) {
    const QString indent(13, ' ');
    const QStringList body = {"\f", Record('1', "Main Works"),
                              "",   Record('2', "Groundworks"),
                              "",   Record('3', "Substructure"),
                              "",   Record('5', "Trenches"),
                              "",   Record('7', "Note to the trenches"),
                              "",   Record('9', "Wall", "3", "m2"),
                              "",   "END OF BOQ"};
    const auto levels = [](const std::optional<std::vector<cite::CiteGroup>>& groups) {
        QStringList out;
        for (const cite::CiteGroup& g : *groups)
            out << g.level;
        return out;
    };
    QString why;
    const auto own = cite::ParseCite(QStringList{indent + "QSN=Main Works"} + body, "f.ebq", &why);
    ASSERT_TRUE(own) << why.toStdString();
    EXPECT_EQ(levels(own), QStringList({"0", "0", "0", "2", "4", "4"}));
    const auto other = cite::ParseCite(QStringList{indent + "QSN=Other"} + body, "f.ebq", &why);
    ASSERT_TRUE(other) << why.toStdString();
    EXPECT_EQ(levels(other), QStringList({"0", "1", "2", "4", "4", "4"}));

    // A peer's file that opens with its report heading, not followed by a heading marked 2, reads each
    // digit less 1, the levels named; our own file with an empty report heading reads framed, unnamed.
    const struct {
        const char* name;
        QString heading;
        QStringList records;
        QStringList levels;
        bool named;
    } files[] = {
        {"peer's, 1 then 3",
         "Main Works",
         {Record('1', "Main Works"), Record('3', "SUBSTRUCTURE"), Record('9', "Wall", "3", "m2")},
         {"0", "2", "4"},
         true},
        {"peer's, 2, 3, 5",
         "Main Works",
         {Record('2', "Main Works"), Record('3', "SUBSTRUCTURE"), Record('5', "Trenches"),
          Record('9', "Wall", "3", "m2")},
         {"1", "2", "4", "4"},
         true},
        {"own, empty report heading",
         "",
         {"1" + QString(12, ' '), Record('2', "Groundworks"), Record('3', "Substructure"),
          Record('9', "Wall", "3", "m2")},
         {"0", "0", "0", "4"},
         false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        QStringList lines = {indent + "QSN=" + f.heading, "\f"};
        for (const QString& record : f.records)
            lines << record << "";
        QStringList notes;
        const auto groups = cite::ParseCite(lines << "END OF BOQ", "f.ebq", &why, &notes);
        ASSERT_TRUE(groups) << why.toStdString();
        EXPECT_EQ(levels(groups), f.levels);
        EXPECT_EQ(notes.join('\n').contains("each level digit is read less 1"), f.named)
            << notes.join('\n').toStdString();
    }
}

// This program's writer puts the rate at column 82; other writers leave 82 to 90 blank and use 91 to 95.
TEST(CiteParse, TheRateIsReadFromEitherLayout) {
    const std::pair<QString, const char*> cases[] = {{"12.5", "12.5"},
                                                     {"12.5     99.00", "12.5"},
                                                     {QString(9, ' ') + "37.25", "37.25"},
                                                     {QString(9, ' ') + "37.25999", "37.25999"},
                                                     {"£ 12.50", "12.50"},
                                                     {QString(9, ' '), ""}};
    for (const auto& [rate, expected] : cases) {
        QString why;
        const auto groups =
            cite::ParseCite({"\f", Record('9', "Wall", "3", "m2", rate), "", "END OF BOQ"}, "f.ebq", &why);
        ASSERT_TRUE(groups) << why.toStdString();
        EXPECT_EQ((*groups)[0].rate, expected) << rate.toStdString();
    }
}

// An infinity or NaN would stop the bill's calculation check: the file is refused naming the line.
TEST(CiteParse, InfinitiesAndNaNsAreRefusedWithTheirLine) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"1e309", "", "the quantity \"1e309\""},
        {"nan", "", "the quantity \"nan\""},
        {"2", "1e309", "the rate \"1e309\""},
        {"2", "NaN", "the rate \"NaN\""},
    };
    for (const auto& [quantity, rate, named] : cases) {
        QString why;
        EXPECT_FALSE(cite::ParseCite({"\f", Record('1', "Heading"), "", Record('9', "Wall"),
                                      Record('9', "continued", quantity, "m2", rate), "", "END OF BOQ"},
                                     "f.ebq", &why));
        EXPECT_EQ(
            why,
            QString("The CITE file f.ebq, line 5: %1 is not a number; nothing was imported.").arg(named));
    }
}

// A device or a named pipe is no file to read (a pipe would wait for a writer without end); a file past the
// limit is refused by its size before it is read.
TEST(CiteFile, ADeviceAPipeOrAnOverLargeFileIsRefusedWithItsReason) {
    testsupport::TempDir dir;
    QFile big(dir.file("big.ebq"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize((128 << 20) + 1)); // sparse: no disk is used
    big.close();
    const QString pipe = dir.file("pipe.ebq");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::pair<QString, QString> cases[] = {
        {"/dev/zero", "it is not a regular file"},
        {pipe, "it is not a regular file"},
        {dir.file("big.ebq"), "it is larger than 128 MB"},
    };
    for (const auto& [path, reason] : cases) {
        QString why;
        EXPECT_FALSE(cite::ReadCiteFile(path, &why));
        EXPECT_EQ(why, "The CITE file " + path + " cannot be read: " + reason + ".");
    }
}

// The program's own file of a 100,000-item bill is 38.8 MB: one of 40 MB reads.
TEST(CiteFile, AFileOfTheLargestBillReads) {
    testsupport::TempDir dir;
    const QString record = citefx::Record('1', "Excavate trench for foundations not exceeding 2 m deep",
                                          "125.00", "m3", "12.50");
    const int count = int((40 << 20) / (record.size() + 4)) + 1; // each item a record and a blank line
    QStringList body;
    body.reserve(2 * count);
    for (int i = 0; i < count; ++i)
        body << record << QString();
    const QString path = dir.file("large.ebq");
    citefx::Write(path, citefx::File(body));
    ASSERT_GT(QFileInfo(path).size(), 40 << 20);
    QString why;
    const auto groups = cite::ReadCiteFile(path, &why);
    ASSERT_TRUE(groups) << why.toStdString();
    EXPECT_EQ(groups->size(), size_t(count));
}

struct CiteImportTest : ::testing::Test {
    citefx::Project project;

    std::vector<cite::ImportedRow> Import(const QByteArray& bytes, const jet::ConnectionPtr& library = {},
                                          int expectRc = 0) {
        const QString path = project.dir.file("bill.ebq");
        citefx::Write(path, bytes);
        QString why;
        const auto groups = cite::ReadCiteFile(path, &why);
        EXPECT_TRUE(groups) << why.toStdString();
        std::vector<cite::ImportedRow> rows;
        if (groups) {
            EXPECT_EQ(cite::ImportCite(*groups, library, &rows, &why), expectRc) << why.toStdString();
        }
        return rows;
    }
};

TEST_F(CiteImportTest, GroupsMadeElsewhereMeetTheSameRefusalOfInfinities) {
    for (const auto& [quantity, rate] : {std::pair{"1e309", "1"}, std::pair{"1", "-inf"}}) {
        cite::CiteGroup g{"4", "Wall", "Wall", quantity, "m2", rate};
        QString why;
        EXPECT_EQ(cite::ImportCite({g}, {}, nullptr, &why), 13) << quantity;
        EXPECT_TRUE(why.contains("is not a number")) << why.toStdString();
    }
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblMainData"), QStringList{"0"});
}

TEST_F(CiteImportTest, HeadingsTakeCountersOrTheLibrarysCode) {
    jet::ConnectionPtr library;
    clsDBManagement cDBM;
    cDBM.CreateDescLibrary(project.dir.file("lib.dvl"));
    ASSERT_EQ(OpenConnection(library, project.dir.file("lib.dvl"), {}), 0);
    for (const char* row : {"'K',0,'Frame'", "'Q',1,'Substructure'"})
        ASSERT_EQ(library->Execute(QString("INSERT INTO tblMainData ([Primary Code],[Level],[Description]) "
                                           "VALUES (%1)")
                                       .arg(row)),
                  0);
    const auto rows = Import(File({Record('1', "Substructure"), "", Record('4', "Walls"), "",
                                   Record('9', "Brick wall", "10", "m2"), "", Record('1', "Frame"), "",
                                   Record('9', "Columns", "3", "nr"), ""}),
                             library);
    QStringList codes;
    for (const auto& r : rows)
        codes << r.code + " " + QString::number(r.level);
    EXPECT_EQ(codes,
              QStringList({"01 0", "01.000.000.001 3", "01.000.000.001.01 4", "K 0", "K.000.000.000.01 4"}));
    EXPECT_EQ(project.Rows("SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"),
              QStringList({"01", "01.000.000.001", "01.000.000.001.01", "K", "K.000.000.000.01"}));
}

TEST_F(CiteImportTest, AnItemStoresItsQuantityDimensionRowAndPluggedRate) {
    const QByteArray file =
        File({Record('1', "Heading"), "", "\f", Record('9', "Filler", "1", "nr"), "", "\f", "",
              Record('9', "Mason's cut"),
              Record('9', QString("and %1pointing%2").arg(QChar(0x93), QChar(0x94)), "7,25", "t", "88.5"), "",
              Record('9', "Edge", "1,234.50", "m'", "12,5"), "", Record('9', "Sum", "", "item", "500.00"), "",
              Record('9', "Overheads", "10", "%", "2000"), ""});
    const auto rows = Import(file);
    ASSERT_EQ(rows.size(), 6u);
    const qint32 id = rows[2].itemId;
    EXPECT_EQ(
        project.Rows(QString("SELECT Level, Description, Quantity, [Actual Quantity], Units, [Net Rate], "
                             "NetRateVal, Page FROM tblMainData WHERE ItemID = %1")
                         .arg(id)),
        QStringList{QString::fromUtf8("4|Mason's cut and \u201Cpointing\u201D|7.25|7.25|t|88.5|88.5|0003")});
    EXPECT_EQ(project.Rows(QString("SELECT A, B, C, TimesIn, TimesInVal, OrderNo FROM tblCalculations WHERE "
                                   "ItemID = %1")
                               .arg(id)),
              QStringList{"1|1|1|7.25|7.25|1"});
    EXPECT_EQ(project.Rows(QString("SELECT BuyRate, ResID FROM tblRates WHERE BillID = %1").arg(id)),
              QStringList{QString("88.5|%1").arg(id + 15000)});
    // A grouped quantity is read whole (a unit the table lacks keeps the places the file shows); units keep
    // their quote.
    const qint32 edge = rows[3].itemId;
    EXPECT_EQ(project.Rows(QString("SELECT Units, Quantity FROM tblMainData WHERE ItemID = %1").arg(edge)),
              QStringList{"m'|1234.5"});
    EXPECT_EQ(
        project.Rows(QString("SELECT TimesIn, TimesInVal FROM tblCalculations WHERE ItemID = %1").arg(edge)),
        QStringList{"1234.50|1234.5"});
    // An item priced without a quantity keeps its unit and rate, and has no dimension row.
    EXPECT_EQ(project.Rows(QString("SELECT Level, Quantity, Units, [Net Rate], NetRateVal FROM tblMainData "
                                   "WHERE ItemID = %1")
                               .arg(rows[4].itemId)),
              QStringList{"4|<null>|item|500.00|500"});
    // A "%" item is priced at a hundredth of its quantity.
    EXPECT_EQ(project.Rows(QString("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = %1")
                               .arg(rows[5].itemId)),
              QStringList{"10|0.1"});
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblCalculations"), QStringList{"4"});
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblRates"), QStringList{"4"});
}

// A unit the units table lacks keeps the places the file's quantities show, and joins the table so; a
// quantity the table's places do round is named with the money it moved.
TEST_F(CiteImportTest, UnitPlacesKeepTheFilesQuantitiesOrNameTheRounding) {
    const QString path = project.dir.file("bill.ebq");
    citefx::Write(path, File({Record('9', "Dispose of spoil", "2.5", "tonne", "196"), "",
                              Record('9', "Bitumen", "0.125", "tonne", "80"), "",
                              Record('9', "Screed", "12.5", "m2", "12.50"), "",
                              Record('9', "Render", "3.25", "m2", "10"), ""}));
    QString why;
    const auto groups = cite::ReadCiteFile(path, &why);
    ASSERT_TRUE(groups) << why.toStdString();
    QStringList notes;
    ASSERT_EQ(cite::ImportCite(*groups, {}, nullptr, &why, &notes), 0) << why.toStdString();
    EXPECT_EQ(project.Rows("SELECT Quantity, Units FROM tblMainData ORDER BY ItemID"),
              QStringList({"2.5|tonne", "0.125|tonne", "13|m2", "3|m2"}));
    EXPECT_EQ(notes,
              QStringList({QString::fromUtf8("Quantities rounded to their unit's decimal places (the money "
                                             "moved):\nline 8 \"Screed\": 12.5 m2 \u2192 13 m2 (+6.25)\n"
                                             "line 10 \"Render\": 3.25 m2 \u2192 3 m2 (-2.50)\n"
                                             "The rounding moved the bill's total by +3.75"),
                           "Units added to the units table: tonne (3 decimal places)."}));
    EXPECT_EQ(testsupport::Rows(ConfigConnection, "SELECT DP FROM tblUnits WHERE Units = 'tonne'"),
              QStringList{"3"});
}

// Other programs write a lump sum's "Item" or "Sum" in the quantity field: the record comes in as an item
// priced without a quantity (with the unit "item" when it has a rate and no unit), and the notes give the
// money of their rates, which the bill's total leaves out; with neither unit nor rate it is named as the
// row it becomes at its level.
TEST_F(CiteImportTest, AQuantityThatIsAWordIsNoQuantityAndItsMoneyIsNamed) {
    const QString path = project.dir.file("bill.ebq");
    citefx::Write(
        path,
        File({Record('1', "Preliminaries"), "", Record('9', "Insurances", "Item", "item", "1500"), "",
              Record('9', "Site security", "Sum", "", "2,500.00"), "", Record('9', "Attendance", "Item"), "",
              Record('4', "Temporary works", "Sum"), "", Record('9', "Brick wall", "10", "m2", "20"), ""}));
    QString why;
    QStringList notes;
    const auto groups = cite::ReadCiteFile(path, &why, &notes);
    ASSERT_TRUE(groups) << why.toStdString();
    EXPECT_EQ(notes,
              QStringList({"Quantities that are words, read as no quantity:\n"
                           "line 6: \"Item\", an item priced without a quantity\n"
                           "line 8: \"Sum\", an item priced without a quantity, its unit \"item\"\n"
                           "line 10: \"Item\", an item without a quantity, unit or rate\n"
                           "line 12: \"Sum\", a heading at level 3 (it has neither unit nor rate)",
                           "The lump sums among them are imported as items without a quantity, so their "
                           "rates (4,000.00 in all) are not in the bill's total."}));
    ASSERT_EQ(cite::ImportCite(*groups, {}, nullptr, &why), 0) << why.toStdString();
    EXPECT_EQ(
        project.Rows("SELECT Level, Description, Quantity, Units, [Net Rate], NetRateVal FROM tblMainData "
                     "ORDER BY ItemID"),
        QStringList({"0|Preliminaries|<null>|<null>|<null>|<null>", "4|Insurances|<null>|item|1500|1500",
                     "4|Site security|<null>|item|2500.00|2500", "4|Attendance|<null>|<null>|<null>|<null>",
                     "3|Temporary works|<null>|<null>|<null>|<null>", "4|Brick wall|10|m2|20|20"}));
    EXPECT_EQ(project.Rows("SELECT BuyRate FROM tblRates ORDER BY BillID"),
              QStringList({"1500", "2500", "20"}));
    // One lump sum: its rate.
    citefx::Write(path, File({Record('9', "Insurances", "Item", "item", "1500"), ""}));
    notes.clear();
    ASSERT_TRUE(cite::ReadCiteFile(path, &why, &notes)) << why.toStdString();
    EXPECT_EQ(notes.value(1),
              "The lump sum among them is imported as an item without a quantity, so its rate "
              "(1,500.00) is not in the bill's total.");
}

// Fifteen quantities that their unit's places round: ten named with the money each moved, then the money of
// the other five and the total, each the difference of the items' amounts as the bill adds them.
TEST_F(CiteImportTest, TheRoundingNoteGivesTheMoneyOfEveryLineAndTheTotal) {
    QStringList body;
    double rest = 0, total = 0;
    for (int i = 0; i < 15; ++i) {
        const double quantity = 2.25 + i, rate = 10.125 + i;
        body << Record('9', QString("Screed %1").arg(i), QString::number(quantity), "m2",
                       QString::number(rate))
             << "";
        const double moved =
            itemamount::ItemAmount(std::round(quantity), rate) - itemamount::ItemAmount(quantity, rate);
        total += moved;
        if (i >= 10) rest += moved;
    }
    const QString path = project.dir.file("bill.ebq");
    citefx::Write(path, File(body));
    QString why;
    const auto groups = cite::ReadCiteFile(path, &why);
    ASSERT_TRUE(groups) << why.toStdString();
    QStringList notes;
    ASSERT_EQ(cite::ImportCite(*groups, {}, nullptr, &why, &notes), 0) << why.toStdString();
    ASSERT_FALSE(notes.isEmpty());
    const QStringList lines = notes[0].split('\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[1], QString::fromUtf8("line 4 \"Screed 0\": 2.25 m2 \u2192 2 m2 (-2.53)"));
    EXPECT_EQ(lines[11], QString("and 5 more (%1)").arg(itemamount::MovedText(rest)));
    EXPECT_EQ(lines[12], "The rounding moved the bill's total by " + itemamount::MovedText(total));
    // The total is what the bill's money moved.
    double stored = 0, read = 0;
    for (const QString& row : project.Rows("SELECT [Actual Quantity], NetRateVal FROM tblMainData"))
        stored +=
            itemamount::ItemAmount(row.section('|', 0, 0).toDouble(), row.section('|', 1, 1).toDouble());
    for (const cite::CiteGroup& g : *groups)
        read += itemamount::ItemAmount(g.quantity.toDouble(), g.rate.toDouble());
    EXPECT_EQ(itemamount::MovedText(stored - read), itemamount::MovedText(total));
}

TEST_F(CiteImportTest, ARefusedStatementLeavesTheProjectEmpty) {
    ASSERT_EQ(project.con()->Execute("DROP TABLE tblCalculations"), 0);
    Import(File({Record('1', "Heading"), "", Record('9', "Item", "2", "m"), ""}), {}, jet::kErrNoTable);
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblMainData"), QStringList{"0"});
}

TEST(CiteDvtool, ImportsIntoANewProjectOrRefusesLeavingNone) {
    testsupport::TempDir dir;
    // A configuration of its own: an open database is locked against other programs, other tests among them.
    upgradefx::UseConfig(dir.path() + "/Config/");
    upgradefx::ReleaseConfig();
    const QString config = "config=" + dir.path() + "/Config/config.dvc";
    const QByteArray file =
        File({Record('1', "Substructure"), "", Record('9', "Mason's cut", "7,25", "t", "88.5"), ""});
    citefx::Write(dir.file("a.ebq"), file);
    auto r = testsupport::RunDvtool({"import-cite", dir.file("a.ebq"), dir.file("a.dvp"), config});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "01\t0\tSubstructure\t\t\t0001\n01.000.000.000.01\t4\tMason's cut\t7.25\tt\t0001\n");

    // Without its end record the file is read to its end; a record the end cuts short refuses it.
    citefx::Write(dir.file("open.ebq"), file.left(file.indexOf("END OF")));
    r = testsupport::RunDvtool({"import-cite", dir.file("open.ebq"), dir.file("open.dvp"), config});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count('\n'), 2);
    citefx::Write(dir.file("cut.ebq"), file.left(file.indexOf("7,25")));
    r = testsupport::RunDvtool({"import-cite", dir.file("cut.ebq"), dir.file("cut.dvp"), config});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The CITE file " + dir.file("cut.ebq") +
                               " is cut short inside its record at line 6; nothing was imported."))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("cut.dvp")));
}

} // namespace

namespace {

// Exponent forms and residues as other programs write them: each item keeps the number through the
// calculation check, stored as plain decimals; a number too large to be stored exactly, or an infinity in
// an older runtime's spelling, refuses the file naming its line.
TEST(CiteNumbers, ExponentsAndResiduesComeInAsPlainDecimals) {
    testsupport::TempDir dir;
    upgradefx::UseConfig(dir.path() + "/Config/");
    upgradefx::ReleaseConfig();
    const QString config = "config=" + dir.path() + "/Config/config.dvc";
    citefx::Write(dir.file("e.ebq"), File({Record('9', "Residue", "-1.1102e-16", "m2", "10"), "",
                                           Record('9', "Wall", "2E+1", "m2", "1e1"), "",
                                           Record('9', "Tie", "-1e-05", "kg", "2.5E+3"), "",
                                           Record('9', "Slab", "12.50", "m2", "1e-02"), ""}));
    auto r = testsupport::RunDvtool({"import-cite", dir.file("e.ebq"), dir.file("e.dvp"), config});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = testsupport::RunDvtool({"check", dir.file("e.dvp")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    jet::ConnectionPtr con = testsupport::Open(dir.file("e.dvp"));
    EXPECT_EQ(testsupport::Rows(con, "SELECT m.Description, c.TimesIn, m.[Net Rate], m.NetRateVal FROM "
                                     "tblMainData m INNER JOIN tblCalculations c ON c.ItemID = m.ItemID "
                                     "ORDER BY m.ItemID"),
              QStringList({"Wall|20|10|10", "Tie|-0.00001|2500|2500", "Slab|12.50|0.01|0.01"}));
    // The residue is no quantity: its record comes in as a row without one, as any record of quantity 0.
    EXPECT_EQ(testsupport::Rows(con, "SELECT Quantity FROM tblMainData WHERE Description = 'Residue'"),
              QStringList{"<null>"});
    EXPECT_EQ(testsupport::Rows(con, "SELECT ROUND(SUM(c.TimesInVal * m.NetRateVal), 2) FROM tblMainData m "
                                     "INNER JOIN tblCalculations c ON c.ItemID = m.ItemID"),
              QStringList{"200.1"});
    con->Close();

    const std::pair<QStringList, QString> refused[] = {
        {{Record('9', "Wall", "5e+15", "m2", "1")},
         "line 4: the quantity \"5e+15\" is too large to be stored"},
        {{Record('9', "Wall", "-5e15", "m2", "1")},
         "line 4: the quantity \"-5e15\" is too large to be stored"},
        {{Record('9', "Wall", "2", "m2", "1.#INF")}, "line 4: the rate \"1.#INF\" is not a number"},
    };
    for (const auto& [body, message] : refused) {
        QString why;
        EXPECT_FALSE(
            cite::ParseCite(QString::fromLatin1(File(body + QStringList{""})).split("\r\n"), "f.ebq", &why));
        EXPECT_TRUE(why.contains(message)) << why.toStdString();
    }
}

// A disk that fills while the project is written: nothing is left at the target or beside it, and the
// retry on a disk with room makes the whole project there, removing what a killed run left beside it.
TEST_F(CiteImportTest, ADiskFullOrAKillHalfWayLeavesNothingAndTheRetryMakesTheProject) {
    std::vector<cite::CiteGroup> groups;
    for (int i = 0; i < 4000; ++i)
        groups.push_back({"4", "Wall", QString("Wall %1 ").arg(i) + QString(40, 'x'), "2", "m2", "12.50"});
    const qint64 empty = QFileInfo(project.dir.file("job.dvp")).size();
    const QString folder = project.dir.file("disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/big.dvp";
    {
        // A small file system of its own where the test may mount one, else the engine's writes refused.
        const QByteArray size = "size=" + QByteArray::number(2 * empty + 64 * 1024);
        const bool mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size.data()) == 0;
        std::optional<testsupport::DiskFull> full;
        if (!mounted) full.emplace(".big.dvp.", empty + 64 * 1024);
        QString why;
        EXPECT_NE(cite::ImportCiteProject(groups, {}, target, nullptr, &why), 0);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << why.toStdString();
        if (mounted) {
            EXPECT_EQ(::umount2(QFile::encodeName(folder).constData(), MNT_DETACH), 0);
        } else {
            EXPECT_GT(full->refusedWrites(), 0);
        }
    }
    // What a killed run leaves beside the target goes at the next.
    const QString left = folder + "/.big.dvp." + QString(32, 'c') + ".new";
    for (const QString& path : {left, left + "-journal"})
        citefx::Write(path, "left by a killed import");
    QString why;
    std::vector<cite::ImportedRow> rows;
    ASSERT_EQ(cite::ImportCiteProject(groups, {}, target, &rows, &why), 0) << why.toStdString();
    EXPECT_EQ(rows.size(), groups.size());
    jet::ConnectionPtr con = testsupport::Open(target);
    EXPECT_EQ(testsupport::Rows(con, "SELECT COUNT(*) FROM tblMainData"), QStringList{"4000"});
    con->Close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"big.dvp"});
}

} // namespace
