#pragma once
// A read-only reader of the compound file that holds an .xls workbook: its header, sector tables, directory
// and the regular and mini streams. Every offset and chain is checked against the bytes, so a damaged file
// gives a reason, never a read outside them.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace excel {

class CompoundFile {
public:
    // Parses the header, the sector tables and the directory of bytes; nullopt with *error set when they are
    // not a sound compound file.
    static std::optional<CompoundFile> Parse(const QByteArray& bytes, QString* error);

    bool HasStream(const QString& name) const;
    // The whole stream named name (case ignored) anywhere in the directory; nullopt with *error set when it
    // is missing or its chain is damaged.
    std::optional<QByteArray> Stream(const QString& name, QString* error) const;

private:
    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundFile(const QByteArray& bytes) : bytes_(bytes) {}
    bool ReadHeader(QString* error);
    bool ReadFat(QString* error);
    bool ReadDirectory(QString* error);
    bool ReadMiniStream(QString* error);
    std::vector<Entry>::const_iterator Find(const QString& name) const;
    // Sector n, when the file holds its first `bytes` (all of it when not given).
    const char* Sector(quint32 n, std::optional<qint64> bytes = std::nullopt) const;
    // The sectors of a regular chain from start joined, cut to size when given; nullopt when the chain leaves
    // the table or the file, loops, or is shorter than size. The last sector needs only the bytes of size.
    std::optional<QByteArray> ReadChain(quint32 start, std::optional<quint64> size) const;

    QByteArray bytes_;
    int sectorShift_ = 9;
    int miniShift_ = 6;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    std::vector<Entry> entries_;
    QByteArray miniStream_;
};

} // namespace excel
