// The CITE import on random, truncated and mutated files, very long lines, stray form feeds and bytes above
// 127: each file is imported whole or refused with a message; never a crash, never a partial bill (run under
// the sanitizers with DV_SANITIZE=ON).

#include "CiteFixture.h"
#include "calc/MovedMoney.h"
#include "import/CiteImport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using citefx::Record;

struct CiteFuzz : ::testing::Test {
    citefx::Project project;
    int imported = 0;

    int ItemCount() const { return project.Rows("SELECT COUNT(*) FROM tblMainData").value(0).toInt(); }

    // Reads the bytes as a file; when they read and `import` is set, imports them and checks that all rows
    // or none went in.
    void Check(const QByteArray& bytes, bool import) {
        const QString path = project.dir.file("f.ebq");
        citefx::Write(path, bytes);
        QString why;
        const auto groups = cite::ReadCiteFile(path, &why);
        if (!groups) {
            EXPECT_FALSE(why.isEmpty());
            return;
        }
        if (!import) return;
        const int before = ItemCount();
        const int rc = cite::ImportCite(*groups, {}, nullptr, &why);
        EXPECT_EQ(ItemCount(), rc == 0 ? before + int(groups->size()) : before) << why.toStdString();
        ++imported;
    }
};

TEST_F(CiteFuzz, HostileFilesAreImportedWholeOrRefused) {
    QStringList body;
    for (int i = 0; i < 12; ++i)
        body << Record(QChar('1' + i % 9), QString("Item %1 O'Neill").arg(i),
                       i % 3 ? QString("%1,5").arg(i) : "", "m2", i % 2 ? "12.50" : "")
             << (i % 4 == 3 ? "\f" : "");
    const QByteArray seed = citefx::File(body);
    QRandomGenerator rng(68);

    for (int cut = 0; cut <= seed.size(); cut += 13)
        Check(seed.left(cut), cut % 91 == 0);
    for (int round = 0; round < 400; ++round) {
        QByteArray m = seed;
        for (int i = 0, flips = 1 + int(rng.bounded(6)); i < flips; ++i) {
            const char pick[] = {'\f', '\r', '\n', ' ', char(0x93), char(0xFF), char(rng.bounded(256))};
            m[int(rng.bounded(m.size()))] = pick[rng.bounded(int(sizeof pick))];
        }
        Check(m, round % 10 == 0);
    }
    for (int round = 0; round < 40; ++round) {
        QByteArray b(int(rng.bounded(3000)), '\0');
        for (auto& ch : b)
            ch = char(rng.bounded(256));
        Check(b, true);
    }
    // A line of 1 MB inside a group and as a record of its own.
    const QByteArray huge(1 << 20, 'x');
    Check(citefx::File({Record('9', "Long", "1", "m"), QString::fromLatin1(huge), ""}), true);
    Check(citefx::File({QString::fromLatin1(huge), "", Record('9', "After", "2", "m"), ""}), true);
    Check(citefx::File({"\f\f\f", "", "\f", Record('1', "A"), ""}), true);
    EXPECT_GT(imported, 10);
}

// Whether the notes name a line that a line break changed: a record joined, or a line read as it stands, not
// read, or read apart from its record.
bool NamesABreak(const QString& told) {
    for (const char* lead :
         {"Line breaks inside records", "Numbers alone", "Lines read as they stand",
          "Lines out of a record's", "Lines under a record's figures", "not in a record's shape"})
        if (told.contains(QLatin1String(lead))) return true;
    return false;
}

