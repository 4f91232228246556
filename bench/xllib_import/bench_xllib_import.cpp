// The Excel library import of generated workbooks laid out as a description library (a level-0 heading
// every 100 rows, a level-1 heading every 10, level-2 items with units between) into a new library, at
// 20,000 and 100,000 rows, beside the floor: the same workbook read by the same reader, each row's level,
// description, units and code found by one walk along its cells, and the rows written by plain prepared
// SQLite inserts in one transaction into a library made beforehand. The time of making the empty library
// (which the floor does not do) is set apart. Each is the best of three rounds. Prints both times, the ratio
// for each size and how the import grew from the first size to the last; the target is 3 times the floor
// and growth in step with the rows.
// Usage: bench_xllib_import [rows ...] (default 20000 100000)

#include "db/clsDBManagement.h"
#include "import/ExcelLibraryImport.h"
#include "platform/excel/WorkbookReader.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

using bench::Die;

void MakeBook(const QString& path, int rows) {
    excel::Workbook book;
    excel::Worksheet* s = book.AppendSheet("Library");
    s->Cells(1, 4).SetValue(QString("Description"));
    for (int r = 2; r < rows + 2; ++r) {
        const int i = r - 2;
        if (i % 100 == 0) {
            s->Cells(r, 4).SetValue(QString("Trade %1").arg(i / 100));
            s->Cells(r, 14).SetValue(QString("T%1").arg(i / 100));
        } else if (i % 10 == 0) {
            s->Cells(r, 5).SetValue(QString("Heading %1 of walls in common bricks").arg(i));
            s->Cells(r, 15).SetValue(double(i / 10 % 10 + 1));
        } else {
            s->Cells(r, 6).SetValue(QString("Item %1 half brick thick in cement mortar (1:3)").arg(i));
            s->Cells(r, 16).SetValue(double(i % 10 + 1));
            s->Cells(r, 3).SetValue(QString(i % 3 ? "m2" : "m"));
        }
    }
    QString why;
    if (!book.SaveAs(path, &why)) Die(why);
}

// The floor: the workbook read, then each row walked once from column 4 to its text and inserted.
double ReadAndInsert(const QString& book, const QString& library, int rows) {
    QElapsedTimer t;
    t.start();
    QString why;
    const auto wb = excel::OpenWorkbook(book, &why);
    if (!wb) Die(why);
    const excel::Worksheet* s = wb->Sheet(1);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(library).constData(), &db) != SQLITE_OK) Die("cannot open " + library);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    bench::Prepare(db,
                   "INSERT INTO tblMainData ([Primary Code],[Use],[Description],[Level],[Units]) "
                   "VALUES (?,' ',?,?,?)",
                   &insert);
    int written = 0;
    for (int r = 2;; ++r) {
        int column = 4;
        while (column <= 13 && s->Text(r, column).isEmpty())
            ++column;
        if (column > 13) break;
        const int level = column - 4;
        bench::BindText(insert, 1, s->Text(r, 14 + level));
        bench::BindText(insert, 2, s->Text(r, column));
        sqlite3_bind_int(insert, 3, level);
        bench::BindText(insert, 4, s->Text(r, 3));
        bench::Step(db, insert);
        ++written;
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (written != rows) Die(QString("the floor wrote %1 of %2 rows").arg(written).arg(rows));
    return bench::Since(t);
}

struct Figures {
    double floor = 0, import = 0, create = 0;
};

// The best of three rounds of each, the floor and the import taking turns.
Figures Measure(const QTemporaryDir& dir, int rows) {
    const QString book = dir.filePath(QString("lib%1.xlsx").arg(rows));
    MakeBook(book, rows);
    clsDBManagement cDBM;
    Figures best{1e300, 1e300, 1e300};
    for (int round = 0; round < 3; ++round) {
        const QString floorLib = dir.filePath(QString("floor%1-%2.dvl").arg(rows).arg(round));
        cDBM.CreateDescLibrary(floorLib);
        best.floor = std::min(best.floor, ReadAndInsert(book, floorLib, rows));

        QElapsedTimer t;
        t.start();
        const xllib::ImportOutcome o =
            xllib::ImportXLlib(book, dir.filePath(QString("import%1-%2.dvl").arg(rows).arg(round)));
        best.import = std::min(best.import, bench::Since(t));
        if (!o.ok) Die(o.description);
        if (o.count != rows) Die(QString("imported %1 of %2 rows").arg(o.count).arg(rows));

        // Making an empty library (the creator's own statements and syncs) is timed apart: the floor has
        // none.
        t.restart();
        cDBM.CreateDescLibrary(dir.filePath(QString("empty%1-%2.dvl").arg(rows).arg(round)));
        best.create = std::min(best.create, bench::Since(t));
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {20000, 100000};

    QTemporaryDir dir;
    std::vector<Figures> figures;
    for (int rows : sizes) {
        const Figures f = Measure(dir, rows);
        figures.push_back(f);
        const double ratio = (f.import - f.create) / f.floor;
        std::printf("%d rows\n", rows);
        std::printf("  reader + plain prepared SQLite inserts (floor): %9.1f ms\n", f.floor);
        std::printf("  Excel library import: %.1f ms, of which making the empty library %.1f ms\n", f.import,
                    f.create);
        std::printf(
            "  import less the library's making:               %9.1f ms   %.1f x the floor (target 3 x): "
            "%s\n",
            f.import - f.create, ratio, ratio <= 3 ? "within" : "ABOVE");
    }
    if (sizes.size() > 1) {
        const double rowsGrew = double(sizes.back()) / sizes.front();
        const double importGrew = (figures.back().import - figures.back().create) /
                                  (figures.front().import - figures.front().create);
        const double floorGrew = figures.back().floor / figures.front().floor;
        std::printf("from %d to %d rows (%.1f x): the import took %.1f x as long, the floor %.1f x: %s\n",
                    sizes.front(), sizes.back(), rowsGrew, importGrew, floorGrew,
                    importGrew <= 1.5 * rowsGrew ? "linear" : "ABOVE linear");
    }
    return 0;
}
