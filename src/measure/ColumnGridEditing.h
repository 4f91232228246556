#pragma once
// What the column grid of the dimension window does while the user edits, without the window: refusing edits
// of an item without a unit, the question before a linked value is changed and the link's breaking, the
// numeric check of A, B and C, the commit of the row that becomes current, the keys (Tab and Enter in Notes,
// Delete, F3), pasting a number with the right button and the row added by a double click. The window passes
// its grid's events here; the test driver and the tests call the same handlers.

#include "measure/DimensionSheet.h"

#include <QString>
#include <QVariant>
#include <QtCore/qnamespace.h>
#include <vector>

// ---- Dimension links ----
// LinkType as the editing reads it: Null as "XXXX", a shorter text (older projects hold "S") filled up with
// "X" to four letters.
QString FullLinkType(const QVariant& linkType);
// The place (1 to 4) of a grid column's letter in LinkType: A 1, B 2, C 3, Times In 4; 0 for other columns.
int LinkPosition(int col);
// True when changing column `col` of the current row of `rows` would change a value the row takes from
// elsewhere: a source row's letter of that column anywhere in LinkType while Link is set, or a side cast's
// value ("O" at the column's place with its side cast set).
bool ValueIsLinked(const jet::RecordsetPtr& rows, int col);
// Writes the row's own value at column `col` into LinkType ("X" at its place); a row left with no link at all
// loses its "Linked to" text. Link and LinkA to LinkD keep their values.
void BreakLink(const jet::RecordsetPtr& rows, int col);

class ColumnGridEditing {
public:
    ColumnGridEditing(DimensionSheet& sheet, DimensionsWindow& window);

    // ---- The grid's events; each returns true where the grid's Cancel would be set ----
    // An edit is about to start in column `ColIndex`: refused for an item without a unit.
    bool BeforeColEdit(int ColIndex);
    // `value` was typed into column `ColIndex` of cCalcs' current row: the link question, then the check of
    // A, B and C, whose accepted text becomes its number in `value` (the grid stores that), and the refusal
    // of a Times In that gives an infinity or too large a value.
    bool BeforeColUpdate(int ColIndex, QVariant& value);
    // The value is in cCalcs' current row: the link broken when agreed, then the row committed.
    void AfterColUpdate(int ColIndex);
    // The file refused the row typed in column `ColIndex` (said): the grid keeps the cell, and it is
    // committed once the row is written, with the link broken when that was agreed for it.
    void RowRefused(int ColIndex);
    // The row typed in column `ColIndex` was written: the cells of it refused before are committed, then
    // this one (AfterColUpdate).
    void RowWritten(int ColIndex);
    // Another cell is about to become current: a refused row the grid still holds (not undone by Esc) is
    // written again and its cells committed. True (the move cancelled) when the file refused it again (said;
    // still kept).
    bool BeforeRowColChange();
    // Another cell became current: its row is committed again (its Times In evaluated anew), unless rows are
    // selected or code is rewriting rows.
    void RowColChange();
    // A key pressed in the grid (the window system's key codes). True when it moved the current row (Tab or
    // Enter in "Notes"): the window then makes its first column current through RowColChange.
    bool KeyDown(int key);
    // A mouse button released over the grid's current cell, with the clipboard's text.
    void MouseUp(Qt::MouseButton button, const QString& clipboardText);
    // The row's product for the Total column (RsLineTotal positioned on the row's bookmark); Null when a
    // factor is Null or the row is gone.
    QVariant RowTotal(jet::Recordset::Bookmark row) const;

    bool blnAskBreakLink = false;  // the value being checked is linked
    bool blnBreakLink = false;     // the user agreed to break the link of the cell being committed
    bool blnToFirstColumn = false; // the next row change makes Times In current

private:
    // False (with the message) when the bill's current item has no unit.
    bool ItemHasUnit();
    void F3();
    void TabInNotes();
    bool HasRow() const;

    DimensionSheet& sheet_;
    DimensionsWindow& window_;
    // Commits the cells of the row the file refused before, as AfterColUpdate would have; `except` is being
    // committed anew.
    void CommitRefusedCells(int except = -1);

    struct RefusedCell {
        int col;
        bool breakLink;
    };
    std::vector<RefusedCell> refused_; // cells of the current row typed while the file refused the row
};
