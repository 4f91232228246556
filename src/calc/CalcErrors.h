#pragma once
// Filling a caller's CalcError: the calculation routines report a failure by its number and keep the details
// for the caller to show.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

constexpr int kErrObjectNotSet = 91;
constexpr const char* kObjectNotSetText = "Object variable or With block variable not set";

// Records the failure in `err` (when given) and returns its number.
int Fail(CalcError* err, const QString& source, int number, const QString& description);
int Fail(CalcError* err, const QString& source, const jet::Error& e);
// The connection's or recordset's last error.
int FailStatement(CalcError* err, const QString& source, const jet::ConnectionPtr& con);
int FailRecordset(CalcError* err, const QString& source, const jet::RecordsetPtr& rs);
// Error 91, as for an object never set.
int FailObjectNotSet(CalcError* err, const QString& source);
// 0 when the connection is open, otherwise FailObjectNotSet.
int CheckConnection(const jet::ConnectionPtr& con, CalcError* err, const QString& source);
