/*
 * Shortens lists, cell texts and row numbers for messages; FirstNamed and RowList choose what is
 * shown and leave the joining and the count of the remainder to WithMore.
 */
#include "calc/NamedLists.h"

#include <algorithm>

namespace namedlist {

QString AndMore(qsizetype more) {
    return QStringLiteral("and %1 more").arg(more);
}

QString WithMore(const QStringList& shown, const QString& separator, qsizetype more) {
    QString text = shown.join(separator);
    if (more > 0) text += (separator.contains(u'\n') ? u'\n' : u' ') + AndMore(more);
    return text;
}

QString FirstNamed(const QStringList& items, qsizetype named, const QString& separator) {
    return WithMore(items.mid(0, named), separator, std::max<qsizetype>(items.size() - named, 0));
}

QString TextStart(const QString& text) {
    // Long enough for any number, unit or code; a longer text is cut.
    constexpr qsizetype kShown = 40;
    if (text.size() <= kShown) return text;
    QStringView start = QStringView(text).left(kShown);
    // A cut between the two halves of a surrogate pair would leave a broken character, so the lone
    // first half goes too.
    if (start.back().isHighSurrogate()) start.chop(1);
    return start.toString() + QChar(0x2026);
}

QString Quoted(const QString& cell) {
    return u'"' + TextStart(cell.simplified()) + u'"';
}

QString RowList(const std::vector<int>& rows) {
    constexpr qsizetype kRunsNamed = 12;
    QStringList runs;
    size_t k = 0, shownRows = 0;
    for (; k < rows.size() && runs.size() < kRunsNamed; ++k) {
        size_t end = k;
        // Only a step of exactly 1 carries a run on: 41, 42, 43, 46 gives "41 to 43" and "46", and
        // a repeated number starts a run of its own.
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        runs << (end == k ? QString::number(rows[k])
                          : QStringLiteral("%1 to %2").arg(rows[k]).arg(rows[end]));
        // Counts rows, not runs, since the remainder is told in rows.
        shownRows += end - k + 1;
        k = end;
    }
    return (rows.size() == 1 ? QStringLiteral("Row ") : QStringLiteral("Rows ")) +
           WithMore(runs, QStringLiteral(", "), qsizetype(rows.size() - shownRows));
}

} // namespace namedlist
