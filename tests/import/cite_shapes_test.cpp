// Every shape of CITE file that the reader has read right, each with the money and heading levels it reads
// to, and the shapes a line break or a stray line left doubtful: each reads its money and levels as written,
// or a note names the item with both readings' money, or the levels it read.

#include "CiteFixture.h"
#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "import/CiteFile.h"
#include "report/CiteLayout.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using citefx::OwnFile;
using citefx::Padded;
using citefx::Record;

const QString kIndent(13, ' ');

// A file as read: the bill's total, each heading's level and description, the notes.
struct Reading {
    bool read = false;
    QString total;
    QStringList headings; // "level description"
    QStringList notes;
    QString why;
};

Reading Read(const QByteArray& bytes) {
    Reading r;
    const auto groups = cite::ParseCiteBytes(bytes, "f.ebq", &r.why, &r.notes);
    if (!groups) return r;
    r.read = true;
    double total = 0;
    for (const cite::CiteGroup& g : *groups) {
        if (g.quantity.isEmpty() && g.units.isEmpty()) r.headings << g.level + ' ' + g.description;
        if (!g.quantity.isEmpty())
            total += itemamount::ItemAmount(itemamount::PricedQuantity(g.quantity.toDouble(), g.units),
                                            g.rate.toDouble());
    }
    r.total = itemamount::MoneyText(total);
    return r;
}

QByteArray Bytes(const QStringList& lines, const char* end = "\r\n") {
    return (lines.join(QString::fromLatin1(end)) + end).toLatin1();
}

// Headings, an item of one record, one of two, and a lump sum; the items come to 6,971.52.
QStringList Records(bool padded) {
    const auto r = [&](QChar level, const QString& description, const QString& reference = {},
                       const QString& quantity = {}, const QString& units = {}, const QString& rate = {}) {
        const QString record = Record(level, description, quantity, units, rate);
        return padded ? Padded(record, reference) : record;
    };
    return {r('3', "Substructure"),
            r('5', "Excavation"),
            r('9', "Excavate 150 mm deep", "01/1/A", "117.5", "m2", "3.77"),
            r('9', "Steel beam", "01/1/B", "2", "nr", "1250"),
            "\f",
            r('9', "Concrete in bases", "01/2/A"),
            r(' ', "grade C30", {}, "42.25", "m3", "95.35"),
            r('9', "Sum", "01/2/B", "", "item", "500.00")};
}

QStringList Trimmed(QStringList lines) {
    for (QString& line : lines)
        while (line.endsWith(u' '))
            line.chop(1);
    return lines;
}

// Our own file with its report heading (QSN=) as given: framed by it and the section when `framed`, or, as
// a bill sorted by its codes writes it, with no framing headings and the levels from 1.
QStringList Own(const QString& heading, bool framed, bool padded = true) {
    QStringList lines = OwnFile(Records(padded));
    lines.replaceInStrings(QRegularExpression("QSN=Main Works$"), "QSN=" + heading);
    if (framed) {
        lines[13] = ("1            " + heading);
        return padded ? lines : Trimmed(lines);
    }
    lines.remove(13, 4);
    for (QString& line : lines)
        if (!line.isEmpty() && line[0].isDigit() && line.size() > 13) line[0] = QChar(line[0].unicode() - 2);
    return padded ? lines : Trimmed(lines);
}

// A peer's file: the header (with QSN= when `heading` is set), the report heading marked `mark` when
// `heading` is, then its own headings marked from `first`, records with a blank line between.
QStringList Peer(const std::optional<QString>& heading, char mark, char first) {
    QStringList lines = {kIndent + "VER=CITE42", kIndent + "DEC=."};
    if (heading) lines << kIndent + "QSN=" + *heading;
    lines << "\f";
    if (mark) lines << Record(QChar(mark), *heading) << "";
    for (const QString& record : QStringList{
             Record(QChar(first), "Substructure"), Record(QChar(first + 1), "Excavation"),
             Record(QChar(first + 2), "Trenches"), Record('9', "Excavate 150 mm deep", "117.5", "m2", "3.77"),
             Record('9', "Steel beam", "2", "nr", "1250")})
        lines << record << "";
    return lines << kIndent + "END OF BOQ";
}

