/*
 * Each helper ends in the one Fail that fills the caller's CalcError and returns the error number,
 * so a routine can record a failure and return it in a single statement.
 */
#include "calc/CalcErrors.h"

int Fail(CalcError* err, const QString& source, int number, const QString& description) {
    if (err) *err = {number, source, description};
    return number;
}

int Fail(CalcError* err, const QString& source, const jet::Error& e) {
    return Fail(err, source, e.number, e.description);
}

int FailStatement(CalcError* err, const QString& source, const jet::ConnectionPtr& con) {
    return Fail(err, source, con->LastError());
}

int FailRecordset(CalcError* err, const QString& source, const jet::RecordsetPtr& rs) {
    return Fail(err, source, rs->LastError());
}

int FailObjectNotSet(CalcError* err, const QString& source) {
    return Fail(err, source, kErrObjectNotSet, QString::fromLatin1(kObjectNotSetText));
}

// The pointer is tested before IsOpen, so a null connection and a closed one both give error 91.
int CheckConnection(const jet::ConnectionPtr& con, CalcError* err, const QString& source) {
    if (con && con->IsOpen()) return 0;
    return FailObjectNotSet(err, source);
}
