#include "TestSupport.h"

#include <QDir>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + "/dvtest-XXXXXX") {}

QString SourceDir() { return qEnvironmentVariable("DV_SOURCE_DIR"); }
QString BinaryDir() { return qEnvironmentVariable("DV_BINARY_DIR"); }

}  // namespace testsupport
