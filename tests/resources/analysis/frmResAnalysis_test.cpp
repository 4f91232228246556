// The resource analysis window offscreen: opened modally by its show routine, its layout, edits and tools.

#include "AnalysisFixture.h"
#include "OtherWriter.h"
#include "bill/BillOpen.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"
#include "resources/ResourceAnalysis.h"
#include "resources/analysis/frmResAnalysis.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <tuple>

namespace {

using namespace anfx;

class ResAnalysisWindow : public ::testing::Test {
protected:
    void SetUp() override {
        vb::SetNumberSeparators('.', ',');
        settings::SetStoreFolder(dir.path());
        const QString path = dir.file("job.dvp");
        NewBill(path);
        {
            jet::ConnectionPtr con = Open(path);
            for (const auto& [q, waste] : {std::pair{"2", 0}, {"3", 10}, {"5", 0}}) {
                Line l;
                l.waste = waste;
                ResourceLine(con, Item(con, q), l);
            }
        }
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(SetupTempRates(), 0);
    }
    void TearDown() override {
        bill.Close();
        settings::SetStoreFolder({});
        vb::ResetNumberSeparators();
    }

    std::unique_ptr<frmResAnalysis> Opened() {
        auto w = std::make_unique<frmResAnalysis>(bill.conData());
        EXPECT_TRUE(w->SetupResAnalysis());
        w->show();
        QApplication::processEvents();
        return w;
    }
    static void Key(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Makes the cell current and types into it as a person does, without leaving it.
    static void TypeInto(frmResAnalysis* w, const QString& caption, const QString& text) {
        grid::Grid* g = w->grdDetail;
        g->SetBookmark(0);
        g->SetCol(g->Columns(caption)->Index());
        g->setFocus();
        for (const QChar ch : text) {
            QWidget* target = Editor(g) ? static_cast<QWidget*>(Editor(g)) : g;
            Key(target, ch.toUpper().unicode(), QString(ch));
        }
        QApplication::processEvents();
    }
    static QLineEdit* Editor(grid::Grid* g) {
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    static void Press(frmResAnalysis* w, const QString& key) {
        QToolBar* toolbar = w->ActiveBar21->FindBand("tToolMain")->ToolBar();
        const QString caption = w->ActiveBar21->FindTool("tToolMain", key)->Caption();
        for (QAction* a : toolbar->actions())
            if (a->text() == caption)
                if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a))) {
                    button->click();
                    return;
                }
        ADD_FAILURE() << "no button " << key.toStdString();
    }

    // Chooses the entry of a menu band.
    static void Choose(frmResAnalysis* w, const QString& band, const QString& key) {
        const QString caption = w->ActiveBar21->FindTool(band, key)->Caption();
        for (QAction* a : w->ActiveBar21->FindBand(band)->Menu()->actions())
            if (a->text() == caption) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no entry " << key.toStdString();
    }

    testsupport::TempDir dir;
    HeadlessBillOpen bill;
};

TEST_F(ResAnalysisWindow, OpensModallyFromTheShowRoutineAndClosesOnExit) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmResAnalysis*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->windowTitle(), "Resource Analysis");
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w->grdDetail->CellText(0, detailcol::NetTotal), "61.80");
        QStringList tools;
        for (const char* band : {"tToolMain", "mnuFile", "mnuView", "mnuReports"}) {
            bars::Band* b = w->ActiveBar21->FindBand(band);
            for (int i = 0; i < b->Count(); ++i)
                tools << b->Tools(i)->Caption() + "=" + b->Tools(i)->Name();
        }
        EXPECT_EQ(tools.join(' ').toStdString(),
                  "Exit=tExit Top Level=tTop Up Levl=tUp Update Bill=tUpdateBill Layour=tLayout Update "
                  "BIll=tUpdateBill Update Res Lib=tUpdateRlib Exit=tExit By Section=tViewBySection By "
                  "Resource=tViewByResource Cat1=tCat1 Cat2=tCat2 Cat3=tCat3 Detail=tDetail "
                  "Composite=tComposite Schedule=tSchedule");
        Press(w, "tExit");
    });
    ShowResAnalysis(bill.ID());
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ResAnalysisWindow, ABillWithoutResourcesShowsNoWindow) {
    resfx::Exec(bill.conData(), "DELETE FROM tblRatesTemp");
    ui::ScriptedAnswers answers;
    answers.Expect("This bill has no resourced items", ui::vbOK);
    ShowResAnalysis(bill.ID());
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log().value(0).title, "Dunvary");
}

