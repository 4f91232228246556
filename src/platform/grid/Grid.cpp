#include "platform/grid/Grid.h"

#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSource.h"
#include "platform/grid/PendingEdit.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <utility>

namespace grid {
namespace {

const char* const kDragFormat = kDragMimeType;

int TwipsToPx(double twips) {
    return std::max(1, static_cast<int>(std::lround(twips / kTwipsPerPixel)));
}

// The view's current index changes only when the grid moves it: Qt's own moves (header clicks, its key
// handling, row removal) would bypass the grid's events and edit buffer. Rows are never selected through
// Qt either; the grid keeps its own ordered list.
class GuardedSelectionModel : public QItemSelectionModel {
public:
    GuardedSelectionModel(QAbstractItemModel* m, QObject* parent, const bool* allow)
        : QItemSelectionModel(m, parent), allow_(allow) {}
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags) override {
        if (*allow_) QItemSelectionModel::setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    void clearCurrentIndex() override {
        if (*allow_) QItemSelectionModel::clearCurrentIndex();
    }
    void select(const QModelIndex&, QItemSelectionModel::SelectionFlags) override {}
    void select(const QItemSelection&, QItemSelectionModel::SelectionFlags) override {}

private:
    const bool* allow_;
};

// The record selectors down the left. Their width is fixed, which is all a table view takes of a vertical
// header's size hint; Qt would measure the first and last hundred rows' headings for it again after every
// change of rows. A width that is not fixed is measured as Qt does.
class RowSelectors : public QHeaderView {
public:
    explicit RowSelectors(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        if (minimumWidth() != maximumWidth()) return QHeaderView::sizeHint();
        return {minimumWidth(), defaultSectionSize()};
    }
};

bool ConditionMet(int condition, int flags) {
    if (condition == kAllCells) return true;
    if (condition == kNormalCell) return flags == 0;
    return (flags & condition) == condition;
}

} // namespace

// ---- Style ----

void Style::SetFont(const QFont& f) {
    fontName = f.family();
    fontSize = f.pointSizeF();
    bold = f.bold();
    italic = f.italic();
    underline = f.underline();
}

QFont Style::ApplyTo(QFont base) const {
    if (!fontName.isEmpty()) base.setFamily(fontName);
    if (fontSize > 0) base.setPointSizeF(fontSize);
    if (bold) base.setBold(*bold);
    if (italic) base.setItalic(*italic);
    if (underline) base.setUnderline(*underline);
    return base;
}

void Style::MergeFrom(const Style& over) {
    if (!over.fontName.isEmpty()) fontName = over.fontName;
    if (over.fontSize > 0) fontSize = over.fontSize;
    if (over.bold) bold = over.bold;
    if (over.italic) italic = over.italic;
    if (over.underline) underline = over.underline;
    if (over.foreColor.isValid()) foreColor = over.foreColor;
    if (over.backColor.isValid()) backColor = over.backColor;
}

QString FormatForDisplay(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    if (!format.isEmpty()) return vb::FormatStored(value, format);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::CStr(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// ---- Column ----

int Column::Index() const {
    for (size_t i = 0; i < grid_->columns_.size(); ++i)
        if (grid_->columns_[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Column::Changed() const {
    grid_->ColumnChanged(this);
}

void Column::SetCaption(const QString& c) {
    caption_ = c;
    Changed();
}

void Column::SetDataField(const QString& f) {
    dataField_ = f;
    grid_->ResolveFields();
    Changed();
}

void Column::SetWidth(double twips) {
    width_ = std::max(0.0, twips);
    Changed();
}

void Column::SetVisible(bool v) {
    visible_ = v;
    Changed();
}

int Column::Order() const {
    return grid_->horizontalHeader()->visualIndex(Index());
}

void Column::SetOrder(int position) {
    QHeaderView* h = grid_->horizontalHeader();
    const int from = h->visualIndex(Index());
    position = std::clamp(position, 0, grid_->ColumnCount() - 1);
    if (from >= 0 && from != position) h->moveSection(from, position);
}

void Column::SetAlignment(int a) {
    alignment_ = a;
    Changed();
}

void Column::SetHeadAlignment(int a) {
    headAlignment_ = a;
    Changed();
}

void Column::SetNumberFormat(const QString& f) {
    numberFormat_ = f;
    Changed();
}

void Column::SetWrapText(bool w) {
    wrapText_ = w;
    Changed();
}

void Column::SetButton(bool b) {
    button_ = b;
    Changed();
}

void Column::SetPresentation(Presentation p) {
    presentation_ = p;
    Changed();
}

void Column::SetTranslate(bool t) {
    translate_ = t;
    Changed();
}

void Column::AddValueItem(const QVariant& value, const QString& displayValue) {
    items_.push_back({value, displayValue});
}

std::optional<QVariant> Column::ItemNamed(const QVariant& typed) const {
    const QString text = typed.toString().trimmed();
    for (const ValueItem& it : items_)
        if (it.value.toString().compare(text, Qt::CaseInsensitive) == 0 ||
            (!it.displayValue.isEmpty() && it.displayValue.compare(text, Qt::CaseInsensitive) == 0))
            return it.value;
    return std::nullopt;
}

QVariant Column::Value() const {
    grid_->SyncFromSource();
    return grid_->CellValue(grid_->curBm_, Index());
}

QString Column::Text() const {
    grid_->SyncFromSource();
    return grid_->CellText(grid_->curBm_, Index());
}

void Column::SetValue(const QVariant& v) {
    grid_->SyncFromSource();
    const Bookmark b = grid_->curBm_;
    if (b == kNoBookmark) return;
    if (grid_->pending_.bm != b && !grid_->pending_.values.empty() && grid_->WriteRow() != 0) return;
    grid_->pending_.bm = b;
    grid_->pending_.values[this] = v;
    grid_->RepaintRow(b);
}

QVariant Column::CellValue(Bookmark b) const {
    return grid_->CellValue(b, Index());
}

QString Column::CellText(Bookmark b) const {
    return grid_->CellText(b, Index());
}

void Column::AddRegexCellStyle(int condition, const Style& style, const QString& pattern) {
    regexStyles_.push_back({condition, style, QRegularExpression(pattern)});
    grid_->viewport()->update();
}

// ---- Grid: construction and binding ----

Grid::Grid(QWidget* parent) : QTableView(parent) {
    model_ = new GridModel(this);
    setModel(model_);
    setSelectionModel(new GuardedSelectionModel(model_, this, &allowCurrentChange_));
    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoScroll(false);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);

    setVerticalHeader(new RowSelectors(this));
    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMinimumSectionSize(1);
    v->setDefaultSectionSize(TwipsToPx(rowHeight_));
    v->setFixedWidth(14);
    v->viewport()->installEventFilter(this);
    QHeaderView* h = horizontalHeader();
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(1);
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!applyingColumns_ && logical >= 0 && logical < ColumnCount())
            columns_[static_cast<size_t>(logical)]->width_ = size * kTwipsPerPixel;
    });

    for (const char* name : {"Normal", "Heading", "Selected", "HighlightRow", "Editor", "Caption"})
        Styles(QString::fromLatin1(name));
    selBackColor_ = palette().color(QPalette::Highlight);
    selForeColor_ = palette().color(QPalette::HighlightedText);
}

Grid::~Grid() {
    ownEdit_.reset();
}

void Grid::SetDataSource(const jet::RecordsetPtr& rs) {
    Bind(rs ? std::make_unique<RecordsetSource>(rs) : nullptr);
    // A grid that writes a file holds its edit in a pending edit, so that every way out settles it.
    if (rs && !windowEdit_ && !ownEdit_)
        ownEdit_.reset(new PendingEdit(this, VoicedSteps(this, {}), PendingEdit::GridsOwn{}));
}

PendingEdit* Grid::HeldEdit() const {
    return windowEdit_ ? windowEdit_ : ownEdit_.get();
}

void Grid::WindowEditMade(PendingEdit* edit) {
    windowEdit_ = edit;
    ownEdit_.reset();
}

void Grid::WindowEditGone(PendingEdit* edit) {
    if (windowEdit_ == edit) windowEdit_ = nullptr;
}

jet::RecordsetPtr Grid::DataSource() const {
    auto* s = dynamic_cast<RecordsetSource*>(source_.get());
    return s ? s->Recordset() : nullptr;
}

void Grid::SetArray(const std::shared_ptr<XArrayDB>& array) {
    Bind(array ? std::make_unique<ArraySource>(array) : nullptr);
}

std::shared_ptr<XArrayDB> Grid::Array() const {
    auto* s = dynamic_cast<ArraySource*>(source_.get());
    return s ? s->Array() : nullptr;
}

void Grid::ReBind() {
    if (auto rs = DataSource())
        SetDataSource(rs);
    else if (auto a = Array())
        SetArray(a);
}

void Grid::ClearFields() {
    CloseEditorWithoutCommit();
    DiscardPending();
    model_->BeginReset();
    columns_.clear();
    model_->EndReset();
    holdFields_ = false;
    curCol_ = 0;
}

void Grid::Bind(std::unique_ptr<GridSource> source) {
    CloseEditorWithoutCommit();
    DiscardPending();
    selected_.clear();
    selectedSet_.clear();
    source_ = std::move(source);
    ++generation_;
    if (!holdFields_ || columns_.empty()) {
        model_->BeginReset();
        MakeColumnsFromFields();
        rows_.clear();
        rowOf_.clear();
        model_->EndReset();
        ApplyColumnsToView();
    }
    ResolveFields();
    ReloadRows();
    if (source_ && source_->FollowsCurrent())
        curBm_ = source_->Current();
    else if (!rowOf_.contains(curBm_))
        curBm_ = rows_.empty() ? kNoBookmark : rows_.front();
    curCol_ = std::clamp(curCol_, 0, std::max(0, ColumnCount() - 1));
    ShowCurrent(true);
}

void Grid::MakeColumnsFromFields() {
    columns_.clear();
    if (!source_) return;
    const QStringList fields = source_->FieldNames();
    for (const QString& f : fields) {
        auto c = std::unique_ptr<Column>(new Column(this));
        c->caption_ = f;
        c->dataField_ = f;
        columns_.push_back(std::move(c));
    }
}

void Grid::ResolveFields() {
    const bool array = Array() != nullptr;
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column* c = columns_[i].get();
        c->fieldIndex_ = !source_ ? -1 : (array ? static_cast<int>(i) : source_->FieldIndex(c->dataField_));
    }
}

void Grid::ReloadRows() {
    std::vector<Bookmark> rows;
    if (source_) {
        if (auto* rs = dynamic_cast<RecordsetSource*>(source_.get())) {
            // A fresh reader sees what the recordset holds now (after a requery or appended rows).
            auto renewed = std::make_unique<RecordsetSource>(rs->Recordset());
            renewed->Rows(&rows);
            source_ = std::move(renewed);
        } else {
            source_->Rows(&rows);
        }
    }
    // The same rows again (a read that changed nothing) keep their index.
    const bool sameRows = rows == rows_;
    const int before = static_cast<int>(rows_.size()), after = static_cast<int>(rows.size());
    // Rows are added or removed at the end so that the view keeps its columns and its scroll position.
    if (after > before) {
        model_->BeginInsertRows(before, after - 1);
        rows_ = std::move(rows);
        model_->EndInsertRows();
    } else if (after < before) {
        model_->BeginRemoveRows(after, before - 1);
        rows_ = std::move(rows);
        model_->EndRemoveRows();
    } else {
        rows_ = std::move(rows);
    }
    if (!sameRows) {
        rowOf_.clear();
        rowOf_.reserve(static_cast<qsizetype>(rows_.size()));
        for (size_t i = 0; i < rows_.size(); ++i)
            rowOf_.insert(rows_[i], static_cast<int>(i));
    }
    ++generation_;
    unboundCache_.clear();
    rowStyleCache_.clear();
    if (pending_.bm != kNoBookmark && !rowOf_.contains(pending_.bm)) DiscardPending();
    for (qsizetype i = selected_.size() - 1; i >= 0; --i) {
        if (!rowOf_.contains(selected_[i])) {
            selectedSet_.remove(selected_[i]);
            selected_.removeAt(i);
        }
    }
    model_->ColumnsChanged(0, ColumnCount() - 1);
    // Qt moves its own current index when rows go; the grid's stays on its bookmark.
    ShowCurrent(false);
}

void Grid::Refresh() {
    CloseEditorWithoutCommit();
    DiscardPending();
    ReloadRows();
    ShowRefreshed();
}

void Grid::BindAndRefresh(const jet::RecordsetPtr& rs) {
    // The binding closes the editor, drops the pending edit and reads the rows.
    SetDataSource(rs);
    ShowRefreshed();
}

void Grid::ShowRefreshed() {
    if (ColumnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1); // heading font
    SyncFromSourceNow(true);
    // A recordset decides the current row itself (it may stand at its end); an array's grid keeps its own.
    if (source_ && source_->FollowsCurrent())
        curBm_ = rowOf_.contains(source_->Current()) ? source_->Current() : kNoBookmark;
    else if (!rowOf_.contains(curBm_))
        curBm_ = rows_.empty() ? kNoBookmark : rows_.front();
    ShowCurrent(false);
}

void Grid::ApplyColumnsToView() {
    for (int i = 0; i < ColumnCount(); ++i)
        ApplyColumnToView(i);
}

void Grid::ApplyColumnToView(int col) {
    const Column* c = Columns(col);
    if (!c) return;
    applyingColumns_ = true;
    setColumnHidden(col, !c->visible_);
    horizontalHeader()->resizeSection(col, TwipsToPx(c->width_));
    applyingColumns_ = false;
}

void Grid::ColumnChanged(const Column* c) {
    const int i = c->Index();
    if (i < 0) return;
    ApplyColumnToView(i);
    model_->HeaderChanged(i);
    viewport()->update();
}

// ---- Columns ----

Column* Grid::Columns(int index) const {
    if (index < 0 || index >= ColumnCount()) return nullptr;
    return columns_[static_cast<size_t>(index)].get();
}

Column* Grid::Columns(const QString& caption) const {
    for (const auto& c : columns_)
        if (c->caption_.compare(caption, Qt::CaseInsensitive) == 0) return c.get();
    return nullptr;
}

Column* Grid::InsertColumn(int index, const QString& caption) {
    index = std::clamp(index, 0, ColumnCount());
    InsertColumns(index, {caption});
    return Columns(index);
}

void Grid::InsertColumns(int index, const QStringList& captions) {
    if (captions.isEmpty()) return;
    index = std::clamp(index, 0, ColumnCount());
    const int count = static_cast<int>(captions.size());
    model_->BeginInsertColumn(index, count);
    for (int i = 0; i < count; ++i) {
        auto c = std::unique_ptr<Column>(new Column(this));
        c->caption_ = captions[i];
        columns_.insert(columns_.begin() + index + i, std::move(c));
    }
    model_->EndInsertColumn();
    // The current column moves right with each column inserted before it, the grid's first column aside.
    const int before = ColumnCount() - count;
    for (int i = 0; i < count; ++i)
        if (curCol_ >= index + i && before + i + 1 > 1) ++curCol_;
    ResolveFields();
    for (int i = 0; i < count; ++i)
        ApplyColumnToView(index + i);
}

void Grid::RemoveColumn(int index) {
    Column* c = Columns(index);
    if (!c) return;
    if (editor_ && index == curCol_) CloseEditorWithoutCommit();
    pending_.values.erase(c);
    model_->BeginRemoveColumn(index);
    columns_.erase(columns_.begin() + index);
    model_->EndRemoveColumn();
    if (curCol_ > index || curCol_ >= ColumnCount()) curCol_ = std::max(0, curCol_ - 1);
    ResolveFields();
}

// ---- Current cell ----

void Grid::SyncFromSource(bool scroll) const {
    const_cast<Grid*>(this)->SyncFromSourceNow(scroll);
}

void Grid::SyncFromSourceNow(bool scroll, bool mayReload) {
    if (!source_) return;
    if (source_->RowsStale(rows_.size())) {
        if (!mayReload) return QueueSync();
        ReloadRows();
    }
    if (!source_->FollowsCurrent()) return;
    Bookmark b = source_->Current();
    if (b != kNoBookmark && !rowOf_.contains(b)) {
        if (!mayReload) return QueueSync();
        ReloadRows();
        if (!rowOf_.contains(b)) b = kNoBookmark;
    }
    if (b == curBm_) {
        // A move first seen while painting is brought into view by the queued sync that follows.
        if (scroll && scrollPending_) ShowCurrent(true);
        return;
    }
    curBm_ = b;
    if (!scroll) {
        scrollPending_ = true;
        QueueSync();
    }
    ShowCurrent(scroll);
}

void Grid::QueueSync() {
    if (syncQueued_) return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncQueued_ = false;
            SyncFromSourceNow(true);
        },
        Qt::QueuedConnection);
}

