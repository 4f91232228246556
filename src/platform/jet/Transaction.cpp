#include "platform/jet/Transaction.h"

#include "platform/jet/ConnectionImpl.h"

namespace jet {

Transaction::Transaction(ConnectionPtr con) : con_(std::move(con)) {
    begin_ = con_ ? con_->BeginTrans() : kErrObjectClosed;
    active_ = begin_ == 0;
}

Transaction::~Transaction() {
    Rollback();
}

int Transaction::Commit() {
    if (!active_) return begin_ ? begin_ : kErrUnspecified;
    const int rc = con_->CommitTrans();
    if (rc == 0) active_ = false;
    return rc;
}

int Transaction::Rollback() {
    if (!active_) return 0;
    active_ = false;
    // The reason for the rollback stays the connection's last error.
    const Error reason = con_->LastError();
    const int rc = con_->RollbackTrans();
    if (rc == 0) con_->d->err = reason;
    return rc;
}

} // namespace jet
