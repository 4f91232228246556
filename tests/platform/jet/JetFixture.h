#pragma once
// A fresh database file in a temporary folder, opened, for the layer's tests.

#include "TestSupport.h"
#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"

#include <gtest/gtest.h>

class JetTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("doc.dvp");
        ASSERT_EQ(jet::CreateDatabase(path), 0);
        con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0) << con->LastError().description.toStdString();
    }
    // Runs statements that must succeed.
    void Run(std::initializer_list<const char*> statements) {
        for (const char* s : statements)
            ASSERT_EQ(con->Execute(QString::fromUtf8(s)), 0)
                << s << ": " << con->LastError().description.toStdString();
    }
    // tblBills as the program makes it: an empty table, then the key, then the columns.
    void MakeBills() {
        Run({"CREATE TABLE tblBills", "ALTER TABLE tblBills ADD COLUMN [ItemID] COUNTER PRIMARY KEY",
             "ALTER TABLE tblBills ADD COLUMN [Reference] TEXT (50)",
             "ALTER TABLE tblBills ADD COLUMN [Description] TEXT (150)"});
    }
    jet::RecordsetPtr Open(const QString& sql, bool readOnly = false) {
        auto rs = jet::Recordset::Create();
        EXPECT_EQ(rs->Open(sql, con, readOnly), 0) << rs->LastError().description.toStdString();
        return rs;
    }
    QVariant Scalar(const QString& sql) {
        auto rs = Open(sql, true);
        return rs->Eof() ? QVariant() : rs->Value(0);
    }

    testsupport::TempDir dir;
    QString path;
    jet::ConnectionPtr con;
};
