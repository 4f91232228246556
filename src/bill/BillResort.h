#pragma once
// Reading the bill in the order of its three sort keys: the first opening with its fallback to the Primary
// Code order, the re-read behind ResortBill, the query of the net total and the entries of a classification
// column's list. The parts that need no grid; the window binds and positions its grid around them
// (bill/frmBill2Resort.h).

#include "calc/BillRows.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct BillData;

// The order the bill falls back to when a sort key cannot be used.
inline constexpr const char* kPrimaryCodeOrderSql = "SELECT * FROM tblMainData ORDER BY [Primary Code]";

// True when the key is "None" or names a column of tblMainData (letter case ignored).
bool IsSortKey(const QVector<jet::ColumnInfo>& columns, const QString& key);
// True when SortField1 to SortField3 are all sort keys of the project's tblMainData. The keys come from the
// project file and go into the query's text, so nothing else is let through.
bool SortKeysValid(const jet::ConnectionPtr& conData);

// The file's change counters: the rows changed by statements on its handle (which all of this program's
// connections to the file share), the commits of any other handle, and the schema. Empty, which matches no
// stamp, when they cannot be read or a transaction is open (its rollback would undo changes uncounted).
QVariantList ChangeStamp(const jet::ConnectionPtr& con);

// Starts (the open) or ends (after its first refresh, or when the bill is released) the keeping of the bill's
// sorted read: while it is kept, ReopenSortedBill takes cData again instead of reading the file anew as long
// as the read still holds (see SortedRead).
void KeepSortedRead(BillData& d, bool keep);

// The first opening of cData in sort order (cDBM.SetSql). When a sort key is not a column, or the query
// fails on a key that reads as the number 0, the keys become "Primary Code", "None", "None" (not stored) and
// the bill is opened in Primary Code order. BillSql takes the query used. 0 or the error number (also in
// LastDbResult); after a failure cData is not open.
int OpenSortedBill(BillData& d);

// The re-read of ResortBill: the bill opened afresh in sort order (Primary Code order, keys reset, while a
// key is not a column; keys are not judged while tblMainData's columns cannot be read). Only when it opened
// does it replace cData and remake RsClone and RsNetTotal; a failure keeps the bill that was shown. A kept
// read that still holds is taken again, its first row made current, as a new read would leave it. 0 or the
// error number (also in LastDbResult).
int ReopenSortedBill(BillData& d);

// RsNetTotal with its pending change written and its rows read afresh (Requery); while a kept read of the
// same query still holds, a new clone of cData gives those rows without reading them again.
void RequeryNetTotal(BillData& d);

// The bill opened afresh with `sql` (a filter of it): only when it opened does it replace cData and remake
// RsClone and RsNetTotal (a failure keeps the bill that was shown). BillSql and the sort keys stay. 0 or the
// error number (also in LastDbResult; LastErrorText says why).
int ReopenBillWith(BillData& d, const QString& sql);

// The bill opened in entry order (ItemID) for FNSortAsEntered; only when it opened does it replace cData and
// remake RsClone and RsNetTotal (a failure keeps the bill that was shown). BillSql and the sort keys stay.
// 0 or the error number (also in LastDbResult).
int ReopenBillAsEntered(BillData& d);

// ResortBill of the window and of the bill without one: cData opened afresh in sort order (ReopenSortedBill),
// then item `lngId` (0: the current one) shown at visible row `intRow` (0: the current row; kept within the
// rows shown). An empty bill is read again and shows its first row, if any. A query that cannot be opened
// leaves the bill as it was. The item and row used are written back into the caller's variables.
void ResortBillRows(BillData& d, BillRows& rows, qint32& lngId, int& intRow);

// RsGtotal opened read-only on the items' Actual Quantity and NetRateVal (only the level-0 rows while
// CostPlanOn). 0 or the error number (also in LastDbResult); a failure empties LastErrorText.
int SetRsTotal(BillData& d);
// RsGtotal read again, unless nothing was written to the file since it was last read.
void RereadTotals(BillData& d);

// The list of a classification column: Reference + "~" + Description of every row of `table` in Reference
// order, read on the project's connection into RsTemp1. 0 or the error number (also in LastDbResult).
// `table` is one of the program's own classification table names.
int ClassificationEntries(const jet::ConnectionPtr& conData, const QString& table, QStringList* entries);
