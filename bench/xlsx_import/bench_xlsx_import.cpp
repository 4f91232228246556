// The Excel bill import of a generated workbook of 20,000 item rows (code reference, description, quantity,
// unit, rate) into a new project, beside the floor: an empty project made, the same workbook read by the same
// reader and its items and dimension rows written by plain prepared SQLite inserts in one transaction, in the
// same run. Both sides make their project inside their measure (the floor by the program's own creator, as
// no plainer way gives it the project's tables), so nothing is subtracted; each side is the best of three
// alternating rounds. Prints both times and the ratio; the target is 3. Usage: bench_xlsx_import [rows,
// default 20000]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/clsImport.h"
#include "platform/excel/WorkbookReader.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using bench::Die;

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

void BindText(sqlite3_stmt* st, int i, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The floor: the empty project made, the workbook read, then its items and dimension rows inserted by
// prepared statements.
double ReadAndInsert(const QString& book, const QString& project) {
    QElapsedTimer t;
    t.start();
    clsDBManagement().CreateBill(project);
    QString why;
    auto wb = excel::OpenWorkbook(book, &why);
    if (!wb) Die(why);
    const excel::Worksheet* s = wb->Sheet(1);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(project).constData(), &db) != SQLITE_OK) Die("cannot open " + project);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item = nullptr, *dim = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO tblMainData ([Primary Code],[Level],[Description],[Quantity],[Units],"
        "[Net Rate],[NetRateVal],[Bill],[Section],[Page],[BillItem]) VALUES (?,4,?,?,?,?,?,'1','1',"
        "'1',?)",
        -1, &item, nullptr);
    sqlite3_prepare_v2(
        db, "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES (?,1,1,1,?,?,1)",
        -1, &dim, nullptr);
    if (!item || !dim) Die(sqlite3_errmsg(db));
    const auto used = s->UsedRange();
    for (int i = 2; i < used.firstRow + used.rowCount; ++i) {
        const double q = s->Text(i, 3).toDouble();
        BindText(item, 1, QString("XL.%1").arg(i, 6, 10, QLatin1Char('0')));
        BindText(item, 2, s->Text(i, 2));
        BindText(item, 3, QString::number(q));
        BindText(item, 4, s->Text(i, 4));
        BindText(item, 5, s->Text(i, 5));
        sqlite3_bind_double(item, 6, s->Text(i, 5).toDouble());
        BindText(item, 7, s->Text(i, 1));
        if (sqlite3_step(item) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(item);
        sqlite3_bind_int64(dim, 1, sqlite3_last_insert_rowid(db));
        BindText(dim, 2, QString::number(q));
        sqlite3_bind_double(dim, 3, q);
        if (sqlite3_step(dim) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(dim);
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
    QTemporaryDir configDir;
    const QFileInfo config = bench::OwnConfigCopy(QStringLiteral(DV_SEED_CONFIG), configDir.path());
    ConfigFolder = config.absolutePath() + "/";
    ConfigDbName = config.fileName();
    ConfigConnection = jet::Connection::Create();
    if (ConfigConnection->Open(config.filePath()) != 0) Die(ConfigConnection->LastError().description);

    QTemporaryDir dir;
    const QString book = dir.filePath("bill.xlsx");
    MakeBook(book, rows);
    double import = 1e300, floor = 1e300;
    for (int round = 0; round < 3; ++round) {
        floor = std::min(floor, ReadAndInsert(book, dir.filePath(QString("floor%1.dvp").arg(round))));

        QElapsedTimer t;
        t.start();
        clsImport engine;
        engine.XLFilePath = book;
        engine.ProjectFilePath = dir.filePath(QString("import%1.dvp").arg(round));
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
        import = std::min(import, bench::Since(t));
        if (outcome.number != 0) Die(outcome.description);
        if (outcome.items != rows) Die(QString("imported %1 of %2 rows").arg(outcome.items).arg(rows));
    }

    const double ratio = import / floor;
    std::printf("%d rows\n", rows);
    std::printf("project made + reader + plain prepared SQLite inserts (floor): %8.1f ms\n", floor);
    std::printf("Excel import (project made, read, written):                    %8.1f ms   %.1f x the floor "
                "(target 3 x): %s\n",
                import, ratio, ratio <= 3 ? "within" : "ABOVE");
    return 0;
}
