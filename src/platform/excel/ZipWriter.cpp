#include "platform/excel/ZipWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace excel {
namespace {

// The most a size or offset of a zip file without zip64 holds (all ones marks zip64).
constexpr uint64_t kZipLimit = 0xFFFFFFFEu;
// Compressed bytes are written to the file in blocks of this size.
constexpr size_t kOutBlock = 256 << 10;
constexpr size_t kLocalHeader = 30;
// Every part is dated 1 January 1980, 00:00, the zip format's first day: the file's bytes then depend on its
// contents alone.
constexpr uint16_t kDosTime = 0, kDosDate = (0 << 9) | (1 << 5) | 1;

template <size_t N> struct LittleBytes {
    std::array<char, N> bytes{};
    size_t used = 0;
    LittleBytes& U16(uint32_t v) {
        bytes[used++] = char(v & 0xFF);
        bytes[used++] = char(v >> 8 & 0xFF);
        return *this;
    }
    LittleBytes& U32(uint64_t v) {
        U16(uint32_t(v & 0xFFFF));
        return U16(uint32_t(v >> 16 & 0xFFFF));
    }
};

} // namespace

// Room for one block in the thread's hands: the caller fills the next while the thread deflates it, and the
// two blocks are used in turn.
ZipWriter::ZipWriter(int level)
    : level_(level), out_(kOutBlock),
      worker_([this](std::vector<char>& bytes) { Take(bytes.data(), bytes.size()); }, 1) {}

ZipWriter::~ZipWriter() {
    worker_.Stop();
    if (zReady_) deflateEnd(&z_);
}

bool ZipWriter::Open(const QString& path) {
    file_.setFileName(path);
    // The writer keeps its own block: QFile's would copy every byte once more.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return false;
    zReady_ = deflateInit2(&z_, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    failed_ = !zReady_;
    return true;
}

void ZipWriter::Begin(std::string_view name) {
    worker_.Wait();
    Entry e;
    e.name = std::string(name);
    e.crc = uint32_t(crc32(0, nullptr, 0));
    e.offset = written_;
    entries_.push_back(std::move(e));
    inPart_ = true;
    if (Failed()) return;
    deflateReset(&z_);
    LittleBytes<kLocalHeader> h;
    h.U32(0x04034b50).U16(20).U16(0).U16(Z_DEFLATED).U16(kDosTime).U16(kDosDate);
    h.U32(0).U32(0).U32(0); // the checksum and sizes, set when the part ends
    h.U16(uint32_t(name.size())).U16(0);
    Put(h.bytes.data(), h.used);
    Put(name.data(), name.size());
}

void ZipWriter::Write(const char* data, size_t size) {
    if (!inPart_ || size == 0) return;
    std::vector<char> bytes = worker_.Spare();
    if (Failed()) return;
    bytes.assign(data, data + size);
    worker_.HandOver(std::move(bytes));
}

// On the thread: the bytes' checksum, and their deflated form into the file.
void ZipWriter::Take(const char* data, size_t size) {
    Entry& e = entries_.back();
    e.crc = uint32_t(crc32_z(e.crc, reinterpret_cast<const Bytef*>(data), size));
    e.size += size;
    if (e.size > kZipLimit) {
        tooLarge_ = true;
        return;
    }
    Deflate(data, size, Z_NO_FLUSH);
}

void ZipWriter::End() {
    worker_.Wait();
    if (!inPart_) return;
    inPart_ = false;
    if (Failed()) return;
    Deflate(nullptr, 0, Z_FINISH);
    Entry& e = entries_.back();
    e.packed = written_ - e.offset - kLocalHeader - e.name.size();
    if (e.packed > kZipLimit || written_ > kZipLimit) {
        tooLarge_ = true;
        return;
    }
    LittleBytes<12> sizes;
    sizes.U32(e.crc).U32(e.packed).U32(e.size);
    Patch(e.offset + 14, sizes.bytes.data(), sizes.used);
}

bool ZipWriter::Close() {
    End();
    worker_.Wait();
    const uint64_t start = written_;
    for (const Entry& e : entries_) {
        if (Failed()) break;
        LittleBytes<46> h;
        h.U32(0x02014b50).U16(20).U16(20).U16(0).U16(Z_DEFLATED).U16(kDosTime).U16(kDosDate);
        h.U32(e.crc).U32(e.packed).U32(e.size);
        h.U16(uint32_t(e.name.size())).U16(0).U16(0).U16(0).U16(0).U32(0).U32(e.offset);
        Put(h.bytes.data(), h.used);
        Put(e.name.data(), e.name.size());
    }
    const uint64_t directory = written_ - start;
    if (written_ + 22 > kZipLimit || entries_.size() > 0xFFFF) tooLarge_ = true;
    if (!Failed()) {
        LittleBytes<22> end;
        end.U32(0x06054b50).U16(0).U16(0).U16(uint32_t(entries_.size())).U16(uint32_t(entries_.size()));
        end.U32(directory).U32(start).U16(0);
        Put(end.bytes.data(), end.used);
        FlushOut();
    }
    if (file_.isOpen()) {
        if (!file_.flush()) Fail();
        file_.close();
        if (file_.error() != QFileDevice::NoError) Fail();
    }
    return !Failed();
}

void ZipWriter::Discard() {
    file_.close();
    file_.remove();
}

// Deflates into the output block itself, writing it out whenever it fills.
void ZipWriter::Deflate(const char* data, size_t size, int flush) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = uInt(size);
    for (;;) {
        const size_t room = out_.size() - outUsed_;
        z_.next_out = reinterpret_cast<Bytef*>(out_.data() + outUsed_);
        z_.avail_out = uInt(room);
        const int rc = deflate(&z_, flush);
        const size_t made = room - z_.avail_out;
        outUsed_ += made;
        written_ += made;
        if (rc == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        if (z_.avail_out == 0) {
            FlushOut();
            if (failed_) return;
            continue;
        }
        if (flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0) return;
    }
}

void ZipWriter::Put(const char* data, size_t size) {
    while (size > 0 && !failed_) {
        const size_t n = std::min(size, out_.size() - outUsed_);
        std::memcpy(out_.data() + outUsed_, data, n);
        outUsed_ += n;
        written_ += n;
        data += n;
        size -= n;
        if (outUsed_ == out_.size()) FlushOut();
    }
}

void ZipWriter::FlushOut() {
    if (outUsed_ == 0 || failed_) return;
    if (file_.write(out_.data(), qint64(outUsed_)) != qint64(outUsed_)) Fail();
    outUsed_ = 0;
}

void ZipWriter::Patch(uint64_t at, const char* data, size_t size) {
    FlushOut();
    if (failed_) return;
    if (!file_.seek(qint64(at)) || file_.write(data, qint64(size)) != qint64(size) ||
        !file_.seek(qint64(written_)))
        Fail();
}

void ZipWriter::Fail() {
    if (!failed_) diskFull_ = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
    failed_ = true;
}

} // namespace excel
