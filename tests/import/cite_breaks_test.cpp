// Separators, page numbers, footers and line breaks in CITE files: every item is read with the money it was
// written with, or the line that changed it is named, or the file is refused naming it.

#include "CiteFixture.h"
#include "import/CiteFile.h"

#include <gtest/gtest.h>

namespace {

using citefx::OwnFile;
using citefx::Padded;
using citefx::Record;

// Each group as "level|description|quantity|units|rate|page".
QStringList Read(const QStringList& lines, QStringList* notes = nullptr, QString* why = nullptr) {
    QString error;
    const auto groups = cite::ParseCite(lines, "f.ebq", why ? why : &error, notes);
    QStringList out;
    for (const cite::CiteGroup& g : groups.value_or(std::vector<cite::CiteGroup>{}))
        out << QStringList{g.level, g.description, g.quantity, g.units, g.rate, QString::number(g.page)}.join(
            '|');
    return out;
}

// This program's file: headings, a priced item per page, and an item whose description takes two records.
QStringList OwnRecords() {
    return {Padded(Record('3', "Substructure")),
            Padded(Record('9', "Excavate 150 mm deep", "120", "m2", "3.77"), "01/1/A"),
            Padded(Record('9', "Steel beam", "2", "nr", "1250"), "01/1/B"),
            "\f",
            Padded(Record('5', "Walls")),
            Padded(Record('9', "Brick wall in cement mortar (1:3) in stretcher bond"), "01/2/A"),
            Padded(Record(' ', "to the east elevation", "40", "m2", "95.35")),
            "\f",
            Padded(Record('9', "Sum", "", "item", "500.00"), "01/3/A")};
}

// A separator or page number right after a record is never the rest of it: in a file of trimmed records a
// separator digit that would lengthen a rate is named; in a padded file a page number is passed over. A
// footer after a record, in column 1 or in the description's column, leaves the record its money.
TEST(CiteBreaks, SeparatorsPageNumbersAndFootersLeaveTheMoneyAsWritten) {
    const QString indent(13, ' ');
    const QStringList trimmed = {"\f", Record('1', "Frame"),
                                 "",   Record('9', "Steel beam", "2", "nr", "1250"),
                                 "1",  Record('9', "Paint", "120", "m2", "3.77"),
                                 "1",  Record('9', "Render", "5", "m2", "95.35"),
                                 "2",  "END OF BOQ"};
    QStringList notes;
    EXPECT_EQ(Read(trimmed, &notes), QStringList({"0|Frame||||1", "4|Steel beam|2|nr|1250|1",
                                                  "4|Paint|120|m2|3.77|1", "4|Render|5|m2|95.35|1"}));
    EXPECT_EQ(
        notes,
        QStringList{"Lines read as they stand, though a line break may have cut them from the record "
                    "before (check that record's figures):\n"
                    "line 5: \"1\" after \"Steel beam\" (line 4): read as 2 nr \u00d7 1250 = 2,500.00, "
                    "as its rest 2 nr \u00d7 12501 = 25,002.00 (+22,502.00)\n"
                    "line 7: \"1\" after \"Paint\" (line 6): read as 120 m2 \u00d7 3.77 = 452.40, as its "
                    "rest 120 m2 \u00d7 3.771 = 452.52 (+0.12)\n"
                    "line 9: \"2\" after \"Render\" (line 8): read as 5 m2 \u00d7 95.35 = 476.75, as its "
                    "rest 5 m2 \u00d7 95.352 = 476.76 (+0.01)"});

    const QStringList sound = Read(OwnFile(OwnRecords()));
    ASSERT_EQ(sound.size(), 8) << sound.join('\n').toStdString();
    const QString item = Padded(Record('9', "Steel beam", "2", "nr", "1250"), "01/1/B");
    const qsizetype at = OwnFile(OwnRecords()).indexOf(item) + 1; // the blank record after it
    const struct {
        const char* name;
        QString line;
        const char* note; // the lead of the note that names it, or none
    } after[] = {
        {"page number", "3", nullptr},
        {"two-digit page number", "12", nullptr},
        {"separator 0", "0", nullptr},
        {"footer in column 1", "Carried to collection", "Lines out of a record's columns after a record"},
        {"footer mid-page", "Page 1 total 452.40", "Lines out of a record's columns after a record"},
        {"footer in column 14", indent + "Page 1 total 452.40", "Lines under a record's figures"},
    };
    for (const auto& a : after) {
        SCOPED_TRACE(a.name);
        QStringList lines = OwnFile(OwnRecords());
        lines.insert(at, a.line);
        notes.clear();
        QString why;
        QStringList expected = sound;
        // Text in the description's column is kept as the description's, the figures above it kept.
        if (a.line.startsWith(indent)) expected[4] = "4|Steel beam Page 1 total 452.40|2|nr|1250|1";
        EXPECT_EQ(Read(lines, &notes, &why), expected) << why.toStdString();
        if (a.note)
            EXPECT_EQ(notes.value(0),
                      QString("%1%2\nline %3: \"%4\"%5")
                          .arg(a.note)
                          .arg(a.line.startsWith(indent)
                                   ? ", read as the rest of its description (the figures kept):"
                                   : ", not read:")
                          .arg(at + 1)
                          .arg(a.line.trimmed(), a.line.startsWith(indent)
                                                     ? QString()
                                                     : QString(" after \"Steel beam\" (line %1)").arg(at)));
        else
            EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
    }
}

} // namespace
