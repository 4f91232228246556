#include "platform/jet/Transaction.h"

#include "platform/jet/ConnectionImpl.h"

#include <new>

namespace jet {

Transaction::Transaction(ConnectionPtr con) : con_(std::move(con)) {
    begin_ = con_ ? con_->BeginTrans() : kErrObjectClosed;
    active_ = begin_ == 0;
}

Transaction::~Transaction() {
    // Nothing may leave a destructor. The engine's rollback takes none of the program's memory; only the
    // words of a failure may find none, and are then let go.
    try {
        Rollback();
    } catch (const std::bad_alloc&) {
    }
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
