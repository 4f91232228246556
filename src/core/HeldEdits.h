#pragma once
// The edits a window holds in its grids, one grid::PendingEdit for each grid, said in one voice: a row its
// file refuses is said once, in words that name what was typed, for which row, the file and why, whether the
// grid wrote it on a move or a way out of the window did. Every way out of the window settles them all
// through Settle(); while the window is open File > Exit and opening another file settle them too.

#include "platform/grid/PendingEdit.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class HeldEdits {
public:
    // A grid and the voice its held edit is said in; the messages go through the window's one voice.
    struct Grid : grid::EditVoice {
        Grid(grid::Grid* g, QString document_, std::function<QString()> where_ = {},
             std::function<void(const QStringList&)> written_ = {})
            : grid(g) {
            document = std::move(document_);
            where = std::move(where_);
            written = std::move(written_);
        }

        grid::Grid* grid = nullptr;
    };

    HeldEdits();
    ~HeldEdits();
    HeldEdits(const HeldEdits&) = delete;
    HeldEdits& operator=(const HeldEdits&) = delete;

    // Adds a grid before the window connects its own AfterColUpdate handlers to it, so that the columns
    // typed are known when a handler writes the row.
    void Add(Grid spec);
    // Settles every grid's edit as `why` requires (grid::PendingEdit::Settle); false when one was kept: the
    // window stays open with it.
    bool Settle(grid::EditEnd why);
    // Writes the grid's row now, as a cell accepted asks: false when the file refused it (said; the row
    // keeps the change for another try, or Esc).
    bool WriteNow(grid::Grid* g);
    bool Held() const;
    // The last message said, for tests.
    QString LastMessage() const { return lastMessage_; }

private:
    struct Entry;
    Entry* Of(grid::Grid* g) const;
    void Say(const QString& text);

    std::vector<std::unique_ptr<Entry>> entries_;
    QString lastMessage_;
};
