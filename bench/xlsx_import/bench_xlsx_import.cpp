// The Excel bill import of a generated workbook of 20,000 item rows (code reference, description, quantity,
// unit, rate) into a new project, beside the floor: an empty project made, the same workbook read by a
// minimal reader of its own (libzip and pugixml: the shared strings and the first sheet's cells, nothing of
// the program's reader) and its items and dimension rows written by plain prepared SQLite inserts in one
// transaction, in the same run. Both sides make their project inside their measure (the floor by plain
// SQLite, as a copy of the tables and lists of one the program made before the rounds), so nothing is
// subtracted. The
// sides take turns for at least seven rounds; the medians decide. With "figures", each item has its amount
// in an Amount column and a heading row above it with a figure there that is no total, so that the import
// tells every heading's figure against the items above and below it. Usage: bench_xlsx_import [rows,
// default 20000] [rounds, default 7] [figures]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/clsImport.h"
#include "platform/excel/Workbook.h"
#include "support/BenchSupport.h"
#include "support/PlainXlsxReader.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
namespace {

using bench::Die;

// A heading row above each item, with a figure in the Amount column that no items add to.
void MakeBookWithFigures(const QString& path, int items) {
    excel::Workbook book;
    excel::Worksheet* s = book.AppendSheet("Bill");
    const char* headings[] = {"Ref", "Description", "Qty", "Unit", "Rate", "Amount"};
    for (int c = 0; c < 6; ++c)
        s->Cells(1, c + 1).SetValue(QString(headings[c]));
    for (int k = 0, i = 2; k < items; ++k) {
        s->Cells(i, 2).SetValue(QString("Heading %1").arg(k));
        s->Cells(i++, 6).SetValue(1000000.0 + k * 0.37);
        const double quantity = double(i % 97) + 0.5, rate = double(i % 50) + 1.25;
        s->Cells(i, 1).SetValue(QString("R%1").arg(i));
        s->Cells(i, 2).SetValue(QString("Item %1 of brickwork in cement mortar").arg(i));
        s->Cells(i, 3).SetValue(quantity);
        s->Cells(i, 4).SetValue(QString(i % 3 ? "m2" : "nr"));
        s->Cells(i, 5).SetValue(rate);
        s->Cells(i++, 6).SetValue(quantity * rate);
    }
    QString why;
    if (!book.SaveAs(path, &why)) Die(why);
}

void MakeBook(const QString& path, int rows) {
    excel::Workbook book;
    excel::Worksheet* s = book.AppendSheet("Bill");
    const char* headings[] = {"Ref", "Description", "Qty", "Unit", "Rate"};
    for (int c = 0; c < 5; ++c)
        s->Cells(1, c + 1).SetValue(QString(headings[c]));
    for (int i = 2; i <= rows + 1; ++i) {
        s->Cells(i, 1).SetValue(QString("R%1").arg(i));
        s->Cells(i, 2).SetValue(QString("Item %1 of brickwork in cement mortar").arg(i));
        s->Cells(i, 3).SetValue(double(i % 97) + 0.5);
        s->Cells(i, 4).SetValue(QString(i % 3 ? "m2" : "nr"));
        if (i % 2) s->Cells(i, 5).SetValue(double(i % 50) + 1.25);
    }
    QString why;
    if (!book.SaveAs(path, &why)) Die(why);
}

void BindUtf8(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_STATIC);
}

// The floor: the empty project made, the workbook read by the minimal reader, then its items and dimension
// rows inserted by prepared statements.
double ReadAndInsert(const bench::Shape& shape, const QString& made, const QString& book,
                     const QString& project) {
    QElapsedTimer t;
    t.start();
    bench::MakeLike(shape, made, project);
    const std::vector<std::vector<std::string>> rows = bench::ReadPlainSheet(book, 5);
    sqlite3* db = bench::OpenAsProgram(project);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item = nullptr, *dim = nullptr;
    bench::Prepare(
        db,
        "INSERT INTO tblMainData ([Primary Code],[Level],[Description],[Quantity],[Units],"
        "[Net Rate],[NetRateVal],[Bill],[Section],[Page],[BillItem]) VALUES (?,4,?,?,?,?,?,'1','1',"
        "'1',?)",
        &item);
    bench::Prepare(
        db, "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES (?,1,1,1,?,?,1)",
        &dim);
    char code[32];
    int i = 1;
    for (const auto& r : rows) {
        std::snprintf(code, sizeof code, "XL.%06d", ++i);
        sqlite3_bind_text(item, 1, code, -1, SQLITE_STATIC);
        BindUtf8(item, 2, r[1]);
        BindUtf8(item, 3, r[2]);
        BindUtf8(item, 4, r[3]);
        BindUtf8(item, 5, r[4]);
        sqlite3_bind_double(item, 6, std::atof(r[4].c_str()));
        BindUtf8(item, 7, r[0]);
        bench::Step(db, item);
        sqlite3_bind_int64(dim, 1, sqlite3_last_insert_rowid(db));
        BindUtf8(dim, 2, r[2]);
        sqlite3_bind_double(dim, 3, std::atof(r[2].c_str()));
        bench::Step(db, dim);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    sqlite3_finalize(item);
    sqlite3_finalize(dim);
    sqlite3_close(db);
    return bench::Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    const bool figures = argc > 3 && QString(argv[3]) == "figures";
    QTemporaryDir configDir;
    const QFileInfo config = bench::OwnConfigCopy(QStringLiteral(DV_SEED_CONFIG), configDir.path());
    ConfigFolder = config.absolutePath() + "/";
    ConfigDbName = config.fileName();
    ConfigConnection = jet::Connection::Create();
    if (ConfigConnection->Open(config.filePath()) != 0) Die(ConfigConnection->LastError().description);

    QTemporaryDir dir;
    const QString book = dir.filePath("bill.xlsx");
    if (figures)
        MakeBookWithFigures(book, rows);
    else
        MakeBook(book, rows);
    const int written = figures ? 2 * rows : rows; // the headings with the items
    // The project the floor copies, made by the program before the rounds.
    const QString made = dir.filePath("made.dvp");
    clsDBManagement().CreateBill(made);
    if (!QFileInfo::exists(made)) Die("CreateBill");
    const bench::Shape shape = bench::ShapeOf(QFile::encodeName(made).toStdString());
    int round = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            QElapsedTimer t;
            t.start();
            clsImport engine;
            engine.XLFilePath = book;
            engine.ProjectFilePath = dir.filePath(QString("import%1.dvp").arg(++round));
            engine.SetWorksheet(1);
            engine.ExcelSelectColumnsStart(std::nullopt, 1);
            ImportColumns c;
            c.bill = 0;
            c.section = 0;
            c.page = 0;
            c.itemRef = 1;
            c.description = 2;
            c.quantity = 3;
            c.units = 4;
            c.rate = 5;
            const ImportOutcome outcome = engine.ExcelImport(c);
            const double ms = bench::Since(t);
            if (outcome.number != 0) Die(outcome.description);
            if (outcome.items != written)
                Die(QString("imported %1 of %2 rows").arg(outcome.items).arg(written));
            return ms;
        },
        [&] { return ReadAndInsert(shape, made, book, dir.filePath(QString("floor%1.dvp").arg(++round))); });
    std::printf(figures ? "%d items, each under a heading with a figure\n" : "%d rows\n", rows);
    bench::PrintRatio(times, "Excel import (project made, read, written)",
                      "project made + libzip/pugixml reader + inserts", 2.5);
    return bench::TargetExit();
}
