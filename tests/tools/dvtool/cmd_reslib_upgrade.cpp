// The upgrade of a resource library of the older layout.

#include "DvTool.h"
#include "import/ResLibraryUpgrade.h"

// Hands the file name to UpgradeResLibrary and turns its result into the exit code: 0 for Updated
// alone, 1 with the reason on err, 2 for a wrong argument count.
DV_COMMAND(upgrade_reslib, "upgrade-reslib FILE",
           "converts the resource library FILE of the older layout in place and prints \"Library Updated\"; "
           "any other file is refused unchanged") {
    if (args.size() != 1) {
        err << "usage: dvtool upgrade-reslib FILE\n";
        return 2;
    }
    QString why;
    if (reslib::UpgradeResLibrary(args[0], &why) != reslib::UpgradeResult::Updated) {
        err << why << "\n";
        return 1;
    }
    out << "Library Updated\n";
    return 0;
}
