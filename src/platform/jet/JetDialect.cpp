#include "platform/jet/JetDialect.h"

namespace jet::dialect {

// Placeholder: passes statements through unchanged until the translator lands.
Translated Translate(const QString& jetSql) {
    Translated t;
    t.sql = jetSql;
    return t;
}

int RunMakeTable(sqlite3*, const Translated&, Error* err) {
    if (err) *err = {kErrStatement, "make-table statements are not supported yet"};
    return kErrStatement;
}

}  // namespace jet::dialect
