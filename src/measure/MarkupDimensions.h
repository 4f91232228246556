#pragma once
// The markup dimension window's work without the window: the bill's current item's dimension rows, markup
// measurements put into a chosen column of them (new rows or over existing ones, with the markup's label as
// the note), edits of the rows, deletion with undo, and the item's quantity written back after each change.
// It works on the current bill; the window shows its state and passes in the user's choices.

#include "measure/MarkupSummary.h"
#include "platform/jet/Jet.h"

#include <QList>
#include <QString>
#include <optional>

class BillContext;

// One dimension row as the rows grid shows it.
struct MarkupDimRow {
    QString TimesIn, A, B, C, Notes;
    qint32 DimID = 0;
};

class MarkupDimensions {
public:
    // The columns of the rows grid that take a measurement, in grid order; Notes follows them.
    enum Column { TimesIn = 0, A = 1, B = 2, C = 3, Notes = 4 };

    QList<MarkupRow> markups; // the markup list

    int chosenColumn = TimesIn;     // the option chosen
    int rememberedColumn = TimesIn; // taken at each And On and delete; the grid returns to it
    bool overwrite = true;
    bool includeLabel = true;

    bool shown = false; // the rows grid shows a measured item
    bool showB = true, showC = true;
    qint32 itemId = 0;
    QString units;
    QList<MarkupDimRow> rows;
    int currentRow = -1; // the rows grid's current row, -1 when none
    QString statusText;  // the status bar's first panel

    // The item's rows loaded (0: no item, the rows grid hidden). Returns 0.
    int FNSetupDims(qint32 id);
    // The item total shown.
    void AssignXdims();
    // The markups (indexes into `markups`, in order) put into the chosen column: each over the current row
    // and the rows after it while Overwrite is ticked, else as new rows. One transaction with the quantity.
    void AndOnMeasurements(const QList<int>& markupRows);
    // A value typed into a column of row `row` of the rows grid: Notes takes any text, the others a number;
    // false after "Invalid value entered", which names the cell and the value it keeps.
    bool ValidCell(int row, int column, const QString& text) const;
    // A typed cell of the rows grid written at once; false (and "Invalid value entered") for a value column
    // given no number.
    bool EditCell(int row, int column, const QString& text);
    // The current row deleted after the question, kept for Undo.
    void DeleteCalculation();
    // The item's most recently deleted row back, with its DimID.
    void UndoDeletedDim();
    // The remembered column becomes the chosen one again.
    void RestoreDimColumn() { chosenColumn = rememberedColumn; }

private:
    bool CheckShown() const;
    int WriteMeasurement(const QString& value, const QString& note, bool editing);
    int WriteQuantity();
    void Refresh();
    jet::ConnectionPtr Connection() const;
};
