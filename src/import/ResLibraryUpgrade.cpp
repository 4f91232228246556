#include "import/ResLibraryUpgrade.h"

#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Jet.h"
#include "platform/jet/Transaction.h"

#include <QFileInfo>

namespace reslib {

namespace {

struct NewColumn {
    const char* table;
    const char* name;
    const char* type;
    short size;
};

// The columns of the current layout, in the order they are added.
constexpr NewColumn kNewColumns[] = {
    {"tblResources", "SupplyQuant", "DOUBLE", 0}, {"tblResources", "Adjust", "DOUBLE", 0},
    {"tblResources", "SupplyCost", "DOUBLE", 0},  {"tblResources", "Discount", "DOUBLE", 0},
    {"tblResources", "Profits", "DOUBLE", 0},     {"tblComposites", "Cat1", "TEXT", 20},
    {"tblComposites", "Cat2", "TEXT", 20},        {"tblComposites", "Cat3", "TEXT", 20},
    {"tblComposites", "SupplyCost", "DOUBLE", 0}, {"tblComposites", "Waste", "DOUBLE", 0},
    {"tblComposites", "Discount", "DOUBLE", 0},   {"tblComposites", "Adjust", "DOUBLE", 0},
    {"tblComposites", "Profits", "DOUBLE", 0},    {"tblComposites", "Supplier", "TEXT", 200},
};

// What fills them. The supply quantity divides into 1 in floating point (CalcVal may be stored whole).
const char* const kFills[] = {
    "UPDATE tblResources SET SupplyQuant = IIf(Nz(CalcVal, 0) = 0, 1, 1.0 / CalcVal), "
    "SupplyCost = Nz(Rate, 1)",
    "UPDATE tblResources SET Adjust = 0, Profits = 0, Discount = 0",
    "UPDATE tblComposites SET Cat1 = 'Main', Cat2 = 'Gen', Cat3 = 'Gen', Waste = 0, Adjust = 0, "
    "Discount = 0, Profits = 0, SupplyCost = Nz(Rate, 1)",
};

bool HasColumn(const jet::Catalog& catalog, const QString& table, const QString& column) {
    for (const jet::ColumnInfo& c : catalog.Columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The older layout: resources in tblMainData keyed by resId and divided by CalcVal, and no tblResources of
// the current layout (a project's copy of the price book, or an upgrade already run, has SupplyCost there).
bool IsOlderLayout(const jet::Catalog& catalog) {
    return HasColumn(catalog, "tblMainData", "resId") && HasColumn(catalog, "tblMainData", "CalcVal") &&
           !HasColumn(catalog, "tblResources", "SupplyCost");
}

int Convert(const jet::ConnectionPtr& con) {
    if (TableExists(QStringLiteral("tblResources"), con))
        if (int rc = con->Execute(QStringLiteral("DROP TABLE tblResources"))) return rc;
    if (int rc = con->Execute(QStringLiteral("SELECT * INTO tblResources FROM tblMainData"))) return rc;
    const jet::Catalog catalog(con);
    for (const NewColumn& c : kNewColumns) {
        const QString table = QString::fromLatin1(c.table);
        const QString name = QString::fromLatin1(c.name);
        if (HasColumn(catalog, table, name)) continue; // kept as it is
        if (int rc = AddTableColumn(con, table, name, QString::fromLatin1(c.type), c.size)) return rc;
    }
    for (const char* sql : kFills)
        if (int rc = con->Execute(QString::fromLatin1(sql))) return rc;
    return 0;
}

} // namespace

QString NotOlderLayoutText() {
    return QStringLiteral("This is not a resource library of the older layout; nothing was changed.");
}

UpgradeResult UpgradeResLibrary(const QString& path, QString* why) {
    why->clear();
    if (!QFileInfo(path).isFile()) {
        *why = "The file " + path + " was not found.";
        return UpgradeResult::Failed;
    }
    const QString notUpdated = "The resource library " + path + " was not updated: ";
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) {
        const jet::Error& e = con->LastError();
        *why = jet::IsInUse(e) ? notUpdated + InUseReason() : e.description;
        return UpgradeResult::Failed;
    }
    // Another program holding the library is told as such, not as a library of the wrong layout.
    if (jet::HeldForWritingElsewhere(con)) {
        *why = notUpdated + InUseReason();
        return UpgradeResult::Failed;
    }
    if (!IsOlderLayout(jet::Catalog(con))) {
        *why = NotOlderLayoutText();
        return UpgradeResult::NotOlder;
    }
    jet::Transaction tx(con);
    int rc = tx.BeginResult();
    if (rc == 0) rc = Convert(con);
    if (rc == 0) rc = tx.Commit();
    if (rc != 0) {
        const jet::Error& e = con->LastError();
        *why = IsRefusedWrite(e) ? notUpdated + WriteFailureReason(e) : e.description;
        tx.Rollback();
        return UpgradeResult::Failed;
    }
    return UpgradeResult::Updated;
}

} // namespace reslib
