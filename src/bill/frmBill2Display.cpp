#include "bill/frmBill2Display.h"

#include "bill/BillLayout.h"
#include "bill/BillOpen.h"
#include "bill/frmBill2.h"
#include "bill/frmBill2Resort.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPalette>
#include <algorithm>

namespace {

constexpr double kDesignWidth = 14805; // the window width at which the default widths are the design's
constexpr double kDefaultRowHeight = 570;

struct DefaultColumn {
    const char* caption;
    double width;
};
constexpr DefaultColumn kDefaultColumns[] = {{"Primary Code", 2160}, {"Description", 8235},
                                             {"Quantity", 765},      {"Units", 690},
                                             {"Net Rate", 1065},     {"Net Total", 1065}};

// The ItemID of the row the grid shows at `b`, read from the bill itself; invalid when the grid has no
// ItemID column.
QVariant GridItemId(const grid::Grid* g, grid::Bookmark b) {
    const grid::Column* id = g->Columns(QStringLiteral("ItemID"));
    return id && id->DataField().compare(QStringLiteral("ItemID"), Qt::CaseInsensitive) == 0
               ? id->CellValue(b)
               : QVariant();
}

} // namespace

void LayOutDefaultBillColumns(grid::Grid* g, double formWidth) {
    for (int i = 0; i < g->ColumnCount(); ++i)
        g->Columns(i)->SetVisible(false);
    int position = 0;
    for (const DefaultColumn& c : kDefaultColumns) {
        grid::Column* column = g->Columns(QString::fromUtf8(c.caption));
        if (!column) continue; // a column the grid lacks is passed over
        column->SetVisible(true);
        column->SetOrder(position++);
        column->SetWidth(formWidth * c.width / kDesignWidth);
    }
    g->SetRowHeight(kDefaultRowHeight);
}

grid::Style BillRowStyle(const QVariant& units, const QVariant& level, const QVariant& marked,
                         const LevelFonts& fonts) {
    grid::Style style;
    const bool measured = units.isValid() && !units.isNull() && !units.toString().isEmpty();
    int l = 4;
    if (!measured) {
        bool ok = false;
        l = level.isValid() && !level.isNull() ? level.toInt(&ok) : -1;
        if (!ok || l < 0 || l > 5) return style;
    }
    const size_t i = static_cast<size_t>(l);
    style.fontName = fonts.LevelFontName[i];
    style.fontSize = fonts.LevelFontSize[i];
    style.bold = fonts.LevelFontBold[i];
    style.underline = fonts.LevelFontUnderline[i];
    if (measured && marked.isValid() && !marked.isNull() && marked.toBool())
        style.backColor = vb::ColorFromLong(kMarkedBackColor);
    return style;
}

// ---- Members of the bill window ----

void frmBill2::ConnectDisplayHandlers() {
    connect(grdBill, &grid::Grid::UnboundColumnFetch, this,
            [this](grid::Bookmark row, int col, QVariant& value) {
                grdBill_UnboundColumnFetch(row, col, value);
            });
    connect(grdBill, &grid::Grid::FetchRowStyle, this,
            [this](grid::Bookmark row, grid::Style& style) { grdBill_FetchRowStyle(row, style); });
    connect(grdBill, &grid::Grid::SelChange, this, [this](bool& cancel) { grdBill_SelChange(cancel); });
}

void frmBill2::grdBill_UnboundColumnFetch(qint64 Bookmark, int Col, QVariant& Value) {
    const grid::Column* column = grdBill->Columns(Col);
    if (!column) return;
    const int computed = ComputedColumnOf(column->Caption());
    if (computed < 0) return;
    const jet::RecordsetPtr& rs = d_.RsNetTotal;
    // A row the clone does not hold gets no value (the clone's previous row would show another item's).
    if (!netTotalRow_.Position(rs, Bookmark, GridItemId(grdBill, Bookmark))) return;
    Value = ComputedCellValue(
        computed, [&rs](BillField f) { return rs->Value(BillFieldName(f)); }, BillFloorArea);
}

void frmBill2::grdBill_FetchRowStyle(qint64 Bookmark, grid::Style& RowStyle) {
    const jet::RecordsetPtr& rs = d_.RsClone;
    if (!styleRow_.Position(rs, Bookmark, GridItemId(grdBill, Bookmark))) return;
    RowStyle.MergeFrom(BillRowStyle(rs->Value(QStringLiteral("Units")), rs->Value(QStringLiteral("Level")),
                                    rs->Value(QStringLiteral("Marked")), d_.fonts));
}

void frmBill2::grdBill_SelChange(bool&) {
    // While rows are selected they are drawn in the system's highlight colours; otherwise the grid's own
    // "Selected" style holds.
    if (grdBill->SelBookmarks().isEmpty()) {
        grdBill->SetSelectedBackColor(QColor());
        grdBill->SetSelectedForeColor(QColor());
    } else {
        const QPalette palette = QApplication::palette(grdBill);
        grdBill->SetSelectedBackColor(palette.color(QPalette::Highlight));
        grdBill->SetSelectedForeColor(palette.color(QPalette::HighlightedText));
    }
}

void frmBill2::SetGridFocus() {
    grdBill->setFocus();
}

void frmBill2::AddColumn(const QString& caption) {
    grdBill->InsertColumn(1, caption);
    grdBill->HoldFields();
    grdBill->ReBind();
}

void frmBill2::DefaultBillLayout() {
    LayOutDefaultBillColumns(grdBill, vb::PixelsToTwips(width()));
}

void frmBill2::UpdateStatusBar() {
    ui::DoEvents();
    ShowNetTotal();
}

void frmBill2::ShowNetTotal() {
    const QString caption = NetTotalCaption(ReadNetTotal(d_));
    // The box keeps its place in the strip: a total too wide for it at the design size is set smaller, so
    // that every digit shows rather than its first ones being cut.
    QFont font = lblTotal->font();
    font.setPointSizeF(kTotalPointSize);
    const qreal room = lblTotal->contentsRect().width() - 2 * lblTotal->margin() - 4;
    const qreal wide = QFontMetricsF(font).horizontalAdvance(caption);
    if (wide > room && room > 0) font.setPointSizeF(std::max(kTotalPointSize * room / wide, 1.0));
    lblTotal->setFont(font);
    lblTotal->setText(caption);
    lblTotal->setToolTip(caption);
}

void frmBill2::SetRsTotal() {
    ::SetRsTotal(d_);
}
