#include "TestSupport.h"

#include <QDir>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + "/dvtest-XXXXXX") {}

QString SourceDir() { return qEnvironmentVariable("DV_SOURCE_DIR", DV_SOURCE_DIR_BUILT); }
QString BinaryDir() { return qEnvironmentVariable("DV_BINARY_DIR", DV_BINARY_DIR_BUILT); }

}  // namespace testsupport
