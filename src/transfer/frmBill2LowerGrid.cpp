#include "transfer/frmBill2LowerGrid.h"

#include "bill/frmBill2.h"
#include "core/GridHelpers.h"
#include "platform/grid/Grid.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>

namespace {

struct ColumnSpec {
    const char* caption;
    const char* field; // empty: not bound
};
const ColumnSpec kLibraryColumns[] = {{"Primary Code", "Primary Code"},
                                      {"Description", "Description"},
                                      {"Rate", "Rate"},
                                      {"Units", "Units"},
                                      {"Use Code", "Use"},
                                      {"Level", "Level"}};
const ColumnSpec kProjectColumns[] = {{"Primary Code", "Primary Code"}, {"Description", "Description"},
                                      {"Quantity", "Quantity"},         {"Units", "Units"},
                                      {"Net Rate", "Net Rate"},         {"Net Total", ""}};

// The grid's own columns, unless a saved layout gave it some.
template <size_t N> void MakeColumns(grid::Grid* g, const ColumnSpec (&specs)[N]) {
    if (g->ColumnCount() >= 3) return;
    g->ClearFields();
    for (const ColumnSpec& s : specs) {
        grid::Column* c = g->InsertColumn(g->ColumnCount(), QString::fromLatin1(s.caption));
        c->SetDataField(QString::fromLatin1(s.field));
    }
    g->HoldFields();
}

} // namespace

frmBill2LowerGrid::frmBill2LowerGrid(frmBill2& window)
    : LowerGrid(static_cast<LowerGridView&>(*this)), w_(window) {}

BillOpenHost& frmBill2LowerGrid::Bill() {
    return w_;
}

std::array<QString, 7>& frmBill2LowerGrid::BillCodes() {
    return w_.BillCodes;
}

bool frmBill2LowerGrid::CopyRatesTicked() const {
    return w_.chkCopyRates->isChecked();
}

bool frmBill2LowerGrid::CopyQuantsTicked() const {
    return w_.chkCopyQuants->isChecked();
}

void frmBill2LowerGrid::ClearJoin() {
    w_.chkJoin->setChecked(false);
}

void frmBill2LowerGrid::SortAsEntered() {
    w_.FNSortAsEntered();
}

grid::Grid* frmBill2LowerGrid::BillGrid() {
    return w_.grdBill;
}

void frmBill2LowerGrid::ShowLibraryRows(const jet::RecordsetPtr& rs, bool rebind) {
    MakeColumns(w_.grdLib, kLibraryColumns);
    w_.grdLib->SetDataSource(rs);
    if (rebind) w_.grdLib->ReBind();
}

void frmBill2LowerGrid::SetLibraryFont(const QString& name, int size) {
    ApplyGridStyle(w_.grdLib);
    QFont font(name);
    font.setPointSize(size > 0 ? size : 10);
    w_.grdLib->setFont(font);
    if (grid::Column* description = w_.grdLib->Columns(QStringLiteral("Description")))
        description->SetWrapText(true);
}

void frmBill2LowerGrid::ShowProjectRows(const jet::RecordsetPtr& rs) {
    grid::Grid* g = w_.grdBill2;
    MakeColumns(g, kProjectColumns);
    g->SetDataSource(rs);
    if (LoadGridLayout(g) == 1) {
        if (const QScreen* screen = w_.screen())
            w_.resize(qRound(screen->geometry().width() * 0.95), w_.height());
        for (int i = 0; i < g->ColumnCount(); ++i)
            g->Columns(i)->SetVisible(true);
        SaveGridLayout(g);
    }
    if (grid::Column* total = g->Columns(QStringLiteral("Net Total"))) {
        total->SetVisible(true);
        total->SetNumberFormat(QStringLiteral("Fixed"));
    }
    if (grid::Column* rate = g->Columns(QStringLiteral("Net Rate")))
        rate->SetNumberFormat(QStringLiteral("Fixed"));
    g->show();
    if (RsLowerClone) RsLowerClone->Requery();
    g->ReBind();
    g->Refresh();
}

void frmBill2LowerGrid::ShowLibraryGrid(bool library) {
    w_.grdBill2->setVisible(!library);
    w_.grdLib->setVisible(library);
}

void frmBill2LowerGrid::SetSourceLabel(const QString& text) {
    w_.lblLgrid->setText(text);
}

void frmBill2LowerGrid::CommitLibraryEdit() {
    if (w_.grdLib->DataChanged()) w_.grdLib->Update();
}

void frmBill2LowerGrid::Resize() {
    w_.Form_Resize();
}

void InstallLowerGridHooks() {
    SetLowerGridMaker([](frmBill2& window) -> std::unique_ptr<BillLowerGrid> {
        return std::make_unique<frmBill2LowerGrid>(window);
    });
}
