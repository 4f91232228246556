#pragma once
// A project made by the program's own document creation in a temporary data folder, with its own copy of
// the seed configuration database and settings store: what a bill needs to be opened.

#include "ProjectFolder.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace billfx {

class BillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::UseProjectFolder(dir.path()));
        VersionNumber = 116000;
        CostPlanOn = false;
        CodingMode = "numeric";
        path = dir.file("job.dvp");
        clsDBManagement().CreateBill(path);
        ASSERT_TRUE(QFile::exists(path));
    }

    void TearDown() override { testsupport::LeaveProjectFolder(); }

    // Runs statements on the project while the test holds it open (closed again before the bill opens).
    void Run(const QStringList& statements, const QString& file = QString()) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, file.isEmpty() ? path : file, QString()), 0);
        for (const QString& sql : statements)
            ASSERT_EQ(con->Execute(sql), 0)
                << sql.toStdString() << ": " << con->LastError().description.toStdString();
        con->Close();
    }

    // Adds an item: code, level, description, quantity, unit, net rate text.
    void Item(const QString& code, int level, const QString& description, const QString& quantity = "",
              const QString& units = "", const QString& rate = "") {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Quantity], "
                               "[Actual Quantity], [Units], [Net Rate], [NetRateVal], [UID]) VALUES (?, ?, "
                               "?, ?, ?, ?, ?, ?, 0)",
                               {code, level, description, quantity, quantity, units, rate,
                                rate.isEmpty() ? QVariant() : QVariant(rate.toDouble())}),
                  0)
            << con->LastError().description.toStdString();
        con->Close();
    }

    void SetOption(const QString& name, const QString& value) {
        Run({"DELETE FROM tblOptions WHERE Name = '" + name + "'"});
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(con->Execute("INSERT INTO tblOptions (Name, [Value]) VALUES (?, ?)", {name, value}), 0);
        con->Close();
    }

    // The rows of a query on a file, fields joined by "|" (Null as "<null>").
    QStringList Rows(const QString& sql, const QString& file = QString()) {
        QStringList out;
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, file.isEmpty() ? path : file, QString()), 0);
        jet::RecordsetPtr rs;
        EXPECT_EQ(OpenRecordset(rs, con, sql, true), 0) << sql.toStdString();
        for (; rs->IsOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->FieldCount(); ++i)
                fields << (rs->Value(i).isNull() ? QString("<null>") : rs->Value(i).toString());
            out << fields.join('|');
        }
        rs.reset();
        con->Close();
        return out;
    }

    QString Option(const QString& name) {
        const QStringList r = Rows("SELECT [Value] FROM tblOptions WHERE Name = '" + name + "'");
        return r.isEmpty() ? QString("<none>") : r.first();
    }

    // The Primary Codes of cData from its first row on.
    static QStringList Codes(const jet::RecordsetPtr& rs) {
        QStringList out;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            out << rs->Value("Primary Code").toString();
        return out;
    }

    testsupport::TempDir dir;
    QString path;
};

} // namespace billfx
