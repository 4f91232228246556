#pragma once
// Damage done to a database file as failing disks and other programs do it, and SQLite's own full check of
// the result: the damage every check of a file is measured against.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <random>
#include <sqlite3.h>

namespace damagefx {

// SQLite's own full check of the file at `path`: "ok" when it finds nothing, else what it says.
inline QString IntegrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    QString said;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        said = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                said += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + '\n';
            if (rc != SQLITE_DONE) said += QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            said = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return said.trimmed();
}

// The damage a failing disk or another program does to a file, at places drawn from `random`.
class RandomDamage {
public:
    RandomDamage(const QByteArray& sound, std::mt19937& random) : bytes_(sound), random_(random) {
        const int size = (uchar(sound[16]) << 8) | uchar(sound[17]);
        pageSize_ = size == 1 ? 65536 : size;
        for (int p = 0; p < Pages(); ++p) {
            const int head = HeaderOf(p);
            if (const char type = bytes_[head]; type == 2 || type == 5 || type == 10 || type == 13)
                if (Cells(p) > 0) btreePages_ << p;
        }
    }

    // A page of the file lost, as a failing disk loses one: read back as zeros or as noise.
    QByteArray Page() {
        const int at = Draw(0, Pages() - 1) * pageSize_;
        const bool zeros = Draw(0, 1);
        for (int i = 0; i < pageSize_; ++i)
            bytes_[at + i] = zeros ? '\0' : char(Draw(0, 255));
        return bytes_;
    }
    // A cell pointer of a b-tree page set to another cell's or to any offset.
    QByteArray CellPointer() {
        const int page = AnyBtreePage();
        const int head = HeaderOf(page), cells = Cells(page);
        const int pointers = head + (bytes_[head] == 2 || bytes_[head] == 5 ? 12 : 8);
        const int cell = pointers + 2 * Draw(0, cells - 1);
        const int value =
            Draw(0, 1) ? Draw(0, pageSize_ - 1)
                       : qFromBigEndian<quint16>(bytes_.constData() + pointers + 2 * Draw(0, cells - 1));
        bytes_[cell] = char(value >> 8);
        bytes_[cell + 1] = char(value & 0xff);
        return bytes_;
    }
    // A leaf page of a table or an index read back as an empty page: its cells gone, their rows lost, while
    // whatever points at them (an index, a parent page) still does.
    QByteArray EmptiedLeaf() {
        QList<int> leaves;
        for (const int p : btreePages_)
            if (const char type = bytes_[HeaderOf(p)]; type == 10 || type == 13) leaves << p;
        const int page = leaves[Draw(0, int(leaves.size()) - 1)];
        const int head = HeaderOf(page);
        bytes_[head + 1] = bytes_[head + 2] = 0;          // no free block
        bytes_[head + 3] = bytes_[head + 4] = 0;          // no cell
        bytes_[head + 5] = char((pageSize_ >> 8) & 0xff); // the content area starts at the page's end
        bytes_[head + 6] = char(pageSize_ & 0xff);
        bytes_[head + 7] = 0; // no fragment
        return bytes_;
    }
    // One byte of a table's or an index's page changed.
    QByteArray Byte() {
        const int at = AnyBtreePage() * pageSize_ + Draw(0, pageSize_ - 1);
        bytes_[at] = char(uchar(bytes_[at]) ^ Draw(1, 255));
        return bytes_;
    }

private:
    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    int AnyBtreePage() { return btreePages_[Draw(0, int(btreePages_.size()) - 1)]; }
    int Pages() const { return int(bytes_.size() / pageSize_); }
    int HeaderOf(int page) const { return page * pageSize_ + (page == 0 ? 100 : 0); }
    int Cells(int page) const {
        const int head = HeaderOf(page);
        return (uchar(bytes_[head + 3]) << 8) | uchar(bytes_[head + 4]);
    }

    QByteArray bytes_;
    std::mt19937& random_;
    int pageSize_ = 4096;
    QList<int> btreePages_;
};

} // namespace damagefx
