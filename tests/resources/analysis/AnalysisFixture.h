#pragma once
// A bill with items and resource rate lines, made by the program's own creator, for the analysis tests.

#include "../ResourcesFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace anfx {

using resfx::Exec;
using resfx::Open;

using testsupport::SeedConfig;

// A new project at `path` with the resource tables, made from a copy of the seed configuration beside it;
// the connections are closed again.
inline void NewBill(const QString& path) {
    ConfigFolder = QFileInfo(path).absolutePath() + "/";
    ConfigDbName = "config.dvc";
    const QString config = ConfigFolder + ConfigDbName;
    if (!QFile::exists(config)) {
        ASSERT_TRUE(QFile::copy(SeedConfig(), config));
    }
    QFile(config).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(OpenConnection(ConfigConnection, config, QString()), 0);
    clsDBManagement().CreateBill(path);
    ConfigConnection->Close();
    ConfigConnection.reset();
    jet::ConnectionPtr con = Open(path);
    ASSERT_EQ(CreateResourceTables(con), 0) << LastErrorText.toStdString();
}

// An item with its quantity text (its Actual Quantity too, as the bill keeps it); its ItemID is returned.
inline qint32 Item(const jet::ConnectionPtr& con, const QString& quantity) {
    Exec(con,
         "INSERT INTO tblMainData ([Level], [Description], [Quantity], [Actual Quantity]) VALUES (1, 'item', "
         "?, "
         "?)",
         {quantity, quantity});
    return qint32(con->LastInsertId());
}

struct Line {
    qint32 resId = 1;
    QVariant req = 1.5;
    QVariant buyRate = 8;
    QVariant supply = 2;
    QVariant waste = 0;
    QVariant adjust = 0;
    QVariant discount = 0;
    QString description = "Sand";
    QString supplier;
};

// A resource rate line (not a composite) of item `billId`.
inline void ResourceLine(const jet::ConnectionPtr& con, qint32 billId, const Line& l) {
    Exec(con,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
         "SupplyQuant, "
         "BuyRate, Waste, Adjust, Discount, Profits, Supplier, CostCode, Composite) "
         "VALUES (?,?,'Mat','Gen','Bulk',?,'t',?,?,?,?,?,?,0,?,'C1',False)",
         {billId, l.resId, l.description, l.req, l.supply, l.buyRate, l.waste, l.adjust, l.discount,
          l.supplier});
    Exec(con,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant) "
         "SELECT ?, 'Mat','Gen','Bulk', ?, 't', 1, 1 WHERE NOT EXISTS (SELECT 1 FROM tblResources WHERE "
         "ResID = ?)",
         {l.resId, l.description, l.resId});
}

} // namespace anfx
