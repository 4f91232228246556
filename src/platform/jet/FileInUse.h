#pragma once
// Telling a failure that another program caused apart from the others, so that it can be said in words.

#include "platform/jet/Jet.h"

namespace jet {

// Whether the failure is that of a file another program holds: locked by another program instance, or
// another connection holding the engine's lock for longer than a statement waits.
bool IsInUse(const Error& error);
// Whether the failure is the engine's finding that the file is damaged (its pages or records are not whole)
// or is not a database at all.
bool IsDamaged(const Error& error);
// Whether it is, of those, the finding that the file is no database (or its first page is damaged).
bool IsNotDatabase(const Error& error);
// Whether the failure is a write refused because the file (or its folder, or its disk) cannot be written.
bool IsReadOnlyFile(const Error& error);
// Whether such a refused write is the disk's: the file lies on a disk mounted read-only.
bool IsOnReadOnlyDisk(const Error& error);
// Why a write to a file failed, phrased to follow "… could not be written: ": a full disk, a read-only file,
// a read-only disk or a file another program holds, each with what to do; any other failure by the engine's
// own description.
QString WriteRefusalWords(const Error& error);
QString DiskFullWords();     // "there is not enough space on the disk. Free some space and try again."
QString InUseWords();        // "another program is using the file. Close it there and try again."
QString ReadOnlyWords();     // "the file is read-only. Make it writable and try again."
QString ReadOnlyDiskWords(); // "the file is on a read-only disk. Copy it to a writable folder and try again."
// Whether another program holds the engine's write lock on the file `con` has open, so that a write through
// `con` would wait and then fail as locked. Asked without writing: the lock is taken and given back at once,
// waiting as long as a statement waits for a writer that is just committing. False for a connection that is
// not open, one in a transaction (its file is then this program's to write), and a file that cannot be
// written at all.
bool HeldForWritingElsewhere(const ConnectionPtr& con);
// Whether another program holds the file `con` has open so firmly that not even a read through `con` goes
// through (it is committing, or holds the file exclusively). Asked with one small read, which waits as long
// as a statement waits. False for a connection that is not open or is in a transaction of its own.
bool HeldAgainstReading(const ConnectionPtr& con);

} // namespace jet
