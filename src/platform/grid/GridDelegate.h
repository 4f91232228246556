#pragma once
// Paints the grid's cells with their styles and makes the cell editors (a line, or a list for columns that
// offer value lists).

#include <QStyledItemDelegate>

namespace grid {

class Grid;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid* g);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // The value an editor holds, as the column stores it.
    QVariant EditorValue(QWidget* editor, int col) const;
    // The part of a cell that its button takes.
    static QRect ButtonRect(const QRect& cell);

private:
    Grid* grid_;
};

} // namespace grid
