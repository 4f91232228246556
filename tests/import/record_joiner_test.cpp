// Joining the records of a CITE file that line breaks cut: what joins, what stays a separator, a record or
// a line apart, and what is named for the reader to check.

#include "CiteFixture.h"
#include "import/RecordJoiner.h"

#include <gtest/gtest.h>

namespace {

using cite::CutMark;
using citefx::Padded;
using citefx::Record;

const QString kIndent(13, ' ');

TEST(RecordJoiner, JoinsOnlyWhatABreakPlainlyCut) {
    const QString beam = Record('9', "Steel beam", "2", "nr", "1250");
    const QString wall = Padded(Record('9', "Excavate 150 mm deep", "12.5", "m3", "8.50"));
    // A padded file's records: they tell its width.
    const QStringList bill = {Padded(Record('1', "Substructure")),
                              Padded(Record('9', "Hardcore", "3", "m3", "40")),
                              Padded(Record('9', "Blinding", "6", "m2", "7.5"))};
    const QString walls = Record('1', "Walls");
    const QString twelve = Record('9', "Render", "3", "m2", "12");
    const QString trimmed = Record('9', "Excavate 150 mm deep", "12.5", "m3", "8.50");
    const qsizetype at15 = wall.indexOf("15") + 2; // "15|0 mm"
    const qsizetype atRate = wall.indexOf("8.5") + 3;
    const struct {
        const char* name;
        QStringList lines;
        QStringList joined; // the lines after joining
        CutMark lastMark = CutMark::None;
        bool doubtful = false; // the last line named as one a break may have cut
    } cases[] = {
        // A separator digit after a trimmed record ending in a number stays a separator, named.
        {"trimmed, separator 1 after a rate", {beam, "1"}, {beam, "1"}, CutMark::None, true},
        {"trimmed, separator 1 after 3.77",
         {Record('9', "Tile", "1", "m2", "3.77"), "1"},
         {Record('9', "Tile", "1", "m2", "3.77"), "1"},
         CutMark::None,
         true},
        {"trimmed, Wal|ls",
         {walls.left(walls.size() - 2), "ls"},
         {walls.left(walls.size() - 2), "ls"},
         CutMark::None,
         true},
        // Page numbers and "0" after a whole padded record are separators, not named.
        {"padded, page number 3", bill + QStringList{wall, "3"}, bill + QStringList{wall, "3"}},
        {"padded, page number 12", bill + QStringList{wall, "12"}, bill + QStringList{wall, "12"}},
        {"padded, separator 0", bill + QStringList{wall, "0"}, bill + QStringList{wall, "0"}},
        // A padded record shorter than its width is cut, whatever its rest looks like.
        {"padded, 15|0 mm", bill + QStringList{wall.left(at15), wall.mid(at15)}, bill + QStringList{wall}},
        {"padded, 8.5|0", bill + QStringList{wall.left(atRate), wall.mid(atRate)}, bill + QStringList{wall}},
        // Of two widths as common, the wider: a cut record of either width takes its rest within it.
        {"padded, 8.5|0 with two widths as common",
         QStringList{bill[0], bill[1], Record('9', "Hardcore", "3", "m3", "40").leftJustified(110),
                     Record('9', "Blinding", "6", "m2", "7.5").leftJustified(110), wall.left(atRate),
                     wall.mid(atRate)},
         {bill[0], bill[1], Record('9', "Hardcore", "3", "m3", "40").leftJustified(110),
          Record('9', "Blinding", "6", "m2", "7.5").leftJustified(110), wall}},
        {"padded, Wal|ls",
         bill + QStringList{Padded(walls).left(walls.size() - 2), Padded(walls).mid(walls.size() - 2)},
         bill + QStringList{Padded(walls)}},
        // Keys of the header and trailer are made whole.
        {"QSN|=", {kIndent + "QSN", "=Main Works"}, {kIndent + "QSN=Main Works"}},
        {"END OF B|OQ", {beam, "", kIndent + "END OF B", "OQ"}, {beam, "", kIndent + "END OF BOQ"}},
        {"DEC=|.", {kIndent + "DEC=", "."}, {kIndent + "DEC=."}},
        {"QSN=Main| Works", {kIndent + "QSN=Main", " Works"}, {kIndent + "QSN=Main Works"}},
        {"Q|SN under another key",
         {kIndent + "QSR=R-7", kIndent + "Q", "SN=Main Works"},
         {kIndent + "QSR=R-7", kIndent + "QSN=Main Works"}},
        {"a header without its form feed",
         QStringList{kIndent + "SP2=NONE", "1            Main Works"} + bill,
         QStringList{kIndent + "SP2=NONE", "1            Main Works"} + bill},
        // Never across a blank line: "500" under "12" is a number alone, not a rate of 12500.
        {"across a blank line", {twelve, "", "500"}, {twelve, "", "500"}, CutMark::Orphan},
        {"across a blank record",
         {twelve, QString(127, ' '), "500"},
         {twelve, QString(127, ' '), "500"},
         CutMark::Orphan},
        // A continuation with figures after a blank line under a record without them is named.
        {"blank line inside an item",
         {Record('9', "Brick wall"), "", Record(' ', "in stretcher bond", "40", "m2", "95.35")},
         {Record('9', "Brick wall"), "", Record(' ', "in stretcher bond", "40", "m2", "95.35")},
         CutMark::None,
         true},
        // Footers after a record are not its rest.
        {"footer in column 1",
         {beam, "Carried to collection"},
         {beam, "Carried to collection"},
         CutMark::Stray},
        {"footer mid-page", bill + QStringList{wall, "Page 1 total 452.40"},
         bill + QStringList{wall, "Page 1 total 452.40"}, CutMark::Stray},
        // A record in its own shape after a heading it would price is read as a record, named.
        {"trimmed, 15|0 mm",
         {trimmed.left(at15), trimmed.mid(at15)},
         {trimmed.left(at15), trimmed.mid(at15)},
         CutMark::None,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cite::FileLines file{c.lines, {}};
        const cite::JoinedLines out = cite::RecordJoiner(file).Join();
        EXPECT_EQ(out.lines, c.joined);
        EXPECT_EQ(out.marks.back(), c.lastMark);
        EXPECT_EQ(!out.doubtful.empty(), c.doubtful);
        EXPECT_EQ(out.joined.isEmpty(), out.lines.size() == c.lines.size());
    }
}

} // namespace
