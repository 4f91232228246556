#include "platform/jet/Transaction.h"

namespace jet {

Transaction::Transaction(ConnectionPtr con) : con_(std::move(con)) {
    begin_ = con_ ? con_->BeginTrans() : kErrObjectClosed;
    active_ = begin_ == 0;
}

Transaction::~Transaction() {
    if (active_) con_->RollbackTrans();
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
    return con_->RollbackTrans();
}

}  // namespace jet
