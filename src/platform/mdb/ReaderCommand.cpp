/*
 * Builds commands as bytes and parses them from the front of a buffer. The parser keeps no state:
 * on 0 the caller adds bytes and calls again from the same start, otherwise it drops the count
 * returned.
 */
#include "platform/mdb/ReaderCommand.h"

#include <cstring>

namespace mdb {

namespace {

constexpr char kTables[] = "tables";
constexpr char kTable[] = "table ";
// "table " and the decimal digits of the longest name's length.
constexpr qsizetype kLongestLine = qsizetype(sizeof kTable - 1) + 5;

} // namespace

QByteArray TablesCommand() {
    return QByteArray(kTables) + '\n';
}

QByteArray TableCommand(const QString& table) {
    const QByteArray name = table.toUtf8();
    // The length counts UTF-8 bytes, not characters: é gives 2.
    return kTable + QByteArray::number(name.size()) + '\n' + name;
}

qsizetype ReadReaderCommand(const char* bytes, qsizetype size, ReaderCommand* command) {
    const auto* end = static_cast<const char*>(std::memchr(bytes, '\n', size_t(size)));
    // Eleven bytes may still be a full line whose break comes next; twelve cannot.
    if (!end) return size > kLongestLine ? -1 : 0;
    const QByteArrayView line(bytes, end - bytes);
    if (line == QByteArrayView(kTables)) {
        *command = ReaderCommand{};
        return line.size() + 1;
    }
    if (line.size() > kLongestLine || !line.startsWith(kTable)) return -1;
    const QByteArrayView digits = line.sliced(sizeof kTable - 1);
    if (digits.isEmpty() || (digits.size() > 1 && digits[0] == '0')) return -1;
    qsizetype length = 0;
    // At most five digits remain, so the length stays below 100000 and cannot overflow.
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        length = length * 10 + (c - '0');
    }
    if (length > kLongestCommandName) return -1;
    const qsizetype whole = line.size() + 1 + length;
    // For "table 3" and abc, 7 + 1 + 3 = 11 bytes are needed.
    if (size < whole) return 0;
    command->kind = ReaderCommand::Kind::Table;
    command->table = QString::fromUtf8(end + 1, length);
    return whole;
}

} // namespace mdb