// A line before the header in a record's shape: the file's title.
QStringList TitledPeer() {
    return {"1            PROJECT TITLE",
            kIndent + "VER=CITE42",
            kIndent + "DEC=.",
            kIndent + "QSN=Main Works",
            "\f",
            Record('2', "Substructure"),
            "",
            Record('9', "Steel", "2", "m", "9"),
            "",
            kIndent + "END OF BOQ"};
}

TEST(CiteShapes, ATitleLineAboveTheHeaderIsNoBillRowAndTheBillReadsWhole) {
    const Reading r = Read(Bytes(TitledPeer()));
    ASSERT_TRUE(r.read) << r.why.toStdString();
    EXPECT_EQ(r.total, "18.00");
    EXPECT_EQ(r.headings, QStringList{"1 Substructure"});
    EXPECT_EQ(r.notes, QStringList{"Lines before the header, read as the file's title (not imported):\n"
                                   "line 1: \"PROJECT TITLE\""});
}

// Two bills in one file, no "END OF BOQ" after the first: both read as one bill, the second header named
// and the joining said with the second bill's money and the whole.
TEST(CiteShapes, ASecondBillWithoutTheFirstsEndIsSaidToBeJoinedIntoIt) {
    QStringList lines = TitledPeer().mid(1);
    lines.removeLast();
    lines << kIndent + "VER=CITE42" << kIndent + "DEC=." << kIndent + "QSN=Second bill"
          << "\f" << Record('2', "Roof") << "" << Record('9', "Tiles", "3", "m2", "10") << ""
          << kIndent + "END OF BOQ";
    const Reading r = Read(Bytes(lines));
    ASSERT_TRUE(r.read) << r.why.toStdString();
    EXPECT_EQ(r.total, "48.00");
    const QString told = r.notes.join('\n');
    EXPECT_TRUE(told.contains("line 9: \"VER=CITE42\"")) << told.toStdString();
    EXPECT_TRUE(r.notes.contains(
        "A second bill's header stands at line 9 (\"QSN=Second bill\") with no \"END OF BOQ\" before it: the "
        "second bill was joined into the first, its items (30.00) read as the first bill's, which comes to "
        "48.00 with them. To keep the bills apart, split the file at that line and import each part."))
        << told.toStdString();
    // One key typed amid the records is no second bill.
    EXPECT_FALSE(Read(Bytes({"\f", Record('9', "Wall", "3", "m2", "4"), kIndent + "DEC=.", "",
                             Record('9', "Door", "2", "nr", "150"), "", kIndent + "END OF BOQ"}))
                     .notes.join('\n')
                     .contains("second bill"));
}

// A padded record a break cut inside its rate, its rest filled with blanks to the records' width: read
// whole, named with both readings.
TEST(CiteShapes, ARatesRestFilledToTheWidthIsReadWithItsRecord) {
    QStringList lines = OwnFile(Records(true));
    const qsizetype at = lines.indexOf(Padded(Record('9', "Steel beam", "2", "nr", "1250"), "01/1/B"));
    ASSERT_GT(at, 0);
    const QString whole = lines[at];
    lines[at] = whole.left(83);
    lines.insert(at + 1, whole.mid(83).trimmed().leftJustified(128));
    const Reading r = Read(Bytes(lines));
    ASSERT_TRUE(r.read) << r.why.toStdString();
    EXPECT_EQ(r.total, "6,971.52");
    EXPECT_TRUE(r.notes.join('\n').contains("\"Steel beam\": read whole as 2 nr \u00d7 1250 = 2,500.00, its "
                                            "first line alone 2 nr \u00d7 12 = 24.00 (-2,476.00)"))
        << r.notes.join('\n').toStdString();
}

// A file of another writer, its records space-filled to `width` characters (110; or short of the rate's
// last columns, every field the records use whole), CR LF line ends, a break inside the rate 1250 of the
// steel beam (its rest "50" filled to the width again).
QByteArray CutRateOf110(qsizetype width = 110) {
    const auto field = [](QString line, qsizetype column, const QString& text) {
        line = line.leftJustified(column - 1 + text.size());
        return line.replace(column - 1, text.size(), text);
    };
    const QString steel = field(field(field("9", 14, "Steel beam"), 75, "2 nr"), 91, "12");
    const QString topsoil =
        field(field(field(field("9", 14, "Excavate topsoil"), 73, "120"), 77, "m2"), 91, "3.77");
    const QStringList lines = {kIndent + "VER=CITE42",
                               kIndent + "DEC=.",
                               kIndent + "QSN=Test bill",
                               "\f",
                               ("1" + QString(12, ' ') + "SUBSTRUCTURE").leftJustified(width),
                               "",
                               steel,
                               QString("50").leftJustified(width),
                               "",
                               topsoil.leftJustified(width),
                               "",
                               "\f",
                               kIndent + "END OF BOQ",
                               kIndent + "END OF FILE",
                               "\f"};
    return Bytes(lines);
}

