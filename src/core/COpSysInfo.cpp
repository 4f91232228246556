/*
 * Load runs once from the constructor: it obtains a version record, cuts the service pack text out
 * of it and sets the family flags, from which Platform and Version then build their wording. The
 * flags add up within a family, so a newer system also carries the older ones' flags.
 */
#include "core/COpSysInfo.h"

COpSysInfo::COpSysInfo()
    : COpSysInfo([](os::VersionRecord& r) {
          // The requested size is put back because the assignment replaces the whole record, and
          // Load later reads recordSize to tell the forms apart.
          const int size = r.recordSize;
          r = os::ReadVersionRecord();
          r.recordSize = size;
          return true;
      }) {}

COpSysInfo::COpSysInfo(const VersionProvider& provider) {
    Load(provider);
}

void COpSysInfo::Load(const VersionProvider& provider) {
    rec_ = os::VersionRecord{};
    rec_.recordSize = 156;
    if (!provider(rec_)) {
        // Start from a fresh record, so nothing the failed first attempt wrote survives.
        rec_ = os::VersionRecord{};
        rec_.recordSize = 148;
        if (!provider(rec_)) rec_ = os::VersionRecord{};
    }
    if (rec_.recordSize == 148) {
        // The short form has no extended fields.
        rec_.servicePackMajor = rec_.servicePackMinor = rec_.suiteMask = 0;
        rec_.productType = rec_.reserved = 0;
    }
    QByteArray text = rec_.csdVersion.left(128);
    // The text ends at the first NUL; bytes after it are not part of it.
    const int nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    csd_ = QString::fromLatin1(text).trimmed();

    // Version 5.1 on platform 2, for example, sets nt_, w2k_ and xp_ together.
    if (rec_.platformId == 1) {
        w95_ = true;
        w98_ = rec_.minorVersion >= 10;
        me_ = BuildNumber() >= 3000;
    } else if (rec_.platformId == 2) {
        nt_ = true;
        w2k_ = rec_.majorVersion >= 5;
        xp_ = rec_.majorVersion >= 5 && rec_.minorVersion >= 1;
    }
}

QString COpSysInfo::Platform() const {
    // The newest name is tested first within each family, since an older system's flag is set as
    // well.
    if (me_) return QStringLiteral("Windows Me");
    if (w98_) return QStringLiteral("Windows 98");
    if (w95_) return QStringLiteral("Windows 95");
    if (xp_) return QStringLiteral("Windows XP");
    if (w2k_) return QStringLiteral("Windows 2000");
    if (nt_) return QStringLiteral("Windows NT");
    return QString();
}

QString COpSysInfo::Version() const {
    return Platform() + " v" + QString::number(MajorVersion()) + "." + QString::number(MinorVersion()) +
           ", Build " + QString::number(BuildNumber());
}

QString COpSysInfo::ProductTypeName() const {
    switch (rec_.productType) {
    case 0:
        return QStringLiteral("Unknown");
    case 1:
        return QStringLiteral("NT Workstation");
    case 2:
        return QStringLiteral("Domain Controller");
    case 3:
        return QStringLiteral("NT Server");
    default:
        return QString();
    }
}
