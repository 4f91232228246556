#pragma once
// Whether a database file can be trusted to stand for a document: its pages and records whole, and every
// index in agreement with the rows of its table.

#include "platform/jet/Jet.h"

#include <QString>

#include <memory>
#include <optional>

namespace jet {

// What the check says of a file: sound, damaged (`words`: the first fault, in the integrity check's words:
// "row 7 missing from index ix", "wrong # of entries in index ix", a page's fault), or no verdict, the check
// having been stopped before it could tell (`words`: why, to follow "… checking FILE: ": there was not
// enough memory, it was interrupted, another program was writing, a part of the file could not be read).
struct Soundness {
    enum Verdict { Sound, Damaged, Unfinished };
    Verdict verdict = Sound;
    QString words;
};

// What SQLite's full integrity check verifies, found by reading each table and each index once in order
// instead of seeking every row in every index: SQLite's quick check (pages, records, NOT NULL and CHECK
// constraints), and for each index one entry for every row of its table made from that row's values over
// every key column (the table's rows and the index's entries summed alike, as a count and fingerprints,
// inside SQLite's own walks), the entries in the index's own order (its collations and directions, then the
// rowid, so that a search through it finds each row), and no two equal keys in a unique index. A table whose
// indexes this cannot read plainly (an index on expressions or on part of the rows, under a collation other
// than BINARY, NOCASE and RTRIM, a table without rowids), or a file that holds its text other than as UTF-8,
// gets SQLite's own integrity check. In a file of `besideFrom` bytes or more the quick check runs at the same
// time, on a further connection to the file in a thread of its own; in a smaller one it runs first, on the
// connection itself, and a fault it finds is the one said. Nothing escapes it: running out of memory is no
// verdict either. Below kQuickCheckBesideFrom the quick check takes no longer than opening the file again
// and closing it: checked in turn, such a file costs no more time on the clock and less processor time.
constexpr qint64 kQuickCheckBesideFrom = 256 * 1024;
Soundness CheckSoundness(const ConnectionPtr& con, qint64 besideFrom = kQuickCheckBesideFrom);

// Whether the check finds the file sound; `fault`, when given, receives its words otherwise.
bool IsSound(const ConnectionPtr& con, QString* fault = nullptr, qint64 besideFrom = kQuickCheckBesideFrom);

// The same check, started at once so that the caller's connection is free for other reads until it asks
// for the verdict (the compaction makes its copy meanwhile). A file the connection's page cache holds whole
// (one of fewer than `asideFrom` bytes, when given), or one of fewer than `besideFrom` bytes, is checked on
// the connection itself, in turn: the quick check as the check is started, the match when the verdict is
// asked for, each finding in the cache the pages read before it (the caller's copy between them too). A
// larger file is checked on further connections and threads, the quick check and the match side by side,
// while the caller reads. Destroyed before the verdict, it stops and gives none.
class SoundnessCheck {
public:
    explicit SoundnessCheck(const ConnectionPtr& con, qint64 besideFrom = kQuickCheckBesideFrom,
                            qint64 asideFrom = -1);
    ~SoundnessCheck();
    SoundnessCheck(const SoundnessCheck&) = delete;
    SoundnessCheck& operator=(const SoundnessCheck&) = delete;

    // The verdict, once the check has finished.
    Soundness Result();

private:
    struct Parts;
    Soundness Finish();
    std::unique_ptr<Parts> parts_; // while the check runs
    std::optional<Soundness> done_;
};

} // namespace jet
