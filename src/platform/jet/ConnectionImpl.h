#pragma once
// The inside of a Connection, shared with the recordsets that run on it.

#include "platform/jet/Jet.h"
#include "platform/jet/JetSqlite.h"

namespace jet {

struct Connection::Impl {
    detail::SharedDbPtr sdb;
    QString path; // as the caller gave it
    Error err;
    int Fail(const Error& e) {
        err = e;
        return e.number;
    }
};

} // namespace jet