void Grid::ShowCurrent(bool scroll) {
    if (scroll) scrollPending_ = false;
    const int r = RowOf(curBm_);
    allowCurrentChange_ = true;
    if (r >= 0 && curCol_ < ColumnCount())
        setCurrentIndex(model_->index(r, curCol_));
    else
        selectionModel()->clearCurrentIndex();
    allowCurrentChange_ = false;
    if (scroll && r >= 0 && ColumnCount() > 0) {
        updateGeometries();
        int col = curCol_;
        if (isColumnHidden(col)) col = horizontalHeader()->logicalIndexAt(0);
        if (col >= 0) scrollTo(model_->index(r, col), QAbstractItemView::EnsureVisible);
    }
    viewport()->update();
}

int Grid::ApproxCount() const {
    SyncFromSource();
    return static_cast<int>(rows_.size());
}

int Grid::RowOf(Bookmark b) const {
    const auto it = rowOf_.constFind(b);
    return it == rowOf_.cend() ? -1 : it.value();
}

Bookmark Grid::BookmarkAt(int absoluteRow) const {
    if (absoluteRow < 0 || absoluteRow >= static_cast<int>(rows_.size())) return kNoBookmark;
    return rows_[static_cast<size_t>(absoluteRow)];
}

Bookmark Grid::GetBookmark() const {
    SyncFromSource();
    return curBm_;
}

