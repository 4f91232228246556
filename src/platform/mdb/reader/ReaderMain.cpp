// dunvary-mdbread: reads an older database through libmdb for the program, in a process of its own, so that a
// damaged file that crashes libmdb or makes it loop ends this process and not the program. It writes one
// answer on standard output (platform/mdb/ReaderAnswer.h), a table's rows as they are read; the program
// bounds its time and memory.
//
// Usage: dunvary-mdbread tables FILE
//        dunvary-mdbread table FILE TABLE

#include "platform/mdb/ReaderAnswer.h"
#include "platform/mdb/reader/LibmdbFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char* at, size_t left) {
    while (left > 0) {
        const ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    return WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString MemoryRefusal(const QString& path) {
    return "The file " + path +
           " cannot be read: it needs more memory than the reader may take; the file may be damaged.";
}

// Writes the answer to `out`: a table's rows go out as they are read, so that the reader holds no more than
// a block of them.
bool Answer(int out, const QString& command, const QString& path, const QString& table) {
    QString why;
    const std::unique_ptr<mdb::Database> db = mdb::OpenLibmdbFile(path, &why);
    if (!db) return WriteAll(out, mdb::RefusalAnswer(why));
    if (command == QLatin1String("tables")) return WriteAll(out, mdb::TablesAnswer(db->Tables()));
    std::optional<mdb::TableAnswerWriter> answer;
    bool written = true;
    try {
        const bool read = db->ReadRows(
            table,
            [&](const QVector<mdb::Column>& columns) {
                answer.emplace(table, columns,
                               [out](const char* bytes, size_t size) { return WriteAll(out, bytes, size); });
            },
            [&](const mdb::Row& row) { written = answer->AddRow(row) && written; }, &why);
        if (!read) return answer ? answer->Refuse(why) : WriteAll(out, mdb::RefusalAnswer(why));
    } catch (const std::bad_alloc&) {
        return answer ? answer->Refuse(MemoryRefusal(path))
                      : WriteAll(out, mdb::RefusalAnswer(MemoryRefusal(path)));
    }
    return answer->Finish() && written;
}

// libmdb prints to standard output as it reads some damaged files: the answer gets a descriptor of its own,
// and standard output goes nowhere.
int TakeStandardOutput() {
    const int answer = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (answer < 0 || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) return -1;
    close(nowhere);
    return answer;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool tables = command == QLatin1String("tables") && argc == 3;
    if (!tables && !(command == QLatin1String("table") && argc == 4)) {
        std::fputs("usage: dunvary-mdbread tables FILE\n       dunvary-mdbread table FILE TABLE\n", stderr);
        return 2;
    }
    const int out = TakeStandardOutput();
    if (out < 0) return 1;
    const QString path = QFile::decodeName(argv[2]);
    bool written = false;
    try {
        written = Answer(out, command, path, tables ? QString() : QString::fromLocal8Bit(argv[3]));
    } catch (const std::bad_alloc&) {
        written = WriteAll(out, mdb::RefusalAnswer(MemoryRefusal(path)));
    }
    return written && close(out) == 0 ? 0 : 1;
}
