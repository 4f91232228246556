#pragma once
// A zip file written front to back: each part deflated as it is handed over, its sizes and checksum set in
// its header once it ends, the directory at the close. Parts and the whole file stay under 4 GB (no zip64):
// a larger one is refused. The bytes handed over are deflated and written by a thread of the writer's own
// while the caller makes the next ones.

#include "platform/os/Worker.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace excel {

class ZipWriter {
public:
    // Deflate level 1 to 9. A workbook's XML repeats so much that the fast levels keep most of the gain: for
    // a bill of 20,000 items level 2 makes a file a fifth larger than level 6 in half the time, and level 1
    // takes as long as level 2 for a larger file.
    explicit ZipWriter(int level = 2);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or empties) the file; false when it cannot be.
    bool Open(const QString& path);
    // Starts the part `name` (ASCII); the previous one must have been ended.
    void Begin(std::string_view name);
    // The next bytes of the part begun, taken in a copy: the caller may change them at once.
    void Write(const char* data, size_t size);
    void End();
    // Writes the directory and closes the file; false when a write failed or a size passed 4 GB.
    bool Close();
    // Closes and removes a file left unfinished.
    void Discard();

    bool Failed() const { return failed_ || tooLarge_; }
    // Failed because a part or the file grew past 4 GB.
    bool TooLarge() const { return tooLarge_; }
    // Failed because the disk (or the user's share of it) had no room left.
    bool DiskFull() const { return diskFull_; }

private:
    struct Entry {
        std::string name;
        uint32_t crc = 0;
        uint64_t packed = 0, size = 0, offset = 0;
    };
    void Take(const char* data, size_t size);
    void Deflate(const char* data, size_t size, int flush);
    void Put(const char* data, size_t size);
    void FlushOut();
    void Patch(uint64_t at, const char* data, size_t size);
    // A write failed: noted with whether the disk was full (errno of the failed call).
    void Fail();

    int level_;
    QFile file_;
    z_stream z_{};
    bool zReady_ = false;
    std::vector<Entry> entries_;
    bool inPart_ = false;
    std::vector<char> out_; // the block of bytes not yet written
    size_t outUsed_ = 0;
    uint64_t written_ = 0; // bytes of the file so far, with those in out_
    std::atomic<bool> failed_ = false, tooLarge_ = false, diskFull_ = false; // set by the thread too

    // Deals with the bytes handed over, one block at a time: while it does, the fields above are its own.
    // Last, so that it stops before they go.
    os::Worker<std::vector<char>> worker_;
};

} // namespace excel
