#pragma once
// A new project made by the program's own creator, open as the current bill without a window, with the
// units of a configuration database made from the shipped script: the ground of the calculation check,
// link, side-cast and merge tests.

#include "TestSupport.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "platform/vb/Vb.h"
#include "upgrade_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace checkfx {

// Makes a project at `path` (the configuration database must be in use).
inline void MakeBill(const QString& path) {
    clsDBManagement cDBM;
    int errors = 0;
    QObject::connect(&cDBM, &clsDBManagement::ClassError,
                     [&](int, const QString& description, const QString&, const QString&) {
                         ADD_FAILURE() << description.toStdString();
                         ++errors;
                     });
    cDBM.CreateBill(path);
    ASSERT_EQ(errors, 0);
}

class BillTest : public ::testing::Test {
protected:
    void SetUp() override {
        upgradefx::UseConfig(dir_.path() + "/Config/");
        ASSERT_EQ(UnitsRecordset = jet::Recordset::Create(), UnitsRecordset);
        ASSERT_EQ(UnitsRecordset->Open("SELECT * from tblUnits", ConfigConnection), 0);
        path_ = dir_.file("bill.dvp");
        MakeBill(path_);
        ASSERT_EQ(bill_.Connect(path_), 0) << LastErrorText.toStdString();
        BillConnection = bill_.conData();
        CostPlanOn = false;
    }
    void TearDown() override {
        bill_.Close();
        BillConnection.reset();
        RsTemp1.reset();
        RsTemp2.reset();
        RsTemp3.reset();
        UnitsRecordset.reset();
        upgradefx::ReleaseConfig();
        CostPlanOn = false;
        vb::ResetNumberSeparators();
    }

    jet::ConnectionPtr con() const { return bill_.conData(); }

    void Run(const QString& sql, const QVariantList& params = {}) {
        ASSERT_EQ(con()->Execute(sql, params), 0)
            << sql.toStdString() << ": " << con()->LastError().description.toStdString();
    }

    // A bill item; returns its ItemID.
    qint32 Item(const QString& code, const QString& description, const QVariant& units,
                const QVariant& quantity = {}, const QVariant& actual = {}, const QVariant& netRate = {},
                const QVariant& netRateVal = {}) {
        EXPECT_EQ(
            con()->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                           "[Actual Quantity], [Net Rate], NetRateVal) VALUES (?,5,?,?,?,?,?,?)",
                           {code, description, units, quantity, actual, netRate, netRateVal}),
            0)
            << con()->LastError().description.toStdString();
        return qint32(con()->LastInsertId());
    }

    // A dimension row of an item; returns its DimID.
    qint32 Dim(qint32 item, const QVariant& timesIn, const QVariant& timesInVal, const QVariant& a = 1.0,
               const QVariant& b = 1.0, const QVariant& c = 1.0) {
        EXPECT_EQ(con()->Execute("INSERT INTO tblCalculations (ItemID, TimesIn, TimesInVal, A, B, C) "
                                 "VALUES (?,?,?,?,?,?)",
                                 {item, timesIn, timesInVal, a, b, c}),
                  0)
            << con()->LastError().description.toStdString();
        return qint32(con()->LastInsertId());
    }

    // The rows of a query, fields joined by "|", Null as "<null>".
    QStringList Rows(const QString& sql) { return upgradefx::Rows(con(), sql); }
    QString Row(const QString& sql) { return Rows(sql).value(0); }

    testsupport::TempDir dir_;
    QString path_;
    HeadlessBillOpen bill_;
};

} // namespace checkfx
