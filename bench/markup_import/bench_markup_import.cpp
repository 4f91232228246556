// A markup summary of 5,000 markups listed (read, parsed, sorted by subject) and every markup made into a
// side cast with its one line, in one transaction. Floor: pugixml's parse of the same file and plain prepared
// inserts of the same side casts and lines in one transaction. Prints the time, the floor and the ratio; the
// target is at most 3 times the floor.
// Usage: bench_markup_import [markups, default 5000] [configuration database, default the build's seed]
//                            [rounds, default 7]

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "measure/MarkupSideCasts.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::Die;
using bench::Since;

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    return st;
}

void Step(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
    sqlite3_reset(st);
}

// A summary as the markup program writes it: one element a line, CR LF line ends.
void WriteSummary(const QString& path, int markups) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MarkupSummary>\r\n";
    for (int i = 0; i < markups; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "  <Markup id=\"" + n + "\">\r\n    <Subject>Area " +
               QByteArray::number((i * 7919) % markups) + "</Subject>\r\n    <Page_Label>A-10" +
               QByteArray::number(i % 9) +
               "</Page_Label>\r\n    <Author>Surveyor</Author>\r\n    <Comments>Ground floor slab, bay " + n +
               "</Comments>\r\n    <Area>" + QByteArray::number(12.5 + i) + " sq m</Area>\r\n    <Label>S" +
               n + "</Label>\r\n  </Markup>\r\n";
    }
    xml += "</MarkupSummary>\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) Die("cannot write the summary");
}

// pugixml's parse of the file, and the side casts and their lines inserted by prepared statements.
double Floor(sqlite3* db, const QString& path) {
    QElapsedTimer t;
    t.start();
    pugi::xml_document doc;
    if (!doc.load_file(path.toLocal8Bit().constData())) Die("pugixml did not parse the summary");
    Exec(db, "BEGIN");
    sqlite3_stmt* name = Prepare(db, "INSERT INTO tblWasteNames (Description, [Value]) VALUES (?, ?)");
    sqlite3_stmt* line =
        Prepare(db, "INSERT INTO tblWasteCalcs (LinkID, Calculation, Result, Notes) VALUES (?, ?, ?, ?)");
    for (pugi::xml_node m : doc.child("MarkupSummary").children("Markup")) {
        const std::string description = std::string(m.child_value("Label")) + " " + m.child_value("Comments");
        const double value = std::atof(m.child_value("Area"));
        sqlite3_bind_text(name, 1, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(name, 2, value);
        Step(db, name);
        sqlite3_bind_int64(line, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_text(line, 2, m.child_value("Area"), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(line, 3, value);
        sqlite3_bind_text(line, 4, description.c_str(), -1, SQLITE_TRANSIENT);
        Step(db, line);
    }
    sqlite3_finalize(name);
    sqlite3_finalize(line);
    Exec(db, "COMMIT");
    return Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int markups = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    const int rounds = bench::RoundsArg(argc, argv, 3);
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("markups.dvp");
    const QString summary = dir.filePath("summary.xml");
    billbench::MakeBill(path, 10);
    WriteSummary(summary, markups);

    HeadlessBillOpen bill(path);
    if (bill.Open() != 0) Die("the bill did not open");
    const jet::ConnectionPtr con = bill.conData();
    sqlite3* db = con->Handle();

    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            ui::ScriptedAnswers answers;
            answers.Expect(QStringLiteral("Finished"), ui::vbOK);
            QElapsedTimer t;
            t.start();
            const QList<MarkupRow> rows = LoadMarkupFile(summary, MarkupReading::SideCasts);
            if (AddToSidecasts(con, rows, true) != 0) Die("the side casts were not made");
            const double ms = Since(t);
            if (rows.size() != markups) Die("the summary was not listed whole");
            Exec(db, "DELETE FROM tblWasteCalcs; DELETE FROM tblWasteNames;");
            return ms;
        },
        [&] {
            const double ms = Floor(db, summary);
            Exec(db, "DELETE FROM tblWasteCalcs; DELETE FROM tblWasteNames;");
            return ms;
        });
    std::printf("%d markups listed and made into side casts\n", markups);
    bench::PrintRatio(times, "markup import", "pugixml parse + prepared inserts (floor)", 3);
    bill.Close();
    ConfigConnection->Close();
    return bench::TargetExit(times.Ratio() <= 3);
}
