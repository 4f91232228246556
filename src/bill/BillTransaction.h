#pragma once
// Statements of the bill window's commands that belong together run in one transaction, so that a failure
// leaves the project as it was.

#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"

#include <QString>
#include <QVariantList>

// Runs one statement on `con`. 0, or the error number with its text in LastErrorText.
[[nodiscard]] int ExecStatement(const jet::ConnectionPtr& con, const QString& sql,
                                const QVariantList& params = {});

// 0 when the guard's transaction was begun; otherwise the error number with its text in LastErrorText.
[[nodiscard]] int Begun(const jet::Transaction& tx, const jet::ConnectionPtr& con);
// Commits the guard's transaction: 0, or the error number with its text in LastErrorText (the guard then
// rolls it back).
[[nodiscard]] int Commit(jet::Transaction& tx, const jet::ConnectionPtr& con);
