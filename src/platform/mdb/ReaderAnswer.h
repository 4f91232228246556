#pragma once
// What the reader program (dunvary-mdbread) writes on its standard output: one answer, the user tables of a
// file, one table, or the reason it refused. The program's side reads an answer as hostile input: a reader
// that broke off or wrote garbage gives no answer, never a crash or an allocation the bytes do not back.

#include "platform/mdb/Mdb.h"

#include <QByteArray>

#include <string>

namespace mdb {

struct ReaderAnswer {
    enum class Kind { Tables, Table, Refusal };
    Kind kind = Kind::Refusal;
    QStringList tables; // Kind::Tables
    Table table;        // Kind::Table
    QString refusal;    // Kind::Refusal
};

// A table's answer written a row at a time, so that the reader need hold no table besides its answer.
class TableAnswerWriter {
public:
    TableAnswerWriter(const QString& table, const QVector<Column>& columns);
    void AddRow(const Row& row);
    // The whole answer, its count of rows put in place.
    QByteArray Finish();

private:
    std::string bytes_;
    size_t countAt_ = 0;
    qsizetype columns_ = 0;
    quint32 rows_ = 0;
};

QByteArray TablesAnswer(const QStringList& tables);
QByteArray TableAnswer(const Table& table);
QByteArray RefusalAnswer(const QString& why);

// The answer held in exactly `bytes`; false when they are not one whole answer.
bool ReadReaderAnswer(const QByteArray& bytes, ReaderAnswer* answer);

} // namespace mdb
