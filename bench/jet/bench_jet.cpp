// A big bill's item table through the database layer: a 20,000-row table opened as a recordset and moved
// end to end, with the finds, bookmarks and requeries the bill window does on it.
// Usage: bench_jet [rows, default 20000]

#include "platform/jet/Jet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The columns of a bill item, as the program creates them.
const char* const kColumns[] = {"[ItemID] COUNTER PRIMARY KEY",
                                "[UID] LONG",
                                "[Primary Code] TEXT (50)",
                                "[Secondary Code] TEXT (50)",
                                "[UserCode] TEXT (50)",
                                "[Level] INTEGER",
                                "[Description] MEMO",
                                "[Quantity] TEXT (50)",
                                "[Actual Quantity] TEXT (50)",
                                "[Units] TEXT (50)",
                                "[Net Rate] TEXT (50)",
                                "[NetRateVal] DOUBLE",
                                "[Net Rate2] TEXT (30)",
                                "[Net Rate3] TEXT (30)",
                                "[Net Rate4] TEXT (30)",
                                "[Net Rate5] TEXT (30)",
                                "[Net Rate6] TEXT (30)",
                                "[Gross Rate] TEXT (50)",
                                "[Planned Cost] TEXT (50)",
                                "[Element] TEXT (255)",
                                "[Location] TEXT (255)",
                                "[Group] TEXT (255)",
                                "[Project] TEXT (255)",
                                "[Bill] TEXT (255)",
                                "[Section] TEXT (255)",
                                "[Page] TEXT (50)",
                                "[BillItem] TEXT (50)",
                                "[User] TEXT (50)",
                                "[Comments] MEMO",
                                "[Trade] TEXT (255)",
                                "[Plot] TEXT (255)",
                                "[Supplier] TEXT (255)",
                                "[Type] TEXT (255)",
                                "[CostPlanRef] TEXT (80)",
                                "[Marked] YESNO",
                                "[Measured Quantity] TEXT (50)"};

void Check(int rc, const jet::ConnectionPtr& con, const char* what) {
    if (rc == 0) return;
    std::fprintf(stderr, "%s failed: %d %s\n", what, rc, qPrintable(con->LastError().description));
    std::exit(1);
}

double Ms(QElapsedTimer& t) {
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dvp");
    if (jet::CreateDatabase(path) != 0) return 1;
    auto con = jet::Connection::Create();
    Check(con->Open(path), con, "open");
    Check(con->Execute("CREATE TABLE tblMainData"), con, "create");
    for (const char* c : kColumns)
        Check(con->Execute(QString("ALTER TABLE tblMainData ADD COLUMN ") + c), con, c);

    QElapsedTimer t;
    t.start();
    Check(con->BeginTrans(), con, "begin");
    for (int i = 1; i <= rows; ++i) {
        const QString code = QString("A%1.%2.%3")
                                 .arg(i / 1000)
                                 .arg((i / 10) % 100, 3, 10, QChar('0'))
                                 .arg(i % 10 * 10, 3, 10, QChar('0'));
        Check(con->Execute(
                  "INSERT INTO tblMainData ([UID], [Primary Code], [Secondary Code], [Level], [Description], "
                  "[Quantity], [Actual Quantity], [Units], [Net Rate], [NetRateVal], [Element], [Comments]) "
                  "VALUES (?, ?, ?, 4, ?, '12.5', '12.5', 'm2', '45.20', 45.2, 'E1~Substructure', NULL)",
                  {i, code, QString("E%1").arg(i),
                   QString("Excavate trench for foundations not exceeding 1.00 m deep, item %1").arg(i)}),
              con, "insert");
    }
    Check(con->CommitTrans(), con, "commit");
    const double insertMs = Ms(t);

    auto rs = jet::Recordset::Create();
    Check(rs->Open("SELECT * from tblMainData ORDER BY [Primary Code],[ItemID]", con), con, "recordset");
    const double openMs = Ms(t);

    double sum = 0;
    int count = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        sum += rs->Value("NetRateVal").toDouble();
        count += rs->Value("Description").toString().size() > 0;
        count += !rs->Value("Primary Code").isNull();
    }
    const double moveMs = Ms(t);

    auto clone = rs->Clone();
    clone->MoveFirst();
    const bool found = clone->Find(QString("[ItemID] = %1").arg(rows));
    const double findMs = Ms(t);

    std::vector<jet::Recordset::Bookmark> marks;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext())
        marks.push_back(clone->GetBookmark());
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        clone->SetBookmark(*it);
        sum += clone->Value(0).toDouble();
    }
    const double bookmarkMs = Ms(t);

    Check(rs->Requery(), con, "requery");
    const double requeryMs = Ms(t);

    std::printf("rows %d (%zu columns)\n", rows, std::size(kColumns));
    std::printf("insert in one transaction  %8.1f ms\n", insertMs);
    std::printf("open recordset              %8.1f ms\n", openMs);
    std::printf("move end to end, 3 fields   %8.1f ms\n", moveMs);
    std::printf("open + move                 %8.1f ms\n", openMs + moveMs);
    std::printf("find last item from first   %8.1f ms (%s)\n", findMs, found ? "found" : "NOT FOUND");
    std::printf("2 x %d bookmark moves     %8.1f ms\n", rows, bookmarkMs);
    std::printf("requery                     %8.1f ms\n", requeryMs);
    return (count == 2 * rows && found && sum > 0) ? 0 : 1;
}
