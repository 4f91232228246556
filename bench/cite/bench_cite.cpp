// The CITE import of a generated file of 20,000 record groups (a heading before every 20 items, each item
// with a quantity and a rate) into a new project, beside the floor: the same rows, dimension rows and rate
// lines written by plain prepared SQLite inserts in one transaction, the file read by the same reader first,
// in the same run. Each side is the best of three alternating rounds. Prints both times and the ratio; the
// target is 3. Usage: bench_cite [groups, default 20000]

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/CiteImport.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using bench::BindText;
using bench::Die;
using bench::Prepare;
using bench::Step;

QString Line(QChar column1, const QString& description, const QString& quantity, const QString& units,
             const QString& rate) {
    return QString(column1) + QString(12, ' ') + description.leftJustified(50, ' ', true) + ' ' +
           quantity.rightJustified(11, ' ', true) + ' ' + units.leftJustified(5, ' ', true) + rate;
}

QByteArray MakeFile(int groups) {
    QStringList lines = {"CITE BILL", "\f"};
    for (int i = 0; i < groups; ++i) {
        if (i % 20 == 0)
            lines << Line('2', QString("Heading %1").arg(i), "", "", "");
        else
            lines << Line('9', QString("Item %1 in brickwork").arg(i), QString("%1,25").arg(i % 97 + 1), "m2",
                          QString("%1.50").arg(i % 50 + 1));
        lines << "";
        if (i % 500 == 499) lines << "\f";
    }
    lines << "END OF BOQ";
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

// The floor: the file read by the import's reader, then the rows the import writes, by prepared statements in
// one transaction.
double ReadAndInsert(const QString& file, const QString& path) {
    QElapsedTimer t;
    t.start();
    QString why;
    const auto read = cite::ReadCiteFile(file, &why);
    if (!read) Die(why);
    const std::vector<cite::CiteGroup>& groups = *read;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) Die("cannot open " + path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item, *heading, *dim, *delRate, *rate, *uid;
    Prepare(db,
            "INSERT INTO tblMainData ([Level],[Primary Code],[Description],[Quantity],[Actual Quantity],"
            "[Net Rate],[NetRateVal],[Page],[Units]) VALUES (4,?,?,?,?,?,?,?,?)",
            &item);
    Prepare(db, "INSERT INTO tblMainData ([Level],[Primary Code],[Description],[Page]) VALUES (?,?,?,?)",
            &heading);
    Prepare(db,
            "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo) VALUES (?,1,1,1,?,?,1)",
            &dim);
    Prepare(db, "DELETE FROM tblRates WHERE BillID = ?", &delRate);
    Prepare(
        db,
        "INSERT INTO tblRates (BillID,ResID,Cat1,Cat2,Cat3,Description,ReqQuantity,Units,BuyRate,"
        "SupplyQuant,Adjust,Waste,Discount,Profits) VALUES (?,?,'Subcontract','General','General',?,1,'ea',?,"
        "1,0,0,0,0)",
        &rate);
    Prepare(db, "UPDATE tblMainData SET Uid = ? WHERE ItemID = ?", &uid);
    int n = 0;
    for (const auto& g : groups) {
        const QString code = QString("01.%1").arg(++n);
        const QString page = QString("%1").arg(g.page, 4, 10, QLatin1Char('0'));
        const double q = g.quantity.toDouble();
        sqlite3_int64 id;
        if (q != 0) {
            BindText(item, 1, code);
            BindText(item, 2, g.description);
            BindText(item, 3, g.quantity);
            sqlite3_bind_double(item, 4, q);
            BindText(item, 5, g.rate);
            sqlite3_bind_double(item, 6, g.rate.toDouble());
            BindText(item, 7, page);
            BindText(item, 8, g.units);
            Step(db, item);
            id = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(dim, 1, id);
            BindText(dim, 2, g.quantity);
            sqlite3_bind_double(dim, 3, q);
            Step(db, dim);
        } else {
            sqlite3_bind_int(heading, 1, g.level.toInt());
            BindText(heading, 2, code);
            BindText(heading, 3, g.description);
            BindText(heading, 4, page);
            Step(db, heading);
            id = sqlite3_last_insert_rowid(db);
        }
        if (g.rate.toDouble() != 0) {
            sqlite3_bind_int64(delRate, 1, id);
            Step(db, delRate);
            sqlite3_bind_int64(rate, 1, id);
            sqlite3_bind_int64(rate, 2, id + 15000);
            BindText(rate, 3, "Plugged - " + code + " ");
            sqlite3_bind_double(rate, 4, g.rate.toDouble());
            Step(db, rate);
            sqlite3_bind_int64(uid, 1, id + 15000);
            sqlite3_bind_int64(uid, 2, id);
            Step(db, uid);
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    for (sqlite3_stmt* st : {item, heading, dim, delRate, rate, uid})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return bench::Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir configDir;
    const QFileInfo config = bench::OwnConfigCopy(QStringLiteral(DV_SEED_CONFIG), configDir.path());
    ConfigFolder = config.absolutePath() + "/";
    ConfigDbName = config.fileName();
    ConfigConnection = jet::Connection::Create();
    if (ConfigConnection->Open(config.filePath()) != 0) Die(ConfigConnection->LastError().description);
    if (OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", true) != 0) Die("no units");

    QTemporaryDir dir;
    const QString file = dir.filePath("big.ebq");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) Die("cannot write " + file);
    f.write(MakeFile(count));
    f.close();
    clsDBManagement cDBM;
    double import = 1e300, floor = 1e300;
    for (int round = 0; round < 3; ++round) {
        const QString importPath = dir.filePath(QString("import%1.dvp").arg(round));
        const QString floorPath = dir.filePath(QString("floor%1.dvp").arg(round));
        cDBM.CreateBill(importPath);
        cDBM.CreateBill(floorPath);
        QString why;
        QElapsedTimer t;
        t.start();
        const auto groups = cite::ReadCiteFile(file, &why);
        if (!groups) Die(why);
        HeadlessBillOpen bill;
        if (bill.Connect(importPath) != 0) Die(LastErrorText);
        if (cite::ImportCite(*groups, {}, nullptr, &why) != 0) Die(why);
        import = std::min(import, bench::Since(t));
        bill.Close();
        floor = std::min(floor, ReadAndInsert(file, floorPath));
    }
    const double ratio = import / floor;
    std::printf("%d record groups\n", count);
    std::printf("reader + plain prepared SQLite inserts (floor): %8.1f ms\n", floor);
    std::printf(
        "CITE import (read and write):                   %8.1f ms   %.1f x the floor (target 3 x): %s\n",
        import, ratio, ratio <= 3 ? "within" : "ABOVE");
    return 0;
}