// A sound priced file, as this program pads its records and as other programs trim theirs, with each line's
// end chosen among CR LF, LF and CR and line breaks typed into it anywhere: every item keeps its quantity
// and rate, or the file is refused naming a line, or the notes name the record joined, the line not read, or
// the line read as it stands that a break may have cut from the record before.
TEST(CiteLineEnds, EveryItemKeepsItsMoneyOrItsLineIsNamed) {
    const QString indent(13, ' ');
    const auto body = [&](bool padded) {
        const auto record = [&](QChar level, const QString& reference, const QString& description,
                                const QString& quantity = {}, const QString& units = {},
                                const QString& rate = {}) {
            QString line = Record(level, description, quantity, units, rate);
            if (!padded) return line;
            line = line.leftJustified(level == ' ' ? 127 : 128);
            line.replace(2, reference.size(), reference);
            return line;
        };
        const QString separator = padded ? QString(127, ' ') : QString();
        return QStringList{indent + "VER=CITE42",
                           indent + "DEC=.",
                           indent + "QSN=Main Works",
                           "\f",
                           record('3', {}, "Substructure"),
                           separator,
                           record('9', "01/1/A", "Excavate topsoil to reduce levels", "12.5", "m3", "8.50"),
                           separator,
                           record('9', "01/1/B", "Brick wall in cement mortar (1:3)"),
                           record(' ', {}, "in stretcher bond", "40", "m2", "52.75"),
                           separator,
                           record('9', "01/1/C", "Dispose of spoil", "1,234.50", "t", "6.25"),
                           separator,
                           "\f",
                           record('5', {}, "Trenches"),
                           separator,
                           record('9', "01/2/A", "Crane", "3", "wk", "9876.21"),
                           separator,
                           record('9', "01/2/B", "Sum", "", "item", "500.00"),
                           separator,
                           "\f",
                           indent + "END OF BOQ",
                           indent + "QHT=1290",
                           indent + "END OF FILE",
                           "\f"};
    };
    // Each item's description, quantity, units and rate.
    const auto items = [](const std::vector<cite::CiteGroup>& groups) {
        QStringList out;
        for (const cite::CiteGroup& g : groups)
            if (!g.quantity.isEmpty() || !g.rate.isEmpty())
                out << QStringList{g.description, g.quantity, g.units, g.rate}.join('|');
        return out;
    };
    testsupport::TempDir dir;
    const QString path = dir.file("f.ebq");
    const QString ends[] = {"\r\n", "\n", "\r"};
    const QRegularExpression named("line [0-9]+");
    QRandomGenerator rng(139);
    for (const bool padded : {true, false}) {
        const QStringList lines = body(padded);
        QString why;
        const auto sound = cite::ParseCite(lines, path, &why);
        ASSERT_TRUE(sound) << why.toStdString();
        const QStringList expected = items(*sound);
        ASSERT_EQ(expected.size(), 5);
        for (int round = 0; round < 600; ++round) {
            QString text;
            for (const QString& line : lines)
                text += line + ends[rng.bounded(3)];
            for (int i = 0, breaks = 1 + int(rng.bounded(2)); i < breaks; ++i)
                text.insert(qsizetype(rng.bounded(int(text.size()))), ends[rng.bounded(3)]);
            citefx::Write(path, text.toLatin1());
            QStringList notes;
            const auto groups = cite::ReadCiteFile(path, &why, &notes);
            if (!groups) {
                EXPECT_TRUE(why.contains(named)) << why.toStdString();
                continue;
            }
            if (items(*groups) == expected) continue;
            const QString told = notes.join('\n');
            EXPECT_TRUE(NamesABreak(told))
                << QString(text).replace("\r", "<CR>").replace("\n", "<LF>\n").toStdString() << "\n"
                << items(*groups).join('\n').toStdString() << "\n"
                << told.toStdString();
        }
    }
}

