#pragma once
// What the program asks of the reader program while it serves a file (dunvary-mdbread serve FILE): one
// command at a time on its standard input, each answered by one answer (ReaderAnswer.h) before the next is
// sent. A command is a line, "tables" or "table" and the length in bytes of the table's name, and for a table
// the name in UTF-8 right after that line: the name is data of the length given, so that nothing in it (a
// line break, a quote) can make a second command.

#include <QByteArray>
#include <QString>

namespace mdb {

struct ReaderCommand {
    enum class Kind { Tables, Table };
    Kind kind = Kind::Tables;
    QString table; // Kind::Table
};

// The longest table name a command carries, in bytes: far above any name the older engine allows.
inline constexpr qsizetype kLongestCommandName = 64 * 1024;

QByteArray TablesCommand();
QByteArray TableCommand(const QString& table);

// The command at the start of `bytes`: how many bytes it took, 0 while it is not whole yet, -1 when the bytes
// cannot start a command.
qsizetype ReadReaderCommand(const char* bytes, qsizetype size, ReaderCommand* command);

} // namespace mdb
