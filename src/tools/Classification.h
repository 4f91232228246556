#pragma once
// The classification list without its window: the eight classification columns and their project tables,
// the two forms of a list row's value, writing a value into the bill's items (above, below, selected), and
// the values the items carry that the table lacks.

#include "platform/jet/Jet.h"

#include <QList>
#include <QString>
#include <QVariant>

class BillContext;

// The statement of the list of `column` ("Element" … "Plot"); empty for another column.
QString ClassificationListSql(const QString& column);
// "tbl" + column + "s".
QString ClassificationTable(const QString& column);

// The row's value as Set and a double-click write it: reference, "~", description, as stored.
QString ClassificationFullForm(const QVariant& reference, const QVariant& description);
// As All Above and All Below write it: the trimmed reference and description joined by "~" when both are
// there, else the one that is; `previous` when both are empty.
QString ClassificationTrimmedForm(const QVariant& reference, const QVariant& description,
                                  const QString& previous);

enum class ClassifyRange { Above, Below };
// Writes `value` into `column` of the current item and every item above it (or below it) in the bill's
// order, in one transaction, and makes the item current at the start current again. 0, or the error that
// undid it all (the bill is read again then).
int ClassifyRangeOfItems(BillContext& bill, const QString& column, const QString& value, ClassifyRange range);
// The same for the rows `selected` (bookmarks of cData, in selection order).
int ClassifySelectedItems(BillContext& bill, const QList<qint64>& selected, const QString& column,
                          const QString& value);

struct ClassificationRow {
    QString reference;
    QString description;
};
// The distinct values of `column` in the bill's items whose description (the text after the first "~", or
// the whole value) is in no row of `list`; empty values are left out. 0 or the error number.
int MissingClassifications(const jet::ConnectionPtr& conData, const QString& column,
                           const jet::RecordsetPtr& list, QList<ClassificationRow>* missing);
// Adds the rows to `list` in order and reads it again; 0 or the error number of the row that failed.
int CopyClassifications(const jet::RecordsetPtr& list, const QList<ClassificationRow>& rows);
