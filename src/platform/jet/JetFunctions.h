#pragma once
// The older engine's SQL functions (IIf, Nz, Val, Format, Left, Mid, InStr, …) registered on a SQLite handle.

struct sqlite3;

namespace jet {

void RegisterJetFunctions(sqlite3* db);

}  // namespace jet