// The file's own width is its records': the cut rate is read whole and named with both readings.
TEST(CiteShapes, ARateCutInAFileOfItsOwnRecordWidthIsReadWhole) {
    const QByteArray bytes = CutRateOf110();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[4].size(), 111); // 110 and the CR
    EXPECT_EQ(lines[6], QByteArray("9") + QByteArray(12, ' ') + "Steel beam" + QByteArray(51, ' ') + "2 nr" +
                            QByteArray(12, ' ') + "12\r");
    EXPECT_EQ(lines[7], "50" + QByteArray(108, ' ') + "\r");
    const Reading r = Read(bytes);
    ASSERT_TRUE(r.read) << r.why.toStdString();
    EXPECT_EQ(r.total, "2,952.40");
    EXPECT_EQ(r.headings, QStringList{"0 SUBSTRUCTURE"});
    EXPECT_TRUE(r.notes.join('\n').contains("line 7 (column 93): \"Steel beam\": read whole as 2 nr \u00d7 "
                                            "1250 = 2,500.00, its first line alone 2 nr \u00d7 12 = 24.00 "
                                            "(-2,476.00)"))
        << r.notes.join('\n').toStdString();
}

// A padded file whose only record of its width is a heading cut short in its blanks gives no width: the
// item cut in its description joins its rest, which runs to the width this program pads to.
TEST(CiteShapes, ALoneRecordCutShortGivesNoWidth) {
    const QString steel = Record('9', "Steel beam", "2", "nr", "1250").leftJustified(kCiteRecordWidth);
    const QString heading = Record('1', "Substructure").leftJustified(kCiteRecordWidth);
    const Reading r = Read(Bytes({kIndent + "VER=CITE42", kIndent + "DEC=.", "\f", heading.left(110), "",
                                  steel.left(30), steel.mid(30), "", kIndent + "END OF BOQ"}));
    ASSERT_TRUE(r.read) << r.why.toStdString();
    EXPECT_EQ(r.total, "2,500.00") << r.notes.join('\n').toStdString();
    EXPECT_EQ(r.headings, QStringList{"0 Substructure"});
}

// A line typed inside a trimmed item's description just before a "0": an empty one, which the rest prices
// across, is passed over and the item read whole; with a digit the item keeps its money, or the note names
// it with both amounts.
TEST(CiteShapes, AnEmptyLineBeforeANoughtInADescriptionNamesTheItemsMoney) {
    QStringList lines = Trimmed(OwnFile(Records(false)));
    const QString block = Record('9', "Blockwork 100 mm thick", "61", "m2", "27.5");
    const qsizetype at = lines.indexOf(Record('9', "Steel beam", "2", "nr", "1250"));
    lines.insert(at, "");
    lines.insert(at, block);
    const Reading sound = Read(Bytes(lines));
    ASSERT_EQ(sound.total, "8,649.02");
    for (const char* typed : {"", "1", "7"}) {
        SCOPED_TRACE(typed);
        QStringList cut = lines;
        cut[at] = block.left(25);
        cut.insert(at + 1, typed);
        cut.insert(at + 2, block.mid(25));
        const Reading r = Read(Bytes(cut));
        ASSERT_TRUE(r.read) << r.why.toStdString();
        if (*typed == 0) {
            EXPECT_EQ(r.total, sound.total);
            EXPECT_EQ(r.headings, sound.headings);
            EXPECT_TRUE(r.notes.join('\n').contains("Blockwork 10")) << r.notes.join('\n').toStdString();
        }
        if (r.total == sound.total && r.headings == sound.headings) continue;
        const QString told = r.notes.join('\n');
        EXPECT_TRUE(told.contains("Blockwork 10") && told.contains("1,677.50")) << told.toStdString();
        EXPECT_FALSE(told.contains("= 0.00 (0.00)")) << told.toStdString();
    }
}

