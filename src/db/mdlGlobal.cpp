#include "db/mdlGlobal.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

using Row = std::pair<const char*, const char*>;

int EnsureClassificationTable(const jet::ConnectionPtr& con, const QString& table, const QVector<Row>& rows) {
    if (TableExists(table, con)) return 0;
    LastDbResult = CreateEmptyTable(con, table);
    LastDbResult =
        AddTableColumn(con, table, QStringLiteral("[ItemID]"), QStringLiteral("COUNTER PRIMARY KEY"), 0);
    LastDbResult = AddTableColumn(con, table, QStringLiteral("[Reference]"), QStringLiteral("TEXT"), 50);
    LastDbResult = AddTableColumn(con, table, QStringLiteral("[Description]"), QStringLiteral("TEXT"), 150);
    for (const auto& [reference, description] : rows) {
        const int rc = con->Execute("INSERT INTO " + table + "(Reference, Description) VALUES ('" +
                                    QLatin1String(reference) + "','" + QLatin1String(description) + "')");
        if (rc != 0) return rc;
    }
    return 0;
}

// Project tables and the column that is their key, in the order the keys are added.
const std::pair<const char*, const char*> kKeyedTables[] = {
    {"tblMainData", "ItemID"},   {"tblCalculations", "DimID"}, {"tblBills", "ItemID"},
    {"tblElements", "ItemID"},   {"tblGroups", "ItemID"},      {"tblLocations", "ItemID"},
    {"tblInfo", "ItemID"},       {"tblOptions", "ItemID"},     {"tblRates", "ItemID"},
    {"tblSuppliers", "ItemID"},  {"tblTrades", "ItemID"},      {"tblTypes", "ItemID"},
    {"tblWasteCalcs", "ItemID"}, {"tblWasteNames", "ItemID"},
};

bool HasPrimaryKey(const QVector<jet::ColumnInfo>& columns, const QString& key) {
    for (const jet::ColumnInfo& c : columns)
        if (c.primaryKey && c.name.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A table name read from the file goes into the copy statement only when it is a plain name: "tbl" and then
// letters, digits, blanks or underscores. Anything else could end the brackets around it.
bool IsCopiableTable(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^tbl[A-Za-z0-9_ ]*$"));
    return plain.match(name).hasMatch();
}

// A "constraint" failure is tried again a few times; one that keeps coming back is handled like the others.
constexpr int kConstraintRetries = 3;

// Copies one table into the new file; failures follow the copy's rules, and a table that cannot be copied
// is left out.
void CopyTable(const jet::ConnectionPtr& conSource, const jet::ConnectionPtr& conTarget, const QString& table,
               const QString& targetPath) {
    const QString sql =
        "SELECT *  INTO [" + table + "] IN '" + jet::EscapeQuotes(targetPath) + "' FROM [" + table + "]";
    for (int attempt = 0;; ++attempt) {
        const int rc = conSource->Execute(sql);
        if (rc == 0) return;
        const QString description = conSource->LastError().description;
        if (description.contains(QLatin1String("constraint")) && attempt < kConstraintRetries) continue;
        switch (rc) {
        case jet::kErrUnspecified:
        case jet::kErrNoTable:
            return;
        case jet::kErrStatement:
            if (description.contains(QLatin1String("ItemID")) && conTarget)
                LastDbResult = AddTableColumn(conTarget, "[" + table + "]", QStringLiteral("[ItemID]"),
                                              QStringLiteral("COUNTER PRIMARY KEY"), 0);
            return;
        default:
            ui::MsgBox(description, ui::vbOKOnly);
            return;
        }
    }
}

void StopWith(const QString& text) {
    ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly, QStringLiteral("Dunvary"));
}

} // namespace

int EnsureBillsTable(const jet::ConnectionPtr& con) {
    return EnsureClassificationTable(con, QStringLiteral("tblBills"),
                                     {{"A", "Bill1"}, {"B", "Bill2"}, {"C", "Bill3"}, {"D", "Bill4"}});
}

int EnsureTradesTable(const jet::ConnectionPtr& con) {
    return EnsureClassificationTable(con, QStringLiteral("tblTrades"),
                                     {{"A", "Trade1"}, {"B", "Trade2"}, {"C", "Trade3"}, {"D", "Trade4"}});
}

