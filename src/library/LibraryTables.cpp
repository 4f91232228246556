/*
 * Creates, extends and empties tables of a library over an open connection. Opening goes through
 * UpgradeOnOpening, which falls back to CreateRatesTable when there is no tblRates.
 * ClearLibraryRates stands apart and runs its deletions and the update of tblMainData inside one
 * transaction. Outcomes are passed on partly through the globals LastDbResult and LastErrorText,
 * so read these before another database call changes them.
 */
#include "library/LibraryTables.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"

namespace {

// The library's rate lines: not the project's layout (no NetRate, MCD or Supplier; another order).
const QList<TableColumn> kRatesColumns = {{"[ItemID]", "COUNTER PRIMARY KEY"},
                                          {"[BillID]", "INTEGER"},
                                          {"[ResID]", "INTEGER"},
                                          {"[Cat1]", "TEXT", 50},
                                          {"[Cat2]", "TEXT", 50},
                                          {"[Cat3]", "TEXT", 50},
                                          {"[Description]", "TEXT", 255},
                                          {"[ReqQuantity]", "DOUBLE"},
                                          {"[Units]", "TEXT", 10},
                                          {"[BuyRate]", "DOUBLE"},
                                          {"[SupplyQuant]", "DOUBLE"},
                                          {"[Waste]", "DOUBLE"},
                                          {"[CostCode]", "TEXT", 20},
                                          {"[Comments]", "TEXT", 250},
                                          {"[Composite]", "YESNO"},
                                          {"[Adjust]", "DOUBLE"},
                                          {"[Profits]", "DOUBLE"},
                                          {"[Discount]", "DOUBLE"}};

} // namespace

int CreateRatesTable(const jet::ConnectionPtr& con) {
    LastDbResult = CreateTableWithColumns(con, QStringLiteral("tblRates"), kRatesColumns);
    return LastDbResult;
}

int UpgradeOnOpening(const jet::ConnectionPtr& con) {
    if (!TableExists(QStringLiteral("tblOptions"), con)) CreateOptionsTable(con);
    if (TableExists(QStringLiteral("tblRates"), con)) {
        // The outcome of adding the column goes to LastDbResult alone. The caller gets 0 either
        // way, so this step does not stop a library from opening.
        LastDbResult = AddTableColumn(con, QStringLiteral("tblRates"), QStringLiteral("[Discount]"),
                                      QStringLiteral("DOUBLE"), 0);
        return 0;
    }
    return CreateRatesTable(con);
}

int ClearLibraryRates(const jet::ConnectionPtr& con) {
    jet::Transaction tx(con);
    // Nothing may be deleted unless the transaction has begun, or a later failure could leave some
    // tables emptied and others not.
    if (tx.BeginResult() != 0) {
        LastErrorText = con->LastError().description;
        return tx.BeginResult();
    }
    for (const char* table : {"tblResources", "tblRates", "tblComposites", "tblCompBuild"}) {
        const QString name = QString::fromLatin1(table);
        // A DELETE on a missing table would fail and end the whole run, so the table is looked up
        // first.
        if (!TableExists(name, con)) continue;
        if (const int rc = con->Execute(QStringLiteral("DELETE * FROM ") + name)) {
            LastErrorText = con->LastError().description;
            return rc;
        }
    }
    // Rate becomes an empty text, not Null. This runs after the deletions but before Commit, so
    // items do not keep rates whose lines are gone.
    if (const int rc = con->Execute(QStringLiteral("UPDATE tblMainData SET Rate = ''"))) {
        LastErrorText = con->LastError().description;
        return rc;
    }
    // The early returns above leave without reaching Commit; the changes made so far then depend
    // on the transaction object to be undone when it goes out of scope.
    if (const int rc = tx.Commit()) {
        LastErrorText = con->LastError().description;
        return rc;
    }
    return 0;
}
