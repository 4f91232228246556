#include "bill/BillTransaction.h"

#include "core/mdlGlobal.h"

namespace {

int Failed(const jet::Error& e) {
    LastErrorText = e.description;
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

int RunInTransaction(const jet::ConnectionPtr& con, const std::function<int()>& steps) {
    if (!con || !con->IsOpen())
        return Failed(
            {jet::kErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")});
    if (con->BeginTrans() != 0) return Failed(con->LastError());
    const int rc = steps();
    if (rc != 0) {
        const QString failure = LastErrorText; // the rollback must not replace the reason
        con->RollbackTrans();
        LastErrorText = failure;
        return rc;
    }
    if (con->CommitTrans() != 0) {
        const int number = Failed(con->LastError());
        con->RollbackTrans();
        return number;
    }
    return 0;
}
