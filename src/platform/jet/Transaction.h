#pragma once
// Groups statements on one connection: begun on construction (a savepoint inside an open transaction),
// rolled back when the guard goes out of scope unless Commit() succeeded, so every way out of a command that
// fails leaves the document as it was.

#include "platform/jet/Jet.h"

namespace jet {

class Transaction {
public:
    explicit Transaction(ConnectionPtr con);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // 0 when the transaction was begun; otherwise the error number (its text in the connection's LastError).
    int BeginResult() const { return begin_; }
    bool Active() const { return active_; }
    // Commits; 0 or the error number. A failed commit is rolled back by the destructor.
    int Commit();
    // Rolls back now; 0 or the error number.
    int Rollback();

private:
    ConnectionPtr con_;
    int begin_ = 0;
    bool active_ = false;
};

} // namespace jet