bool Grid::SetBookmark(Bookmark b) {
    SyncFromSource();
    return MoveTo(b, curCol_, false);
}

int Grid::Row() const {
    SyncFromSource();
    const int r = RowOf(curBm_);
    const int top = rowAt(0);
    if (r < 0 || top < 0) return -1;
    return r - top;
}

bool Grid::SetRow(int visibleRow) {
    SyncFromSource();
    const Bookmark b = RowBookmark(visibleRow);
    return b != kNoBookmark && MoveTo(b, curCol_, false);
}

void Grid::SetCol(int col) {
    SyncFromSource();
    if (col < 0 || col >= ColumnCount()) return;
    if (curBm_ == kNoBookmark) {
        curCol_ = col;
        return;
    }
    MoveTo(curBm_, col, false);
}

int Grid::VisibleRows() const {
    const int top = rowAt(0);
    if (top < 0) return 0;
    const int rh = std::max(1, verticalHeader()->defaultSectionSize());
    const int fit = (viewport()->height() + rh - 1) / rh;
    return std::min(fit, static_cast<int>(rows_.size()) - top);
}

Bookmark Grid::FirstRow() const {
    SyncFromSource();
    return BookmarkAt(rowAt(0));
}

void Grid::SetFirstRow(Bookmark b) {
    const int r = RowOf(b);
    if (r < 0) return;
    updateGeometries();
    verticalScrollBar()->setValue(r);
}

