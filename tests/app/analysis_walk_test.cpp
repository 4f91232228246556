// The resource analysis of a bill walked as a person does on the virtual display, with real clicks and keys:
// Labourer bought at two prices stands on two rows, and a price typed over one of them goes to both. Every
// way out of the typed cell (another row, the Exit tool, the window's X, Esc) with the bill free, and with
// the bill held by another program: refused in words, the typed price kept, nothing written; once free, the
// retry writes. A word typed as a price keeps the toolbar's command from running.

#include "OtherProgram.h"
#include "OtherWriter.h"
#include "Person.h"
#include "Walk.h"
#include "WalkFixture.h"

#include "app/Program.h"
#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "resources/ResourceTables.h"
#include "resources/analysis/frmResAnalysis.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

using otherprogram::DropOtherWritersTable;
using otherprogram::Read;

QString& g_step = walk::Step();

// Labourer's prices as the bill holds them, item by item.
std::string LabourerRates(const QString& path) {
    return Read(path, "SELECT group_concat(r, ' ') FROM (SELECT printf('%.2f', BuyRate) AS r FROM tblRates "
                      "WHERE ResID = 2 ORDER BY BillID)");
}

frmResAnalysis* Analysis() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<frmResAnalysis*>(w); a && a->isVisible()) return a;
    return nullptr;
}

class AnalysisWalk : public walk::Fixture {
protected:
    QTemporaryDir work;
    QString path;

    static void SetUpTestSuite() { StartOnce(); }

    void SetUp() override {
        path = MakeBill();
        OpenBill();
    }

    void TearDown() override { Check(); }

    // Two items of 1,000 nr of Labourer, one bought at 18.50 and one at 19.00, made by the program's own
    // document code.
    QString MakeBill() {
        const QString file = work.path() + QStringLiteral("/Labour.dvp");
        clsDBManagement().CreateBill(file);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, file, QString()), 0);
        EXPECT_EQ(CreateResourceTables(con), 0);
        for (const auto& [code, rate] : {std::pair{"A.10", 18.5}, {"A.20", 19.0}}) {
            EXPECT_EQ(
                con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Quantity], "
                             "[Actual Quantity], [Units], [UID]) VALUES (?, 1, 'Labour', '1000', '1000', "
                             "'nr', 0)",
                             {QString::fromLatin1(code)}),
                0);
            const qint64 id = con->LastInsertId();
            EXPECT_EQ(
                con->Execute("INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, "
                             "ReqQuantity, SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, "
                             "Supplier, CostCode, Composite) VALUES (?, 2, 'Lab', 'Gen', 'Gang', "
                             "'Labourer', 'nr', 1, 1, ?, 0, 0, 0, 0, '', 'C1', False)",
                             {id, rate}),
                0);
        }
        EXPECT_EQ(
            con->Execute("INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, "
                         "SupplyCost, SupplyQuant) VALUES (2, 'Lab', 'Gen', 'Gang', 'Labourer', 'nr', 1, 1)"),
            0);
        con->Close();
        return file;
    }

    // Labourer at its two prices again (as another program writes it; the analysis reads the bill anew).
    void ResetRates() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 2000);
        EXPECT_EQ(sqlite3_exec(db,
                               "UPDATE tblRates SET BuyRate = CASE WHEN BillID = (SELECT min(BillID) FROM "
                               "tblRates) THEN 18.5 ELSE 19 END WHERE ResID = 2",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close_v2(db);
        ASSERT_EQ(LabourerRates(path), "18.50 19.00");
    }

    void OpenBill() { Fixture::OpenBill(path); }

    // The analysis opened from the bill's toolbar; `work` runs in it (from its own modal loop) and must close
    // it. False when the window did not open or stayed open.
    bool InAnalysis(const std::function<void(frmResAnalysis*)>& work) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmResAnalysis* w = Analysis();
            if (!w || ran) return;
            poll.stop();
            ran = true;
            Person::Wait(300);
            work(w);
            if (QPointer<frmResAnalysis> left = Analysis()) {
                ADD_FAILURE() << g_step.toStdString() << ": the analysis stayed open";
                // Given up, so that the walk goes on.
                person.Key(Qt::Key_Escape);
                person.Key(Qt::Key_Escape);
                if (left && left->isVisible()) left->close();
            }
        });
        poll.start();
        QToolBar* bar = MainForm()->findChild<QToolBar*>(QStringLiteral("barProject"));
        EXPECT_TRUE(bar);
        if (!bar) return false;
        for (QAction* a : bar->actions())
            if (Shown(a->text()) == QLatin1String("Resource Analysis") && bar->widgetForAction(a)) {
                person.Click(bar->widgetForAction(a));
                break;
            }
        Person::WaitFor([] { return Analysis() == nullptr; }, 3000);
        EXPECT_TRUE(ran) << g_step.toStdString() << ": the analysis did not open";
        return ran && !Analysis();
    }

    static QPoint CellAt(grid::Grid* g, int row, const QString& caption) {
        return g->visualRect(g->model()->index(row, g->Columns(caption)->Index())).center();
    }

    // Types over the row's Buy Rate, leaving the cell being typed.
    void TypeRate(frmResAnalysis* w, int row, const QString& text) {
        person.Click(w->grdDetail->viewport(), CellAt(w->grdDetail, row, QStringLiteral("Description")));
        person.Click(w->grdDetail->viewport(), CellAt(w->grdDetail, row, QStringLiteral("Buy Rate")));
        Person::Wait(QApplication::doubleClickInterval() + 100);
        person.Type(text);
        Person::Wait(100);
    }

    static QStringList Rates(frmResAnalysis* w) {
        QStringList rates;
        for (int r = 0; r < w->grdDetail->ApproxCount(); ++r)
            rates << w->grdDetail->CellText(r, detailcol::BuyRate);
        return rates;
    }

    void Tool(frmResAnalysis* w, const QString& caption) {
        QToolBar* bar = w->ActiveBar21->FindBand("tToolMain")->ToolBar();
        for (QAction* a : bar->actions())
            if (Shown(a->text()) == caption && bar->widgetForAction(a)) {
                person.Click(bar->widgetForAction(a));
                return;
            }
        ADD_FAILURE() << "no tool " << caption.toStdString();
    }

    // The title-bar X of a window, as the window system sends it.
    static void PressX(QWidget* window) {
        QTimer::singleShot(0, window, [window] { window->close(); });
        Person::Wait(300);
    }

    // Each way out of the typed cell; the window closes by the last of them, or by its X after the others.
    enum class Way { Row, Exit, X, Esc };
    void LeaveBy(frmResAnalysis* w, Way way) {
        switch (way) {
        case Way::Row:
            person.Click(w->grdDetail->viewport(), CellAt(w->grdDetail, 1, QStringLiteral("Description")));
            break;
        case Way::Exit:
            Tool(w, QStringLiteral("Exit"));
            break;
        case Way::X:
            PressX(w);
            break;
        case Way::Esc:
            person.Key(Qt::Key_Escape);
            break;
        }
        Person::Wait(300);
    }
};

