/*
 * Opens an older database and lists the projects, libraries or templates in it, passes its rows to
 * a converter, and builds the new document the converter fills. Reading goes through one check
 * that refuses a row holding an infinity or NaN, whether a table is read whole or a row at a time.
 * Writing runs in a fixed order: hold the target, create an empty document under a temporary name,
 * fill it in one transaction, close it, then rename it over the target. Failures travel back as an
 * Outcome or a reason text, so a target is replaced only after a committed fill.
 */
#include "import/OlderDatabase.h"

#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace older {

namespace {

constexpr int kNameStart = 5; // the name begins at the sixth character

// The names of a kind of older database, for the message that a file is not one.
QString KindName(const QString& prefix) {
    // An empty prefix stands for templates throughout these functions, so it falls through to the
    // last line here.
    if (prefix == QLatin1String("data-")) return QStringLiteral("projects");
    if (prefix == QLatin1String("slib-")) return QStringLiteral("libraries");
    return QStringLiteral("templates");
}

// Whether the opened database holds anything of the kind the window converts.
bool HoldsKind(mdb::Database& db, const QString& prefix) {
    const QStringList tables = db.Tables();
    if (!prefix.isEmpty())
        return std::any_of(tables.begin(), tables.end(),
                           [&](const QString& t) { return t.startsWith(prefix, Qt::CaseSensitive); });
    // Templates have no table of their own each: they are rows of one table, so its Template
    // column is looked for too. A table whose columns cannot be read counts as not of the kind,
    // and the reason is dropped.
    const QString table = QStringLiteral("Printer Templates");
    QVector<mdb::Column> columns;
    QString why;
    if (!tables.contains(table) || !db.Columns(table, &columns, &why)) return false;
    return std::any_of(columns.begin(), columns.end(), [](const mdb::Column& c) {
        return c.name.compare(QLatin1String("Template"), Qt::CaseInsensitive) == 0;
    });
}

Outcome Failed(int number, const QString& description) {
    Outcome o;
    o.number = number;
    o.description = description;
    return o;
}

} // namespace

// The cut is fixed at five characters, the length of both "data-" and "slib-": "data-Barn" gives
// "Barn". A prefix of another length would need its own cut.
QStringList EntryNames(const QStringList& tables, const QString& prefix) {
    QStringList names;
    for (const QString& t : tables)
        if (t.startsWith(prefix, Qt::CaseSensitive)) names << t.mid(kNameStart);
    return names;
}

// The list is cleared only once the table has been read, so a failed read leaves it as it was. A
// Null name still adds an empty entry, which keeps the list in step with the rows.
bool TemplateNames(mdb::Database& db, QStringList* names, QString* why) {
    mdb::Table t;
    if (!db.ReadTable(QStringLiteral("Printer Templates"), &t, why)) return false;
    names->clear();
    for (const mdb::Row& row : t.rows)
        *names << TextOf(t.Value(row, QStringLiteral("Template")));
    return true;
}

std::unique_ptr<mdb::Database> ListOlderDatabase(const QString& path, const QString& prefix,
                                                 QStringList* names, ListingFailure* failure) {
    constexpr int kOpenStep = 2;
    names->clear();
    *failure = {};
    QString why;
    std::unique_ptr<mdb::Database> db = mdb::Open(path, &why);
    if (!db) {
        *failure = {prefix.isEmpty() ? 0 : kOpenStep, jet::kErrUnspecified, why};
        return nullptr;
    }
    if (!HoldsKind(*db, prefix)) {
        *failure = {prefix.isEmpty() ? 0 : kOpenStep, jet::kErrUnspecified,
                    path + " is not a Version 4 " + KindName(prefix) + " file.", true};
        return nullptr;
    }
    // A template table that cannot be read sets the failure but still returns the open database,
    // so a caller must look at the failure as well as the pointer.
    if (prefix.isEmpty()) {
        if (!TemplateNames(*db, names, &why)) *failure = {0, jet::kErrUnspecified, why};
    } else {
        *names = EntryNames(db->Tables(), prefix);
    }
    return db;
}

namespace {

// Empty when no value of the row is an infinity or NaN stored as a number, else the reason naming the first.
QString NonFiniteIn(const mdb::Table& shape, const mdb::Row& row, int number) {
    // A row may be shorter than the column list, so both lengths bound the loop.
    for (int c = 0; c < row.size() && c < shape.columns.size(); ++c) {
        const QVariant& v = row[c];
        // Texts pass here even when they would read as an infinity; FiniteNumberOf refuses those
        // when a converter takes the value as a number.
        if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) continue;
        if (std::isfinite(v.toDouble())) continue;
        return QStringLiteral("Row %1 of [%2]: the %3 \"%4\" is not a number; nothing was converted.")
            .arg(number)
            .arg(shape.name, shape.columns[c].name, QString::number(v.toDouble()));
    }
    return QString();
}

} // namespace

// On a refusal the rows stay in `out`, so only the result tells whether they may be used.
bool ReadTableToConvert(mdb::Database& db, const QString& table, mdb::Table* out, QString* why) {
    if (!db.ReadTable(table, out, why)) return false;
    for (int r = 0; r < out->rows.size(); ++r)
        if (const QString refused = NonFiniteIn(*out, out->rows[r], r + 1); !refused.isEmpty()) {
            *why = refused;
            return false;
        }
    return true;
}

