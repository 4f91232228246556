#pragma once
// A project made by the program's creator with two items, opened as the current bill without its window:
// "A.1" (ItemID 70000, net rate 3.00) and "A.2" (ItemID 5, net rate 9.00), and simple rate lines of either.

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace simplefx {

constexpr qint32 kWide = 70000; // beyond 16 bits
constexpr qint32 kOther = 5;

class SimpleRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The creator copies the classification tables from the configuration database.
        ConfigFolder = dir.path() + "/";
        ConfigDbName = "config.dvc";
        const QString config = testsupport::PrivateConfig(dir, ConfigDbName);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(OpenConnection(ConfigConnection, config, QString()), 0);
        path = dir.file("job.dvp");
        clsDBManagement().CreateBill(path);
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        for (const auto& [id, code, net] : {std::tuple{kWide, "A.1", 3.0}, std::tuple{kOther, "A.2", 9.0}})
            ASSERT_EQ(con->Execute("INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, "
                                   "Units, [Net Rate], NetRateVal) VALUES (?, ?, 1, 'Item', 'm2', ?, ?)",
                                   {id, code, QString::number(net, 'f', 2), net}),
                      0);
        con->Close();
        ASSERT_EQ(bill.Connect(path), 0) << LastErrorText.toStdString();
    }
    void TearDown() override {
        bill.Close();
        if (ConfigConnection) ConfigConnection->Close();
        ConfigConnection.reset();
    }

    // A line of the item; an invalid amount is an empty one.
    void AddLine(qint32 item, const QString& description, const QVariant& amount) {
        ASSERT_EQ(
            bill.conData()->Execute("INSERT INTO tblSimpleRate (BillId, Description, Rate) VALUES (?,?,?)",
                                    {item, description, amount}),
            0);
    }
    // Makes the item of a Primary Code the bill's current row.
    void GoTo(const QString& code) {
        const jet::RecordsetPtr rs = bill.cData();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code) && !rs->Eof()) << code.toStdString();
    }
    QStringList Item(qint32 id) {
        return testsupport::Rows(bill.conData(),
                                 "SELECT [Net Rate], NetRateVal FROM tblMainData WHERE ItemID = " +
                                     QString::number(id));
    }
    QStringList Lines(qint32 id) {
        return testsupport::Rows(bill.conData(),
                                 "SELECT Description, Rate FROM tblSimpleRate WHERE BillId = " +
                                     QString::number(id) + " ORDER BY ItemID");
    }

    testsupport::TempDir dir;
    QString path;
    HeadlessBillOpen bill;
};

} // namespace simplefx
