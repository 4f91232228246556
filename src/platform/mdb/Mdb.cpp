#include "platform/mdb/Mdb.h"
#include "platform/os/LimitedRead.h"

#include <QFile>

namespace mdb {

namespace {

Opener& InstalledOpener() {
    static Opener opener;
    return opener;
}

constexpr int kSignatureLength = 0x15;

} // namespace

int Table::ColumnIndex(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Table::Value(const Row& row, const QString& column) const {
    const int i = ColumnIndex(column);
    return i < 0 || i >= row.size() ? QVariant() : row[i];
}

bool Database::ReadRows(const QString& table, const std::function<void(const QVector<Column>&)>& columns,
                        const std::function<void(const Row&)>& row, QString* why) {
    Table t;
    if (!ReadTable(table, &t, why)) return false;
    columns(t.columns);
    for (const Row& r : t.rows)
        row(r);
    return true;
}

bool Database::Columns(const QString& table, QVector<Column>* out, QString* why) {
    Table t;
    if (!ReadTable(table, &t, why)) return false;
    *out = t.columns;
    return true;
}

std::unique_ptr<Database> Open(const QString& path, QString* why) {
    if (const Opener& opener = InstalledOpener()) return opener(path, why);
    return OpenJetFile(path, why);
}

void SetOpener(Opener opener) {
    InstalledOpener() = std::move(opener);
}

QString CheckJetSignature(const QString& path) {
    QFile file;
    if (QString why; !os::OpenForReading(file, path, &why))
        return "The file " + path + " cannot be read: " + why;
    const QByteArray head = file.read(kSignatureLength);
    if (head.size() < kSignatureLength) return "The file " + path + " is too short to be a Jet database.";
    if (!head.startsWith(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20)))
        return "The file " + path + " is not a Jet database.";
    const int version = static_cast<unsigned char>(head[0x14]);
    if (version > 1) return "The file " + path + " is of a later format than Jet 3 or Jet 4.";
    const qint64 page = version == 0 ? 2048 : 4096;
    if (file.size() < 2 * page) return "The file " + path + " is too short to be a Jet database.";
    if (file.size() % page != 0) return "The file " + path + " is damaged: it does not hold whole pages.";
    return QString();
}

} // namespace mdb
