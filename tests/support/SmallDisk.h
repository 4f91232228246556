#pragma once
// A real full disk, for writes the engine's stand-in (DiskFullVfs) does not see: a memory file system of a
// few pages mounted on a temporary folder while the object lives. Mounting needs the rights of the system's
// administrator; where it cannot be mounted, Mounted() is false and the test skips.

#include "TestSupport.h"

#include <QFile>
#include <sys/mount.h>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = ::mount("dvtest", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString file(const QString& name) const { return dir_.file(name); }
    QString path() const { return dir_.path(); }
    // Fills what is left with one file, so that the next write finds no room.
    void Fill() const {
        QFile f(file(".filler"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace testsupport
