// dunvary-mdbread: reads an older database through libmdb for the program, in a process of its own, so that a
// damaged file that crashes libmdb or makes it loop ends this process and not the program. It writes answers
// on standard output (platform/mdb/ReaderAnswer.h), a table's rows as they are read; the program bounds its
// time and memory.
//
// Usage: dunvary-mdbread serve FILE
//        dunvary-mdbread tables FILE
//        dunvary-mdbread table FILE TABLE
//
// Serving, it opens the file once and answers the commands it reads on standard input
// (platform/mdb/ReaderCommand.h) one after another until that input ends; the other forms write one answer.

#include "platform/mdb/ReaderAnswer.h"
#include "platform/mdb/ReaderCommand.h"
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

// The file, opened when it is first asked about; the reason when libmdb cannot open it.
struct OpenFile {
    std::unique_ptr<mdb::Database> db;
    QString refused;
};

OpenFile Open(const QString& path) {
    OpenFile file;
    try {
        file.db = mdb::OpenLibmdbFile(path, &file.refused);
    } catch (const std::bad_alloc&) {
        file.db.reset();
        file.refused = MemoryRefusal(path);
    }
    return file;
}

// Writes the answer to `command` to `out`: a table's rows go out as they are read, so that the reader holds
// no more than a block of them.
bool Answer(int out, const QString& path, const OpenFile& file, const mdb::ReaderCommand& command) {
    if (!file.db) return WriteAll(out, mdb::RefusalAnswer(file.refused));
    if (command.kind == mdb::ReaderCommand::Kind::Tables)
        return WriteAll(out, mdb::TablesAnswer(file.db->Tables()));
    const QString& table = command.table;
    std::optional<mdb::TableAnswerWriter> answer;
    bool written = true;
    QString why;
    try {
        const bool read = file.db->ReadRows(
            table,
            [&](const QVector<mdb::Column>& columns) {
                answer.emplace(table, columns,
                               [out](const char* bytes, size_t size) { return WriteAll(out, bytes, size); });
            },
            [&](const mdb::Row& row) { written = answer->AddRow(row) && written; }, &why);
        if (!read) return answer ? answer->Refuse(why) : WriteAll(out, mdb::RefusalAnswer(why));
    } catch (const std::bad_alloc&) {
        // The rows sent so far end in the refusal.
        return answer ? answer->Refuse(MemoryRefusal(path))
                      : WriteAll(out, mdb::RefusalAnswer(MemoryRefusal(path)));
    }
    return answer->Finish() && written;
}

// Answers the command, a refusal when the reader runs out of memory before its answer begins.
bool AnswerWithin(int out, const QString& path, const OpenFile& file, const mdb::ReaderCommand& command) {
    try {
        return Answer(out, path, file, command);
    } catch (const std::bad_alloc&) {
        return WriteAll(out, mdb::RefusalAnswer(MemoryRefusal(path)));
    }
}

// The commands on standard input, read as they come.
class Commands {
public:
    // False once the input has ended (`*bad` tells whether it ended inside a command or on garbage).
    bool Next(mdb::ReaderCommand* command, bool* bad) {
        for (;;) {
            const qsizetype used = mdb::ReadReaderCommand(bytes_.constData(), bytes_.size(), command);
            if (used > 0) {
                bytes_.remove(0, used);
                return true;
            }
            if (used < 0) return *bad = true, false;
            char chunk[4096];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return *bad = n < 0 || !bytes_.isEmpty(), false;
            bytes_.append(chunk, n);
        }
    }

private:
    QByteArray bytes_;
};

// Answers commands until standard input ends: 0 when it ends between commands.
int Serve(int out, const QString& path) {
    std::optional<OpenFile> file;
    Commands commands;
    mdb::ReaderCommand command;
    bool bad = false;
    while (commands.Next(&command, &bad)) {
        // Opened on the first command, so that an idle start reads nothing.
        if (!file) file = Open(path);
        if (!AnswerWithin(out, path, *file, command)) return 1;
    }
    return bad ? 2 : 0;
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
    const QString form = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool serve = form == QLatin1String("serve") && argc == 3;
    const bool tables = form == QLatin1String("tables") && argc == 3;
    if (!serve && !tables && !(form == QLatin1String("table") && argc == 4)) {
        std::fputs("usage: dunvary-mdbread serve FILE\n       dunvary-mdbread tables FILE\n"
                   "       dunvary-mdbread table FILE TABLE\n",
                   stderr);
        return 2;
    }
    const int out = TakeStandardOutput();
    if (out < 0) return 1;
    const QString path = QFile::decodeName(argv[2]);
    if (serve) {
        const int served = Serve(out, path);
        return close(out) == 0 ? served : 1;
    }
    mdb::ReaderCommand command;
    if (!tables) command = {mdb::ReaderCommand::Kind::Table, QString::fromLocal8Bit(argv[3])};
    const bool written = AnswerWithin(out, path, Open(path), command);
    return written && close(out) == 0 ? 0 : 1;
}
