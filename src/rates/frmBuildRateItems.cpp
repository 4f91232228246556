// The rate build-up window's price-book item drill-down: one list that shows a level of the book's item table
// at a time and adds an item as a line when the user goes down from it. No band carries its tools, so only
// the tools' keys and the list's own events reach it.
#include "rates/frmBuildRate.h"

#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QGuiApplication>
#include <QScreen>

void frmBuildRate::MakeLibraryList() {
    grdLibrary = new grid::Grid(this);
    grdLibrary->setObjectName(QStringLiteral("grdLibrary"));
    grdLibrary->SetAllowUpdate(false);
    grdLibrary->hide();
    connect(grdLibrary, &grid::Grid::DblClick, this, &frmBuildRate::LibraryDrillDown);
    connect(grdLibrary, &grid::Grid::KeyDown, this, &frmBuildRate::LibraryKeyDown);
    connect(grdLibrary, &grid::Grid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos) {
                LibraryMouseDown(button, shift, pos);
            });
    items.Opened = [this] {
        grdLibrary->ClearFields();
        grdLibrary->SetDataSource(items.list);
        ShowLibraryLevel();
    };
}

void frmBuildRate::LoadLibraryLevel() {
    items.LoadLibraryLevel();
}

void frmBuildRate::ShowLibraryLevel() {
    const int level = items.Level();
    if (level < PriceBookItems::kItemLevel) {
        if (grid::Column* c = grdLibrary->Columns(QStringLiteral("Cat%1").arg(level + 1)))
            c->SetVisible(true);
    } else {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resize(int(screen->geometry().width() * 0.95), height());
        DefaultResLibLayout();
    }
    grdLibrary->setFont(QFont(Setting(settings::keys::LibFontName),
                              qMax(1, qRound(SettingNumber(settings::keys::LibFontSize)))));
    if (level >= PriceBookItems::kItemLevel)
        for (const char* shown : {"Description", "Units", "Rate"})
            if (grid::Column* c = grdLibrary->Columns(QString::fromLatin1(shown))) c->SetVisible(true);
}

void frmBuildRate::DefaultResLibLayout() {
    for (int c = 0; c < grdLibrary->ColumnCount(); ++c)
        grdLibrary->Columns(c)->SetVisible(false);
    const double width = vb::PixelsToTwips(this->width());
    const struct {
        const char* caption;
        double share;
    } shown[] = {{"Description", 8235}, {"Units", 690}, {"Rate", 1265}};
    for (int i = 0; i < 3; ++i) {
        grid::Column* c = grdLibrary->Columns(QString::fromLatin1(shown[i].caption));
        if (!c) continue;
        c->SetOrder(i + 1);
        c->SetWidth(width * shown[i].share / 14805);
        c->SetVisible(true);
    }
    grdLibrary->SetRowHeight(400);
}

void frmBuildRate::LibraryDrillDown() {
    if (!items.LibraryDrillDown()) {
        FocusLibraryList();
        return;
    }
    int row = int(grdRate->GetBookmark());
    if (rates.AddRecordToRate(items.list, &row) != 0) return;
    grdRate->ReBind();
    if (row > 0) grdRate->SetBookmark(row);
}

void frmBuildRate::LibraryTopLevel() {
    items.LibraryTopLevel();
}

void frmBuildRate::LibraryLevelUp() {
    items.LibraryLevelUp();
}

void frmBuildRate::FocusLibraryList() {
    // The list is not laid out on the window; when it cannot take the focus nothing else changes.
    if (grdLibrary->isVisible()) grdLibrary->setFocus();
}

void frmBuildRate::LibraryKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) LibraryDrillDown();
}

void frmBuildRate::LibraryMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& pos) {
    const int row = grdLibrary->RowContaining(pos.y());
    if (row != libraryRemembered_) {
        if (row >= 0) grdLibrary->SetRow(row);
        resources.Load(1);
    }
    libraryRemembered_ = row;
}