int Grid::LeftCol() const {
    return columnAt(0);
}

Bookmark Grid::RowBookmark(int visibleRow) const {
    const int top = rowAt(0);
    if (top < 0 || visibleRow < 0) return kNoBookmark;
    return BookmarkAt(top + visibleRow);
}

int Grid::RowContaining(int y) const {
    const int r = rowAt(y), top = rowAt(0);
    return r < 0 || top < 0 ? -1 : r - top;
}

int Grid::ColContaining(int x) const {
    return columnAt(x);
}

void Grid::MoveRelative(int n) {
    SyncFromSource();
    const int r = RowOf(curBm_);
    if (r < 0 || rows_.empty()) return;
    MoveTo(BookmarkAt(std::clamp(r + n, 0, static_cast<int>(rows_.size()) - 1)), curCol_, false);
}

template <class F> bool Grid::Raise(F&& f) {
    QPointer<Grid> self(this);
    ++inEvent_;
    f();
    if (!self) return false;
    --inEvent_;
    return true;
}

bool Grid::MoveTo(Bookmark b, int col, bool user) {
    if (user && inEvent_ > 0) return false;
    if (b == kNoBookmark || !rowOf_.contains(b)) return false;
    col = std::clamp(col, 0, std::max(0, ColumnCount() - 1));
    if (b == curBm_ && col == curCol_) return true;
    QPointer<Grid> self(this);
    if (!CommitOpenEditor()) return false;
    if (user) {
        bool cancel = false;
        if (!Raise([&] { emit BeforeRowColChange(cancel); })) return false;
        if (cancel) return false;
        SyncFromSourceNow(false);
        if (!rowOf_.contains(b)) return false;
        col = std::clamp(col, 0, std::max(0, ColumnCount() - 1));
    }
    // The edit of a row is written when another row becomes current.
    if (!pending_.values.empty() && pending_.bm != b && WriteRow() != 0) return false;
    if (!self || !rowOf_.contains(b)) return false;
    const Bookmark lastBm = curBm_;
    const int lastCol = curCol_;
    curBm_ = b;
    curCol_ = col;
    if (source_ && source_->FollowsCurrent()) source_->SetCurrent(b);
    ShowCurrent(true);
    Raise([&] { emit RowColChange(lastBm, lastCol); });
    return true;
}

// ---- Editing ----

bool Grid::CellEditable(int col) const {
    const Column* c = Columns(col);
    if (!c || !allowUpdate_ || !source_ || source_->ReadOnly() || c->locked_) return false;
    return c->dataField_.isEmpty() || c->fieldIndex_ >= 0;
}

QVariant Grid::CellValue(Bookmark b, int col) const {
    const Column* c = Columns(col);
    if (!c || b == kNoBookmark) return {};
    if (pending_.bm == b) {
        const auto it = pending_.values.find(c);
        if (it != pending_.values.end()) return it->second;
    }
    if (!source_) return {};
    if (c->fieldIndex_ >= 0) return source_->Value(b, c->fieldIndex_);
    if (!c->dataField_.isEmpty()) return {};
    const auto key = qMakePair(b, col);
    if (painting_) {
        const auto it = unboundCache_.constFind(key);
        if (it != unboundCache_.cend()) return it.value();
    }
    QVariant v;
    emit const_cast<Grid*>(this)->UnboundColumnFetch(b, col, v);
    if (painting_) unboundCache_.insert(key, v);
    return v;
}

