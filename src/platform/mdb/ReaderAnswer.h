#pragma once
// What the reader program (dunvary-mdbread) writes on its standard output for each command: one answer, the
// user tables of a file, one table, or the reason it refused. A table's answer comes in parts while its rows
// are read (its name and columns, blocks of rows, and last the number of rows sent, or the reason the reading
// stopped), so that neither side need hold it whole. The program's side reads an answer as hostile input: a
// reader that broke off or wrote garbage gives no answer, never a crash or an allocation the bytes do not
// back.

#include "platform/mdb/Mdb.h"

#include <QByteArray>

#include <functional>
#include <string>

namespace mdb {

struct ReaderAnswer {
    enum class Kind { Tables, Table, Refusal };
    Kind kind = Kind::Refusal;
    QStringList tables; // Kind::Tables
    Table table;        // Kind::Table
    QString refusal;    // Kind::Refusal
};

// Takes the next bytes of an answer; false when they cannot be passed on.
using AnswerSink = std::function<bool(const char* bytes, size_t size)>;

// A table's answer, written to its sink a block of rows at a time as they are added.
class TableAnswerWriter {
public:
    TableAnswerWriter(const QString& table, const QVector<Column>& columns, AnswerSink sink);
    // Each is false once the sink has failed.
    bool AddRow(const Row& row);
    bool Finish();
    // Ends the answer with the reason the rest of the table cannot be read.
    bool Refuse(const QString& why);

private:
    void BeginRows();
    // Closes the block of rows being filled; an empty one is left out.
    void EndRows();
    // Sends what is written.
    bool Send();
    // Sends the block of rows and begins the next.
    bool SendRows();

    AnswerSink sink_;
    std::string bytes_; // what is not sent yet, reused for the next block
    size_t rowsAt_ = 0; // where the block of rows begins in bytes_
    qsizetype columns_ = 0;
    quint32 blockRows_ = 0, rows_ = 0;
    bool ok_ = true;
};

QByteArray TablesAnswer(const QStringList& tables);
// The whole answer of a table.
QByteArray TableAnswer(const Table& table);
QByteArray RefusalAnswer(const QString& why);

// Reads an answer as its bytes come: a table's columns and rows are handed on as each part is complete.
class AnswerReading {
public:
    // `columns` gets the table's name and columns; `row` each row, which it may keep (move from) or leave to
    // be overwritten by the next.
    AnswerReading(std::function<void(const QString&, const QVector<Column>&)> columns,
                  std::function<void(Row&)> row);
    // Room for the next `size` bytes, where they are put before Taken reads them.
    char* Room(qsizetype size);
    // Reads the next `size` bytes, put in the room; false once they cannot belong to an answer (what follows
    // is then ignored).
    bool Taken(qsizetype size);
    bool Take(const char* bytes, qsizetype size);
    // Whether the bytes taken made exactly one whole answer.
    bool Complete() const { return state_ == State::Done && at_ == end_; }
    ReaderAnswer::Kind Kind() const { return kind_; }
    const QStringList& Tables() const { return tables_; }
    const QString& Refusal() const { return refusal_; }

private:
    enum class State { Magic, First, Rows, Done, Bad };
    // Reads the whole parts at the start of the bytes: how many bytes they took, or -1 when one is wrong.
    qsizetype Parts(const char* bytes, qsizetype size);
    bool ReadPart(quint8 tag, const char* body, const char* end);
    bool ReadRows(const char* body, const char* end);

    std::function<void(const QString&, const QVector<Column>&)> columns_;
    std::function<void(Row&)> row_;
    State state_ = State::Magic;
    QByteArray bytes_;           // the bytes taken: up to at_ read, up to end_ put in
    qsizetype at_ = 0, end_ = 0; // what follows at_ is the start of a part not yet whole
    ReaderAnswer::Kind kind_ = ReaderAnswer::Kind::Refusal;
    QStringList tables_;
    QString refusal_;
    qsizetype width_ = 0;
    quint32 rows_ = 0;
    Row current_;
};

// The answer held in exactly `bytes`; false when they are not one whole answer.
bool ReadReaderAnswer(const QByteArray& bytes, ReaderAnswer* answer);

} // namespace mdb
