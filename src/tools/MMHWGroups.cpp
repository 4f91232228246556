/*
 * Reads series, group and variant rows from a database table into a caller's list, then answers
 * questions from that list alone. Both readers empty the list, fill it and sort it with the same
 * comparison, so later steps see one order whichever format the file had. The listing and
 * filtering functions keep the order they are given and hold no state. Failure texts travel
 * through the global LastErrorText.
 */
#include "tools/MMHWGroups.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/mdb/Mdb.h"
#include "tools/ToolsShared.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Null counts as 0 and halves round away from zero, so 2.5 gives 3; callers that must tell Null
// from 0 test for it first.
qint32 Whole(const QVariant& v) {
    return v.isNull() ? 0 : qint32(std::llround(v.toDouble()));
}

// Rows ordered as "ORDER BY Series, Group" orders them: Null before numbers.
bool Before(const MMHWRow& a, const MMHWRow& b) {
    if (a.series.isNull() != b.series.isNull()) return a.series.isNull();
    // Series that round to the same whole number tie and fall through to the group, as two Null
    // series do.
    if (Whole(a.series) != Whole(b.series)) return a.series.toDouble() < b.series.toDouble();
    if (a.group.isNull() != b.group.isNull()) return a.group.isNull();
    return a.group.toDouble() < b.group.toDouble();
}

// The distinct texts of a field in the order read.
QStringList Distinct(const QList<MMHWRow>& rows, QVariant MMHWRow::*field, bool skipEmpty) {
    QStringList list;
    QSet<QString> seen;
    for (const MMHWRow& r : rows) {
        const QString text = Text(r.*field);
        // With skipEmpty false an empty text is still listed, but only once.
        if ((skipEmpty && text.isEmpty()) || seen.contains(text)) continue;
        seen.insert(text);
        list << text;
    }
    return list;
}

} // namespace

QString MMHWGroupsPath(const QString& libraryPath) {
    QString path = libraryPath;
    return path.replace(QStringLiteral("mmhw.dvl"), QStringLiteral("mmhwgroups.mhg"), Qt::CaseInsensitive);
}

bool ReadOlderMMHWGroups(mdb::Database& db, QList<MMHWRow>* rows) {
    rows->clear();
    mdb::Table table;
    QString why;
    if (!db.ReadTable(QStringLiteral("tblSeriesGroups"), &table, &why)) {
        LastErrorText = why;
        return false;
    }
    for (const mdb::Row& row : table.rows)
        rows->append({table.Value(row, QStringLiteral("Series")), table.Value(row, QStringLiteral("Group")),
                      Text(table.Value(row, QStringLiteral("variable")))});
    // A stable sort keeps rows of equal series and group in the order the table gave them.
    std::stable_sort(rows->begin(), rows->end(), Before);
    return true;
}

int ReadMMHWGroups(const QString& path, QList<MMHWRow>* rows) {
    rows->clear();
    // An empty answer selects the older reader; otherwise the file is opened through a jet
    // connection.
    if (mdb::CheckJetSignature(path).isEmpty()) {
        // A groups file of the older engine is read as it is, never changed.
        QString why;
        std::unique_ptr<mdb::Database> db = mdb::Open(path, &why);
        if (!db) {
            LastErrorText = why;
            return jet::kErrUnspecified;
        }
        return ReadOlderMMHWGroups(*db, rows) ? 0 : jet::kErrUnspecified;
    }
    jet::ConnectionPtr con;
    if (int rc = OpenConnection(con, path, QString())) return rc;
    jet::RecordsetPtr rs;
    const int rc = OpenRecordset(rs, con, QStringLiteral("SELECT * FROM tblSeriesGroups"), true);
    if (rc == 0) {
        for (; !rs->Eof(); rs->MoveNext())
            rows->append({rs->Value(QStringLiteral("Series")), rs->Value(QStringLiteral("Group")),
                          Text(rs->Value(QStringLiteral("variable")))});
        rs->Close();
    }
    // Reached after a failed query too, so the connection is closed either way and rc still
    // carries the error.
    con->Close();
    std::stable_sort(rows->begin(), rows->end(), Before);
    return rc;
}

QStringList MMHWSeriesList(const QList<MMHWRow>& rows) {
    return Distinct(rows, &MMHWRow::series, false);
}

QStringList MMHWGroupList(const QList<MMHWRow>& rows) {
    return Distinct(rows, &MMHWRow::group, true);
}

// The Null test matters because Whole turns Null into 0: without it, asking for series 0 would
// also return rows that have no series.
QList<MMHWRow> MMHWRowsOfSeries(const QList<MMHWRow>& rows, qint32 series) {
    QList<MMHWRow> shown;
    for (const MMHWRow& r : rows)
        if (!r.series.isNull() && Whole(r.series) == series) shown << r;
    return shown;
}

QList<MMHWRow> MMHWRowsOfGroup(const QList<MMHWRow>& rows, qint32 series, qint32 group) {
    QList<MMHWRow> shown;
    for (const MMHWRow& r : MMHWRowsOfSeries(rows, series))
        if (!r.group.isNull() && Whole(r.group) == group) shown << r;
    return shown;
}

QString InsertMMHWVariant(const QString& description, const QString& group, const QString& variant,
                          bool* found) {
    // "*3" is not the placeholder inside "*30".
    const QRegularExpression placeholder("\\*" + QRegularExpression::escape(group) + "(?![0-9])");
    // An empty group would leave a pattern that matches a bare "*", so a match counts only when
    // the group has text.
    const QRegularExpressionMatch m = placeholder.match(description);
    *found = !group.isEmpty() && m.hasMatch();
    if (!*found) return description;
    QString text = description;
    text.replace(m.capturedStart(), m.capturedLength(), " " + variant + " ");
    // One pass from the left, as the placeholder's blanks need; blanks the description had stay otherwise.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}
