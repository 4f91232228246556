#pragma once
// The operating system's version information, read once when an instance is made, answered through
// read-only properties. The record comes from the platform layer; tests inject their own.

#include "platform/os/Os.h"

#include <QString>
#include <functional>

class COpSysInfo {
public:
    // Fills the record whose recordSize says which form is asked for (156 extended, 148 short); false when
    // the platform cannot give that form.
    using VersionProvider = std::function<bool(os::VersionRecord& record)>;

    COpSysInfo(); // this machine's record
    explicit COpSysInfo(const VersionProvider& provider);

    int MajorVersion() const { return static_cast<int>(rec_.majorVersion); }
    int MinorVersion() const { return static_cast<int>(rec_.minorVersion); }
    int BuildNumber() const { return static_cast<qint16>(rec_.buildNumber & 0xFFFF); }
    int PlatformID() const { return static_cast<int>(rec_.platformId); }
    QString CSDVersion() const { return csd_; }
    qint16 ServicePackMajor() const { return static_cast<qint16>(rec_.servicePackMajor); }
    qint16 ServicePackMinor() const { return static_cast<qint16>(rec_.servicePackMinor); }
    qint16 SuiteMask() const { return static_cast<qint16>(rec_.suiteMask); }
    int ProductType() const { return rec_.productType; }

    bool HasSBS() const { return rec_.suiteMask & 0x1; }
    bool HasAS() const { return rec_.suiteMask & 0x2; }
    bool HasBO() const { return rec_.suiteMask & 0x4; }
    bool HasTS() const { return rec_.suiteMask & 0x10; }
    bool HasSBSr() const { return rec_.suiteMask & 0x20; }
    bool HasDC() const { return rec_.suiteMask & 0x80; }

    bool IsWinNT() const { return nt_; }
    bool IsWin2K() const { return w2k_; }
    bool IsWinXP() const { return xp_; }
    bool IsWin95() const { return w95_; }
    bool IsWin98() const { return w98_; }
    bool IsWinME() const { return me_; }
    bool IsWin9x() const { return me_ || w98_ || w95_; }

    QString Platform() const;
    QString Version() const;
    QString ProductTypeName() const;

private:
    void Load(const VersionProvider& provider);

    os::VersionRecord rec_;
    QString csd_;
    bool nt_ = false, w2k_ = false, xp_ = false, w95_ = false, w98_ = false, me_ = false;
};