TEST_F(ResAnalysisWindow, ShrinkingBelowTheLeastHeightSnapsBack) {
    auto w = Opened();
    w->resize(vb::TwipsToPixels(12000), vb::TwipsToPixels(2000));
    QApplication::processEvents();
    EXPECT_NEAR(vb::PixelsToTwips(w->frameGeometry().height()), 3500, 30);
    EXPECT_NEAR(vb::PixelsToTwips(w->fraResDetail->width()),
                0.98 * vb::PixelsToTwips(w->frameGeometry().width()), 30);
    const ResAnalysisLayout l = LayoutResAnalysis(10000, 8000);
    EXPECT_EQ(l.fraResDetail, QRect(20, 2650, 9800, 8000 - 1600 - 1815));
    EXPECT_EQ(l.grdDetail.size(), QSize(9604, int(0.98 * (8000 - 1600 - 1815 - 240))));
    EXPECT_EQ(LayoutResAnalysis(10000, 100).height, 3500);
}

TEST_F(ResAnalysisWindow, AToolClickCommitsAHalfTypedCellFirst) {
    auto w = Opened();
    TypeInto(w.get(), "Buy Rate", "10");
    ASSERT_NE(Editor(w->grdDetail), nullptr);
    Choose(w.get(), "mnuView", "tViewBySection"); // a command that does nothing else
    EXPECT_EQ(w->model.ChangeMask, std::vector<qint32>{1});
    EXPECT_EQ(w->grdDetail->CellText(0, detailcol::NetTotal), "77.25");
    EXPECT_EQ(Editor(w->grdDetail), nullptr);

    // A refused entry keeps the old value and says why.
    ui::ScriptedAnswers answers;
    answers.Expect("Invalid Entry", ui::vbOK);
    TypeInto(w.get(), "Discount%", "abc");
    Key(Editor(w->grdDetail), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(w->model.ChangeMask, std::vector<qint32>{1});
}

// A tool pressed while the typed cell is refused runs nothing: the user stays at the cell, the window open.
TEST_F(ResAnalysisWindow, AToolClickOnARefusedCellRunsNothing) {
    auto w = Opened();
    ui::ScriptedAnswers answers;
    answers.Expect("Invalid Entry", ui::vbOK);
    TypeInto(w.get(), "Buy Rate", "abc");
    ASSERT_NE(Editor(w->grdDetail), nullptr);
    Press(w.get(), "tExit");
    QApplication::processEvents();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grdDetail->CellText(0, detailcol::BuyRate), "8.00");
    EXPECT_EQ(w->model.ChangeMask, std::vector<qint32>{0});
    // Taken, the same tool runs.
    TypeInto(w.get(), "Buy Rate", "10");
    Press(w.get(), "tExit");
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
}

// Labourer bought at 18.50 on 1,000 nr and at 19.00 on another 1,000: two rows, each its quantity at its
// rate, which with the sand add up to the summary's total: the status line says nothing of the rows (only
// that this bill's items were never priced).
TEST_F(ResAnalysisWindow, EachPriceShowsOnARowOfItsOwn) {
    for (const double rate : {18.5, 19.0}) {
        Line labourer;
        labourer.resId = 2, labourer.description = "Labourer", labourer.req = 1, labourer.buyRate = rate;
        labourer.supply = 1;
        ResourceLine(bill.conData(), Item(bill.conData(), "1000"), labourer);
    }
    ASSERT_EQ(SetupTempRates(), 0);
    auto w = Opened();
    grid::Grid* g = w->grdDetail;
    QStringList rows;
    for (int r = 0; r < 3; ++r)
        rows << QStringList({g->CellText(r, detailcol::Description), g->CellText(r, detailcol::BuyQty),
                             g->CellText(r, detailcol::BuyRate), g->CellText(r, detailcol::NetTotal)})
                    .join(' ');
    EXPECT_EQ(rows, QStringList({"Labourer 1000.00 18.50 18500.00", "Labourer 1000.00 19.00 19000.00",
                                 "Sand 15.45 8.00 61.80"}));
    EXPECT_EQ(w->grdSummary->CellText(w->grdSummary->ApproxCount(), 1), "37561.80");
    EXPECT_TRUE(
        w->StatusBar1->currentMessage().startsWith("The analysis totals 37,561.80 where the bill's rates"))
        << w->StatusBar1->currentMessage().toStdString();
}

