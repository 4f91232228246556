#pragma once
// A table of an older database in the shape a benchmark needs, made from an empty table of a copy of a Jet 3
// file, for JetGrow to fill: the table renamed in the catalogue (to a name of the same length, written over
// the old one in its row) and its definition page written anew with the wanted columns, no indexes and no
// rows. What the old definition referred to (its further definition pages, its indexes' pages) stays in the
// file unreferenced, and the catalogue's own index of names is left as it was: a reader scanning the
// catalogue and the table reads neither. The table keeps its maps of owned and free pages.

#include "support/JetGrow.h"

namespace jetgrow {

// A column of the new definition: its type in the engine's numbering (4 long integer, 7 double, 10 text, 12
// memo, and the other fixed-length types JetGrow writes) and a text's size in characters.
struct NewColumn {
    QString name;
    int type = 0;
    int size = 0;
};

namespace detail {

enum : quint8 { kUserTable = 0x4e, kFixedColumn = 0x01, kNullableColumn = 0x02 };

inline int FixedLength(int type) {
    switch (type) {
    case kByte:
        return 1;
    case kInteger:
        return 2;
    case kLong:
    case kSingle:
        return 4;
    case kCurrency:
    case kDouble:
    case kDateTime:
        return 8;
    default:
        return 0; // yes/no lives in the null mask; texts and memos are variable
    }
}

// The Jet 3 definition page of a table of `columns`, keeping the row references of its maps of owned and free
// pages; false when the definition does not fit a page or a name cannot be written.
inline bool Jet3Definition(const Format& f, const QVector<NewColumn>& columns, quint32 usedPages,
                           quint32 freePages, QByteArray* page, QString* why) {
    *page = QByteArray(f.pageSize, '\0');
    QByteArray& p = *page;
    p[0] = 2;
    p[1] = 1;
    p[2] = 'V';
    p[3] = 'C';
    p[20] = char(kUserTable);
    const qsizetype counts = f.tdefCountsAt;
    Put(p, counts, quint64(columns.size()), 2);
    Put(p, counts + 4, quint64(columns.size()), 2);
    Put(p, counts + 14, usedPages, 4);
    Put(p, counts + 18, freePages, 4);
    int varColumns = 0, fixedAt = 0;
    qsizetype at = f.tdefHeader; // no real indexes
    for (qsizetype i = 0; i < columns.size(); ++i, at += f.columnSize) {
        const NewColumn& c = columns[i];
        const bool fixed = c.type != kText && c.type != kMemo;
        p[at] = char(c.type);
        Put(p, at + 1, quint64(i), 2);                        // its number
        Put(p, at + 3, quint64(fixed ? i : varColumns++), 2); // its variable-length slot
        Put(p, at + 5, quint64(i), 2);                        // its number in the row
        // The sort order and code page every column of the sample's tables declares (English, Windows-1252).
        p.replace(at + 7, 6, QByteArray("\x01\x00\x09\x04\xe4\x04", 6));
        p[at + 13] = char(kNullableColumn | (fixed ? kFixedColumn : 0));
        const int length = fixed ? FixedLength(c.type) : c.type == kText ? c.size : 0;
        Put(p, at + 14, quint64(fixed ? fixedAt : 0), 2);
        Put(p, at + 16, quint64(length), 2);
        if (fixed) fixedAt += length;
    }
    Put(p, counts + 2, quint64(varColumns), 2);
    for (const NewColumn& c : columns) {
        QByteArray name;
        if (!EncodeText(f, c.name, &name) || name.isEmpty() || name.size() > 64)
            return *why = "a column name the file cannot hold: " + c.name, false;
        if (at + 1 + name.size() + 2 > f.pageSize) return *why = "a definition longer than a page", false;
        p[at++] = char(name.size());
        p.replace(at, name.size(), name);
        at += name.size();
    }
    Put(p, at, 0xffff, 2); // no variable-length columns with pages of their own follow
    at += 2;
    Put(p, 8, quint64(at), 4); // the definition's length
    return true;
}

} // namespace detail

// Makes the empty user table `table` of the Jet 3 file at `path` (changed in place) the empty table `rename`
// (a name of the same length) of `columns`; false and the reason when the file, the table or the names do not
// allow it.
inline bool RedefineTable(const QString& path, const QString& table, const QString& rename,
                          const QVector<NewColumn>& columns, QString* why) {
    using namespace detail;
    QFile io(path);
    if (!io.open(QIODevice::ReadWrite)) return *why = io.errorString(), false;
    QByteArray file = io.readAll();
    Format f;
    CatalogueEntry entry;
    if (!FormatOf(file, &f, why) || !FindCatalogueEntry(f, file, table, &entry, why)) return false;
    if (f.jet4) return *why = "only Jet 3 definitions are written", false;
    const qsizetype base = qsizetype(entry.page) * f.pageSize;
    if (file[base] != 2) return *why = "no table definition page", false;
    if (Get(file, base + f.tdefRowsAt, 4) != 0) return *why = "the table holds rows", false;
    QByteArray name;
    if (!EncodeText(f, rename, &name) || name.size() != entry.nameTo - entry.nameFrom)
        return *why = "a new name of another length: " + rename, false;
    QByteArray definition;
    if (!Jet3Definition(f, columns, Get(file, base + f.tdefCountsAt + 14, 4),
                        Get(file, base + f.tdefCountsAt + 18, 4), &definition, why))
        return false;
    file.replace(entry.nameFrom, name.size(), name);
    file.replace(base, f.pageSize, definition);
    if (!io.seek(0) || io.write(file) != file.size() || !io.flush()) return *why = io.errorString(), false;
    return true;
}

} // namespace jetgrow
