#pragma once
// A read-only view of one sheet of a workbook that was opened for reading: the user moves the current cell,
// and the view reports it as SelectionChange(row, column), 1-based.

#include "platform/excel/Workbook.h"

#include <QTableWidget>

namespace excel {

class SheetViewer : public QTableWidget {
    Q_OBJECT
public:
    explicit SheetViewer(QWidget* parent = nullptr);
    // Shows the sheet's used cells (from A1); the sheet is read once.
    void ShowSheet(const Worksheet& sheet);
    int ActiveRow() const { return currentRow() + 1; }
    int ActiveColumn() const { return currentColumn() + 1; }
    // Moves the current cell (1-based).
    void SelectCell(int row, int column);

signals:
    void SelectionChange(int row, int column);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace excel