TEST_F(ResAnalysisWindow, ABuyRateTypedWithTheOtherDecimalSeparatorIsTaken) {
    auto w = Opened();
    TypeInto(w.get(), "Buy Rate", "12,5");
    Key(Editor(w->grdDetail), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->model.ChangeMask, std::vector<qint32>{1});
    EXPECT_TRUE(w->grdDetail->CellText(0, detailcol::BuyRate).startsWith("12.5"))
        << w->grdDetail->CellText(0, detailcol::BuyRate).toStdString();
}

// A line stored with a waste of 1e300 (an older file): the grids say its money is past what a bill can hold,
// in words, where they once showed "n.n0".
TEST_F(ResAnalysisWindow, MoneyPastTheLimitIsShownInWords) {
    Line grit;
    grit.resId = 2, grit.description = "Grit", grit.req = 1, grit.buyRate = 1, grit.supply = 1,
    grit.waste = 1e300;
    ResourceLine(bill.conData(), Item(bill.conData(), "1"), grit);
    ASSERT_EQ(SetupTempRates(), 0);
    auto w = Opened();
    const QString limit = "more than 92,233,720,368,547,758.07";
    EXPECT_EQ(w->grdDetail->CellText(0, detailcol::Description), "Grit");
    EXPECT_EQ(w->grdDetail->CellText(0, detailcol::NetTotal), limit);
    EXPECT_EQ(w->grdDetail->CellText(1, detailcol::NetTotal), "61.80"); // the sand, as before
    grid::Grid* g = w->grdSummary;
    for (int row = 1; row <= 2; ++row) // the one category and the totals
        for (const int col : {1, 4})
            EXPECT_EQ(g->CellText(row, col), limit) << row << "," << col;
    EXPECT_EQ(g->CellText(1, 2), "");
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(w->grdContractValue->CellText(row, 1), limit) << row;
    // Nor is it written out: the window says the workbook was not made.
    ui::ScriptedAnswers answers;
    answers.Expect("The resource detail workbook was not made: ", ui::vbOK);
    Choose(w.get(), "mnuReports", "tDetail");
    EXPECT_EQ(answers.Remaining(), 0);
}

// Past 10^14 the window's net total is the bill's to the penny, in either notation: 3 x 40,000,000,000,000.43
// beside the sand's 61.80.
TEST_F(ResAnalysisWindow, TheNetTotalPastTenToTheFourteenIsShownToThePenny) {
    Line big;
    big.resId = 2, big.description = "Crane", big.req = 1, big.buyRate = 40000000000000.43, big.supply = 1;
    ResourceLine(bill.conData(), Item(bill.conData(), "3"), big);
    ASSERT_EQ(SetupTempRates(), 0);
    for (const auto& [decimal, group, net] :
         {std::tuple{'.', ',', "120000000000063.09"}, std::tuple{',', '.', "120000000000063,09"}}) {
        vb::SetNumberSeparators(QChar(decimal), QChar(group));
        auto w = Opened();
        EXPECT_EQ(w->grdContractValue->CellText(1, 1), QString(net)) << decimal;
        EXPECT_EQ(w->grdSummary->CellText(w->grdSummary->ApproxCount(), 1), QString(net)) << decimal;
    }
}

