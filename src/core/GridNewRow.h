#pragma once
// The line under a bound grid where a new row is typed (the grid itself shows only its recordset's rows).
// What is typed stays in the line until the row is finished, by Enter or the Up key in the line or by
// leaving it, and is then added to the grid's recordset in one write, so a row that its window refuses
// half-typed never reaches the file. An empty line adds nothing. Down on the grid's last row moves into the
// line. The line takes the grid's columns, widths and scrolling.

#include "platform/jet/Jet.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace grid {
class Grid;
class XArrayDB;
} // namespace grid

class GridNewRow : public QWidget {
    Q_OBJECT
public:
    GridNewRow(grid::Grid* target, QWidget* parent = nullptr);
    ~GridNewRow() override;

    grid::Grid* Target() const { return target_; }
    // The one-row grid being typed into; its columns are the target's, with the same data fields.
    grid::Grid* Line() const { return line_; }
    // Takes the target's columns again (after they were made or changed).
    void SyncColumns();
    // Adds the typed row to the target's recordset, which then stands on it: 0 (also when nothing was
    // typed or the target has no open recordset), or the error number, shown with its text, when the file
    // refused the row; the line then keeps what was typed. `say` false leaves the refusal to the caller
    // (LastError()). A change the target grid holds is written first: refused there (and said by the
    // target's pending edit), no row is added and the line keeps what was typed.
    int Commit(bool say = true);
    jet::Error LastError() const { return lastError_; }
    // How Enter and Up in the line finish the row: true when it was added. A window whose held edits speak
    // in one voice finishes it through them, so a refusal is said in the same words as on every other way
    // out; by default Commit() says it.
    void SetFinish(std::function<bool()> finish) { finish_ = std::move(finish); }
    bool HasValues() const;
    void Clear();

signals:
    // A row was added; the target's recordset stands on it.
    void RowAdded();

private:
    void FocusLeft();
    // Writes what the target grid holds before a row is added to its recordset: false when it was refused
    // (said by its pending edit, which keeps it).
    bool SettleTarget();

    grid::Grid* target_;
    grid::Grid* line_;
    std::shared_ptr<grid::XArrayDB> values_;
    bool Finish() { return finish_ ? finish_() : Commit() == 0; }

    std::function<bool()> finish_;
    bool committing_ = false;
    jet::Error lastError_;
};
