/*
 * Decides how an older database file is opened and supplies the parts of reading that need no file
 * format knowledge. Open hands the path to the opener held in one process-wide slot, or to
 * OpenJetFile while that slot is empty. The base Database versions of ReadRows and Columns are
 * built on ReadTable, so a backend has to supply only Tables and ReadTable. CheckJetSignature
 * judges a file by its header and size alone.
 */
#include "platform/mdb/Mdb.h"
#include "platform/os/LimitedRead.h"

#include <QFile>

namespace mdb {

namespace {

Opener& InstalledOpener() {
    static Opener opener;
    return opener;
}

// Four leading bytes, the 15-character name and its zero make 20; the version byte at offset 0x14
// is the 21st.
constexpr int kSignatureLength = 0x15;

// A database of the format that came after Jet 4 (that of .accdb files, whatever the file's extension): which
// release wrote it, by the header's version byte, and the way to a file that can be read.
QString NewerFormatText(const QString& path, int version) {
    const QString release = version <= 2   ? QStringLiteral("Access 2007")
                            : version == 3 ? QStringLiteral("Access 2010")
                                           : QStringLiteral("Access 2013 or later");
    return "The file " + path + " is an " + release +
           " database (the format of .accdb files), which cannot be read here: only the older .mdb "
           "formats (Jet 3 and Jet 4) can. Open it in Access and save it in the Access 2002–2003 format "
           "(.mdb), then import that copy.";
}

} // namespace

int Table::ColumnIndex(const QString& column) const {
    // The first match wins when names differ only in letter case.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Table::Value(const Row& row, const QString& column) const {
    const int i = ColumnIndex(column);
    // A row shorter than the column list also gives Null.
    return i < 0 || i >= row.size() ? QVariant() : row[i];
}

bool Database::ReadRows(const QString& table, const std::function<void(const QVector<Column>&)>& columns,
                        const std::function<void(const Row&)>& row, QString* why) {
    Table t;
    // The whole table is loaded before either callback runs, so a failure here passes no rows.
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
    // The length is given because the literal starts with a zero byte, where a plain C string
    // would end.
    const bool jet = head.startsWith(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    const bool newer = head.startsWith(QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20));
    if (!jet && !newer) return "The file " + path + " is not a Jet database.";
    // Unsigned, so that a byte such as 0xFF becomes 255 and is refused below, not -1.
    const int version = static_cast<unsigned char>(head[0x14]);
    if (newer || version > 1) return NewerFormatText(path, version);
    const qint64 page = version == 0 ? 2048 : 4096;
    if (file.size() < 2 * page) return "The file " + path + " is too short to be a Jet database.";
    // With version 1, 10000 bytes are two pages of 4096 and 1808 over, so the file is refused.
    if (file.size() % page != 0) return "The file " + path + " is damaged: it does not hold whole pages.";
    return QString();
}

} // namespace mdb