// A lone "1" after the report heading's blank record: the levels read are named.
TEST(CiteShapes, ALoneDigitInsideTheFrameNamesTheLevelsItRead) {
    QStringList lines = OwnFile(Records(true));
    lines.insert(15, "1");
    const Reading sound = Read(Bytes(OwnFile(Records(true))));
    const Reading r = Read(Bytes(lines));
    ASSERT_TRUE(r.read) << r.why.toStdString();
    const QString told = r.notes.join('\n');
    if (r.headings == sound.headings) return;
    EXPECT_TRUE(told.contains("\"Substructure\": level ")) << told.toStdString();
}

// Every shape that has read right, with the money and the heading levels it reads to; `quiet` when it reads
// without a note.
TEST(CiteShapes, EveryShapeThatReadRightReadsTheSame) {
    const QString ownLevels = "0 Main Works|0 Works|0 Substructure|2 Excavation";
    QStringList pageNumbers = OwnFile(Records(true)), orphanNumber = pageNumbers;
    pageNumbers.insert(pageNumbers.indexOf("\f", 14) - 1, "3");
    orphanNumber.insert(orphanNumber.indexOf("\f", 14), "3");
    QStringList separators = Trimmed(OwnFile(Records(false)));
    for (qsizetype i = separators.size(); i-- > 14;)
        if (separators[i].isEmpty()) separators[i] = "0";
    QStringList collection = Peer(QString("Main Works"), '1', '3');
    collection.insert(collection.size() - 1, "\f");
    collection.insert(collection.size() - 1, Record('2', "Collection"));
    collection.insert(collection.size() - 1, "");
    // A bill sorted by its codes whose headings are at levels 0 and 1: marked 1 then 2, as a frame is.
    const auto byCodes12 = [](const QString& heading) {
        return Own(heading, false).replaceInStrings(QRegularExpression("^3( {12}Excavation)"), "2\\1");
    };
    QString peerRate = Record('9', "Render", "5", "m2");
    peerRate = peerRate.leftJustified(90) + "95.35";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* total;
        QString headings; // "level description" of each heading, "|" between
        bool quiet;
    } shapes[] = {
        {"own, padded, CR LF", Bytes(OwnFile(Records(true))), "6,971.52", ownLevels, true},
        {"own, trimmed, CR LF", Bytes(Trimmed(OwnFile(Records(false)))), "6,971.52", ownLevels, true},
        {"own, trimmed, LF", Bytes(Trimmed(OwnFile(Records(false))), "\n"), "6,971.52", ownLevels, true},
        {"own, empty report heading", Bytes(Own("", true)), "6,971.52",
         "0 |0 Works|0 Substructure|2 Excavation", true},
        {"own by codes, no report heading", Bytes(Own("", false)), "6,971.52", "0 Substructure|2 Excavation",
         true},
        {"own by codes, report heading", Bytes(Own("Main Works", false)), "6,971.52",
         "0 Substructure|2 Excavation", true},
        {"own by codes, headings marked 1 and 2, no report heading", Bytes(byCodes12("")), "6,971.52",
         "0 Substructure|1 Excavation", true},
        {"own by codes, headings marked 1 and 2, report heading", Bytes(byCodes12("Main Works")), "6,971.52",
         "0 Substructure|1 Excavation", true},
        {"own by codes, trimmed", Bytes(Own("", false, false)), "6,971.52", "0 Substructure|2 Excavation",
         true},
        {"peer's without QSN=, 1 2 3", Bytes(Peer(std::nullopt, 0, '1')), "2,942.98",
         "0 Substructure|1 Excavation|2 Trenches", true},
        {"peer's, QSN= heading marked 1", Bytes(Peer(QString("Main Works"), '1', '3')), "2,942.98",
         "0 Main Works|2 Substructure|3 Excavation|4 Trenches", false},
        {"peer's, QSN= heading marked 2", Bytes(Peer(QString("Main Works"), '2', '3')), "2,942.98",
         "1 Main Works|2 Substructure|3 Excavation|4 Trenches", false},
        {"peer's, QSN= heading marked 3", Bytes(Peer(QString("Main Works"), '3', '4')), "2,942.98",
         "2 Main Works|3 Substructure|4 Excavation|4 Trenches", false},
        {"peer's, title line above the header", Bytes(TitledPeer()), "18.00", "1 Substructure", false},
        {"peer's, titles before the header",
         Bytes({"2024/117 Extension to school", "3 Bridge Street", kIndent + "DEC=.", "\f",
                Record('1', "Substructure"), "", Record('9', "Wall", "1,500", "m2", "150.80"), "",
                "END OF BOQ"}),
         "226,200.00", "0 Substructure", true},
        {"peer's, header without its form feed",
         Bytes({"2024/117 Extension to school", kIndent + "DEC=,", Record('1', "Substructure"), "",
                Record('9', "Wall", "1,5", "m2", "10"), "", "END OF BOQ"}),
         "15.00", "0 Substructure", true},
        {"no header at all", Bytes({"BILL", Record('9', "Wall", "3", "m2", "4"), "", "END OF BOQ"}), "12.00",
         "", true},
        {"no form feeds, no separators",
         Bytes({kIndent + "VER=CITE42", Record('1', "Substructure"), Record('9', "Wall", "3", "m2", "4"),
                Record('9', "Door", "2", "nr", "150"), kIndent + "END OF BOQ"}),
         "312.00", "0 Substructure", true},
        {"own, page number", Bytes(pageNumbers), "6,971.52", ownLevels, true},
        {"own, page number after the separator", Bytes(orphanNumber), "6,971.52", ownLevels, false},
        {"own, trimmed, separators 0", Bytes(separators), "6,971.52", ownLevels, false},
        {"lump sums and word quantities",
         Bytes({"\f", Record('1', "Preliminaries"), "", Record('9', "Insurances", "Item", "", "1500"), "",
                Record('9', "Sum", "", "item", "500.00"), "", Record('9', "Wall", "3", "m2", "4"), "",
                "END OF BOQ"}),
         "12.00", "0 Preliminaries", false},
        {"long quantities and rates",
         Bytes({"\f", Record('9', "Fill", "1234567.25", "m3", "1,234.50"), "",
                Record('9', "Fine", "0.125", "m3", "9876543.21"), "", "END OF BOQ"}),
         "1,525,307,838.03", "", true},
        {"peer's collection page", Bytes(collection), "2,942.98",
         "0 Main Works|2 Substructure|3 Excavation|4 Trenches|1 Collection", false},
        {"peer's rate from column 91", Bytes({"\f", Record('1', "Finishes"), "", peerRate, "", "END OF BOQ"}),
         "476.75", "0 Finishes", true},
        {"decimal comma declared",
         Bytes(
             {kIndent + "DEC=,", "\f", Record('9', "Wall", "1.234,5", "m2", "\u00a33,77"), "", "END OF BOQ"}),
         "4,654.07", "", true},
        {"five-letter unit, ten-character rate",
         Bytes({"\f", Record('9', "Hire", "3", "weeks", "1234567.89"), "", "END OF BOQ"}), "3,703,703.67", "",
         true},
        {"a lone CR inside a record",
         QByteArray("\f\r\n") + Record('9', "Wall", "3", "m2", "4").left(30).toLatin1() + "\r" +
             Record('9', "Wall", "3", "m2", "4").mid(30).toLatin1() + "\r\n\r\nEND OF BOQ\r\n",
         "12.00", "", false},
        {"a header key typed amid the records",
         Bytes({"\f", Record('1', "Frame"), "", Record('9', "Wall", "3", "m2", "4"), kIndent + "DEC=.", "",
                Record('9', "Door", "2", "nr", "150"), "", kIndent + "END OF BOQ", kIndent + "QHT=5"}),
         "312.00", "0 Frame", false},
        {"percent item", Bytes({"\f", Record('9', "Contingency", "10", "%", "5000"), "", "END OF BOQ"}),
         "500.00", "", true},
        {"records padded to 110, a rate cut", CutRateOf110(), "2,952.40", "0 SUBSTRUCTURE", false},
        {"records padded to 99, a rate cut", CutRateOf110(99), "2,952.40", "0 SUBSTRUCTURE", false},
        {"records padded to 96, a rate cut", CutRateOf110(96), "2,952.40", "0 SUBSTRUCTURE", false},
        {"records padded to 95, a blank after the last rate", CutRateOf110(95), "2,952.40", "0 SUBSTRUCTURE",
         false},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        const Reading r = Read(s.bytes);
        ASSERT_TRUE(r.read) << r.why.toStdString();
        EXPECT_EQ(r.total, s.total);
        EXPECT_EQ(r.headings.join('|'), s.headings);
        if (s.quiet) {
            EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join('\n').toStdString();
        }
    }
}

} // namespace
