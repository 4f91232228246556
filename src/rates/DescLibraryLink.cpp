/*
 * Runs a fixed list of ALTER TABLE statements one by one and goes on after a failure, so a library
 * that has some of the columns still gets the others.
 */
#include "rates/DescLibraryLink.h"

#include "core/mdlGlobal.h"

void UpgradeLibraryTables(const jet::ConnectionPtr& con) {
    if (!con) return;
    for (const char* sql :
         {"ALTER TABLE tblRates ADD COLUMN [Adjust] DOUBLE",
          "ALTER TABLE tblRates ADD COLUMN [SupplyQuant] DOUBLE",
          "ALTER TABLE tblRates ADD COLUMN [MCD] DOUBLE", "ALTER TABLE tblResources ADD COLUMN [MCD] DOUBLE",
          "ALTER TABLE tblComposites ADD COLUMN [MCD] DOUBLE"})
        LastDbResult = con->Execute(QString::fromLatin1(sql));
}
