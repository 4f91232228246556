// The Excel library import of generated workbooks laid out as a description library (a level-0 heading
// every 100 rows, a level-1 heading every 10, level-2 items with units between) into a new library, at
// 20,000 and 100,000 rows, timed as the user meets it (the new library made, the workbook read, the rows
// written), beside the floor: the same library's tables, indexes and triggers made by plain SQLite in one
// transaction, written as the program writes a file it has just made; the same workbook read by a minimal
// reader of its own, each row's level, description, units and code found by one walk along its cells; and the
// rows written by plain prepared SQLite inserts in one transaction. The sides take turns for seven rounds;
// the medians decide. Prints both sides, the ratio for each size and how the import grew from the first size
// to the last; the target is 3 times the floor and growth in step with the rows. Usage: bench_xllib_import
// [rows ...] (default 20000 100000)

#include "db/clsDBManagement.h"
#include "import/ExcelLibraryImport.h"
#include "platform/excel/WorkbookReader.h"
#include "support/BenchSupport.h"
#include "support/PlainXlsxReader.h"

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

void BindUtf8(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_STATIC);
}

// The floor: the library made with the shape of the program's, the workbook read by a minimal reader of its
// own (libzip and pugixml), then each row walked once from column 4 to its text and inserted.
double MakeReadAndInsert(const bench::Shape& shape, const QString& book, const QString& library, int rows) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = bench::OpenAsProgram(library, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    bench::BeginNewFileWrites(db);
    bench::MakeShape(db, shape);
    bench::EndNewFileWrites(db, QFile::encodeName(library).toStdString());
    const std::vector<std::vector<std::string>> sheet = bench::ReadPlainSheet(book, 16);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    bench::Prepare(db,
                   "INSERT INTO tblMainData ([Primary Code],[Use],[Description],[Level],[Units]) "
                   "VALUES (?,' ',?,?,?)",
                   &insert);
    int written = 0;
    for (const std::vector<std::string>& row : sheet) {
        size_t column = 3;
        while (column < 13 && row[column].empty())
            ++column;
        if (column >= 13) break;
        const int level = int(column) - 3;
        BindUtf8(insert, 1, row[size_t(13 + level)]);
        BindUtf8(insert, 2, row[column]);
        sqlite3_bind_int(insert, 3, level);
        BindUtf8(insert, 4, row[2]);
        bench::Step(db, insert);
        ++written;
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (written != rows) Die(QString("the floor wrote %1 of %2 rows").arg(written).arg(rows));
    return bench::Since(t);
}

// The import beside the floor, in turns.
bench::Timings Measure(const QTemporaryDir& dir, int rows, int rounds) {
    const QString book = dir.filePath(QString("lib%1.xlsx").arg(rows));
    MakeBook(book, rows);
    const QString made = dir.filePath(QString("shape%1.dvl").arg(rows));
    clsDBManagement().CreateDescLibrary(made);
    const bench::Shape shape = bench::ShapeOf(QFile::encodeName(made).toStdString());
    int round = 0;
    return bench::Alternate(
        rounds,
        [&] {
            QElapsedTimer t;
            t.start();
            const xllib::ImportOutcome o =
                xllib::ImportXLlib(book, dir.filePath(QString("import%1-%2.dvl").arg(rows).arg(++round)));
            const double import = bench::Since(t);
            if (!o.ok) Die(o.description);
            if (o.count != rows) Die(QString("imported %1 of %2 rows").arg(o.count).arg(rows));
            return import;
        },
        [&] {
            const QString floorLib = dir.filePath(QString("floor%1-%2.dvl").arg(rows).arg(++round));
            return MakeReadAndInsert(shape, book, floorLib, rows);
        });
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
    std::vector<bench::Timings> figures;
    double worst = 0;
    for (int rows : sizes) {
        figures.push_back(Measure(dir, rows, bench::kMinRounds));
        std::printf("%d rows\n", rows);
        bench::PrintRatio(figures.back(), "Excel library import",
                          "library made, libzip/pugixml reader + inserts (floor)", 3);
        worst = std::max(worst, figures.back().Ratio());
    }
    if (sizes.size() > 1) {
        const double rowsGrew = double(sizes.back()) / sizes.front();
        const double importGrew =
            bench::Median(figures.back().program) / bench::Median(figures.front().program);
        const double floorGrew = bench::Median(figures.back().floor) / bench::Median(figures.front().floor);
        const bool linear = importGrew <= 1.5 * rowsGrew;
        if (!linear) bench::AnyAbove() = true;
        std::printf("from %d to %d rows (%.1f x): the import took %.1f x as long, the floor %.1f x: %s\n",
                    sizes.front(), sizes.back(), rowsGrew, importGrew, floorGrew,
                    linear ? "linear" : "ABOVE linear");
        std::printf("ratio %.3g\n", worst);
    }
    return bench::TargetExit();
}
