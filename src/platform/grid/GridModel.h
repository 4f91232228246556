#pragma once
// The grid's item model: one item row per grid row, one item column per grid column; every value is asked of
// the grid, which reads only the rows being painted.

#include <QAbstractTableModel>

namespace grid {

class Grid;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(Grid* g);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

    // Structural changes, as the grid makes them.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsertColumn(int index, int count = 1) { beginInsertColumns({}, index, index + count - 1); }
    void EndInsertColumn() { endInsertColumns(); }
    void BeginInsertRows(int first, int last) { beginInsertRows({}, first, last); }
    void EndInsertRows() { endInsertRows(); }
    void BeginRemoveRows(int first, int last) { beginRemoveRows({}, first, last); }
    void EndRemoveRows() { endRemoveRows(); }
    void BeginRemoveColumn(int index) { beginRemoveColumns({}, index, index); }
    void EndRemoveColumn() { endRemoveColumns(); }
    void ColumnsChanged(int first, int last);
    void HeaderChanged(int col) { emit headerDataChanged(Qt::Horizontal, col, col); }
    void RowChanged(int row);

private:
    Grid* grid_;
};

} // namespace grid
