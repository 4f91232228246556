// dunvary-mdbread: reads an older database through libmdb for the program, in a process of its own, so that a
// damaged file that crashes libmdb or makes it loop ends this process and not the program. It writes one
// answer on standard output (platform/mdb/ReaderAnswer.h); the program bounds its time and memory.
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

QByteArray AnswerFor(const QString& command, const QString& path, const QString& table) {
    QString why;
    const std::unique_ptr<mdb::LibmdbDatabase> db = mdb::OpenLibmdbFile(path, &why);
    if (!db) return mdb::RefusalAnswer(why);
    if (command == QLatin1String("tables")) return mdb::TablesAnswer(db->Tables());
    // The rows go into the answer as they are read: a large table is never held twice.
    std::optional<mdb::TableAnswerWriter> answer;
    if (!db->ReadRows(
            table, [&](const QVector<mdb::Column>& columns) { answer.emplace(table, columns); },
            [&](const mdb::Row& row) { answer->AddRow(row); }, &why))
        return mdb::RefusalAnswer(why);
    return answer->Finish();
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

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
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
    QByteArray answer;
    try {
        answer = AnswerFor(command, path, tables ? QString() : QString::fromLocal8Bit(argv[3]));
    } catch (const std::bad_alloc&) {
        answer =
            mdb::RefusalAnswer("The file " + path +
                               " cannot be read: it needs more memory than the reader may take; the file "
                               "may be damaged.");
    }
    return WriteAll(out, answer) && close(out) == 0 ? 0 : 1;
}
