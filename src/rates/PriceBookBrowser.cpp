/*
 * Drives four linked lists over the price book: three category levels and the entries under them,
 * for either resources or composites. Each list is filtered by the current rows of the lists to
 * its left, so Load refills from a given level rightwards and must go in that order. Press moves a
 * list and reloads what depends on it, while RenameCategory and AddPlaceholder write to the book
 * and then reload. Results go through the global LastDbResult, and a refused write gets its own
 * message before the general error report is tried.
 */
#include "rates/PriceBookBrowser.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "rates/RatesShared.h"

namespace {

const char* const kCategoryField[3] = {"Cat1", "Cat2", "Cat3"};

QString Field(int level) {
    return QString::fromLatin1(kCategoryField[level]);
}

// The conditions on the categories left of list `level`, one bound value each.
QString Where(int level) {
    QStringList terms;
    for (int i = 0; i < level; ++i)
        terms << Field(i) + QStringLiteral(" = ?");
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace

PriceBookBrowser::PriceBookBrowser(BookTab tab) : tab_(tab) {}

QString PriceBookBrowser::Table() const {
    return tab_ == BookTab::Resources ? QStringLiteral("tblResources") : QStringLiteral("tblComposites");
}

// The name is used as the source in Load's error report, and `level` must be 0 to 3.
QString PriceBookBrowser::LoaderName(int level) const {
    static const char* const resources[] = {"SetupResRate", "UpdateCat2", "UpdateCat3", "UpdateDetails"};
    static const char* const composites[] = {"UpdateCompCat1", "UpdateCompCat2", "UpdateCompCat3",
                                             "UpdateCompDetails"};
    return QString::fromLatin1(tab_ == BookTab::Resources ? resources[level] : composites[level]);
}

// Level 3 lists whole entries, the lower levels the distinct names of one category. Level 1 on
// resources reads "SELECT DISTINCT Cat2 FROM tblResources WHERE Cat1 = ? ORDER BY Cat2".
QString PriceBookBrowser::Statement(int level) const {
    if (level == 3)
        return QStringLiteral("SELECT * FROM ") + Table() + Where(3) +
               QStringLiteral(" ORDER BY CostCode, Description");
    return QStringLiteral("SELECT DISTINCT ") + Field(level) + QStringLiteral(" FROM ") + Table() +
           Where(level) + QStringLiteral(" ORDER BY ") + Field(level);
}

// No value means that the list has no current row, which RenameCategory must tell apart from a
// category whose name is empty.
std::optional<QString> PriceBookBrowser::Category(int level) const {
    const jet::RecordsetPtr& rs = list[level];
    if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) return std::nullopt;
    // An empty category is read as empty text.
    return rs->Value(0).toString();
}

// Fills list `level` and all to its right. Each new list supplies a filter value for the next, so
// opening them in another order would filter by stale rows.
void PriceBookBrowser::Load(int level) {
    // One read of the book for the whole cascade: the lists agree with each other, and the file is locked
    // once.
    std::optional<jet::Transaction> read;
    if (PriceBookConnection && PriceBookConnection->IsOpen()) read.emplace(PriceBookConnection);
    for (; level < kLists; ++level) {
        QVariantList categories;
        for (int i = 0; i < level; ++i)
            categories << Category(i).value_or(QString());
        // With no category chosen just to the left the cascade ends; this list and those after it
        // are neither reopened nor announced through Opened.
        if (level > 0 && categories.last().toString().isEmpty()) return;
        jet::RecordsetPtr rs = jet::Recordset::Create();
        // Only the first list is read-only: a typed category of the others is renamed (RenameCategory).
        LastDbResult = rs->Open(Statement(level), categories, PriceBookConnection, level == 0);
        if (LastDbResult != 0) {
            // Copied because LastDbResult is global, and the Opened callback runs before the
            // report and could change it.
            const int failed = LastDbResult;
            read.reset(); // no transaction stays open while the report waits for an answer
            // The list is dropped before Opened is called, so the listener finds no recordset at
            // this level instead of the old rows.
            list[level].reset();
            if (Opened) Opened(level);
            ReportError(failed, rs->LastError().description, LoaderName(level), kBuildRateModule);
            return;
        }
        list[level] = rs;
        // The list now stands on its first row: a press there changes nothing, a press elsewhere does.
        if (level < 3) remembered_[level] = 0;
        if (Opened) Opened(level);
    }
}

// Reloads the lists to the right only when `row` differs from the remembered one, and returns
// whether it did. With `makeCurrent` given, the caller moves the recordset itself.
bool PriceBookBrowser::Press(int level, int row, const std::function<void(int)>& makeCurrent) {
    const bool changed = row != remembered_[level];
    if (changed) {
        // A negative row moves nothing, yet the lists to the right are still loaded again.
        if (row >= 0) {
            if (makeCurrent)
                makeCurrent(row);
            else if (list[level])
                list[level]->SetAbsolutePosition(row + 1);
        }
        Load(level + 1);
    }
    // Load resets the remembered rows to the right only, so this level's own row is noted here.
    remembered_[level] = row;
    return changed;
}

std::optional<qint32> PriceBookBrowser::CurrentEntry() const {
    const jet::RecordsetPtr& rs = list[3];
    if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) return std::nullopt;
    return qint32(rs->Value(QStringLiteral("ResID")).toLongLong());
}

