/*
 * Keeps the definitions of the resource library's tables in one array and creates from it
 * whichever ones a database lacks. The name list and the creation loop both walk that array, so a
 * table added there reaches both, in array order. Creation runs inside one transaction, and the
 * caller learns what was added only after the commit.
 */
#include "resources/ResourceTables.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"

namespace {

struct Table {
    const char* name;
    const char* columns;
};

// Text widths follow the rate line (Cat 50, Description 255, Units 10, CostCode 20, Supplier 255).
const Table kTables[] = {
    {"tblResources",
     "[ResID] COUNTER PRIMARY KEY, [Cat1] TEXT(50), [Cat2] TEXT(50), [Cat3] TEXT(50), [Description] "
     "TEXT(255), "
     "[Units] TEXT(10), [SupplyQuant] DOUBLE, [SupplyCost] DOUBLE, [Waste] DOUBLE, [Adjust] DOUBLE, "
     "[Discount] DOUBLE, [Profits] DOUBLE, [Supplier] TEXT(255), [CostCode] TEXT(20), [Date] DATE, "
     "[MCD] DOUBLE"},
    {"tblComposites",
     "[ResID] COUNTER PRIMARY KEY, [Cat1] TEXT(50), [Cat2] TEXT(50), [Cat3] TEXT(50), [Description] "
     "TEXT(255), "
     "[Units] TEXT(10), [SupplyCost] DOUBLE, [CostCode] TEXT(20), [Waste] DOUBLE, [Adjust] DOUBLE, "
     "[Discount] DOUBLE, [Profits] DOUBLE, [Supplier] TEXT(255), [Comments] TEXT(250), [MCD] DOUBLE"},
    {"tblCompBuild", "[ID] COUNTER PRIMARY KEY, [SID] LONG, [DID] LONG, [Squant] DOUBLE, [Composite] YESNO"},
};

} // namespace

QStringList ResourceTableNames() {
    QStringList names;
    for (const Table& t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

int CreateResourceTables(const jet::ConnectionPtr& con, QStringList* made) {
    if (made) made->clear();
    // Checked before the transaction is begun on the connection; by then the caller's list is
    // already emptied.
    if (!con || !con->IsOpen()) {
        LastErrorText = QStringLiteral("The database is not open");
        return 91;
    }
    jet::Transaction tx(con);
    if (int rc = tx.BeginResult()) {
        LastErrorText = con->LastError().description;
        return rc;
    }
    // Names gather here first, so a failure at a later table or at the commit leaves the caller's
    // list empty.
    QStringList added;
    for (const Table& t : kTables) {
        const QString name = QString::fromLatin1(t.name);
        // Only the name is tested, not the columns. A file holding just tblResources gains
        // tblComposites and tblCompBuild, reported in that order.
        if (TableExists(name, con)) continue;
        if (int rc = con->Execute("CREATE TABLE " + name + " (" + QString::fromLatin1(t.columns) + ")")) {
            LastErrorText = con->LastError().description;
            return rc;
        }
        added << name;
    }
    if (int rc = tx.Commit()) {
        LastErrorText = con->LastError().description;
        return rc;
    }
    if (made) *made = added;
    return 0;
}