QString Grid::CellText(Bookmark b, int col) const {
    const Column* c = Columns(col);
    if (!c || c->presentation_ == Presentation::CheckBox) return {};
    const QVariant v = CellValue(b, col);
    if (c->translate_) {
        const QString s = v.toString();
        for (const ValueItem& it : c->items_)
            if (it.value.toString() == s && !it.displayValue.isEmpty()) return it.displayValue;
    }
    return FormatForDisplay(v, c->numberFormat_);
}

Style Grid::CellStyle(Bookmark b, int col, bool current) const {
    Style s = styles_.at(QStringLiteral("normal"));
    if (isSignalConnected(QMetaMethod::fromSignal(&Grid::FetchRowStyle))) {
        auto it = rowStyleCache_.find(b);
        if (it == rowStyleCache_.end()) {
            Style row;
            emit const_cast<Grid*>(this)->FetchRowStyle(b, row);
            it = rowStyleCache_.insert(b, row);
        }
        s.MergeFrom(it.value());
    }
    int flags = 0;
    if (current) flags |= kCurrentCell;
    if (IsSelected(b)) flags |= kSelectedRow;
    if (const Column* c = Columns(col); c && !c->regexStyles_.empty()) {
        const QString text = CellText(b, col);
        for (const auto& rs : c->regexStyles_)
            if (ConditionMet(rs.condition, flags) && rs.re.match(text).hasMatch()) s.MergeFrom(rs.style);
    }
    if (flags & kSelectedRow) {
        s.MergeFrom(styles_.at(QStringLiteral("selected")));
        if (selBackColor_.isValid()) s.backColor = selBackColor_;
        if (selForeColor_.isValid()) s.foreColor = selForeColor_;
    }
    for (const auto& [condition, style] : cellStyles_)
        if (condition != kNormalCell && ConditionMet(condition, flags)) s.MergeFrom(style);
    for (const auto& [condition, style] : cellStyles_)
        if (condition == kNormalCell && flags == 0) s.MergeFrom(style);
    return s;
}

bool Grid::DataChanged() const {
    if (!pending_.values.empty()) return true;
    if (!editor_) return false;
    const QVariant old = CellValue(curBm_, curCol_);
    return delegate_->EditorValue(editor_, curCol_).toString() !=
           (old.isValid() ? old.toString() : QString());
}

void Grid::SetDataChanged(bool changed) {
    if (changed) return;
    CloseEditorWithoutCommit();
    DiscardPending();
}

void Grid::DiscardPending() {
    const Bookmark b = pending_.bm;
    pending_ = {};
    ++pendingSerial_;
    if (b != kNoBookmark) RepaintRow(b);
}

void Grid::CloseEditorWithoutCommit() {
    if (!editor_) return;
    QWidget* ed = editor_;
    editor_ = nullptr;
    QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
}

void Grid::RepaintRow(Bookmark b) {
    unboundCache_.clear();
    model_->RowChanged(RowOf(b));
}

int Grid::Update() {
    QPointer<Grid> self(this);
    CommitOpenEditor();
    if (!self) return 0;
    return WriteRow();
}

bool Grid::EditCurrentCell() {
    SyncFromSource();
    const int r = RowOf(curBm_);
    if (r < 0 || curCol_ >= ColumnCount()) return false;
    return edit(model_->index(r, curCol_), QAbstractItemView::EditKeyPressed, nullptr);
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!index.isValid() || inEvent_ > 0 || editor_) return false;
    if (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger)) return false;
    const int col = index.column();
    if (BookmarkAt(index.row()) != curBm_ || col != curCol_ || !CellEditable(col)) return false;
    const Column* c = Columns(col);
    if (c->presentation_ == Presentation::CheckBox) return false;
    if (!pending_.values.empty() && pending_.bm != curBm_ && WriteRow() != 0) return false;
    const quint64 gen = generation_;
    bool cancel = false;
    if (!Raise([&] { emit BeforeColEdit(col, cancel); })) return false;
    if (cancel || gen != generation_ || col != curCol_) return false;
    return QTableView::edit(model_->index(RowOf(curBm_), col), trigger, event);
}

void Grid::commitData(QWidget* editor) {
    // The delegate hands its editor over when Enter, Tab or a loss of focus ends an edit. Only the open
    // editor counts: a pointer the grid no longer holds may name a widget that is gone.
    if (!editor || editor != editor_) return;
    QPointer<Grid> self(this);
    const bool accepted = CommitOpenEditor();
    if (self) lastCellAccepted_ = accepted;
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor && editor == editor_) {
        // Closed without handing its value over (Escape).
        CloseEditorWithoutCommit();
        lastCellAccepted_ = true;
    } else if (!editor || editor != closedEditor_) {
        return; // not this grid's open editor, and never dereferenced: it may be gone
    }
    closedEditor_ = nullptr;
    if (!lastCellAccepted_) return;
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex t =
            moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (t.isValid() && MoveTo(BookmarkAt(t.row()), t.column(), true)) EditCurrentCell();
    }
}

bool Grid::CommitOpenEditor() {
    if (!editor_) return true;
    // The editor is read and closed before any handler runs: a handler may show a message, and the editor
    // must not be closed a second time from inside that message's event loop, nor touched after it.
    QWidget* ed = editor_;
    const Bookmark b = curBm_;
    const int col = curCol_;
    const QVariant value = delegate_->EditorValue(ed, col);
    const QVariant old = CellValue(b, col);
    CloseEditorWithoutCommit();
    closedEditor_ = ed;
    lastCellAccepted_ = true;
    if (value.toString() == (old.isValid() ? old.toString() : QString())) return true;
    return CommitCell(b, col, value);
}

