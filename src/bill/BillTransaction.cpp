/*
 * Turns the outcome of a statement, a transaction's begin or its commit into 0 or an error number,
 * leaving the failure's description in LastErrorText.
 */
#include "bill/BillTransaction.h"

#include "core/mdlGlobal.h"

namespace {

int Failed(const jet::Error& e) {
    LastErrorText = e.description;
    // An error numbered 0 becomes kErrUnspecified, since callers read 0 as success.
    return e.number != 0 ? e.number : jet::kErrUnspecified;
}

} // namespace

int ExecStatement(const jet::ConnectionPtr& con, const QString& sql, const QVariantList& params) {
    if (!con || !con->IsOpen())
        return Failed(
            {jet::kErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")});
    const int rc = params.isEmpty() ? con->Execute(sql) : con->Execute(sql, params);
    if (rc != 0) return Failed(con->LastError());
    return 0;
}

int Begun(const jet::Transaction& tx, const jet::ConnectionPtr& con) {
    if (tx.BeginResult() == 0) return 0;
    // Tested before LastError is read, which a null connection could not supply.
    if (!con || !con->IsOpen())
        return Failed(
            {jet::kErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")});
    return Failed(con->LastError());
}

int Commit(jet::Transaction& tx, const jet::ConnectionPtr& con) {
    return tx.Commit() == 0 ? 0 : Failed(con->LastError());
}
