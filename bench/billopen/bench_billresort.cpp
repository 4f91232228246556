// Re-sorting and showing a large bill in the bill window: the project of bench_billopen (20,000 items with
// 5 dimension rows and 3 rate lines each) opened in the window with all eleven computed columns shown.
// Times ResortBill after an edit of the current item in the middle of the bill (so that the bill is read
// again, as after every change a user makes), paging through the whole grid (each page
// painted, so every computed cell and row style on it is fetched), and the net total under the grid; the
// floor beside ResortBill is one plain SQLite read of the items by the bill's query after the same edit, each
// cell fetched by its storage class and kept as the bill keeps the rows it shows, on a connection kept open
// and opened as the bill's is, the two taking turns for seven rounds; the last line gives their ratio.
// Usage: bench_billresort [items, default 20000] [configuration database, default the build's seed]

#include "bill/BillFormulas.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "measure/cDims.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

using bench::Median;
using bench::Since;
using billbench::Die;

// One read of every column of the items in the bill's sort order, kept as the bill keeps the rows it shows,
// on a connection kept open and opened as the bill's is, after the same edit as the program's side makes
// (written outside the measure), so that its cache holds what the program's does. Kept out of line, so that a
// profile shows the floor apart.
[[gnu::noinline]] double PlainSortedRead(sqlite3* db, int item, int edit, bench::KeptRows& rows) {
    sqlite3_stmt* st = nullptr;
    bench::Prepare(db, "UPDATE tblMainData SET Description = ? WHERE ItemID = ?", &st);
    bench::BindText(st, 1, QStringLiteral("Edited %1").arg(edit));
    sqlite3_bind_int(st, 2, item);
    bench::Step(db, st);
    sqlite3_finalize(st);
    rows.Clear();
    QElapsedTimer t;
    t.start();
    // The bill's own query, which holds nothing but the table and its order.
    bench::ReadItemsInSortOrder(db, rows, BillSql.toUtf8().constData());
    return Since(t);
}

void ShowComputedColumns(grid::Grid* g) {
    for (const QString& caption : ComputedColumnCaptions())
        if (grid::Column* c = g->Columns(caption)) {
            c->SetVisible(true);
            c->SetWidth(900);
        }
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("big.dvp");
    billbench::MakeBill(path, items);

    colbills = std::make_shared<cBills>();
    coldims = std::make_shared<cDims>();
    frmBill2* bill = colbills->Add(path);
    coldims->Add(path);
    if (!bill->Show()) Die("the bill did not open");
    bill->resize(1600, 1200);
    QCoreApplication::processEvents();
    grid::Grid* g = bill->grdBill;
    ShowComputedColumns(g);
    QCoreApplication::processEvents();
    if (bill->cData()->RecordCount() != items) Die("the bill shows the wrong number of items");
    const int pageRows =
        std::max(1, g->viewport()->height() / std::max(1, g->verticalHeader()->defaultSectionSize()));

    long long fetches = 0, styles = 0;
    QObject::connect(g, &grid::Grid::UnboundColumnFetch,
                     [&fetches](grid::Bookmark, int, QVariant&) { ++fetches; });
    QObject::connect(g, &grid::Grid::FetchRowStyle, [&styles](grid::Bookmark, grid::Style&) { ++styles; });

    // ResortBill with the current item in the middle of the bill, shown at visible row 3.
    const int middle = items / 2;
    g->SetFirstRow(g->BookmarkAt(std::max(0, middle - 3)));
    g->SetBookmark(g->BookmarkAt(middle));
    // The resort takes turns with the plain sorted read, which is its floor. Each resort follows an edit of
    // the current item's description, written as the grid writes a typed cell.
    int edits = 0;
    const int editedItem = bill->cData()->Value(QStringLiteral("ItemID")).toInt();
    sqlite3* plain = bench::OpenAsProgram(path);
    bench::KeptRows plainRows;
    const bench::Timings resort = bench::Alternate(
        bench::kMinRounds,
        [&] {
            const jet::RecordsetPtr items = bill->cData();
            items->SetValue(QStringLiteral("Description"), QStringLiteral("Edited %1").arg(++edits));
            if (items->Update() != 0) Die("the edit was not written");
            QElapsedTimer t;
            t.start();
            bill->ResortBill(0, 0);
            return Since(t);
        },
        [&] {
            const double ms = PlainSortedRead(plain, editedItem, ++edits, plainRows);
            if (plainRows.rows != items) Die("the plain read found the wrong number of items");
            return ms;
        });
    sqlite3_close(plain);
    const int rowAfter = g->Row();

    // Paging through the whole grid, each page painted at once.
    fetches = styles = 0;
    QElapsedTimer t;
    t.start();
    int pages = 0;
    for (int top = 0; top < items; top += pageRows, ++pages) {
        g->SetFirstRow(g->BookmarkAt(top));
        g->viewport()->repaint();
    }
    const double paging = Since(t);
    const double fetchesPerPage = double(fetches) / pages, stylesPerPage = double(styles) / pages;

    // The computed cells and row styles of every row, fetched without painting.
    std::vector<int> computedColumns;
    for (const QString& caption : ComputedColumnCaptions())
        computedColumns.push_back(g->Columns(caption)->Index());
    t.restart();
    for (int row = 0; row < items; ++row) {
        const grid::Bookmark b = g->BookmarkAt(row);
        for (int col : computedColumns)
            g->CellValue(b, col);
        grid::Style style;
        emit g->FetchRowStyle(b, style);
    }
    const double fetchAll = Since(t);

    std::vector<double> total;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer tt;
        tt.start();
        bill->UpdateStatusBar();
        total.push_back(Since(tt));
    }

    std::printf("bill of %d items, %d rows a page, 11 computed columns shown\n", items, pageRows);
    std::printf("ResortBill: item kept at visible row %d; the bill's query: %s\n", rowAfter,
                qPrintable(BillSql));
    std::printf("paging through the grid: %d pages in %.0f ms = %.2f ms a page; %.1f cell fetches and %.1f "
                "row styles a page\n",
                pages, paging, paging / pages, fetchesPerPage, stylesPerPage);
    std::printf("fetching alone: %.2f us a computed cell with its share of the row style\n",
                fetchAll * 1000 / (double(items) * computedColumns.size()));
    std::printf("UpdateStatusBar (net total %s): median %.2f ms\n", qPrintable(bill->lblTotal->text()),
                Median(total));
    bill->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::PrintRatio(resort, "ResortBill", "plain sorted read (floor)", 3);
    return bench::TargetExit();
}
