// Paging through a large project shown in the bill window's lower grid (grdBill2, with its level fonts and
// computed "Net Total" fetched for every painted row), beside paging through the same project in the bill
// grid, in the same run: both grids the same size, each page painted at once. The bill grid is the peer; the
// two take turns for seven rounds.
// Usage: bench_lower_bill [items, default 50000] [configuration database, default the build's seed]

#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/Service.h"
#include "db/clsDBManagement.h"
#include "measure/cDims.h"
#include "platform/grid/Grid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"
#include "transfer/frmBill2LowerGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using billbench::Die;

// Pages through every row of the grid once, painting each page; the milliseconds.
double Page(grid::Grid* g, int rows, long long* paintedRows) {
    const int pageRows =
        std::max(1, g->viewport()->height() / std::max(1, g->verticalHeader()->defaultSectionSize()));
    // Rendered into a picture of the grid's size: each page is painted whatever covers the grid.
    QPixmap canvas(g->viewport()->size());
    QElapsedTimer t;
    t.start();
    for (int top = 0; top < rows; top += pageRows) {
        g->SetFirstRow(g->BookmarkAt(top));
        g->viewport()->render(&canvas);
    }
    *paintedRows = pageRows;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("big.dvp");
    billbench::MakeBill(path, items);
    const QString other = dir.filePath("other.dvp");
    if (!QFile::copy(path, other)) Die("cannot copy the project");

    const QString library = dir.filePath("empty.dvl");
    if (clsDBManagement().CreateDescLibrary(library) != 0) Die("CreateDescLibrary");
    SaveSetting("Defaults", "LastDlib", library);
    WindowLowerGridMaker maker;
    Service<LowerGridMaker>::Install(&maker);
    colbills = std::make_shared<cBills>();
    coldims = std::make_shared<cDims>();
    frmBill2* bill = colbills->Add(path);
    coldims->Add(path);
    if (!bill->Show()) Die("the bill did not open");
    bill->resize(1600, 1200);
    QCoreApplication::processEvents();
    BillLowerGrid* lower = bill->LowerGrid();
    if (!lower) Die("no lower grid");
    lower->LowerGridBill(other);
    QCoreApplication::processEvents();
    grid::Grid* billGrid = bill->grdBill;
    grid::Grid* lowerGrid = bill->grdBill2;
    if (bill->cData()->RecordCount() != items || !bill->RsLower() || bill->RsLower()->RecordCount() != items)
        Die("the grids show the wrong number of items");
    // The same size for both, so that each page paints as many rows.
    for (grid::Grid* g : {billGrid, lowerGrid}) {
        g->setGeometry(0, 0, 1500, 700);
        g->show();
    }
    QCoreApplication::processEvents();

    long long fetches = 0, styles = 0;
    QObject::connect(lowerGrid, &grid::Grid::UnboundColumnFetch,
                     [&fetches](grid::Bookmark, int, QVariant&) { ++fetches; });
    QObject::connect(lowerGrid, &grid::Grid::FetchRowStyle,
                     [&styles](grid::Bookmark, grid::Style&) { ++styles; });

    // The two grids take turns for seven rounds; the medians decide.
    long long billPage = 0, lowerPage = 0;
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds, [&] { return Page(lowerGrid, items, &lowerPage); },
        [&] { return Page(billGrid, items, &billPage); });
    std::printf(
        "project of %d items: grdBill2 %lld rows a page, %lld Net Total fetches, %lld row styles; the "
        "bill grid %lld rows a page\n",
        items, lowerPage, fetches, styles, billPage);
    bill->Unload();
    QCoreApplication::processEvents();
    bench::PrintRatio(times, "paging grdBill2", "paging the bill grid (peer)", 1.5);
    return bench::TargetExit();
}
