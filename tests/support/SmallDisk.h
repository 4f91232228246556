#pragma once
// A real full disk, for writes the engine's stand-in (DiskFullVfs) does not see: a memory file system of a
// few pages mounted on a temporary folder while the object lives. Mounting needs the rights of the system's
// administrator; where it cannot be mounted, Mounted() is false and the test skips. A disk made read-only
// (from the start, or remounted so after files were put on it) stands for a folder the user cannot write.

#include "TestSupport.h"

#include <QFile>
#include <sys/mount.h>

namespace testsupport {

class SmallDisk {
public:
    enum Access { Writable, ReadOnly };
    explicit SmallDisk(int kilobytes, Access access = Writable) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        const unsigned long flags = MS_NOSUID | MS_NODEV | (access == ReadOnly ? MS_RDONLY : 0);
        mounted_ = ::mount("dvtest", QFile::encodeName(dir_.path()).constData(), "tmpfs", flags,
                           options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString file(const QString& name) const { return dir_.file(name); }
    QString path() const { return dir_.path(); }
    // Makes the disk read-only, with what is on it kept.
    bool MakeReadOnly() const {
        return ::mount("dvtest", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }
    // Fills what is left with one file, so that the next write finds no room.
    void Fill() const {
        QFile f(file(".filler"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        // To the last byte: a small file would fit in what a block leaves.
        while (f.write("x", 1) == 1) {
        }
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace testsupport
