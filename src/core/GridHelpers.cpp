#include "core/GridHelpers.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/grid/Grid.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <utility>

namespace {

constexpr int kMinSavedColumns = 3;

// The window a grid belongs to: the first ancestor that is a window, or the form inside an MDI sub-window.
const QWidget* FormOf(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p->parentWidget())) return p;
    }
    return nullptr;
}

} // namespace

QString GridLayoutFile() {
    return ConfigFolder + QStringLiteral("tables.def");
}

QString GridLayoutName(const grid::Grid* g) {
    const QWidget* form = FormOf(g);
    return (form ? form->objectName() : QString()) + u'-' + g->objectName();
}

void SaveGridLayout(grid::Grid* g) {
    if (!g || g->ColumnCount() < kMinSavedColumns) return;
    const QString file = GridLayoutFile(), name = GridLayoutName(g);
    // A damaged file would refuse every later save; it holds nothing readable, so a fresh one replaces it.
    if (g->SaveLayout(file, name) == grid::kErrLayoutDamaged && QFile::remove(file))
        g->SaveLayout(file, name);
}

int LoadGridLayout(grid::Grid* g) {
    const QString file = GridLayoutFile();
    if (!QFile::exists(file)) return 1;
    const int rc = g->LoadLayout(file, GridLayoutName(g));
    if (rc == grid::kErrLayoutMissing) return 1;
    if (rc != 0) ShowErrBox(rc, g->LastErrorText());
    return 0;
}

void ApplyGridStyle(grid::Grid* g) {
    // The grid's display settings 88 and 75 of the original control have no counterpart here.
    g->SetEditBackColor(vb::ColorFromLong(vb::vbBlue));
    g->SetEditForeColor(vb::ColorFromLong(vb::vbWhite));
    g->SetBackColor(vb::ColorFromLong(vb::vbWhite));
    g->SetSelectedBackColor(vb::ColorFromLong(vb::vbBlack));
    g->SetSelectedForeColor(vb::ColorFromLong(vb::vbWhite));
    const QFont arial(QStringLiteral("Arial"), 10);
    g->Styles(QStringLiteral("HighlightRow")).SetFont(arial);
    g->Styles(QStringLiteral("Selected")).SetFont(arial);
    g->setFont(arial);
    g->SetScrollTrack(true);
}

void RequeryKeepPosition(const jet::RecordsetPtr& rs, grid::Grid* g) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return;
    if (rs->Bof())
        rs->MoveFirst();
    else if (rs->Eof())
        rs->MoveLast();
    ui::DoEvents();
    const grid::Column* idColumn = g->Columns(QStringLiteral("ItemID"));
    const QVariant id = idColumn ? idColumn->Value() : QVariant();
    const int row = g->Row();

    rs->Requery();
    if (rs->RecordCount() == 0) return;
    ui::DoEvents();
    g->Refresh();

    bool found = false;
    rs->MoveFirst();
    if (id.isValid() && !id.isNull() && !id.toString().isEmpty())
        found = rs->FindValue(QStringLiteral("ItemID"), id);
    if (!found) {
        rs->MoveFirst();
        g->GetBookmark(); // the grid follows the recordset
    } else {
        // Step back over the rows that stood above the item, so that the same row is at the top again.
        const grid::Bookmark item = rs->GetBookmark();
        for (int i = 0; i < row && !rs->Bof(); ++i)
            rs->MovePrevious();
        if (rs->Bof()) rs->MoveFirst();
        const grid::Bookmark top = rs->GetBookmark();
        g->GetBookmark();
        g->SetFirstRow(top);
        // Fewer rows than before may stand above it: the item itself becomes current in every case.
        g->SetBookmark(item);
    }
    if (const grid::Column* d = g->Columns(QStringLiteral("Description"))) g->SetCol(d->Index());
}

namespace {

class GestureStart : public QObject {
public:
    GestureStart(QObject* parent, std::function<void()> start) : QObject(parent), start_(std::move(start)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) start_();
        return false;
    }

private:
    std::function<void()> start_;
};

} // namespace

void OnGestureStart(grid::Grid* g, std::function<void()> start) {
    auto* filter = new GestureStart(g, std::move(start));
    g->installEventFilter(filter);
}
