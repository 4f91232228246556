#pragma once
// What a file is, asked once before an open reads it as a document or writes anything into it: a sound file
// of the kind the open expects, or a refusal whose words say what the file is instead (damaged, empty or cut
// short, or a file of another kind) and what to do. A refused file is left byte for byte as it was.

#include "platform/jet/Jet.h"
#include "platform/jet/SoundCheck.h"

#include <QString>

// The kinds of file Dunvary opens, each known by the tables it holds. Any: whatever database (the Compact
// command takes every kind, and a configuration database that lacks its tables is said so as it is read).
enum class FileKind { Any, Bill, DescriptionLibrary, SteelTable, PrinterTemplate, PriceBook, Configuration };

// The number every refusal of a file for what it is carries (jet::kErrDamaged); its words are the refusal's
// description.
bool IsRefusedFile(const jet::Error& outcome);

// The number of a failure to check a file to its end (out of memory, interrupted, the file busy, a read
// error): no verdict on the file, which is left as it was.
constexpr int kErrUnchecked = 3050;

// The words for a file whose check stopped before it could tell (`why`: jet::Soundness's words): what
// happened, that the file is as it was, and to open it again; no restore is suggested.
jet::Error UncheckedFile(const QString& path, const QString& why);
// Why, when the engine ran short of memory.
inline const QString kShortOfMemory = QStringLiteral("there was not enough memory for it");

// What the check's verdict on the file at `path` means to an open, the one way every open says it: {} for a
// sound file, a refusal as damaged (DamagedFileText) for a damaged one, UncheckedFile for a check that
// could not finish, which is no verdict on the file.
jet::Error SoundnessRefusal(const QString& path, const jet::Soundness& found);

// What the file's first bytes say, read without opening it: {} when they begin a whole database (or the file
// cannot be read, which the open says), else a refusal ("PATH is empty: it holds 0 of …", "PATH is damaged:
// it has been cut short: it holds … of its … bytes", "… it is not a file Dunvary can read").
jet::Error FileHeadRefusal(const QString& path);

// The words for a damaged document: `fault` (the engine's words about it) said as what is damaged, and what
// to do, naming the newest backup a compaction of `path` left ("PATH is damaged: … Restore the backup …").
QString DamagedFileText(const QString& path, const QString& fault);

// What a file is by its tables, on an open connection to a file whose first bytes FileHeadRefusal has passed
// (each open asks that once, before it connects): its tables against the kind the open expects. {} when it
// holds that kind's tables, or tables of no kind Dunvary makes now (an older version's, which the open names
// itself); else a refusal: an empty database (but for a configuration, whose tables start-up makes), or a
// file of another kind, named ("PATH is a printer template, not a description library"). Reads the header,
// the table names and one table's columns: a few pages.
jet::Error FileKindRefusal(const jet::ConnectionPtr& con, const QString& path, FileKind expected);

// The whole check for an open that only reads the file and compacts nothing (Print's printer template): the
// header, the kind, then every page, record, rule and index (jet::IsSound), on a connection that writes
// nothing. {} when the file is sound and of the kind expected; a refusal in words otherwise, or
// UncheckedFile when the check could not finish. A file that
// cannot be opened for another reason (missing, in use) is left to the open that follows, which says why.
// With `checked`, a sound file's connection is handed there, not closed: an open of the same file while it
// is held shares the file's handle instead of opening, locking and reading its schema again.
jet::Error SoundFileRefusal(const QString& path, FileKind expected, jet::ConnectionPtr* checked = nullptr);

// The one way a refused open is said: the refusal's words in one box, critical for a file refused for what
// it is, a warning for any other failure (a read-only folder, a full disk, a file in use).
void SayRefusedOpen(const jet::Error& refusal, const QString& title = QStringLiteral("Dunvary"));
