#pragma once
// Code and record helpers: separators in codes, the level a dotted code implies, secondary codes derived from
// primary codes and kept unique in the bill, the current row's grouping value, and copying an item's main
// fields into another recordset.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

// Position (from 1) of the n-th occurrence of `separator` in `text`, each search resuming one character after
// the previous match, so overlapping occurrences count; 0 when there are fewer, or when n is 0 or less.
int FindNth(const QString& text, const QString& separator, int n);

// The level 0 to 4 that a dotted code implies: 0 below two characters; else its "." count, plus one when the
// first character is "z" or above in the ANSI character set; 4 from four dots on.
int LevelFromCode(const QString& code);

// The class code of a primary code: its first two characters, then the numbers of the three characters after
// its first and after its second "." (each read, rounded, divided by 10 and rounded, halves to even).
// E1.020.030 gives E123.
QString SecondaryCodeFromPrimary(const QString& code);

// A secondary code for a new item of the open bill (`cData`, the bill grid's rows, and `rsClone`, its clone
// for code searches). When no item has `code` itself or `code` followed by "." and a suffix, that is `code`.
// Otherwise an item that has `code` bare is renamed to the first free `code`.NN (through cData, at once), and
// the next free `code`.NN (01 to 99) is the result; when all 99 are taken, `code` itself.
QString UniqueSecondaryCode(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& rsClone,
                            const QString& code);

// The grouping value of cData's current row for the first sort key (`sortField1`, normally SortField1): the
// row's Element, Location, Group, Trade or Bill, else the first character of its Primary Code.
QVariant GetGroupValue(const jet::RecordsetPtr& cData, const QString& sortField1);

// Adds a row to `target` with the source's current Primary Code, Description and Level, its Net Rate (as
// Rate for `kind` "Lib", else as Net Rate and NetRateVal) and Units when they are not Null. The row is left
// unsaved for the caller to complete. 0 or the layer's error number.
int CopyItemRecord(const jet::RecordsetPtr& source, const jet::RecordsetPtr& target, const QString& kind);