int EnsurePlotsTable(const jet::ConnectionPtr& con) {
    return EnsureClassificationTable(con, QStringLiteral("tblPlots"),
                                     {{"A", "Plot1"}, {"B", "Plot2"}, {"C", "Plot3"}, {"D", "Plot4"}});
}

int EnsureTypesTable(const jet::ConnectionPtr& con) {
    return EnsureClassificationTable(
        con, QStringLiteral("tblTypes"),
        {{"A", "House Type A"}, {"B", "House Type B"}, {"C", "House Type C"}, {"D", "House Type D"}});
}

int EnsureSuppliersTable(const jet::ConnectionPtr& con) {
    return EnsureClassificationTable(
        con, QStringLiteral("tblSuppliers"),
        {{"A", "Supplier A"}, {"B", "Supplier B"}, {"C", "Supplier C"}, {"D", "Supplier D"}});
}

void AddPrimaryKeys(const jet::ConnectionPtr& con) {
    if (!con || !con->IsOpen()) return;
    const jet::Catalog catalog(con);
    for (const auto& [table, key] : kKeyedTables) {
        const QVector<jet::ColumnInfo> columns = catalog.Columns(QLatin1String(table));
        // A missing table, or one that has its key, would only fail; checking first keeps a reopen cheap.
        if (columns.isEmpty() || HasPrimaryKey(columns, QLatin1String(key))) continue;
        con->Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT pkey PRIMARY KEY Clustered (%2)")
                         .arg(QLatin1String(table), QLatin1String(key)));
    }
}

bool SameFile(const QString& a, const QString& b) {
    if (a == b) return true;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                                  QFile::encodeName(b).toStdString(), ec);
    if (!ec) return same;
    // One of them does not exist (yet): compare the absolute, cleaned spellings.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString WorkPathBeside(const QString& path) {
    const QFileInfo fi(path);
    return fi.dir().filePath("." + fi.fileName() + "." + QUuid::createUuid().toString(QUuid::Id128) + ".new");
}

bool MoveIntoPlace(const QString& fresh, const QString& target, QString* why) {
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(target).toStdString(),
                            ec);
    if (!ec) return true;
    QFile::remove(fresh);
    if (why) *why = QString::fromStdString(ec.message());
    return false;
}

int SaveBillAs(const QString& source, const QString& target, jet::ConnectionPtr conSource) {
    if (SameFile(source, target)) {
        StopWith(QStringLiteral("Cannot copy a bill on itself!!"));
        return 1;
    }
    if (!conSource || !conSource->IsOpen()) {
        LastDbResult = OpenConnection(conSource, source, QString());
        if (LastDbResult != 0) {
            StopWith(LastErrorText);
            return 1;
        }
    }
    const QStringList tables = jet::Catalog(conSource).Tables();

    if (QFileInfo::exists(target) &&
        ui::MsgBox("File " + target + " already exists. Overwrite?", ui::vbExclamation | ui::vbYesNo,
                   QStringLiteral("Dunvary")) != ui::vbYes)
        return 1;

    // The copy is built in a new file beside the target and moved into place when it is whole, so an
    // existing target is never lost to a copy that fails half-way.
    const QString fresh = WorkPathBeside(target);
    LastDbResult = CreateJetDatabase(fresh);
    if (LastDbResult != 0) {
        StopWith("Unable to create the database " + target);
        return 1;
    }
    jet::ConnectionPtr conTarget;
    LastDbResult = OpenConnection(conTarget, fresh, QString());
    if (LastDbResult != 0) conTarget.reset(); // only the key repair uses it; the copies go on without it

    for (const QString& table : tables) {
        if (!IsCopiableTable(table)) continue;
        CopyTable(conSource, conTarget, table, fresh);
        ui::DoEvents();
    }
    ui::DoEvents();
    if (conTarget) conTarget->Close();
    conTarget.reset();

    QString why;
    if (!MoveIntoPlace(fresh, target, &why)) {
        StopWith("Unable to write " + target + ": " + why);
        return 1;
    }
    return 0;
}
