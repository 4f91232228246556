// Binds a grid to a 20,000-row recordset and pages through it, printing the times and how many cells were
// read (a paint reads only the rows on screen).
//   bench_grid [rows]

#include "platform/grid/Grid.h"
#include "platform/jet/Jet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.dvp");
    jet::CreateDatabase(path);
    auto con = jet::Connection::Create();
    con->Open(path);
    con->Execute(
        "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, [Primary Code] TEXT(50), Description MEMO, "
        "Quantity TEXT(50), Units TEXT(10), NetRateVal DOUBLE)");
    con->BeginTrans();
    for (int i = 1; i <= rows; ++i)
        con->Execute("INSERT INTO tblMainData ([Primary Code], Description, Quantity, Units, NetRateVal) "
                     "VALUES (?, ?, ?, 'm2', ?)",
                     {QStringLiteral("A.%1").arg(i), QStringLiteral("Item number %1 of the bill").arg(i),
                      QString::number(i * 0.5), i * 1.25});
    con->CommitTrans();

    QElapsedTimer t;
    t.start();
    auto rs = jet::Recordset::Create();
    rs->Open("SELECT * FROM tblMainData ORDER BY ItemID", con);
    const qint64 openMs = t.restart();

    grid::Grid g;
    long fetches = 0;
    auto clone = rs->Clone();
    QObject::connect(&g, &grid::Grid::UnboundColumnFetch, [&](grid::Bookmark b, int, QVariant& v) {
        ++fetches;
        if (clone->SetBookmark(b))
            v = clone->Value("Quantity").toDouble() * clone->Value("NetRateVal").toDouble();
    });
    g.resize(1000, 700);
    g.SetDataSource(rs);
    g.InsertColumn(1, "Net Total");
    g.show();
    app.processEvents();
    const qint64 bindMs = t.restart();

    int pages = 0;
    while (g.FirstRow() != g.BookmarkAt(g.ApproxCount() - g.VisibleRows()) && pages < 100000) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&g, &down);
        g.viewport()->repaint();
        ++pages;
    }
    const qint64 pageMs = t.restart();

    long found = 0;
    for (int r = 0; r < g.ApproxCount(); ++r)
        found += g.RowOf(g.BookmarkAt(r)) == r;
    const qint64 lookupMs = t.restart();

    std::printf("rows %d: open %lld ms, bind and first paint %lld ms, %d pages in %lld ms (%.2f ms a page), "
                "%ld unbound cells read (%.1f a page, %d rows on screen), %ld bookmark lookups in %lld ms\n",
                rows, static_cast<long long>(openMs), static_cast<long long>(bindMs), pages,
                static_cast<long long>(pageMs), pages ? double(pageMs) / pages : 0.0, fetches,
                pages ? double(fetches) / pages : 0.0, g.VisibleRows(), found,
                static_cast<long long>(lookupMs));
    return 0;
}