// The bill free: the typed price is written for both of Labourer's rows, whichever way the cell is left
// (Esc undoes it).
TEST_F(AnalysisWalk, EveryWayOutWritesThePriceForBothRowsOfTheResource) {
    const struct {
        const char* name;
        Way way;
        const char* typed;
        const char* written;
    } cases[] = {{"another row", Way::Row, "20", "20.00 20.00"},
                 {"Exit", Way::Exit, "21", "21.00 21.00"},
                 {"X", Way::X, "22", "22.00 22.00"},
                 {"Esc", Way::Esc, "23", "18.50 19.00"}};
    for (const auto& c : cases) {
        Step(QStringLiteral("free: ") + c.name);
        ResetRates();
        EXPECT_TRUE(InAnalysis([&](frmResAnalysis* w) {
            ASSERT_EQ(w->grdDetail->ApproxCount(), 2);
            TypeRate(w, 0, QString::fromLatin1(c.typed));
            LeaveBy(w, c.way);
            if (c.way == Way::Row) {
                EXPECT_EQ(Rates(w), QStringList({QStringLiteral("20.00"), QStringLiteral("20.00")}))
                    << "the price went to one row";
            }
            if (c.way == Way::Esc) {
                EXPECT_EQ(Rates(w), QStringList({QStringLiteral("18.50"), QStringLiteral("19.00")}))
                    << "Esc kept the typed price";
            }
            if (Analysis()) PressX(w);
            Person::WaitFor([] { return Analysis() == nullptr; }, 3000);
        }));
        Check();
        EXPECT_EQ(LabourerRates(path), c.written) << c.name;
    }
}

