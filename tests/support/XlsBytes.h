#pragma once
// Hand-made .xls bytes: a compound file (version 3, 512-byte sectors) holding a BIFF8 workbook stream, for
// the tests of the .xls reader. A stream under 4096 bytes goes in the small-stream area, as writers put it.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace testsupport::xls {

inline QByteArray U16(int v) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
inline QByteArray U32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
inline QByteArray Record(int type, const QByteArray& data) {
    return U16(type) + U16(int(data.size())) + data;
}
// A one-byte-character string with its length of lengthBytes and its flags byte.
inline QByteArray Text(const QByteArray& latin1, int lengthBytes) {
    return (lengthBytes == 1 ? QByteArray(1, char(latin1.size())) : U16(int(latin1.size()))) +
           QByteArray(1, '\0') + latin1;
}
inline QByteArray Number(double v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
// A FORMULA record at (row, column), from 0, with its 8-byte result and the tokens of "=1".
inline QByteArray Formula(int row, int column, int xf, const QByteArray& result) {
    return Record(0x0006, U16(row) + U16(column) + U16(xf) + result + U16(0) + U32(0) + U16(3) +
                              QByteArray("\x1E\x01\x00", 3));
}
inline QByteArray Special(int kind, int value) {
    return QByteArray(1, char(kind)) + QByteArray(1, '\0') + QByteArray(1, char(value)) +
           QByteArray(3, '\0') + QByteArray("\xFF\xFF", 2);
}

// A workbook of one sheet "Data": A1 the number 4, and formula cells B1 = 8, B2 the text "ab" × textPairs
// (in a STRING record and CONTINUE records of 100 characters), B3 TRUE, B4 #DIV/0!, B5 the date 2024-02-01
// (serial 45323, format 14), B6 an empty text.
inline QByteArray WorkbookStream(int textPairs = 3) {
    const QByteArray bof = U16(0x0600) + U16(0x0005) + QByteArray(12, '\0');
    QByteArray globals = Record(0x0809, bof);
    for (int i = 0; i < 16; ++i)
        globals += Record(0x00E0, U16(0) + U16(i == 15 ? 14 : 0) + QByteArray(16, '\0'));
    globals += Record(0x041E, U16(164) + Text("0.000", 2));
    // The sheet follows this BOUNDSHEET record and the EOF record.
    const QByteArray sheetName = QByteArray(2, '\0') + Text("Data", 1);
    const int sheetAt = int(globals.size()) + int(Record(0x0085, U32(0) + sheetName).size()) + 4;
    globals += Record(0x0085, U32(quint32(sheetAt)) + sheetName);
    globals += Record(0x000A, {});

    QByteArray sheet = Record(0x0809, U16(0x0600) + U16(0x0010) + QByteArray(12, '\0'));
    sheet += Record(0x0200, U32(0) + U32(6) + U16(0) + U16(2) + U16(0));
    sheet += Record(0x0203, U16(0) + U16(0) + U16(0) + Number(4));
    sheet += Formula(0, 1, 0, Number(8));
    sheet += Formula(1, 1, 0, Special(0, 0));
    const QByteArray text = QByteArray("ab").repeated(textPairs);
    sheet += Record(0x0207, U16(int(text.size())) + QByteArray(1, '\0') + text.left(100));
    for (qsizetype at = 100; at < text.size(); at += 100)
        sheet += Record(0x003C, QByteArray(1, '\0') + text.mid(at, 100));
    sheet += Formula(2, 1, 0, Special(1, 1));
    sheet += Formula(3, 1, 0, Special(2, 0x07));
    sheet += Formula(4, 1, 15, Number(45323));
    sheet += Formula(5, 1, 0, Special(3, 0));
    sheet += Record(0x000A, {});
    return globals + sheet;
}

// The compound file holding stream as "Workbook".
inline QByteArray CompoundFile(const QByteArray& stream) {
    constexpr int kSector = 512;
    const quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF, fatSect = 0xFFFFFFFD;
    const bool small = stream.size() < 4096;
    auto padded = [](QByteArray b, int unit) {
        b.append(QByteArray((unit - b.size() % unit) % unit, '\0'));
        return b;
    };
    // Sector 0 the FAT, 1 the directory, then (small) the small-stream table and area, or the stream itself.
    const QByteArray data = padded(stream, small ? 64 : kSector);
    const int units = int(data.size()) / (small ? 64 : kSector);
    const QByteArray area = padded(data, kSector);
    const int areaSectors = int(area.size()) / kSector;
    std::vector<quint32> fat(128, free);
    fat[0] = fatSect;
    fat[1] = end;
    int next = 2;
    QByteArray miniFat;
    if (small) {
        fat[2] = end;
        for (int i = 0; i < 128; ++i)
            miniFat += U32(i < units - 1 ? quint32(i + 1) : i == units - 1 ? end : free);
        next = 3;
    }
    for (int i = 0; i < areaSectors; ++i)
        fat[size_t(next + i)] = i < areaSectors - 1 ? quint32(next + i + 1) : end;
    QByteArray fatBytes;
    for (quint32 v : fat)
        fatBytes += U32(v);

    auto entry = [](const QString& name, int type, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name[i].unicode(), e.data() + 2 * i);
        qToLittleEndian<quint16>(quint16(name.isEmpty() ? 0 : 2 * name.size() + 2), e.data() + 0x40);
        e[0x42] = char(type);
        for (int at : {0x44, 0x48, 0x4C})
            qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + at);
        qToLittleEndian<quint32>(start, e.data() + 0x74);
        qToLittleEndian<quint32>(size, e.data() + 0x78);
        return e;
    };
    QByteArray root = entry("Root Entry", 5, small ? 3 : end, small ? quint32(data.size()) : 0);
    qToLittleEndian<quint32>(1, root.data() + 0x4C);
    const QByteArray dir = root + entry("Workbook", 2, small ? 0 : 2, quint32(stream.size())) +
                           entry({}, 0, 0, 0) + entry({}, 0, 0, 0);

    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + U16(0x3E) +
                        U16(3) + U16(0xFFFE) + U16(9) + U16(6) + QByteArray(10, '\0') + U32(1) + U32(1) +
                        U32(0) + U32(4096) + U32(small ? 2 : end) + U32(small ? 1 : 0) + U32(end) + U32(0) +
                        U32(0);
    for (int i = 1; i < 109; ++i)
        header += U32(free);
    return header + fatBytes + dir + (small ? miniFat + area : area);
}

} // namespace testsupport::xls