// Our own file, with one line break of each kind typed at every place in it (a header key, "END OF BOQ", a
// description, a number): every record is read as written, or the file is refused naming a line, or the
// notes name the line the break changed. A record the notes call joined is read whole.
TEST(CiteLineEnds, EverySingleBreakInOurOwnFileIsReadWholeOrNamed) {
    const QStringList own = citefx::OwnFile(
        {citefx::Padded(Record('3', "Substructure")),
         citefx::Padded(Record('9', "Excavate 150 mm deep", "120", "m2", "3.77"), "01/1/A"),
         citefx::Padded(Record('9', "Steel beam", "2", "nr", "1250"), "01/1/B"), "\f",
         citefx::Padded(Record('5', "Walls")),
         citefx::Padded(Record('9', "Brick wall in cement mortar (1:3) in stretcher bond"), "01/2/A"),
         citefx::Padded(Record(' ', "to the east elevation", "40", "m2", "95.35")), "\f",
         citefx::Padded(Record('9', "Sum", "", "item", "500.00"), "01/3/A")});
    const auto read = [](const QByteArray& bytes, const QString& path, QStringList* notes, QString* why) {
        citefx::Write(path, bytes);
        const auto groups = cite::ReadCiteFile(path, why, notes);
        if (!groups) return std::optional<QStringList>();
        QStringList out;
        for (const cite::CiteGroup& g : *groups)
            out << QStringList{g.level, g.description, g.quantity, g.units, g.rate}.join('|');
        return std::optional<QStringList>(out);
    };
    testsupport::TempDir dir;
    const QString path = dir.file("f.ebq");
    const QByteArray sound = (own.join("\r\n") + "\r\n").toLatin1();
    QString why;
    const std::optional<QStringList> expected = read(sound, path, nullptr, &why);
    ASSERT_TRUE(expected) << why.toStdString();
    const QRegularExpression named("line [0-9]+");
    int silent = 0;
    for (const char* typed : {"\r\n", "\n", "\r"})
        for (qsizetype at = 0; at <= sound.size(); ++at) {
            if (at > 0 && (sound[at - 1] == '\r' && at < sound.size() && sound[at] == '\n')) continue;
            QByteArray bytes = sound;
            bytes.insert(at, typed);
            QStringList notes;
            const std::optional<QStringList> got = read(bytes, path, &notes, &why);
            if (!got) {
                EXPECT_TRUE(why.contains(named)) << why.toStdString();
                continue;
            }
            // A record joined is read whole: only another note may stand for a change.
            const bool joinedOnly = notes.size() == 1 && notes[0].startsWith("Line breaks inside records");
            if (*got == *expected || (NamesABreak(notes.join('\n')) && !joinedOnly)) continue;
            if (++silent > 5) continue;
            ADD_FAILURE() << QByteArray(typed).toHex().toStdString() << " typed at byte " << at << "\n"
                          << got->join('\n').toStdString() << "\n"
                          << notes.join('\n').toStdString();
        }
    EXPECT_EQ(silent, 0);
}