// The bill held by another program: the refusal is said in words below the grid, the typed price kept in the
// window and nothing written. Then Esc gives the edit up (nothing written, even once the bill is free), or,
// once the other program has gone, the retry (the X, or the Exit tool) writes it.
TEST_F(AnalysisWalk, AHeldBillKeepsTheTypedPriceUntilTheRetryWrites) {
    const struct {
        const char* name;
        Way way;
        Way then;
    } cases[] = {{"another row, then X", Way::Row, Way::X},
                 {"Exit, then Esc", Way::Exit, Way::Esc},
                 {"X, then Exit", Way::X, Way::Exit},
                 {"Exit, then Exit", Way::Exit, Way::Exit},
                 {"X, then Esc", Way::X, Way::Esc}};
    int price = 30;
    for (const auto& c : cases) {
        Step(QStringLiteral("held: ") + c.name);
        ResetRates();
        const QString typed = QString::number(++price);
        EXPECT_TRUE(InAnalysis([&](frmResAnalysis* w) {
            TypeRate(w, 0, typed);
            DropOtherWritersTable(path);
            {
                testsupport::OtherWriter other(path);
                ASSERT_TRUE(other.Held());
                // A move to another row keeps the edit in the window: the bill is written as it closes.
                LeaveBy(w, c.way);
                if (c.way == Way::Row) PressX(w);
                ASSERT_TRUE(Person::WaitFor([&] { return w->lblSaid->isVisible(); }, 5000))
                    << "the refusal was not said";
                Person::Wait(200);
                Check();
                const QString said = w->lblSaid->text();
                EXPECT_TRUE(said.contains("another program is using the file")) << said.toStdString();
                for (const char* engine :
                     {"SQLITE", "sqlite", "database is locked", "busy", "(5)", "error 5"})
                    EXPECT_FALSE(said.contains(QLatin1String(engine))) << said.toStdString();
                EXPECT_TRUE(w->isVisible());
                QStringList shown = Rates(w);
                shown.removeDuplicates();
                EXPECT_EQ(shown, QStringList{typed + ".00"}) << "the typed price was not kept";
                EXPECT_EQ(LabourerRates(path), "18.50 19.00") << "written while held";
                ASSERT_TRUE(other.Commit());
            }
            LeaveBy(w, c.then);
        }));
        Check();
        EXPECT_EQ(LabourerRates(path), c.then == Way::Esc ? std::string("18.50 19.00")
                                                          : QString("%1.00 %1.00").arg(typed).toStdString())
            << c.name;
    }
}

// A word typed as a price: the toolbar's Exit does not run (the window stays, nothing written), and the cell
// has its price back.
TEST_F(AnalysisWalk, AWordForAPriceKeepsTheToolFromRunning) {
    Step("a word, then Exit");
    EXPECT_TRUE(InAnalysis([&](frmResAnalysis* w) {
        TypeRate(w, 0, QStringLiteral("abc"));
        person.ExpectBox(QStringLiteral("Invalid"), QStringLiteral("OK"));
        Tool(w, QStringLiteral("Exit"));
        ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 5000));
        Person::Wait(300);
        Check();
        EXPECT_TRUE(w->isVisible()) << "Exit ran on a refused price";
        EXPECT_EQ(Rates(w), QStringList({QStringLiteral("18.50"), QStringLiteral("19.00")}));
        Tool(w, QStringLiteral("Exit"));
        Person::WaitFor([] { return Analysis() == nullptr; }, 3000);
    }));
    EXPECT_EQ(LabourerRates(path), "18.50 19.00");
}

// A bill whose money is past what pence can count: Reports › Detail, chosen with the mouse, says in one box
// that the workbook was not made; OK and Esc each close the box and leave the analysis open, its prices kept.
TEST_F(AnalysisWalk, ADetailPastTheLimitIsSaidInOneBoxAndKeepsTheWindow) {
    ResetRates();
    const auto setWaste = [this](const char* waste) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 2000);
        const QByteArray sql = QByteArray("UPDATE tblRates SET Waste = ") + waste +
                               " WHERE BillID = (SELECT min(BillID) FROM tblRates)";
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(db);
    };
    setWaste("1e300");
    for (const char* answer : {"OK", "Esc"}) {
        Step(QStringLiteral("detail past the limit, answered ") + QLatin1String(answer));
        EXPECT_TRUE(InAnalysis([&](frmResAnalysis* w) {
            person.ExpectBox(QStringLiteral("The resource detail workbook was not made: "),
                             QLatin1String(answer));
            person.Command(qobject_cast<QMenuBar*>(w->ActiveBar21->FindBand("mnuMain")->Widget()),
                           QStringLiteral("Reports"), QStringLiteral("Detail"));
            Person::WaitFor([this] { return person.Pending() == 0; }, 5000);
            Person::Wait(300);
            Check();
            EXPECT_TRUE(w->isVisible()) << "the box's answer closed the analysis";
            Tool(w, QStringLiteral("Exit"));
            Person::WaitFor([] { return Analysis() == nullptr; }, 3000);
        }));
    }
    setWaste("0");
    EXPECT_EQ(LabourerRates(path), "18.50 19.00");
}

} // namespace

int main(int argc, char** argv) {
    return walk::Run(argc, argv, "AnalysisWalk", 150000);
}
