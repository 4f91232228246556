#include "import/OlderDatabase.h"

#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QFileInfo>

namespace older {

namespace {

constexpr int kNameStart = 5; // the name begins at the sixth character
constexpr int kErrFileInUse = 70;

QString TemporaryPath(const QString& target) {
    for (int i = 0;; ++i) {
        const QString path = target + QStringLiteral(".convert%1").arg(i);
        if (!QFileInfo::exists(path)) return path;
    }
}

Outcome Failed(int number, const QString& description) {
    Outcome o;
    o.number = number;
    o.description = description;
    return o;
}

} // namespace

QStringList EntryNames(const QStringList& tables, const QString& prefix) {
    QStringList names;
    for (const QString& t : tables)
        if (t.startsWith(prefix, Qt::CaseSensitive)) names << t.mid(kNameStart);
    return names;
}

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
    if (prefix.isEmpty()) {
        if (!TemplateNames(*db, names, &why)) *failure = {0, jet::kErrUnspecified, why};
    } else {
        *names = EntryNames(db->Tables(), prefix);
    }
    return db;
}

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
                         if (failure->description.isEmpty()) {
                             failure->number = number;
                             failure->description = description;
                         }
                     });
    const int rc = create(db, path);
    if (!failure->description.isEmpty()) return false;
    if (rc == 0 && QFileInfo::exists(path)) return true;
    failure->number = rc ? rc : jet::kErrUnspecified;
    failure->description = what + " " + path + " could not be made.";
    return false;
}

Outcome BuildDocument(const QString& target, const std::function<bool(const QString& path, Outcome*)>& create,
                      const std::function<Outcome(const jet::ConnectionPtr&)>& fill) {
    // Another program instance may hold the target: replacing it would lose that instance's work.
    if (jet::IsFileInUse(target))
        return Failed(kErrFileInUse,
                      QStringLiteral("Please make sure that an existing file is not already open."));
    const QString temp = TemporaryPath(target);
    Outcome o;
    if (!create(temp, &o)) {
        QFile::remove(temp);
        return o;
    }
    {
        jet::ConnectionPtr con = jet::Connection::Create();
        if (int rc = con->Open(temp)) {
            o = Failed(rc, con->LastError().description);
        } else {
            jet::Transaction tx(con);
            if (int rc = tx.BeginResult()) {
                o = Failed(rc, con->LastError().description);
            } else {
                o = fill(con);
                if (o.ok)
                    if (int rc = tx.Commit()) o = Failed(rc, con->LastError().description);
            }
        }
        con->Close();
    }
    if (o.ok) {
        int errnum = 0;
        if (!RenameOver(temp, target, &errnum))
            o = Failed(jet::kErrUnspecified,
                       "The new file could not be put at " + target + ": " + qt_error_string(errnum));
    }
    if (!o.ok) QFile::remove(temp);
    return o;
}

} // namespace older
