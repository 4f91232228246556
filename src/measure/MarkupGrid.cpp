/*
 * Builds the read-only markup list, fills it, turns its selection into row numbers and gives its
 * window a place. MakeMarkupGrid comes first and leaves the grid with no rows; ShowMarkups then
 * swaps in a new array whose row r is markup r. ChosenMarkupRows relies on that match, because it
 * returns bookmarks as indexes into the same list.
 */
#include "measure/MarkupGrid.h"

#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "measure/MarkupSideCasts.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int kMeasurementCol = 2;

} // namespace

grid::Grid* MakeMarkupGrid(QWidget* parent) {
    auto* g = new grid::Grid(parent);
    g->setObjectName(QStringLiteral("grdFile"));
    g->SetArray(std::make_shared<grid::XArrayDB>(0, -1, 0, 5));
    const char* const captions[] = {"Subject", "Comments", "Measurement", "Meas Type", "Label"};
    for (int c = 0; c < 5; ++c) {
        // A new grid may start with fewer or more than five columns: missing ones are added here,
        // extra ones removed from the end below, so the captioned columns stay.
        if (c >= g->ColumnCount()) g->InsertColumn(c);
        g->Columns(c)->SetCaption(QString::fromLatin1(captions[c]));
    }
    while (g->ColumnCount() > 5)
        g->RemoveColumn(g->ColumnCount() - 1);
    g->HoldFields();
    g->SetRecordSelectors(true);
    ApplyGridStyle(g);
    g->Columns(kMeasurementCol)->SetAlignment(grid::AlignRight);
    grid::Style current;
    current.foreColor = vb::ColorFromLong(vb::vbBlack);
    current.backColor = vb::ColorFromLong(vb::vbYellow);
    g->AddCellStyle(grid::kCurrentCell, current);
    // Read only, and the cursor always in the measurement.
    QObject::connect(g, &grid::Grid::BeforeColEdit, g, [](int, bool& cancel) { cancel = true; });
    // The test also stops the handler from calling SetCol again once the column is right.
    QObject::connect(g, &grid::Grid::RowColChange, g, [g](grid::Bookmark, int) {
        if (g->Col() != kMeasurementCol) g->SetCol(kMeasurementCol);
    });
    return g;
}

void ShowMarkups(grid::Grid* g, const QList<MarkupRow>& markups) {
    // Both bounds are inclusive, so an empty list gives 0 to -1, an array without rows.
    auto a = std::make_shared<grid::XArrayDB>(0, int(markups.size()) - 1, 0, 5);
    for (int r = 0; r < markups.size(); ++r) {
        const MarkupRow& m = markups[r];
        const QString cells[] = {m.Subject, m.Comments, m.Measurement, m.MeasType, m.Label};
        for (int c = 0; c < 5; ++c)
            a->SetValue(r, c, cells[c]);
    }
    g->SetArray(a);
    if (!markups.isEmpty()) g->SetBookmark(0);
    g->SetCol(kMeasurementCol);
}

QList<int> ChosenMarkupRows(const grid::Grid* g) {
    if (!g->Array() || g->Array()->Count(1) == 0) return {};
    QList<int> selected;
    for (const grid::Bookmark b : g->SelBookmarks())
        selected << int(b);
    // No current row becomes -1, which the other overload answers with an empty list.
    const grid::Bookmark current = g->GetBookmark();
    return ChosenMarkupRows(selected, current == grid::kNoBookmark ? -1 : int(current));
}

void PlaceMarkupWindow(QWidget* window) {
    // The -1 is a marker: if it is still negative after the restore, no usable place was stored
    // and the window is centred below.
    window->move(window->x(), -1);
    RestoreFormPosition(window);
    if (window->y() >= 0) return;
    const QRect screen =
        (window->screen() ? window->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    window->move(screen.x() + (screen.width() - window->width()) / 2,
                 std::max(0, screen.y() + (screen.height() - window->height()) / 2 - vb::TwipsToPixels(500)));
}
