#pragma once
// The little-endian numbers of the binary workbook formats, read from raw bytes.

#include <QtEndian>

namespace excel {

inline quint16 U16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

inline quint32 U32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

} // namespace excel
