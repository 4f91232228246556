#include "import/CiteFile.h"

#include "platform/os/LimitedRead.h"
#include "platform/vb/Vb.h"

#include <QStringList>
#include <new>

namespace cite {
namespace {

constexpr QChar kFormFeed = QChar(12);

// Three times the program's own file of a 100,000-item bill (38.8 MB; a record line is about 100 bytes).
constexpr qint64 kMaxCiteFileBytes = 128ll << 20;
// Each line read is kept as text: its characters and about this much beside them. The lines of a file may
// take kMaxCiteLineMemory, several times what a bill's file of the largest size takes; a hostile file of
// short lines is refused as its lines pass it.
constexpr qint64 kLineOverhead = 64;
constexpr qint64 kMaxCiteLineMemory = 1ll << 30;

// Columns of a record, from 1.
QString Columns(const QString& line, int from, int count) {
    return vb::Trim(vb::Mid(line, from, count));
}

// The rate: the first number of columns 82 to 91 (from its first character to the blank after it), where
// this program's writer puts it. Files laid out by other writers leave 82 to 90 blank and carry the rate in
// 91 to 95; both kinds import.
QString RateText(const QString& line) {
    if (vb::Trim(vb::Mid(line, 82, 9)).isEmpty()) return Columns(line, 91, 5);
    const QString field = vb::LTrim(vb::Mid(line, 82, 10));
    const int blank = field.indexOf(QLatin1Char(' '));
    return blank < 0 ? field : field.left(blank);
}

// An infinity or NaN in a record ends the parse naming its line, as a typed cell refuses one; so does a
// number too large to be stored exactly.
bool FiniteNumbers(const CiteGroup& g, qsizetype line, const QString& path, QString* error) {
    double value = 0;
    for (const auto& [what, text] : {std::pair{"quantity", g.quantity}, std::pair{"rate", g.rate}}) {
        const bool finite = vb::FiniteVal(text, &value);
        if (finite && vb::FitsPlainDecimal(value)) continue;
        *error = QStringLiteral("The CITE file %1, line %2: the %3 \"%4\" %5; nothing was imported.")
                     .arg(path)
                     .arg(line)
                     .arg(QLatin1String(what), text,
                          finite ? QStringLiteral("is too large to be stored exactly")
                                 : QStringLiteral("is not a number"));
        return false;
    }
    return true;
}

// The lines of the text; nullopt when they would take more than kMaxCiteLineMemory.
std::optional<QStringList> SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qint64 memory = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        memory += kLineOverhead + 2 * (i - start);
        if (memory > kMaxCiteLineMemory) return std::nullopt;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

} // namespace

QString LevelFromCite(const QString& text) {
    if (!vb::IsNumeric(text)) return QStringLiteral("0");
    const double level = vb::CDbl(text) - 1;
    if (level < 0) return QStringLiteral("0");
    if (level > 4) return QStringLiteral("4");
    return vb::CStr(level);
}

std::optional<std::vector<CiteGroup>> ParseCite(const QStringList& lines, const QString& path,
                                                QString* error) {
    qsizetype at = 0;
    auto next = [&](QString& line) {
        if (at >= lines.size()) return false;
        line = lines[at++];
        return true;
    };
    auto endsEarly = [&] {
        *error = "The CITE file " + path + " ends before its END OF BOQ line; nothing was imported.";
        return std::nullopt;
    };
    QString line;
    do {
        if (!next(line)) return endsEarly();
    } while (vb::Trim(line) != kFormFeed);

    std::vector<CiteGroup> groups;
    qint32 page = 1;
    for (;;) {
        if (!next(line)) return endsEarly();
        // A page break, or several in a row (an empty page): the records go on after them, up to the
        // END OF BOQ line.
        while (line.contains(kFormFeed) && !line.contains(QStringLiteral("END OF BOQ"))) {
            ++page;
            do {
                if (!next(line)) return endsEarly();
            } while (line.isEmpty());
        }
        if (line.contains(QStringLiteral("END OF BOQ"))) break;

        CiteGroup g;
        g.page = page;
        g.level = LevelFromCite(line.left(1));
        g.firstDescription = Columns(line, 14, 50);
        QString description = g.firstDescription, last = line, more;
        qsizetype lastLine = at;
        // Records go on while a line holds more than 2 characters; the first shorter one ends the group.
        for (;;) {
            if (!next(more)) return endsEarly();
            if (vb::Trim(more).size() <= 2) break;
            last = more;
            lastLine = at;
            description += QLatin1Char(' ') + Columns(more, 14, 50);
        }
        g.description = vb::Trim(description);
        g.quantity = Columns(last, 65, 11).replace(QLatin1Char(','), QLatin1Char('.'));
        g.units = Columns(last, 77, 5);
        g.rate = RateText(last);
        if (!FiniteNumbers(g, lastLine, path, error)) return std::nullopt;
        groups.push_back(std::move(g));
    }
    return groups;
}

std::optional<std::vector<CiteGroup>> ReadCiteFile(const QString& path, QString* error) {
    const auto refuse = [&](const QString& why) {
        *error = "The CITE file " + path + " cannot be read: " + why + ".";
        return std::nullopt;
    };
    QString why;
    const std::optional<QByteArray> bytes = os::ReadFileAtMost(path, kMaxCiteFileBytes, &why);
    if (!bytes) return refuse(why);
    try {
        const std::optional<QStringList> lines = SplitLines(vb::FromAnsi(*bytes));
        if (!lines) return refuse(QStringLiteral("it holds too many lines to be a bill's file"));
        return ParseCite(*lines, path, error);
    } catch (const std::bad_alloc&) {
        return refuse(os::OutOfMemoryReason());
    }
}

} // namespace cite
