#pragma once
// Shared test helpers that open a document file and run statements on it as the program does.

#include "DbTestSupport.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"

#include <QVariantList>
#include <gtest/gtest.h>

namespace testsupport {

// Runs one statement; a failure fails the test with the statement and the engine's message.
inline void Exec(const jet::ConnectionPtr& con, const QString& sql, const QVariantList& params = {}) {
    ASSERT_EQ(con->Execute(sql, params), 0)
        << sql.toStdString() << ": " << con->LastError().description.toStdString();
}

// The file opened (a failure fails the test and gives a null connection).
inline jet::ConnectionPtr Open(const QString& path) {
    jet::ConnectionPtr con;
    EXPECT_EQ(OpenConnection(con, path, QString()), 0) << path.toStdString();
    return con;
}

// Makes an empty printer template as the program does; a failure gives the reason the template lacks tables.
inline ::testing::AssertionResult MadeEmptyTemplate(const QString& path) {
    QString why;
    const int rc = clsDBManagement().CreateTemplate(path, &why);
    if (rc == 0 && why.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "template " << path.toStdString() << " not made (" << rc << "): " << why.toStdString();
}

} // namespace testsupport
