/*
 * Keeps a one-row grid lined up under a bound grid and turns what is typed there into one AddNew,
 * SetValue and Update run on that grid's recordset. Widths, column order and scrolling are pushed
 * one way, from the target into the line. Enter, Up and loss of focus reach Commit through
 * zero-delay timers, so the work starts after the event that asked for it has returned. Commit
 * finishes the open cell, then the target's own changed row, and only then touches the recordset.
 */
#include "core/GridNewRow.h"

#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

GridNewRow::GridNewRow(grid::Grid* target, QWidget* parent) : QWidget(parent), target_(target) {
    setObjectName(target->objectName() + QStringLiteral("NewRow"));
    line_ = new grid::Grid(this);
    line_->setObjectName(objectName() + QStringLiteral("Line"));
    line_->horizontalHeader()->hide();
    line_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    line_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    line_->setToolTip(QStringLiteral("New row: type it here; Enter adds it"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line_);
    SyncColumns();

    connect(target_->horizontalScrollBar(), &QScrollBar::valueChanged, line_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(target_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // A section the line does not have yet is skipped; SyncColumns copies its width
                // later.
                if (logical < line_->horizontalHeader()->count())
                    line_->horizontalHeader()->resizeSection(logical, size);
            });
    connect(target_->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { line_->horizontalHeader()->moveSection(from, to); });

    // Down on the grid's last row goes on to the new row; Enter or Up in the line finishes the row.
    connect(target_, &grid::Grid::KeyDown, this, [this](int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Down) return;
        const int rows = target_->ApproxCount();
        // With 5 rows the last is row 4, so Down on row 3 stays in the grid. An empty grid goes to
        // the line at once.
        if (rows > 0 && target_->RowOf(target_->GetBookmark()) < rows - 1) return;
        key = 0;
        line_->setFocus();
    });
    connect(line_, &grid::Grid::KeyDown, this, [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter that finishes a cell's editor reaches the line too: it finishes only the cell.
            if (line_->EditActive()) return;
            key = 0;
            QTimer::singleShot(0, this, [this] { Finish(); });
        } else if (key == Qt::Key_Up) {
            key = 0;
            QTimer::singleShot(0, this, [this] {
                // Focus moves up only when the row was finished; after a refusal it stays with the
                // typed text. The commit set off by this focus change finds the line cleared and
                // adds nothing.
                if (Finish()) target_->setFocus();
            });
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A cell's editor is a child of the line, so moving between the two does not count as
        // leaving.
        const auto inside = [this](QWidget* w) { return w && (w == line_ || line_->isAncestorOf(w)); };
        if (inside(old) && !inside(now)) QTimer::singleShot(0, this, [this] { FocusLeft(); });
    });
}

GridNewRow::~GridNewRow() = default;

void GridNewRow::SyncColumns() {
    const int n = target_->ColumnCount();
    // The bounds are inclusive: 4 columns give row 0 and columns 0 to 3. The new array replaces
    // the old one, so anything typed and not yet committed is dropped.
    values_ = std::make_shared<grid::XArrayDB>(0, 0, 0, n - 1);
    line_->ClearFields();
    line_->SetArray(values_);
    for (int i = 0; i < n; ++i) {
        const grid::Column* from = target_->Columns(i);
        grid::Column* to = line_->Columns(i);
        if (!to) continue;
        to->SetCaption(from->Caption());
        to->SetDataField(from->DataField());
        to->SetWidth(from->Width());
        to->SetVisible(from->Visible());
        to->SetLocked(from->Locked());
    }
    line_->HoldFields();
    line_->SetRowHeight(target_->RowHeight());
    line_->SetRecordSelectors(target_->RecordSelectors());
    line_->verticalHeader()->setFixedWidth(target_->verticalHeader()->width());
    // One row plus the frame above and below: a 20-pixel row with a 1-pixel frame gives 22. It is
    // worked out after SetRowHeight, and the widget is fixed to the same height.
    const int height = line_->verticalHeader()->defaultSectionSize() + 2 * line_->frameWidth();
    line_->setFixedHeight(height);
    setFixedHeight(height);
}

bool GridNewRow::HasValues() const {
    for (int c = 0; c < values_->Count(2); ++c)
        if (!values_->Value(0, c).toString().isEmpty()) return true;
    // Text still in an open cell may not be in the array yet, so the line's change mark counts
    // too.
    return line_->DataChanged();
}

void GridNewRow::Clear() {
    line_->SetDataChanged(false);
    values_->ReDim(0, 0, 0, values_->Count(2) - 1);
    line_->Refresh();
}

int GridNewRow::Commit(bool say) {
    // Writing and message boxes can move the focus and lead back here; the nested call returns 0
    // without adding the row twice.
    if (committing_) return 0;
    QScopedValueRollback guard(committing_, true);
    QPointer<GridNewRow> self(this);
    lastError_ = {};
    // A cell being typed is finished first (its window may refuse it).
    if (line_->Update() != 0 || !self) {
        if (self) lastError_ = {line_->LastErrorNumber(), line_->LastErrorText()};
        return lastError_.number;
    }
    QList<QPair<QString, QVariant>> values;
    for (int c = 0; c < line_->ColumnCount(); ++c) {
        const QVariant v = values_->Value(0, c);
        // Blank cells are left out, so SetValue is never called for their fields.
        if (!v.toString().isEmpty()) values.append({line_->Columns(c)->DataField(), v});
    }
    const jet::RecordsetPtr rs = target_->DataSource();
    if (values.isEmpty() || !rs || !rs->IsOpen()) return 0;
    // The grid's own row is written first, through its pending edit; refused, it was said there, and the
    // line keeps what was typed until it is written or undone.
    if (!SettleTarget() || !self) {
        if (self) lastError_ = {target_->LastErrorNumber(), target_->LastErrorText()};
        // Callers test for 0, so a refusal that left no error number still has to return something
        // else.
        if (self && lastError_.number == 0) lastError_.number = jet::kErrUnspecified;
        return lastError_.number;
    }
    int rc = rs->AddNew();
    for (const auto& [field, value] : values) {
        // The first failure stops the rest: if the second of three values is refused, the third is
        // not set and Update is not called.
        if (rc != 0) break;
        rc = rs->SetValue(field, value);
    }
    if (rc == 0) rc = rs->Update();
    if (rc != 0) {
        // The error is read before CancelUpdate, which is itself a call on the recordset and might
        // replace it.
        lastError_ = {rc, rs->LastError().description};
        rs->CancelUpdate();
        if (say) ui::MsgBox(lastError_.description, ui::vbExclamation);
        return rc;
    }
    // The line is emptied before the signal, so handlers of RowAdded find no typed values in it.
    Clear();
    target_->Refresh();
    emit RowAdded();
    return 0;
}

bool GridNewRow::SettleTarget() {
    if (grid::PendingEdit* held = target_->HeldEdit())
        return held->Settle(grid::EditEnd::RowMove) != grid::Settled::Kept;
    return !target_->DataChanged() || target_->Update() == 0;
}

void GridNewRow::FocusLeft() {
    // A message box asked from the line's own events holds the focus for a while: the row is not finished.
    if (QApplication::activeModalWidget() || !isVisible()) return;
    QWidget* now = QApplication::focusWidget();
    // Focus may have come back before the timer fired. No focus widget at all counts as having
    // left.
    if (now && (now == line_ || line_->isAncestorOf(now))) return;
    Commit();
}
