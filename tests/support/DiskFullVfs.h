#pragma once
// A full disk for the database engine, as a test needs it: while a DiskFull lives, files opened by the
// engine whose names contain `marker` cannot grow past `limit` bytes (the write fails as on a full disk).
// Connections opened before it keep writing normally; close the ones under test first.

#include <QByteArray>

namespace testsupport {

class DiskFull {
public:
    DiskFull(const QByteArray& marker, long long limit);
    ~DiskFull();
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
    int refusedWrites() const; // how many writes were refused so far
};

} // namespace testsupport
