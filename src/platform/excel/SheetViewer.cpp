#include "platform/excel/SheetViewer.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace excel {

SheetViewer::SheetViewer(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row >= 0 && column >= 0) emit SelectionChange(row + 1, column + 1);
    });
}

void SheetViewer::ShowSheet(const Worksheet& sheet) {
    const auto used = sheet.UsedRange();
    // Large sheets are shown up to a bound that a person can scroll through.
    const int rows = std::min(used.firstRow + used.rowCount - 1, 100000);
    const int cols = std::min(used.firstColumn + used.columnCount - 1, 1000);
    clear();
    setRowCount(std::max(rows, 1));
    setColumnCount(std::max(cols, 1));
    QStringList headers;
    for (int c = 1; c <= columnCount(); ++c)
        headers << ColumnLetters(c);
    setHorizontalHeaderLabels(headers);
    for (const auto& [key, cell] : sheet.CellMap()) {
        if (key.first > rows || key.second > cols || !cell.value.isValid()) continue;
        auto* item = new QTableWidgetItem(ValueText(cell.value));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(key.first - 1, key.second - 1, item);
    }
}

void SheetViewer::focusInEvent(QFocusEvent* event) {
    // Taking the focus makes the first cell current where none is: no cell the user pointed at.
    const QSignalBlocker quiet(this);
    QTableWidget::focusInEvent(event);
}

void SheetViewer::SelectCell(int row, int column) {
    setCurrentCell(row - 1, column - 1);
}

} // namespace excel
