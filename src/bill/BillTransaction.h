#pragma once
// Statements of the bill window's commands that belong together run in one transaction, so that a failure
// leaves the project as it was.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariantList>
#include <functional>

// Runs one statement on `con`. 0, or the error number with its text in LastErrorText.
int ExecStatement(const jet::ConnectionPtr& con, const QString& sql, const QVariantList& params = {});

// Runs `steps` in one transaction on `con`: committed when they return 0, rolled back otherwise. 0, or the
// number of the error that stopped them with its text in LastErrorText.
int RunInTransaction(const jet::ConnectionPtr& con, const std::function<int()>& steps);
