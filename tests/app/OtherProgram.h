#pragma once
// Another program at the bill's file, past anything the program under test holds: what it reads, and the
// table it wrote to hold the file, taken away again.

#include <QString>
#include <string>

namespace otherprogram {

// The first value `sql` reads from the file: "<none>" when it reads no row or NULL, "<unreadable>" when the
// file cannot be opened or the statement prepared.
std::string Read(const QString& path, const QString& sql);

// The table another program wrote is gone again, so that it can hold the file once more.
void DropOtherWritersTable(const QString& path);

} // namespace otherprogram
