#pragma once
// Paints the grid's cells with their styles and makes the cell editors (a line, or a list for columns that
// offer value lists).

#include <QStyledItemDelegate>

class QLineEdit;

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
    // The line an editor's text is typed into: the editor itself, or a list cell's edit line.
    static QLineEdit* EditLine(QWidget* editor);
    // Drops the selection of an open editor's text and puts the caret after it, so that the next key adds
    // to the text.
    static void CaretToEnd(QWidget* editor);

protected:
    // F2 in an open text editor puts the caret after the text, its selection dropped, as F2 on a closed
    // cell opens it: the next key then adds to the text rather than replacing it.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Grid* grid_;
};

} // namespace grid
