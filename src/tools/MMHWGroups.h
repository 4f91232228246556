#pragma once
// The highway-works groups without their window: where the groups file of a library lies, its rows (series,
// group, variant) read once and listed by series or group, and a variant put into a description in place of
// its group's placeholder ("*" and the group number).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mdb {
class Database;
}

struct MMHWRow {
    QVariant series;
    QVariant group;
    QString variable;
};

// The groups file of the description library at `libraryPath`: "mmhw.dvl" in it, in any case, replaced by
// "mmhwgroups.mhg"; the rest of the path as it is.
QString MMHWGroupsPath(const QString& libraryPath);

// Every row of the file's tblSeriesGroups, ordered by series and then group (an empty group first): a file
// of the older engine's format through the older-database reader, else a document of this program. 0, or
// the error number (LastErrorText says why) when the file or the table cannot be read.
int ReadMMHWGroups(const QString& path, QList<MMHWRow>* rows);
// The same rows from an older database already open; false (LastErrorText says why) when its table cannot be
// read.
bool ReadOlderMMHWGroups(mdb::Database& db, QList<MMHWRow>* rows);

// The distinct series in the order read, and the distinct groups that are not empty.
QStringList MMHWSeriesList(const QList<MMHWRow>& rows);
QStringList MMHWGroupList(const QList<MMHWRow>& rows);
// The rows of a series, and of a group of that series.
QList<MMHWRow> MMHWRowsOfSeries(const QList<MMHWRow>& rows, qint32 series);
QList<MMHWRow> MMHWRowsOfGroup(const QList<MMHWRow>& rows, qint32 series, qint32 group);

// The description with the first placeholder "*" + group (where no digit follows it) replaced by the
// variant between blanks, double blanks made single and the ends trimmed; `found` false (and the
// description unchanged) when it has no such placeholder or is empty.
QString InsertMMHWVariant(const QString& description, const QString& group, const QString& variant,
                          bool* found);