// The records of the sweeps below: headings, items of one and two records, a page mark.
QStringList SweepRecords(bool padded) {
    const auto r = [&](QChar level, const QString& description, const QString& reference = {},
                       const QString& quantity = {}, const QString& units = {}, const QString& rate = {}) {
        const QString record = Record(level, description, quantity, units, rate);
        return padded ? citefx::Padded(record, reference) : record;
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

// A file of the sweep: our own as written (padded), as another program trims it, and a peer's file whose
// first heading is its report heading and whose level marks are 1 then 3.
struct SweepFile {
    const char* name;
    QStringList lines;
    QByteArray end; // each line's end
};

std::vector<SweepFile> SweepFiles() {
    QStringList trimmed = citefx::OwnFile(SweepRecords(false));
    for (QString& line : trimmed)
        while (line.endsWith(u' '))
            line.chop(1);
    QStringList peer;
    for (const char* key : {"VER=CITE42", "DEC=.", "QSN=Main Works"})
        peer << QString(13, ' ') + key;
    peer << "\f" << Record('1', "Main Works") << "";
    const QStringList records = SweepRecords(false);
    for (qsizetype i = 0; i < records.size(); ++i) {
        peer << records[i];
        if (records[i] != "\f" && !records.value(i + 1).startsWith(u' ')) peer << "";
    }
    peer << QString(13, ' ') + "END OF BOQ";
    return {{"own, padded", citefx::OwnFile(SweepRecords(true)), "\r\n"},
            {"own, trimmed, CR LF", trimmed, "\r\n"},
            {"own, trimmed, LF", trimmed, "\n"},
            {"peer's, framed by its report heading", peer, "\r\n"}};
}

// Our own file, padded or trimmed, and a peer's, with a stray line typed into it at every place (a line
// break, an empty line, a CR, a lone "1" or "0", two letters, each alone or splitting a line): each heading
// keeps its level and each item its quantity, units and rate, or the file is refused naming a line, or a note
// names the heading or item whose reading changed and, for an item, its money.
TEST(CiteLineEnds, EveryStrayLineKeepsMoneyAndLevelsOrNamesWhatItChanged) {
    struct Read {
        QStringList figures, descriptions, amounts; // "level|quantity|units|rate", description, money
    };
    const auto read = [](const QByteArray& bytes, QStringList* notes, QString* why) {
        const auto groups = cite::ParseCiteBytes(bytes, "f.ebq", why, notes);
        if (!groups) return std::optional<Read>();
        Read out;
        for (const cite::CiteGroup& g : *groups) {
            // The bill takes every item at level 4: only a heading's level is read.
            const bool item = !g.quantity.isEmpty() || !g.units.isEmpty();
            out.figures << QStringList{item ? "item" : g.level, g.quantity, g.units, g.rate}.join('|');
            out.descriptions << g.description;
            out.amounts << (g.rate.isEmpty()
                                ? QString()
                                : itemamount::MoneyText(g.quantity.toDouble() * g.rate.toDouble()));
        }
        return std::optional<Read>(out);
    };
    const QRegularExpression named("line [0-9]+");
    for (const SweepFile& file : SweepFiles()) {
        SCOPED_TRACE(file.name);
        const QByteArray eol = file.end;
        const QByteArray sound = (file.lines.join(QString::fromLatin1(eol)) + eol).toLatin1();
        QString why;
        const std::optional<Read> expected = read(sound, nullptr, &why);
        ASSERT_TRUE(expected) << why.toStdString();
        ASSERT_GE(expected->figures.size(), 7);
        int silent = 0;
        const std::vector<QByteArray> strays = {
            "\r", eol, eol + eol, eol + "1" + eol, eol + "0" + eol, eol + "AB" + eol};
        for (const QByteArray& stray : strays)
            for (qsizetype at = 0; at <= sound.size(); ++at) {
                if (at > 0 && sound[at - 1] == '\r' && sound[at] == '\n') continue;
                QByteArray bytes = sound;
                bytes.insert(at, stray);
                QStringList notes;
                const std::optional<Read> got = read(bytes, &notes, &why);
                if (!got) {
                    EXPECT_TRUE(why.contains(named)) << why.toStdString();
                    continue;
                }
                if (got->figures == expected->figures) continue;
                // The first group read otherwise is named, as written or as read, with its money.
                qsizetype i = 0;
                while (got->figures.value(i) == expected->figures.value(i) &&
                       got->descriptions.value(i) == expected->descriptions.value(i))
                    ++i;
                const QString told = notes.join('\n');
                const auto names = [&](const Read& r) {
                    return i < r.descriptions.size() && !r.descriptions[i].isEmpty() &&
                           told.contains(r.descriptions[i].left(20)) &&
                           (r.amounts[i].isEmpty() || told.contains(r.amounts[i]));
                };
                // A group the stray line made, without a description, is named by the line's text.
                const bool quoted = got->descriptions.value(i).isEmpty() &&
                                    told.contains('"' + QString::fromLatin1(stray).trimmed() + '"');
                // Money that one reading has and the other has not is named, both amounts.
                QStringList lost = expected->amounts, gained;
                for (const QString& amount : got->amounts)
                    if (!lost.removeOne(amount)) gained << amount;
                const bool money =
                    std::all_of(lost.cbegin(), lost.cend(),
                                [&](const QString& a) { return a.isEmpty() || told.contains(a); }) &&
                    std::all_of(gained.cbegin(), gained.cend(),
                                [&](const QString& a) { return a.isEmpty() || told.contains(a); });
                // Where money moved, no note says that nothing moved between noughts.
                const auto moved = [](const QString& a) { return !a.isEmpty() && a != "0.00"; };
                const bool noughts = told.contains(QString::fromUtf8("= 0.00 (0.00)")) &&
                                     (std::any_of(lost.cbegin(), lost.cend(), moved) ||
                                      std::any_of(gained.cbegin(), gained.cend(), moved));
                if (told.contains(named) && (names(*expected) || names(*got) || quoted) && money && !noughts)
                    continue;
                if (++silent > 5) continue;
                ADD_FAILURE() << QByteArray(stray).toHex().toStdString() << " typed at byte " << at << "\n"
                              << QString::fromLatin1(bytes.mid(std::max<qsizetype>(0, at - 100), 200))
                                     .replace("\r", "<CR>")
                                     .replace("\n", "<LF>\n")
                                     .toStdString()
                              << "\n---\n"
                              << got->figures.join('\n').toStdString() << "\n"
                              << told.toStdString();
            }
        EXPECT_EQ(silent, 0);
    }
}

} // namespace