// Renames the category on every entry that shares it and the categories to its left. A result of 0
// also covers the cases where nothing was written: another level, a blank name or no current row.
int PriceBookBrowser::RenameCategory(int level, const QString& name) {
    if (level < 1 || level > 2) return 0;
    if (name.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("A category needs a name."), ui::vbExclamation);
        return 0;
    }
    const std::optional<QString> old = Category(level);
    if (!old) return 0;
    // The values follow the placeholders: the new name for SET, the categories to the left, then
    // the old name. For level 1 that is SET Cat2 = ? WHERE Cat1 = ? AND Cat2 = ?.
    QVariantList values{name};
    for (int i = 0; i < level; ++i)
        values << Category(i).value_or(QString());
    values << *old;
    LastDbResult =
        PriceBookConnection
            ? PriceBookConnection->Execute(QStringLiteral("UPDATE ") + Table() + QStringLiteral(" SET ") +
                                               Field(level) + QStringLiteral(" = ?") + Where(level + 1),
                                           values)
            : jet::kErrObjectClosed;
    if (LastDbResult != 0) {
        const QString description =
            PriceBookConnection ? PriceBookConnection->LastError().description : QString();
        if (!SaidPriceBookNotUpdated(LastDbResult, description))
            ReportError(LastDbResult, description, QStringLiteral("AfterColUpdate"), kBuildRateModule);
        return LastDbResult;
    }
    // This list is read again too, as the new name may sort elsewhere or merge with an existing
    // one under DISTINCT.
    Load(level);
    return 0;
}

namespace {

// One placeholder row in the book's tblResources, numbered by the table or with the next free number.
int InsertPlaceholder(const jet::ConnectionPtr& book, QVariantList values, QString* description) {
    // Opened before the highest number is read, so that this read and the insert belong to one
    // transaction.
    jet::Transaction t(book);
    QString columns = QStringLiteral("Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant");
    QString marks = QStringLiteral("?,?,?,?,?,?,?");
    int rc = t.BeginResult();
    if (rc == 0 && !ResIdIsAutonumber(book, QStringLiteral("tblResources"))) {
        jet::RecordsetPtr top = jet::Recordset::Create();
        rc = top->Open(QStringLiteral("SELECT MAX(ResID) AS Top FROM tblResources"), book, true);
        if (rc != 0) {
            *description = top->LastError().description;
            return rc;
        }
        // With 41 as the highest number the row gets 42. In an empty table MAX is Null, which
        // converts to 0, so numbering starts at 1.
        values << top->Value(0).toLongLong() + 1;
        columns += QStringLiteral(", ResID");
        marks += QStringLiteral(",?");
    }
    if (rc == 0)
        rc = book->Execute(QStringLiteral("INSERT INTO tblResources (") + columns +
                               QStringLiteral(") VALUES (") + marks + QStringLiteral(")"),
                           values);
    // Reached with rc still 0 only if every step before it succeeded, so a failed insert is not
    // committed.
    if (rc == 0) rc = t.Commit();
    if (rc != 0) *description = book->LastError().description;
    return rc;
}

} // namespace

// Adds to tblResources whichever tab is shown, then loads the lists again from level `reread`.
int PriceBookBrowser::AddPlaceholder(const QString& cat1, const QString& cat2, const QString& cat3,
                                     int reread) {
    QString description;
    const int rc =
        PriceBookConnection && PriceBookConnection->IsOpen()
            ? InsertPlaceholder(PriceBookConnection,
                                {cat1, cat2, cat3, QStringLiteral("New Resource"), QStringLiteral("x"), 1, 1},
                                &description)
            : jet::kErrObjectClosed;
    if (rc != 0) {
        LastDbResult = rc;
        if (!SaidPriceBookNotUpdated(rc, description))
            ReportError(rc, description, QStringLiteral("AddNewResource"), kBuildRateModule);
        return rc;
    }
    Load(reread);
    return 0;
}

// Returns true when the user has been told, and false for any other kind of error, which the
// caller then has to report.
bool SaidPriceBookNotUpdated(int number, const QString& description) {
    const jet::Error error{number, description};
    if (!IsRefusedWrite(error)) return false;
    ui::MsgBox("The resource library " + PriceBookPath + " was not updated: " + WriteFailureReason(error),
               ui::vbExclamation, QStringLiteral("Dunvary"));
    return true;
}

// The index covers the three category columns in the order in which Statement filters by them.
void EnsureBrowseIndexes(const jet::ConnectionPtr& book) {
    if (!book || !book->IsOpen()) return;
    for (const char* table : {"tblResources", "tblComposites"}) {
        const QString t = QString::fromLatin1(table);
        if (!TableExists(t, book)) continue;
        // Fails, changing nothing, when the book has the index already or cannot be written.
        book->Execute(QStringLiteral("CREATE INDEX ix_") + t + QStringLiteral("_Cats ON ") + t +
                      QStringLiteral(" (Cat1, Cat2, Cat3)"));
    }
}

// A table without a ResID column gives false, just like one whose ResID is not numbered by the
// table.
bool ResIdIsAutonumber(const jet::ConnectionPtr& book, const QString& table) {
    for (const jet::ColumnInfo& c : jet::Catalog(book).Columns(table))
        if (c.name.compare(QLatin1String("ResID"), Qt::CaseInsensitive) == 0) return c.autoIncrement;
    return false;
}