bool Grid::CommitCell(Bookmark b, int col, const QVariant& typed) {
    Column* c = Columns(col);
    if (!c || b == kNoBookmark) return false;
    QVariant value = typed;
    if (c->itemsOnly_) {
        const std::optional<QVariant> item = c->ItemNamed(typed);
        if (!item) {
            if (!Raise([&] { emit ValueRefused(col, typed.toString()); })) return false;
            RepaintRow(b);
            KeepRefusedCell(b, col);
            return false;
        }
        value = *item;
    }
    if (!pending_.values.empty() && pending_.bm != b && WriteRow() != 0) return false;
    const QVariant old = CellValue(b, col);
    std::optional<QVariant> previous;
    if (const auto it = pending_.values.find(c); pending_.bm == b && it != pending_.values.end())
        previous = it->second;
    pending_.bm = b;
    pending_.values[c] = value;
    const quint64 serial = pendingSerial_;
    RepaintRow(b);

    bool cancel = false;
    if (!Raise([&] { emit BeforeColUpdate(col, old, cancel); })) return false;
    if (cancel) {
        // The cell keeps its old value, unless the handler already wrote or dropped the row.
        if (pendingSerial_ == serial && pending_.bm == b && Columns(col) == c) {
            if (previous)
                pending_.values[c] = *previous;
            else
                pending_.values.erase(c);
            if (pending_.values.empty()) pending_.bm = kNoBookmark;
        }
        RepaintRow(b);
        KeepRefusedCell(b, col);
        return false;
    }
    Raise([&] { emit AfterColUpdate(col); });
    return true;
}

void Grid::KeepRefusedCell(Bookmark b, int col) {
    if (rowOf_.contains(b) && (b != curBm_ || col != curCol_)) MoveTo(b, col, false);
    if (!refusedThisTurn_) {
        refusedThisTurn_ = true;
        QTimer::singleShot(0, this, [this] { refusedThisTurn_ = false; });
    }
    if (!isVisible()) return;
    // The refusal's message took the keyboard; the user types the value again at once. A message that
    // closes leaves no window active on some desktops, so the grid's own is asked back first.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!QApplication::activeWindow() && (!modal || modal == window())) window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

int Grid::WriteRow() {
    if (pending_.values.empty()) {
        pending_.bm = kNoBookmark;
        return 0;
    }
    if (!source_) {
        DiscardPending();
        return 0;
    }
    std::vector<std::pair<int, QVariant>> values;
    for (const auto& [c, v] : pending_.values)
        if (c->fieldIndex_ >= 0) values.emplace_back(c->fieldIndex_, v);
    const Bookmark b = pending_.bm;
    QString err;
    const int rc = values.empty() ? 0 : source_->Write(b, values, &err);
    if (rc != 0) {
        lastError_ = rc;
        lastErrorText_ = err;
        Raise([&] { emit UpdateError(rc, err); });
        return rc;
    }
    lastError_ = 0;
    lastErrorText_.clear();
    pending_ = {};
    ++pendingSerial_;
    RepaintRow(b);
    Raise([&] { emit AfterUpdate(); });
    return 0;
}

void Grid::ToggleCheck(Bookmark b, int col) {
    CommitCell(b, col, QVariant(!vb::IsTrue(CellValue(b, col))));
}

// ---- Selection ----

void Grid::AddSelBookmark(Bookmark b) {
    if (!rowOf_.contains(b) || selectedSet_.contains(b)) return;
    selected_.push_back(b);
    selectedSet_.insert(b, true);
    RepaintRow(b);
}

void Grid::RemoveSelBookmark(Bookmark b) {
    if (!selectedSet_.remove(b)) return;
    selected_.removeAll(b);
    RepaintRow(b);
}

void Grid::ClearSelBookmarks() {
    selected_.clear();
    selectedSet_.clear();
    viewport()->update();
}

void Grid::SelectionClicked(Bookmark b, Qt::KeyboardModifiers mods) {
    const QList<Bookmark> before = selected_;
    if (mods & Qt::ShiftModifier && selAnchor_ != kNoBookmark && rowOf_.contains(selAnchor_)) {
        const int from = RowOf(selAnchor_), to = RowOf(b), step = from <= to ? 1 : -1;
        if (!(mods & Qt::ControlModifier)) ClearSelBookmarks();
        for (int r = from;; r += step) {
            AddSelBookmark(BookmarkAt(r));
            if (r == to) break;
        }
    } else if (mods & Qt::ControlModifier) {
        if (IsSelected(b))
            RemoveSelBookmark(b);
        else
            AddSelBookmark(b);
        selAnchor_ = b;
    } else {
        ClearSelBookmarks();
        AddSelBookmark(b);
        selAnchor_ = b;
    }
    if (selected_ == before) return;
    bool cancel = false;
    if (!Raise([&] { emit SelChange(cancel); })) return;
    if (cancel) {
        ClearSelBookmarks();
        for (Bookmark x : before)
            AddSelBookmark(x);
    }
}

bool Grid::RecordSelectorPress(QMouseEvent* e) {
    if (inEvent_ > 0) return true;
    SyncFromSource();
    const int r = verticalHeader()->logicalIndexAt(e->position().toPoint().y());
    const Bookmark b = BookmarkAt(r);
    if (b == kNoBookmark) return true;
    QPointer<Grid> self(this);
    if (refusedThisTurn_ || !CommitOpenEditor() || !self) return true;
    setFocus();
    if (!MoveTo(b, curCol_, true) || !self) return true;
    SelectionClicked(b, e->modifiers());
    return true;
}

bool Grid::eventFilter(QObject* watched, QEvent* e) {
    if (watched == verticalHeader()->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                return RecordSelectorPress(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true; // the record selectors neither resize rows nor select by Qt's rules
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, e);
}

// ---- Look ----

void Grid::SetRowHeight(double twips) {
    rowHeight_ = std::max(kTwipsPerPixel, twips);
    // Every row takes the new height. The header would report each row resized, and the view would look
    // for each row's place; it is laid out and painted again once instead.
    QHeaderView* rows = verticalHeader();
    {
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(TwipsToPx(rowHeight_));
    }
    rows->viewport()->update();
    updateGeometries();
    viewport()->update();
}

void Grid::SetRowDividerStyle(int s) {
    rowDividerStyle_ = s;
    viewport()->update();
}

bool Grid::RecordSelectors() const {
    return !verticalHeader()->isHidden();
}

void Grid::SetRecordSelectors(bool on) {
    verticalHeader()->setVisible(on);
}

bool Grid::AllowColMove() const {
    return horizontalHeader()->sectionsMovable();
}

void Grid::SetAllowColMove(bool on) {
    horizontalHeader()->setSectionsMovable(on);
}

Style& Grid::Styles(const QString& name) {
    return styles_[name.toLower()];
}

void Grid::AddCellStyle(int condition, const Style& style) {
    cellStyles_.emplace_back(condition, style);
    viewport()->update();
}

void Grid::SetBackColor(const QColor& c) {
    backColor_ = c;
    viewport()->update();
}

void Grid::SetForeColor(const QColor& c) {
    foreColor_ = c;
    viewport()->update();
}

void Grid::SetSelectedBackColor(const QColor& c) {
    selBackColor_ = c;
    viewport()->update();
}

void Grid::SetSelectedForeColor(const QColor& c) {
    selForeColor_ = c;
    viewport()->update();
}

void Grid::SetScrollTrack(bool on) {
    scrollTrack_ = on;
    verticalScrollBar()->setTracking(on);
    horizontalScrollBar()->setTracking(on);
}

// ---- Layouts ----

int Grid::SaveLayout(const QString& file, const QString& name) {
    GridLayout l;
    l.rowHeight = rowHeight_;
    l.rowDividerStyle = rowDividerStyle_;
    for (const auto& c : columns_) {
        l.columns.push_back({c->caption_, c->dataField_, c->width_, c->visible_, c->Order(), c->alignment_,
                             c->locked_, c->wrapText_, c->numberFormat_, c->headAlignment_});
    }
    lastError_ = WriteGridLayout(file, name, l, &lastErrorText_);
    return lastError_;
}

int Grid::LoadLayout(const QString& file, const QString& name) {
    GridLayout l;
    lastError_ = ReadGridLayout(file, name, &l, &lastErrorText_);
    if (lastError_) return lastError_;
    CloseEditorWithoutCommit();
    DiscardPending();
    model_->BeginReset();
    columns_.clear();
    for (const ColumnLayout& cl : l.columns) {
        auto c = std::unique_ptr<Column>(new Column(this));
        c->caption_ = cl.caption;
        c->dataField_ = cl.dataField;
        c->width_ = cl.width;
        c->visible_ = cl.visible;
        c->alignment_ = cl.alignment;
        c->locked_ = cl.locked;
        c->wrapText_ = cl.wrapText;
        c->numberFormat_ = cl.numberFormat;
        c->headAlignment_ = cl.headAlignment;
        columns_.push_back(std::move(c));
    }
    model_->EndReset();
    holdFields_ = true;
    ResolveFields();
    ApplyColumnsToView();
    for (int pos = 0; pos < ColumnCount(); ++pos) {
        for (size_t i = 0; i < l.columns.size(); ++i)
            if (l.columns[i].order == pos) columns_[i]->SetOrder(pos);
    }
    if (l.rowHeight > 0) SetRowHeight(l.rowHeight);
    SetRowDividerStyle(l.rowDividerStyle);
    curCol_ = std::clamp(curCol_, 0, std::max(0, ColumnCount() - 1));
    ShowCurrent(false);
    return 0;
}

// ---- Dragging ----

namespace {

// Marks this run's drags: a drag from another program that carries the same format lacks it.
const QByteArray& DragToken() {
    static const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                                    QByteArray::number(QRandomGenerator::system()->generate64()) + '\n';
    return token;
}

} // namespace

QMimeData* Grid::MakeDragData(const QString& sourceName) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kDragFormat), DragToken() + sourceName.toUtf8());
    return data;
}