// 134 at 1.00 with 2.5 % waste: the grid shows the waste the line stores, and an adjustment typed in the grid
// buys from it (134 × 1.025 × 1.01).
TEST_F(ResAnalysisWindow, TheWasteShownAndTheQuantityToBuyAreTheLinesOwn) {
    Line grit;
    grit.resId = 2, grit.description = "Grit", grit.req = 1, grit.buyRate = 1, grit.supply = 1,
    grit.waste = 2.5;
    ResourceLine(bill.conData(), Item(bill.conData(), "134"), grit);
    ASSERT_EQ(SetupTempRates(), 0);
    auto w = Opened();
    grid::Grid* g = w->grdDetail;
    auto shown = [&] {
        return QStringList({g->CellText(0, detailcol::Description), g->CellText(0, detailcol::Waste),
                            g->CellText(0, detailcol::BuyQty), g->CellText(0, detailcol::NetTotal)})
            .join(' ');
    };
    // 134 at 1.00 with the line's 2.5 % waste: the row is its quantity at its rate.
    EXPECT_EQ(shown(), "Grit 2.50 137.35 137.35");
    for (const auto& [adjust, buy] : {std::pair{"1", "138.72"}, std::pair{"0", "137.35"}}) {
        TypeInto(w.get(), "Adjust (%)", adjust);
        Key(Editor(g), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(g->CellText(0, detailcol::BuyQty), buy) << adjust;
        EXPECT_EQ(g->CellText(0, detailcol::Waste), "2.50") << adjust;
    }
}

TEST_F(ResAnalysisWindow, LockedColumnsRefuseTyping) {
    auto w = Opened();
    for (const char* caption :
         {"Required Quantity", "Buy Qty", "Supply Quantity", "Waste%", "Item Rate", "Net Total"}) {
        TypeInto(w.get(), caption, "7");
        EXPECT_EQ(Editor(w->grdDetail), nullptr) << caption;
        EXPECT_TRUE(w->grdDetail->Columns(caption)->Locked()) << caption;
    }
    EXPECT_EQ(w->grdDetail->CellText(0, detailcol::NetTotal), "61.80");
    EXPECT_EQ(w->model.ChangeMask, std::vector<qint32>{0});
}

TEST_F(ResAnalysisWindow, UpdateResLibAsksAndExitWritesTheEditsBack) {
    auto w = Opened();
    TypeInto(w.get(), "Buy Rate", "10");
    {
        // Cancelling the library's dialog writes nothing and says nothing.
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(std::nullopt, "Dunvary Resource Library (*.dvr)|*.dvr|All Files (*.*)|*.*");
        Choose(w.get(), "mnuFile", "tUpdateRlib");
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(w->model.ChangeMask, std::vector<qint32>{1});
    Press(w.get(), "tExit");
    EXPECT_EQ(w->StatusBar1->currentMessage(), "");
    // 1.5 at 10 per 2 on each item, the second with 10 % waste.
    EXPECT_EQ(resfx::Rows(bill.conData(), "SELECT DISTINCT BuyRate FROM tblRates"), QStringList({"10"}));
    EXPECT_EQ(resfx::Rows(bill.conData(), "SELECT [Net Rate] FROM tblMainData ORDER BY ItemID"),
              QStringList({"7.50", "8.25", "7.50"}));
}

TEST_F(ResAnalysisWindow, SummaryDrillsDownAndTakesATypedPercentage) {
    auto w = Opened();
    grid::Grid* g = w->grdSummary;
    EXPECT_EQ(g->Columns(0)->Caption(), "Description");
    EXPECT_EQ(g->CellText(1, 1), "61.80");
    EXPECT_EQ(g->CellText(2, 0), "Totals");
    EXPECT_EQ(w->grdContractValue->CellText(4, 0), "Tax at 20%");
    g->SetBookmark(1);
    emit g->DblClick();
    EXPECT_EQ(w->model.intSummaryLevel, 2);
    EXPECT_EQ(g->CellText(1, 0), "Gen");
    Press(w.get(), "tUp");
    EXPECT_EQ(g->CellText(2, 0), "Totals");

    const auto typePoc = [g](const QString& text) {
        g->SetBookmark(1);
        g->SetCol(g->Columns("POC")->Index());
        g->setFocus();
        for (const QChar ch : text) {
            QWidget* target = Editor(g) ? static_cast<QWidget*>(Editor(g)) : g;
            Key(target, ch.unicode(), QString(ch));
        }
        Key(Editor(g), Qt::Key_Return);
        QApplication::processEvents();
    };
    // POC typed into the Mat row: 10 % on every line of the category, the list and its totals rebuilt.
    typePoc("10");
    EXPECT_EQ(w->StatusBar1->currentMessage(), "Update pending");
    EXPECT_EQ(resfx::Rows(bill.conData(), "SELECT DISTINCT Profits FROM tblRates"), QStringList({"10"}));
    EXPECT_EQ(g->CellText(1, 2), "10.00");
    EXPECT_EQ(g->CellText(1, 4), "67.98");
    EXPECT_EQ(g->CellText(2, 4), "67.98");
    EXPECT_EQ(w->grdContractValue->CellText(3, 1), "67.98");

    // One level down the contract value follows the edit too.
    emit g->DblClick();
    ASSERT_EQ(w->model.intSummaryLevel, 2);
    typePoc("50");
    EXPECT_EQ(g->CellText(1, 4), "92.70");
    EXPECT_EQ(w->grdContractValue->CellText(2, 1), "30.90");
    EXPECT_EQ(w->grdContractValue->CellText(3, 1), "92.70");
    Press(w.get(), "tUp");
    EXPECT_EQ(g->CellText(2, 4), "92.70");
}

// Every way out with a Buy Rate typed and not entered, the bill free or held by another program: the analysis
// is written back whole, or kept with the window open (said, for another try), or given up by Esc then;
// nothing goes through the error box.
TEST_F(ResAnalysisWindow, EveryWayOutWritesTheEditsBackWholeOrKeepsThemOrGivesThemUp) {
    const QString rates = "SELECT DISTINCT BuyRate FROM tblRates";
    enum class Then { Nothing, X, Esc };
    const struct {
        const char* name;
        const char* typed;
        bool held;
        const char* said; // what X says, or nullptr
        Then then;        // with the window kept (the hold ended): the next way out
        bool written;     // the typed rate is in the bill in the end
    } cases[] = {
        {"X, the rate still typed", "10", false, nullptr, Then::Nothing, true},
        // Said once, in the status line naming the file, with its choices: no box before it.
        {"X on a held bill, then X again", "11", true, nullptr, Then::X, true},
        {"X on a held bill, then Esc", "12", true, nullptr, Then::Esc, false},
        // The refusal puts the stored rate back in the cell: nothing typed is left to keep, so X closes.
        {"X with a rate that is no number", "abc", false, "Invalid Entry", Then::Nothing, false},
    };
    const QString path = dir.file("job.dvp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetupTempRates(), 0);
        const QStringList before = resfx::Rows(bill.conData(), rates);
        auto w = Opened();
        TypeInto(w.get(), "Buy Rate", c.typed);
        ASSERT_NE(Editor(w->grdDetail), nullptr);
        auto other = c.held ? std::make_unique<testsupport::OtherWriter>(path) : nullptr;
        ui::ScriptedAnswers answers;
        if (c.said) answers.Expect(c.said, ui::vbOK);
        const bool closed = w->close();
        EXPECT_EQ(closed, c.then == Then::Nothing);
        EXPECT_EQ(answers.Remaining(), 0);
        for (const ui::AskedQuestion& q : answers.Log())
            EXPECT_FALSE(q.prompt.contains("Error number") || q.prompt.contains("Quit?"))
                << q.prompt.toStdString();
        if (other) {
            // Shown whole, the Esc it offers too, however narrow the window.
            for (int width : {w->width(), 500}) {
                w->resize(width, w->height());
                QApplication::processEvents();
                const QLabel* said = w->lblSaid;
                EXPECT_TRUE(said->isVisible());
                EXPECT_TRUE(said->text().startsWith("The resource analysis was not saved: the bill " + path +
                                                    " refused "))
                    << said->text().toStdString();
                EXPECT_TRUE(said->text().endsWith("Try again, or press Esc to undo it."));
                EXPECT_GE(said->height(), said->heightForWidth(said->width())) << width;
                EXPECT_LE(said->geometry().right(), w->StatusBar1->width()) << width;
            }
            EXPECT_EQ(resfx::Rows(bill.conData(), rates), before);
            ASSERT_TRUE(other->Commit());
            resfx::Exec(bill.conData(), "DROP TABLE other_writer"); // its mark, for the next case
        }
        if (c.then == Then::X) {
            EXPECT_TRUE(w->close());
        }
        if (c.then == Then::Esc) {
            // Esc in a cell still refused undoes the cell; after a refused write-back it gives the edits up.
            QWidget* editor = Editor(w->grdDetail);
            Key(editor ? editor : static_cast<QWidget*>(w->grdDetail), Qt::Key_Escape);
            if (w->isVisible()) {
                EXPECT_TRUE(w->close());
            }
        }
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(resfx::Rows(bill.conData(), rates), c.written ? QStringList({c.typed}) : before);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

} // namespace
