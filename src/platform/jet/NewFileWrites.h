#pragma once
// The writes that fill a file this program has only just made and no one else has open yet: while the guard
// lives, its commits keep their journal in memory and do not wait for the disk one by one (a new project is
// several commits, each waiting for the disk three or four times, which a busy disk makes slow); when it
// ends, the connection's own settings come back and the file and its folder are flushed to the disk once,
// so that the finished file is as safe as if every commit had waited. A stop half-way leaves a file that was
// never finished, whichever way it was written. A work file that is flushed as it is put in its place is
// left unflushed here (NewFileFlush::Later), so that the disk waits for it only once.

#include "platform/jet/Jet.h"

#include <QByteArray>

namespace jet {

class NewFileWrites {
public:
    explicit NewFileWrites(ConnectionPtr con, NewFileFlush flush = NewFileFlush::Now);
    ~NewFileWrites();
    NewFileWrites(const NewFileWrites&) = delete;
    NewFileWrites& operator=(const NewFileWrites&) = delete;

private:
    void Restore(sqlite3* db) const;

    ConnectionPtr con_;
    QByteArray path_;       // empty when nothing was changed
    QByteArray restore_[2]; // put the connection's settings back
    NewFileFlush flush_;
};

// Flushes the file at `path` and the folder that lists it to the disk; false when either could not be.
bool FlushFileAndFolder(const QByteArray& path);

} // namespace jet
