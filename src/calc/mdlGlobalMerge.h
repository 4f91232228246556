#pragma once
// Merging another project into the open bill: every item of the other file is appended with its dimension
// rows and rate lines, its timesing optionally taken several times over. The caller runs the calculation
// check and re-sorts the bill afterwards.

#include "calc/Lib1.h"

#include <QString>

// The timesing text of a dimension row taken `multiple` times: the multiple, "*(", the text and ")", so
// that 3 and "2+4" give "3*(2+4)".
QString MultipliedTimesIn(const QString& multiple, const QString& text);

// Appends every item of the project at `sourcePath`, in ItemID order, to the current bill, whose key (its
// path) must be `billKey`: the items, their dimension rows and their rate lines by statements on the bill's
// conData (the bill shows them after the caller's re-sort). With a `multiple` of 2 or more every carried
// timesing is multiplied by it. All or nothing: 0 when the merge was made; otherwise nothing was added, the
// reason was shown to the user (but for a key that names no open bill: 5), and the number is returned
// (`err` says what failed).
int FNMergeFiles(const QString& sourcePath, const QString& billKey, qint16 multiple,
                 CalcError* err = nullptr);
