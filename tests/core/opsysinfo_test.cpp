/*
 * Checks how COpSysInfo classifies a Windows version record by handing its constructor a callback
 * that fills the record in place of the system. Injected builds such an object from plain numbers
 * and reports success. One later test uses a callback that refuses the first request, and the last
 * passes no callback, so its result depends on the machine it runs on.
 */
#include "core/COpSysInfo.h"

#include <gtest/gtest.h>

namespace {

// The lambda captures by value, so its numbers stay valid even if the object keeps the callback
// after Injected has returned.
COpSysInfo Injected(quint32 platform, quint32 major, quint32 minor, quint32 build, QByteArray csd = {},
                    quint8 productType = 1, quint16 suite = 0) {
    return COpSysInfo([=](os::VersionRecord& r) {
        r.platformId = platform;
        r.majorVersion = major;
        r.minorVersion = minor;
        r.buildNumber = build;
        r.csdVersion = csd;
        r.productType = productType;
        r.suiteMask = suite;
        return true;
    });
}

} // namespace

// The flags add up instead of excluding one another: 5.1 is NT, 2000 and XP at once, and 4.90 is
// 95, 98 and Me. Major 6 goes by its minor number, so 6.0 is named like 5.0 and 6.1 like 5.1.
TEST(COpSysInfo, FamiliesAndReleases) {
    struct Case {
        quint32 platform, major, minor, build;
        const char* name;
        bool nt, w2k, xp, w95, w98, me;
    } cases[] = {
        {2, 5, 1, 2600, "Windows XP", true, true, true, false, false, false},
        {2, 5, 0, 2195, "Windows 2000", true, true, false, false, false, false},
        {2, 4, 0, 1381, "Windows NT", true, false, false, false, false, false},
        {2, 6, 0, 6000, "Windows 2000", true, true, false, false, false, false},
        {2, 6, 1, 7600, "Windows XP", true, true, true, false, false, false},
        {1, 4, 10, 1998, "Windows 98", false, false, false, true, true, false},
        {1, 4, 90, 3000, "Windows Me", false, false, false, true, true, true},
        {1, 4, 0, 950, "Windows 95", false, false, false, true, false, false},
        {0, 6, 1, 0, "", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const COpSysInfo i = Injected(c.platform, c.major, c.minor, c.build);
        EXPECT_EQ(i.Platform(), c.name) << c.name << c.major << "." << c.minor;
        EXPECT_EQ(i.IsWinNT(), c.nt) << c.name;
        EXPECT_EQ(i.IsWin2K(), c.w2k) << c.name;
        EXPECT_EQ(i.IsWinXP(), c.xp) << c.name;
        EXPECT_EQ(i.IsWin95(), c.w95) << c.name;
        EXPECT_EQ(i.IsWin98(), c.w98) << c.name;
        EXPECT_EQ(i.IsWinME(), c.me) << c.name;
        EXPECT_EQ(i.IsWin9x(), c.w95 || c.w98 || c.me) << c.name;
    }
    EXPECT_EQ(Injected(2, 5, 1, 2600).Version(), "Windows XP v5.1, Build 2600");
}

TEST(COpSysInfo, RecordFields) {
    // 0x0BB8, the low half of the build, is 3000. The service pack text ends at its NUL and is
    // trimmed, and product type 4 lies past the four known names, so its name is empty.
    const COpSysInfo i = Injected(1, 4, 90, 0xC0000BB8, QByteArray(" A \0junk", 8), 4, 0x80 | 0x10 | 0x1);
    EXPECT_EQ(i.BuildNumber(), 3000); // the low 16 bits only
    EXPECT_EQ(i.CSDVersion(), "A");
    EXPECT_EQ(i.ProductTypeName(), "");
    EXPECT_TRUE(i.HasDC());
    EXPECT_TRUE(i.HasTS());
    EXPECT_TRUE(i.HasSBS());
    EXPECT_FALSE(i.HasAS());
    // The low 16 bits are read as signed, so 0xFFFF becomes -1.
    EXPECT_EQ(Injected(2, 5, 1, 0xFFFF).BuildNumber(), -1);
    // The length 15 keeps the leading NUL in the array; without it the literal would end there.
    EXPECT_EQ(Injected(2, 5, 1, 1, QByteArray("\0Service Pack 2", 15)).CSDVersion(), "");
    EXPECT_EQ(Injected(2, 5, 1, 1, "Service Pack 2 ").CSDVersion(), "Service Pack 2");
    const char* names[] = {"Unknown", "NT Workstation", "Domain Controller", "NT Server"};
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(Injected(2, 5, 1, 1, {}, t).ProductTypeName(), names[t]);
}

TEST(COpSysInfo, ShortFormWhenTheExtendedOneFails) {
    int calls = 0;
    const COpSysInfo i([&](os::VersionRecord& r) {
        ++calls;
        // Refusing the 156-byte record forces the second call, which arrives with another size.
        if (r.recordSize == 156) return false;
        r.platformId = 2;
        r.majorVersion = 4;
        r.suiteMask = 0xFF; // ignored in the short form
        r.productType = 3;
        return true;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(i.Platform(), "Windows NT");
    EXPECT_EQ(i.SuiteMask(), 0);
    EXPECT_EQ(i.ProductTypeName(), "Unknown");
}

TEST(COpSysInfo, ThisMachineIsNeitherOlderFamily) {
    const COpSysInfo i;
    EXPECT_EQ(i.Platform(), "");
    EXPECT_FALSE(i.IsWinNT() || i.IsWin9x());
}