void Grid::StartDrag(QWidget* source) {
    auto* drag = new QDrag(source);
    drag->setMimeData(MakeDragData(source->objectName()));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void Grid::Drag() {
    StartDrag(this);
}

QString Grid::DragSourceName(const QMimeData* mime) const {
    if (!mime) return QString();
    const QByteArray payload = mime->data(QString::fromLatin1(kDragFormat));
    if (!payload.startsWith(DragToken())) return QString();
    return QString::fromUtf8(payload.mid(DragToken().size()));
}

void Grid::dragEnterEvent(QDragEnterEvent* e) {
    if (inEvent_ > 0 || !e->mimeData()->hasFormat(QString::fromLatin1(kDragFormat))) return e->ignore();
    const QString name = DragSourceName(e->mimeData());
    if (name.isEmpty()) return e->ignore(); // a drag that started outside this program
    e->acceptProposedAction();
    Raise([&] { emit DragOver(name, e->position().toPoint(), 0); });
}

void Grid::dragMoveEvent(QDragMoveEvent* e) {
    if (inEvent_ > 0 || !e->mimeData()->hasFormat(QString::fromLatin1(kDragFormat))) return e->ignore();
    const QString name = DragSourceName(e->mimeData());
    if (name.isEmpty()) return e->ignore(); // a drag that started outside this program
    e->acceptProposedAction();
    Raise([&] { emit DragOver(name, e->position().toPoint(), 2); });
}

void Grid::dragLeaveEvent(QDragLeaveEvent* e) {
    e->accept();
    if (inEvent_ == 0) Raise([&] { emit DragOver(QString(), QPoint(), 1); });
}

void Grid::dropEvent(QDropEvent* e) {
    if (inEvent_ > 0 || !e->mimeData()->hasFormat(QString::fromLatin1(kDragFormat))) return e->ignore();
    const QString name = DragSourceName(e->mimeData());
    if (name.isEmpty()) return e->ignore(); // a drag that started outside this program
    e->acceptProposedAction();
    Raise([&] { emit DragDrop(name, e->position().toPoint()); });
}

// ---- Painting, mouse and keys ----

bool Grid::viewportEvent(QEvent* e) {
    if (e->type() != QEvent::Paint) return QTableView::viewportEvent(e);
    SyncFromSourceNow(false, false);
    rowStyleCache_.clear();
    unboundCache_.clear();
    painting_ = true;
    const bool r = QTableView::viewportEvent(e);
    painting_ = false;
    return r;
}

void Grid::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (inEvent_ > 0) return;
    int key = e->key();
    if (!Raise([&] { emit KeyDown(key, e->modifiers()); }) || key == 0) return;
    SyncFromSource();
    CursorAction action;
    switch (key) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    case Qt::Key_Tab:
        action = MoveNext;
        break;
    case Qt::Key_Backtab:
        action = MovePrevious;
        break;
    case Qt::Key_Escape:
        // Esc undoes the row the grid holds, and what its window holds with that row; a grid that holds
        // nothing leaves its window's other edits alone.
        if (PendingEdit* held = HeldEdit(); held && DataChanged())
            held->Settle(EditEnd::Cancel);
        else
            SetDataChanged(false);
        return;
    case Qt::Key_F2:
        // F2 edits the text as it stands, the caret after it.
        if (EditCurrentCell()) GridDelegate::CaretToEnd(editor_.data());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditCurrentCell();
        return;
    case Qt::Key_Space:
        if (const Column* c = Columns(curCol_);
            c && c->presentation_ == Presentation::CheckBox && CellEditable(curCol_)) {
            ToggleCheck(curBm_, curCol_);
            return;
        }
        [[fallthrough]];
    default:
        if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
            const int r = RowOf(curBm_);
            if (r >= 0) edit(model_->index(r, curCol_), QAbstractItemView::AnyKeyPressed, e);
        } else {
            e->ignore();
        }
        return;
    }
    const QModelIndex t = moveCursor(action, e->modifiers());
    if (t.isValid()) MoveTo(BookmarkAt(t.row()), t.column(), true);
}

