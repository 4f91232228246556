#pragma once
// A project's rate lines (tblRates as the program's creator makes it) with its copies of the resource
// tables, in a temporary folder, and the rows of its rate work table as texts.

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"
#include "resources/ResourceTables.h"

#include <gtest/gtest.h>

namespace resfx {

using testsupport::Rows;

using testsupport::Exec;
using testsupport::Open;

// A project file with tblRates and, unless `withLibrary` is false, the three resource tables.
inline jet::ConnectionPtr NewProject(const QString& path, bool withLibrary = true) {
    EXPECT_EQ(CreateJetDatabase(path), 0);
    clsDBManagement().CreateRates(path);
    jet::ConnectionPtr con = Open(path);
    if (withLibrary) {
        EXPECT_EQ(CreateResourceTables(con), 0) << LastErrorText.toStdString();
    }
    return con;
}

// A resource with its unit price SupplyCost per SupplyQuant; the other columns as given or Null.
inline void Resource(const jet::ConnectionPtr& con, qint32 id, const QString& description, double cost,
                     double quant, const QVariant& profits = {}, const QVariant& waste = {}) {
    Exec(con,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant, "
         "Profits, Waste, Adjust, Discount, Supplier, CostCode) VALUES "
         "(?,'Mat','Gen','Bulk',?,'t',?,?,?,?,1,2,"
         "'Acme','C1')",
         {id, description, cost, quant, profits, waste});
}

inline void Composite(const jet::ConnectionPtr& con, qint32 id) {
    Exec(con, "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (?,'c','nr',0)",
         {id});
}

// One line of composite `did`: `squant` of resource (or composite) `sid`.
inline void Build(const jet::ConnectionPtr& con, qint32 did, qint32 sid, double squant,
                  bool composite = false) {
    Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?,?,?,?)",
         {did, sid, squant, composite});
}

// A rate line of item `billId`; its ItemID is returned.
inline qint32 RateLine(const jet::ConnectionPtr& con, qint32 billId, qint32 resId, double req, bool composite,
                       const QVariant& waste = {}) {
    Exec(con,
         "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, SupplyQuant, BuyRate, Waste, "
         "Composite, "
         "Profits) VALUES (?,?,'line',?,1,10,?,?,0)",
         {billId, resId, req, waste, composite});
    return qint32(con->LastInsertId());
}

const QString kTempColumns = "BillID, ResID, ItemID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
                             "SupplyQuant, BuyRate, Adjust, Waste, Profits, Discount, Supplier, CostCode, "
                             "Composite";

inline QStringList TempRows(const jet::ConnectionPtr& con,
                            const QString& order = "ItemID, ResID, ReqQuantity") {
    return Rows(con, "SELECT " + kTempColumns + " FROM tblRatesTemp ORDER BY " + order);
}

} // namespace resfx
