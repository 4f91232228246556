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
    struct Grid {
        Grid(grid::Grid* g, QString document_, std::function<QString()> where_ = {},
             std::function<void(const QStringList&)> written_ = {})
            : grid(g), document(std::move(document_)), where(std::move(where_)),
              written(std::move(written_)) {}

        grid::Grid* grid = nullptr;
        // The file, as the messages name it before its path: "the library", "the template".
        QString document;
        // Where the row typed in is, as the messages say it after "typed": "for Gravel", "in Cat1".
        std::function<QString()> where;
        // What follows a row written whole (a re-costing, a rename carried on), with the columns typed.
        std::function<void(const QStringList& captions)> written;
        // Writes what the grid holds; unset: its pending row (Grid::Update). False when refused, with the
        // refusal's number and text in `error`.
        std::function<bool(int* number, QString* text)> write;
        // Whether something is held beside the grid's row (a new row typed below it), and its undoing.
        std::function<bool()> heldBesides;
        std::function<void()> drop;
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