void Grid::mousePressEvent(QMouseEvent* e) {
    e->accept();
    pressOnCells_ = false;
    pressRefused_ = false;
    if (inEvent_ > 0) return;
    const QPoint pos = e->position().toPoint();
    if (!Raise([&] { emit MouseDown(e->button(), e->modifiers(), pos); })) return;
    SyncFromSource();
    const QModelIndex idx = indexAt(pos);
    if (!idx.isValid()) return;
    // The open cell's value is put through its events before the press moves anything: a refused value
    // keeps its cell current, the click going no further.
    QPointer<Grid> self(this);
    if (refusedThisTurn_ || !CommitOpenEditor() || !self) {
        if (self) pressRefused_ = true;
        return;
    }
    setFocus();
    const Bookmark b = BookmarkAt(idx.row());
    const int col = idx.column();
    pressWasCurrent_ = b == curBm_ && col == curCol_;
    pressPos_ = pos;
    dragCellRaised_ = false;
    if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
        !selected_.isEmpty()) {
        ClearSelBookmarks();
        bool cancel = false;
        if (!Raise([&] { emit SelChange(cancel); })) return;
    }
    if (!MoveTo(b, col, true) || !self) {
        if (self) pressRefused_ = true;
        return;
    }
    pressBm_ = b;
    pressCol_ = col;
    pressOnCells_ = true;
    if (e->button() != Qt::LeftButton) return;
    const Column* c = Columns(col);
    if (c->presentation_ == Presentation::CheckBox && CellEditable(col)) {
        pressWasCurrent_ = false;
        ToggleCheck(b, col);
    } else if (c->button_ && GridDelegate::ButtonRect(visualRect(idx)).contains(pos)) {
        pressWasCurrent_ = false;
        Raise([&] { emit ButtonClick(col); });
    }
}

void Grid::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (inEvent_ > 0) return;
    const bool onCells = pressOnCells_;
    pressOnCells_ = false;
    if (!Raise([&] { emit MouseUp(e->button(), e->modifiers(), e->position().toPoint()); })) return;
    if (!onCells || e->button() != Qt::LeftButton) return;
    if (!Raise([&] { emit Click(); })) return;
    // A click on the cell that was already current opens its editor, unless a double click follows, or the
    // user has gone on to another control meanwhile (its editor would take the focus from what they type
    // there).
    if (pressWasCurrent_ && !dragCellRaised_) {
        const quint64 serial = ++clickSerial_;
        QPointer<Grid> self(this);
        QTimer::singleShot(QApplication::doubleClickInterval(), this, [self, serial] {
            if (self && serial == self->clickSerial_ && !self->editor_ && self->hasFocus())
                self->EditCurrentCell();
        });
    }
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    ++clickSerial_;
    // A double click whose press was refused (its row not made current) would act on the row still held.
    if (std::exchange(pressRefused_, false)) return;
    if (inEvent_ > 0 || !indexAt(e->position().toPoint()).isValid()) return;
    Raise([&] { emit DblClick(); });
}

void Grid::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (inEvent_ > 0) return;
    const QPoint pos = e->position().toPoint();
    if (!Raise([&] { emit MouseMove(e->buttons(), e->modifiers(), pos); })) return;
    if (pressOnCells_ && (e->buttons() & Qt::LeftButton) && !dragCellRaised_ &&
        (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragCellRaised_ = true;
        ++clickSerial_;
        Raise([&] { emit DragCell(pressBm_, pressCol_); });
    }
}

} // namespace grid
