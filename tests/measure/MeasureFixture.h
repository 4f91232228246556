#pragma once
// A project made by the program's own creator in a temporary data folder (with a copy of the seed
// configuration database), opened headless as the current bill, with a dimension sheet over it.

#include "ProjectFolder.h"
#include "TestSupport.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "measure/DimensionSheet.h"
#include "platform/jet/Jet.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace measurefx {

// One dimension row: OrderNo, TimesIn, TimesInVal, A, B, C (Null as an invalid QVariant).
struct Row {
    double orderNo;
    QString timesIn;
    QVariant value, a, b, c;
};

class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::UseProjectFolder(dir.path()));
        VersionNumber = 116000;
        CostPlanOn = false;
        DimsChanged = false;
        path = dir.file("job.dvp");
        clsDBManagement().CreateBill(path);
        ASSERT_TRUE(QFile::exists(path));
    }

    void TearDown() override {
        sheet.reset();
        bill.reset();
        DimsChanged = false;
        testsupport::LeaveProjectFolder();
    }

    // Runs statements on the project before it is opened.
    void Run(const QString& sql, const QVariantList& params = {}) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(con->Execute(sql, params), 0)
            << sql.toStdString() << ": " << con->LastError().description.toStdString();
        con->Close();
    }

    // Adds an item with its dimension rows; returns nothing, the item is found again by its code.
    void Item(const QString& code, const QString& units, const QString& quantity = "",
              const QList<Row>& rows = {}) {
        Run("INSERT INTO tblMainData ([Primary Code], [Level], Description, Quantity, [Actual Quantity], "
            "Units, "
            "UID) VALUES (?, 5, ?, ?, ?, ?, 0)",
            {code, "Item " + code, quantity, quantity, units});
        for (const Row& r : rows)
            Run("INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C) SELECT ItemID, "
                "?, ?, "
                "?, ?, ?, ? FROM tblMainData WHERE [Primary Code] = ?",
                {r.orderNo, r.timesIn, r.value, r.a, r.b, r.c, code});
    }

    // Opens the project headless as the current bill, with a sheet over it.
    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        ASSERT_EQ(bill->Open(), 0);
        sheet = std::make_unique<DimensionSheet>(window, bill.get());
    }

    // The bill's row change onto an item: the item left written back, the sheet loaded, the write-back again.
    void Arrive(const QString& code) {
        sheet->UpdateBillQuant();
        const jet::RecordsetPtr rs = bill->cData();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code) && !rs->Eof()) << code.toStdString();
        sheet->LoadData();
        sheet->UpdateBillQuant();
        sheet->blnProcessing = false;
    }

    // The rows of a query on the open project, fields joined by "|" (Null as empty).
    QStringList Rows(const QString& sql) const {
        jet::RecordsetPtr rs;
        EXPECT_EQ(OpenRecordset(rs, bill->conData(), sql, true), 0) << sql.toStdString();
        QStringList out;
        for (; rs && rs->IsOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const QVariant v = rs->Value(i);
                fields << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                           : v.toString());
            }
            out << fields.join('|');
        }
        return out;
    }
    // OrderNo|TimesIn|TimesInVal|A|B|C of the item's rows in OrderNo order.
    QStringList DimRows(const QString& code) const {
        return Rows(
            "SELECT c.OrderNo, c.TimesIn, c.TimesInVal, c.A, c.B, c.C FROM tblCalculations c INNER JOIN "
            "tblMainData m ON c.ItemID = m.ItemID WHERE m.[Primary Code] = '" +
            code + "' ORDER BY c.OrderNo");
    }
    // Quantity|Actual Quantity of the item.
    QString Quantities(const QString& code) const {
        const QStringList r =
            Rows("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE [Primary Code] = '" + code + "'");
        return r.value(0);
    }
    // Makes the row of an OrderNo current in cCalcs.
    void Current(double orderNo) {
        sheet->cCalcs->MoveFirst();
        ASSERT_TRUE(sheet->cCalcs->FindValue("OrderNo", orderNo) && !sheet->cCalcs->Eof());
    }

    testsupport::TempDir dir;
    QString path;
    HeadlessDimensionsWindow window;
    std::unique_ptr<HeadlessBillOpen> bill;
    std::unique_ptr<DimensionSheet> sheet;
};

} // namespace measurefx
