/*
 * Prints the number os::VersionNumber returns, then exits with 0.
 */
#include "DvTool.h"

#include "platform/os/Os.h"

DV_COMMAND(version, "version", "prints VersionNumber (major, minor and revision in two digits each)") {
    out << os::VersionNumber() << "\n";
    return 0;
}
