#include "db/mdlGlobal.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/Pattern.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>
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

// A table name read from the file goes into the copy statement only when it is a plain name: "tbl" and then
// letters, digits, blanks or underscores. Anything else could end the brackets around it.
bool IsCopiableTable(const QString& name) {
    static const text::Pattern plain(QStringLiteral("^tbl[A-Za-z0-9_ ]*$"));
    return plain.match(name).hasMatch();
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
    const QHash<QString, QStringList> keys = jet::Catalog(con).KeyColumns();
    for (const auto& [table, key] : kKeyedTables) {
        const auto found = keys.constFind(QString::fromLatin1(table).toLower());
        // A missing table, or one that has its key, would only fail; checking first keeps a reopen cheap.
        if (found == keys.cend() || found->contains(QLatin1String(key), Qt::CaseInsensitive)) continue;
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

bool MoveIntoPlace(const QString& fresh, const QString& target, QString* why) {
    int errnum = 0;
    if (RenameOver(fresh, target, &errnum)) return true;
    QFile::remove(fresh);
    if (why) *why = QString::fromLocal8Bit(std::strerror(errnum));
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
    QStringList tables = jet::Catalog(conSource).Tables();
    tables.removeIf([](const QString& t) { return !IsCopiableTable(t); });

    const QString failed = "Unable to save the bill as " + target + ": ";
    const QFileInfo existing(target);
    if ((existing.exists() || existing.isSymLink()) && !existing.isFile()) { // a pipe, a device, a folder
        LastDbResult = jet::kErrUnspecified;
        StopWith(failed + QStringLiteral("it is not a regular file."));
        return 1;
    }
    // A file the user protected is not replaced, nor asked about.
    if (const QString problem = ReplaceProblem(target); !problem.isEmpty()) {
        LastDbResult = jet::kErrUnspecified;
        StopWith(failed + problem);
        return 1;
    }
    if (existing.exists() &&
        ui::MsgBox("File " + target + " already exists. Overwrite?", ui::vbExclamation | ui::vbYesNo,
                   QStringLiteral("Dunvary")) != ui::vbYes)
        return 1;

    // Another program instance or connection may be writing the file replaced: that work would be lost with
    // it. It stays held against other writers until the copy is in its place.
    const jet::WriteHold held(target);
    if (held.InUse()) {
        LastDbResult = jet::kErrUnspecified;
        StopWith(failed + InUseReason());
        return 1;
    }
    // The copy is built whole (keys and autonumber counters included) in a new file beside the target,
    // checked, and only then moved into place: a copy that fails in any table replaces nothing, and leaves
    // no work copy behind.
    RemoveLeftoverWork(target);
    WorkFile fresh(WorkPathBeside(target));
    jet::Error err;
    LastDbResult = jet::CopyTablesInto(conSource, fresh.Path(), tables, &err);
    ui::DoEvents();
    if (LastDbResult != 0) {
        StopWith(failed + (LastDbResult == jet::kErrDiskFull ? DiskFullReason() : err.description));
        return 1;
    }
    if (!IsSoundDatabase(fresh.Path())) {
        LastDbResult = jet::kErrUnspecified;
        StopWith(failed + QStringLiteral("the copy could not be read back whole."));
        return 1;
    }
    QString why;
    if (!MoveIntoPlace(fresh.Path(), target, &why)) {
        StopWith("Unable to write " + target + ": " + why);
        return 1;
    }
    fresh.Keep();
    return 0;
}
