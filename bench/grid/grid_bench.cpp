// Binds a grid to a 20,000-row recordset and pages through it to the last row, beside its peer: Qt's own
// table view over a plain model whose rows were read with the SQLite C API, paged the same way. Both sides
// show the same columns and a computed "Net Total" (quantity × rate). The sides take turns for at least seven
// rounds; prints the medians and fastest rounds, how many cells the grid read (a paint reads only the rows on
// screen) and last the ratio of the program over its peer. The target is 2.
//   bench_grid [rows, default 20000] [rounds, default 7]

#include "platform/grid/Grid.h"
#include "platform/jet/Jet.h"
#include "support/BenchSupport.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Die;

void MakeBill(const QString& path, int rows) {
    jet::CreateDatabase(path);
    auto con = jet::Connection::Create();
    if (con->Open(path) != 0) Die("cannot open " + path);
    bench::Exec(con, "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, [Primary Code] TEXT(50), "
                     "Description MEMO, Quantity TEXT(50), Units TEXT(10), NetRateVal DOUBLE)");
    con->BeginTrans();
    for (int i = 1; i <= rows; ++i)
        bench::Exec(con,
                    "INSERT INTO tblMainData ([Primary Code], Description, Quantity, Units, NetRateVal) "
                    "VALUES (?, ?, ?, 'm2', ?)",
                    {QStringLiteral("A.%1").arg(i), QStringLiteral("Item number %1 of the bill").arg(i),
                     QString::number(i * 0.5), i * 1.25});
    con->CommitTrans();
    con->Close();
}

void PageDown(QWidget* target) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

struct GridRound {
    double ms = 0;
    int pages = 0;
    long fetches = 0;
    int visible = 0;
};

// The program's side: the recordset opened, the grid bound and shown, paged to the last row with a paint
// after each page.
GridRound ProgramRound(const jet::ConnectionPtr& con) {
    GridRound r;
    QElapsedTimer t;
    t.start();
    auto rs = jet::Recordset::Create();
    if (rs->Open("SELECT * FROM tblMainData ORDER BY ItemID", con) != 0) Die("cannot open the recordset");
    grid::Grid g;
    auto clone = rs->Clone();
    QObject::connect(&g, &grid::Grid::UnboundColumnFetch, [&](grid::Bookmark b, int, QVariant& v) {
        ++r.fetches;
        if (clone->SetBookmark(b))
            v = clone->Value("Quantity").toDouble() * clone->Value("NetRateVal").toDouble();
    });
    g.resize(1000, 700);
    g.SetDataSource(rs);
    g.InsertColumn(1, "Net Total");
    g.show();
    QApplication::processEvents();
    while (g.FirstRow() != g.BookmarkAt(g.ApproxCount() - g.VisibleRows()) && r.pages < 1000000) {
        PageDown(&g);
        g.viewport()->repaint();
        ++r.pages;
    }
    r.visible = g.VisibleRows();
    r.ms = bench::Since(t);
    return r;
}

// The peer's rows, read with the SQLite C API.
struct PlainRow {
    std::string code, description, quantity, units;
    double rate;
};

class PlainModel : public QAbstractTableModel {
public:
    explicit PlainModel(std::vector<PlainRow> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex&) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex&) const override { return 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const PlainRow& row = rows_[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return QString::fromStdString(row.code);
        case 1:
            return std::stod(row.quantity) * row.rate;
        case 2:
            return QString::fromStdString(row.description);
        case 3:
            return QString::fromStdString(row.quantity);
        case 4:
            return QString::fromStdString(row.units);
        default:
            return row.rate;
        }
    }

private:
    std::vector<PlainRow> rows_;
};

// The peer: the rows read, a table view shown with as many rows on screen as the grid, paged to the last row
// with a paint after each page.
double PeerRound(const std::string& path, int visibleRows) {
    QElapsedTimer t;
    t.start();
    std::vector<PlainRow> rows = bench::ReadRows<PlainRow>(
        path,
        "SELECT [Primary Code], Description, Quantity, Units, NetRateVal FROM tblMainData ORDER BY ItemID",
        [](sqlite3_stmt* st) -> PlainRow {
            const auto text = [&](int c) { return bench::ColumnText(st, c); };
            return {text(0), text(1), text(2), text(3), sqlite3_column_double(st, 4)};
        });
    PlainModel model(std::move(rows));
    QTableView view;
    view.resize(1000, 700);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    view.verticalHeader()->setMinimumSectionSize(1);
    view.verticalHeader()->setDefaultSectionSize(std::max(1, view.viewport()->height() / visibleRows));
    // The current row moves a page at a time; the view scrolls to keep it on screen.
    view.setCurrentIndex(model.index(0, 0));
    const int lastRow = model.rowCount({}) - 1;
    while (view.currentIndex().row() < lastRow) {
        const int was = view.currentIndex().row();
        PageDown(&view);
        view.viewport()->repaint();
        if (view.currentIndex().row() == was) Die("the table view does not page down");
    }
    return bench::Since(t);
}

} // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int rounds = bench::RoundsArg(argc, argv, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.dvp");
    MakeBill(path, rows);
    auto con = jet::Connection::Create();
    if (con->Open(path) != 0) Die("cannot open " + path);

    // The grid's rows on screen, for the peer to show as many.
    GridRound last = ProgramRound(con);
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            last = ProgramRound(con);
            return last.ms;
        },
        [&] { return PeerRound(path.toStdString(), std::max(1, last.visible)); });
    std::printf("rows %d: %d pages, %ld unbound cells read (%.1f a page, %d rows on screen)\n", rows,
                last.pages, last.fetches, last.pages ? double(last.fetches) / last.pages : 0.0, last.visible);
    bench::PrintRatio(times, "grid: open, bind, page to the end", "table view over plain SQLite rows (peer)",
                      2);
    return bench::TargetExit();
}