bool ReadRowsToConvert(
    mdb::Database& db, const QString& table,
    const std::function<void(const mdb::Table& shape, const mdb::Row& row, int number)>& row, QString* why) {
    // Only the name and columns are filled, never the rows. The same object serves every call of
    // one read, so a callback may keep its address until the read ends, but no longer.
    mdb::Table shape;
    shape.name = table;
    int number = 0;
    QString refused;
    // The reader cannot be stopped from here: the rows after a refused one are read and dropped.
    const bool read = db.ReadRows(
        table, [&](const QVector<mdb::Column>& columns) { shape.columns = columns; },
        [&](const mdb::Row& r) {
            // The rows before a refused one have already been passed on: with row 3 refused, the
            // callback has seen rows 1 and 2. A caller must therefore undo its work when the
            // result is false.
            if (!refused.isEmpty()) return;
            refused = NonFiniteIn(shape, r, ++number);
            if (refused.isEmpty()) row(shape, r, number);
        },
        why);
    if (!read) return false;
    if (!refused.isEmpty()) *why = refused;
    return refused.isEmpty();
}

// Null becomes an empty text, so a caller that must keep Null asks TextOrNull instead. Doubles
// take the Visual Basic form, and Booleans a capital letter where Qt would write "true".
QString TextOf(const QVariant& value) {
    if (value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        return vb::CStr(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

bool CreateEmptyDocument(const QString& path, const QString& what,
                         const std::function<int(clsDBManagement&, const QString&)>& create,
                         Outcome* failure) {
    clsDBManagement db;
    QObject::connect(&db, &clsDBManagement::ClassError,
                     [failure](int number, const QString& description, const QString&, const QString&) {
                         // Only the first error is kept, since later ones may merely follow from
                         // it. `failure` must come in with an empty description, or this test
                         // would drop the real error.
                         if (failure->description.isEmpty()) {
                             failure->number = number;
                             failure->description = description;
                         }
                     });
    const int rc = create(db, path);
    // A reported error fails the creation even when the return code is 0; a code of 0 without a
    // file fails below.
    if (!failure->description.isEmpty()) return false;
    if (rc == 0 && QFileInfo::exists(path)) return true;
    failure->number = rc ? rc : jet::kErrUnspecified;
    failure->description = rc == clsDBManagement::kStopped ? clsDBManagement::StoppedText(path)
                                                           : what + " " + path + " could not be made.";
    return false;
}

bool CreateEmptyProject(const QString& path, Outcome* failure) {
    return CreateEmptyDocument(
        path, QStringLiteral("The project"),
        [](clsDBManagement& db, const QString& p) { return db.CreateBill(p); }, failure);
}

namespace {

// Makes the document at `work`, fills it and puts it at `target`; the caller keeps or removes the work.
Outcome BuildWork(const QString& work, const QString& target,
                  const std::function<bool(const QString& path, Outcome*)>& create,
                  const std::function<Outcome(const jet::ConnectionPtr&)>& fill) {
    Outcome o;
    if (!create(work, &o)) return o;
    {
        // The block ends the transaction before the connection closes, and both before the rename,
        // so the file is not moved while this connection has it open.
        jet::ConnectionPtr con = jet::Connection::Create();
        if (int rc = con->Open(work)) {
            o = Failed(rc, con->LastError().description);
        } else {
            jet::Transaction tx(con);
            if (int beginRc = tx.BeginResult()) {
                o = Failed(beginRc, con->LastError().description);
            } else {
                o = fill(con);
                // An aborted fill that kept some items comes back `ok` and is committed; any other
                // result skips Commit. A failed Commit replaces the outcome, which also prevents
                // the rename.
                if (o.ok)
                    if (int commitRc = tx.Commit()) o = Failed(commitRc, con->LastError().description);
            }
        }
        con->Close();
    }
    if (o.ok) {
        int errnum = 0;
        if (!RenameOver(work, target, &errnum))
            o = Failed(IsDiskFullErrno(errnum) ? jet::kErrDiskFull : jet::kErrUnspecified,
                       "The new file could not be put at " + target + ": " + qt_error_string(errnum));
    }
    return o;
}

} // namespace

Outcome BuildDocument(const QString& target, const std::function<bool(const QString& path, Outcome*)>& create,
                      const std::function<Outcome(const jet::ConnectionPtr&)>& fill) {
    // Another program instance or connection may hold the target: replacing it would lose that work. It
    // stays held against other writers until the new file is in its place.
    const jet::WriteHold held(target);
    if (held.InUse()) return Failed(jet::kErrFileInUse, FileOpenText(target));
    // The document is built under a hidden name the user never chose: failures are said of the target.
    const QString failed = "Unable to create " + target + ": ";
    // Asked before any work is done, so a target that cannot be replaced costs no conversion.
    if (const QString problem = ReplaceProblem(target); !problem.isEmpty())
        return Failed(jet::kErrUnspecified, failed + problem);
    RemoveLeftoverWork(target);
    WorkFile temp(WorkPathBeside(target));
    Outcome o = BuildWork(temp.Path(), target, create, fill);
    if (!o.ok && o.number == jet::kErrDiskFull) o.description = failed + DiskFullReason();
    // Messages from below may name the temporary file, which the user would not recognise.
    o.description.replace(temp.Path(), target);
    if (o.ok) temp.Keep();
    return o;
}

} // namespace older
