#include "platform/jet/JetFunctions.h"

namespace jet {

void RegisterJetFunctions(sqlite3*) {}

}  // namespace jet
