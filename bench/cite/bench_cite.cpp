// The CITE import of a generated file of 20,000 record groups (a heading before every 20 items, each item
// with a quantity and a rate) into a new project, beside the floor: the file read by a plain line reader of
// its own (fixed columns cut from each line, nothing of the program's reader), then the same rows, dimension
// rows and rate lines written by plain prepared SQLite inserts in one transaction, in the same run. The sides
// take turns for at least seven rounds; the medians decide. Usage: bench_cite [groups, default 20000]
// [rounds, default 7]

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

#include <fstream>
#include <string>

namespace {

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

// One record group as the plain reader cuts it from a line.
struct PlainGroup {
    int level = 0;
    std::string description, quantity, units, rate;
    int page = 1;
};

std::string Trimmed(const std::string& line, size_t from, size_t count) {
    if (from >= line.size()) return {};
    std::string s = line.substr(from, count);
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The plain reader: after the header's form feed, each record line cut at its fixed columns (level, the
// description from column 14, quantity from 65 with "," read as ".", units from 77, the rate from 82); a form
// feed turns the page; "END OF BOQ" ends the bill.
std::vector<PlainGroup> ReadLines(const QString& file) {
    std::ifstream in(QFile::encodeName(file).constData(), std::ios::binary);
    if (!in) Die("cannot read " + file);
    std::vector<PlainGroup> groups;
    std::string line;
    bool body = false;
    int page = 1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "\f") {
            page += body;
            body = true;
            continue;
        }
        if (!body || line.empty()) continue;
        if (line == "END OF BOQ") break;
        PlainGroup& g = groups.emplace_back();
        g.level = std::clamp(line[0] - '0' - 1, 0, 4);
        g.description = Trimmed(line, 13, 50);
        g.quantity = Trimmed(line, 64, 11);
        std::replace(g.quantity.begin(), g.quantity.end(), ',', '.');
        g.units = Trimmed(line, 76, 5);
        g.rate = Trimmed(line, 81, std::string::npos);
        g.page = page;
    }
    return groups;
}

void BindUtf8(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_STATIC);
}

// The floor: the file read by the plain reader, then the rows the import writes, by prepared statements in
// one transaction.
double ReadAndInsert(const QString& file, const QString& path) {
    QElapsedTimer t;
    t.start();
    const std::vector<PlainGroup> groups = ReadLines(file);
    sqlite3* db = bench::OpenAsProgram(path);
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
    char code[32], page[16], plugged[64];
    for (const PlainGroup& g : groups) {
        std::snprintf(code, sizeof code, "01.%d", ++n);
        std::snprintf(page, sizeof page, "%04d", g.page);
        const double q = std::atof(g.quantity.c_str()), r = std::atof(g.rate.c_str());
        sqlite3_int64 id;
        if (q != 0) {
            sqlite3_bind_text(item, 1, code, -1, SQLITE_STATIC);
            BindUtf8(item, 2, g.description);
            BindUtf8(item, 3, g.quantity);
            sqlite3_bind_double(item, 4, q);
            BindUtf8(item, 5, g.rate);
            sqlite3_bind_double(item, 6, r);
            sqlite3_bind_text(item, 7, page, -1, SQLITE_STATIC);
            BindUtf8(item, 8, g.units);
            Step(db, item);
            id = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(dim, 1, id);
            BindUtf8(dim, 2, g.quantity);
            sqlite3_bind_double(dim, 3, q);
            Step(db, dim);
        } else {
            sqlite3_bind_int(heading, 1, g.level);
            sqlite3_bind_text(heading, 2, code, -1, SQLITE_STATIC);
            BindUtf8(heading, 3, g.description);
            sqlite3_bind_text(heading, 4, page, -1, SQLITE_STATIC);
            Step(db, heading);
            id = sqlite3_last_insert_rowid(db);
        }
        if (r != 0) {
            sqlite3_bind_int64(delRate, 1, id);
            Step(db, delRate);
            sqlite3_bind_int64(rate, 1, id);
            sqlite3_bind_int64(rate, 2, id + 15000);
            std::snprintf(plugged, sizeof plugged, "Plugged - %s ", code);
            sqlite3_bind_text(rate, 3, plugged, -1, SQLITE_STATIC);
            sqlite3_bind_double(rate, 4, r);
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
    const int rounds = bench::RoundsArg(argc, argv, 2);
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
    int round = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            const QString importPath = dir.filePath(QString("import%1.dvp").arg(++round));
            cDBM.CreateBill(importPath);
            QString why;
            QElapsedTimer t;
            t.start();
            const auto groups = cite::ReadCiteFile(file, &why);
            if (!groups) Die(why);
            HeadlessBillOpen bill;
            if (bill.Connect(importPath) != 0) Die(LastErrorText);
            if (cite::ImportCite(*groups, {}, nullptr, &why) != 0) Die(why);
            const double ms = bench::Since(t);
            bill.Close();
            return ms;
        },
        [&] {
            const QString floorPath = dir.filePath(QString("floor%1.dvp").arg(++round));
            cDBM.CreateBill(floorPath);
            return ReadAndInsert(file, floorPath);
        });
    std::printf("%d record groups\n", count);
    bench::PrintRatio(times, "CITE import (read and write)", "plain line reader + prepared inserts (floor)",
                      3);
    return bench::TargetExit();
}
