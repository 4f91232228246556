/*
 * Answers the view's questions about cells, headings and flags from the grid, holding no cell data
 * of its own. A model row is a position in the grid's rows_, which yields the bookmark that
 * CellText and CellValue take. ColumnsChanged and RowChanged make the views ask again for the
 * cells they name.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/Grid.h"

namespace grid {

GridModel::GridModel(Grid* g) : QAbstractTableModel(g), grid_(g) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(grid_->rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Bookmark b = grid_->rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return grid_->CellText(b, index.column());
    case Qt::EditRole: {
        const QVariant v = grid_->CellValue(b, index.column());
        return v.isValid() ? v.toString() : QString();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // An empty text keeps QAbstractTableModel's default row numbers out of the row headers.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const Column* c = grid_->Columns(section);
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole:
        return c->Caption();
    case Qt::FontRole:
        return grid_->Styles(QStringLiteral("Heading")).ApplyTo(grid_->font());
    case Qt::TextAlignmentRole: {
        const int a = c->HeadAlignment();
        // Unlike a cell, a heading under AlignGeneral goes left whatever the column holds.
        const Qt::Alignment h =
            a == AlignRight ? Qt::AlignRight : (a == AlignCenter ? Qt::AlignHCenter : Qt::AlignLeft);
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->CellEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

void GridModel::ColumnsChanged(int first, int last) {
    // Without rows the last index would be row -1. With 5 rows, columns 2 to 3 report cells (0,2)
    // to (4,3).
    if (rowCount() == 0 || first > last) return;
    emit dataChanged(index(0, first), index(rowCount() - 1, last));
}

void GridModel::RowChanged(int row) {
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace grid
