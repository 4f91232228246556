/*
 * Draws the grid's cells and builds the editors opened over them, asking the grid for columns,
 * styles, bookmarks and values. Painting turns the model row into a bookmark, fetches the style
 * for that bookmark and column, then draws background, button, content and lines in that order. An
 * edit runs from createEditor through setEditorData to EditorValue, which turns the editor's text
 * back into a stored value. setModelData is empty, so committing an editor writes nothing through
 * the model.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/grid/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace grid {
namespace {

// Under AlignGeneral the type of the value decides: the double 12.5 goes right, the string "12.5"
// goes left. Wrapped text starts at the top of the cell, other text is centred vertically.
Qt::Alignment CellAlignment(const Column* c, const QVariant& value) {
    Qt::Alignment h = Qt::AlignLeft;
    switch (c->Alignment()) {
    case AlignRight:
        h = Qt::AlignRight;
        break;
    case AlignCenter:
        h = Qt::AlignHCenter;
        break;
    case AlignGeneral: {
        const auto t = value.typeId();
        const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
                            t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Float;
        h = number ? Qt::AlignRight : Qt::AlignLeft;
        break;
    }
    default:
        break;
    }
    return h | (c->WrapText() ? Qt::AlignTop : Qt::AlignVCenter);
}

} // namespace

GridDelegate::GridDelegate(Grid* g) : QStyledItemDelegate(g), grid_(g) {}

QRect GridDelegate::ButtonRect(const QRect& cell) {
    const int w = std::min(cell.height(), 18);
    // QRect::right() is the last pixel inside, hence the + 1. A cell from x 0 to 99 and 20 high
    // gets a button 18 wide, from 82 to 99.
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

QLineEdit* GridDelegate::EditLine(QWidget* editor) {
    // lineEdit() is null for a box that is not editable, and the cast below is null for other
    // widgets, so callers test the result.
    if (auto* box = qobject_cast<QComboBox*>(editor)) return box->lineEdit();
    return qobject_cast<QLineEdit*>(editor);
}

void GridDelegate::CaretToEnd(QWidget* editor) {
    if (QLineEdit* line = EditLine(editor)) {
        line->deselect();
        line->end(false);
    }
}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int col = index.column();
    const Column* c = grid_->Columns(col);
    // Leaves before save(), so the painter's save and restore stay paired.
    if (!c || index.row() < 0) return;
    const Bookmark b = grid_->BookmarkAt(index.row());
    const bool current = b == grid_->curBm_ && col == grid_->curCol_;
    const Style st = grid_->CellStyle(b, col, current);
    const QRect r = option.rect;

    p->save();
    p->fillRect(r, st.backColor.isValid() ? st.backColor : grid_->BackColor());
    p->setFont(st.ApplyTo(grid_->font()));
    p->setPen(st.foreColor.isValid() ? st.foreColor : grid_->ForeColor());

    QRect textRect = r.adjusted(3, 1, -3, -1);
    if (c->Button()) {
        const QRect br = ButtonRect(r);
        QStyleOptionButton bo;
        bo.rect = br;
        bo.text = QStringLiteral("…");
        bo.state = QStyle::State_Enabled | QStyle::State_Raised;
        grid_->style()->drawControl(QStyle::CE_PushButton, &bo, p, grid_);
        textRect.setRight(br.left() - 2);
    }
    if (c->GetPresentation() == Presentation::CheckBox) {
        QStyleOptionViewItem co;
        co.rect = QRect(r.center().x() - 7, r.center().y() - 7, 14, 14);
        co.state = QStyle::State_Enabled;
        const QVariant v = grid_->CellValue(b, col);
        // A value that is not a Bool is checked when its number is not zero: -1 is on, while an
        // empty value or text that is no number converts to 0 and is off.
        const bool on = v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0;
        co.state |= on ? QStyle::State_On : QStyle::State_Off;
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &co, p, grid_);
    } else {
        const QString text = index.data(Qt::DisplayRole).toString();
        // The alignment is taken from the stored value, as the display text is a string and would
        // go left even for a number.
        const Qt::Alignment a = CellAlignment(c, grid_->CellValue(b, col));
        if (c->WrapText()) {
            p->drawText(textRect, static_cast<int>(a) | Qt::TextWordWrap, text);
        } else {
            p->drawText(textRect, static_cast<int>(a),
                        p->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
    // Column lines always; row lines unless switched off.
    p->setPen(QColor(0xC0, 0xC0, 0xC0));
    p->drawLine(r.topRight(), r.bottomRight());
    if (grid_->RowDividerStyle() != 0) p->drawLine(r.bottomLeft(), r.bottomRight());
    if (current && grid_->hasFocus()) {
        p->setPen(QPen(grid_->ForeColor(), 1, Qt::DotLine));
        // A one pixel pen draws a rectangle one pixel past its width and height, so it is shrunk
        // to stay inside the cell.
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    p->restore();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const Column* c = grid_->Columns(index.column());
    QWidget* editor = nullptr;
    if (c && (c->GetPresentation() == Presentation::ComboBox ||
              c->GetPresentation() == Presentation::SortedComboBox)) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        QStringList texts;
        for (const ValueItem& it : c->ValueItems())
            texts << (c->Translate() && !it.displayValue.isEmpty() ? it.displayValue : it.value.toString());
        // Sorted by the text shown, so a position in the box need not match one in ValueItems;
        // EditorValue looks items up by text.
        if (c->GetPresentation() == Presentation::SortedComboBox) texts.sort(Qt::CaseInsensitive);
        box->addItems(texts);
        editor = box;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        editor = line;
    }
    QPalette pal = editor->palette();
    if (grid_->EditBackColor().isValid()) pal.setColor(QPalette::Base, grid_->EditBackColor());
    if (grid_->EditForeColor().isValid()) pal.setColor(QPalette::Text, grid_->EditForeColor());
    editor->setPalette(pal);
    editor->setAutoFillBackground(true);
    editor->setFont(grid_->font());
    grid_->editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const Column* c = grid_->Columns(index.column());
    if (!c) return;
    const QVariant v = grid_->CellValue(grid_->BookmarkAt(index.row()), index.column());
    QString text = v.isValid() ? v.toString() : QString();
    if (c->Translate())
        for (const ValueItem& it : c->ValueItems())
            if (it.value.toString() == text && !it.displayValue.isEmpty()) text = it.displayValue;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // setCurrentIndex comes first because it overwrites the edit line. A text not in the list
        // gives index -1, and setEditText still shows it.
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
    // Selected, so that a typed key replaces the text, in a list cell as in any other; F2 drops the
    // selection to add to it.
    if (QLineEdit* line = EditLine(editor)) line->selectAll();
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2)
        if (auto* editor = qobject_cast<QWidget*>(object); EditLine(editor)) {
            CaretToEnd(editor);
            // F2 goes no further; the base filter below gets the other events, such as the Enter,
            // Tab and Escape that end an edit.
            return true;
        }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Reverses the translation done by setEditorData. With an item of value 2 shown as "Paid", the
// text "Paid" gives 2. The comparison is exact and the first match wins, so "paid", or a text that
// no item shows, comes back as the typed string.
QVariant GridDelegate::EditorValue(QWidget* editor, int col) const {
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor))
        text = box->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    const Column* c = grid_->Columns(col);
    if (c && c->Translate())
        for (const ValueItem& it : c->ValueItems())
            if (!it.displayValue.isEmpty() && it.displayValue == text) return it.value;
    return text;
}

} // namespace grid
