// The dimension window over a real bill window: its two views, its tools, the bill's row changes and the
// unload; and the registry of the windows.
#include "../bill/BillWindowFixture.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "measure/DimensionPaper.h"
#include "measure/frmAndOn.h"
#include "measure/frmAndOnSidecast.h"
#include "measure/frmConstant.h"
#include "measure/frmDimensions.h"
#include "measure/frmSideCast.h"
#include "measure/frmSteel.h"
#include "platform/grid/PendingEdit.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include "OtherWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>
#include <sqlite3.h>

using billfx::BillWindowTest;

namespace {

// A press and release of `button` over the cell (row, col) of `grid`, as the mouse gives them.
void ClickCell(QAbstractItemView* grid, int row, int col, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, grid->viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
}

TEST(DimensionsLayoutTest, GridsFollowTheWindowAndStayWhenTooLow) {
    const DimensionsLayout l = LayoutDimensions(12000, 9000);
    EXPECT_EQ(l.gridWidth, 11400);
    EXPECT_EQ(l.gridHeight, 6250);
    EXPECT_EQ(l.sheetWidth, 11400);
    EXPECT_EQ(l.sheetHeight, 6750);
    EXPECT_EQ(l.descWidth, 11400);
    const DimensionsLayout low = LayoutDimensions(4000, 2000); // 0.95 × 2000 − 2300 < 0
    EXPECT_EQ(low.gridHeight, 0);
    EXPECT_EQ(low.sheetHeight, 100);
}

TEST(cDimsTest, KeysPositionsAndDuplicates) {
    cDims dims;
    EXPECT_EQ(dims.NewKey(), "00001ID");
    EXPECT_EQ(dims.NewKey(), "00002ID");
    int err = 0;
    frmDimensions* a = dims.Add("C:/Jobs/A.dvp", &err);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ID, "C:/Jobs/A.dvp");
    EXPECT_FALSE(a->Loaded());
    EXPECT_EQ(dims.Add("c:/jobs/a.dvp", &err), nullptr);
    EXPECT_EQ(err, kErrDuplicateKey);
    EXPECT_EQ(dims.Item("C:/JOBS/A.DVP"), a);
    EXPECT_EQ(dims.Item(1), a);
    EXPECT_EQ(dims.Item(2, &err), nullptr);
    EXPECT_EQ(err, kErrSubscript);
    EXPECT_EQ(dims.Remove("B.dvp"), kErrInvalidCall);
    EXPECT_EQ(dims.Remove("C:/Jobs/A.dvp"), 0);
    EXPECT_EQ(dims.Count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DimensionWindowTest : public BillWindowTest {
protected:
    void SetUp() override {
        BillWindowTest::SetUp();
        bar->FindBand("barProject")->AddTool(bar->NextToolID(), "dimensions");
    }
    void TearDown() override {
        DimsChanged = false;
        BillWindowTest::TearDown();
    }

    // While `on`, the bill refuses every change to a dimension row, as a file held elsewhere does.
    static void RefuseRowWrites(frmBill2* w, bool on) {
        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(),
                               on ? "CREATE TRIGGER refuse BEFORE UPDATE ON tblCalculations BEGIN SELECT "
                                    "RAISE(ABORT, 'database is locked'); END"
                                  : "DROP TRIGGER refuse",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }

    // An item and its rows "OrderNo:A:B:C" (Times In 1).
    void Measured(const QString& code, const QString& units, const QStringList& rows) {
        Item(code, 2, "Item " + code, "", units, "");
        QStringList sql;
        for (const QString& r : rows) {
            const QStringList f = r.split(':');
            sql << QString(
                       "INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C) SELECT "
                       "ItemID, %1, '1', 1, %2, %3, %4 FROM tblMainData WHERE [Primary Code] = '%5'")
                       .arg(f[0], f[1], f[2], f[3], code);
        }
        Run(sql);
    }

    // Opens the bill on `code` and the dimension window on it, as the bill's Quantity double click does.
    frmDimensions* OpenOn(frmBill2* w, const QString& code) {
        GoTo(w, code);
        EXPECT_EQ(w->ShowDimensions(), 0);
        frmDimensions* d = static_cast<cDims*>(coldims.get())->Item(path);
        EXPECT_TRUE(d && d->Loaded());
        return d;
    }

    void GoTo(frmBill2* w, const QString& code) {
        const jet::RecordsetPtr rs = w->RsClone();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code));
        ASSERT_TRUE(w->grdBill->SetBookmark(rs->GetBookmark()));
    }

    QStringList OrderNos(const QString& code) {
        return Rows("SELECT c.OrderNo FROM tblCalculations c INNER JOIN tblMainData m ON c.ItemID = m.ItemID "
                    "WHERE m.[Primary Code] = '" +
                    code + "' ORDER BY c.OrderNo");
    }
    QStringList Column(const QString& code, const QString& field) {
        return Rows("SELECT c." + field +
                    " FROM tblCalculations c INNER JOIN tblMainData m ON c.ItemID = m.ItemID WHERE "
                    "m.[Primary Code] = '" +
                    code + "' ORDER BY c.OrderNo");
    }
    QString Quantity(const QString& code) {
        return Rows("SELECT Quantity FROM tblMainData WHERE [Primary Code] = '" + code + "'").value(0);
    }
    static void Press(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    // The grid's open cell editor: the one line edit of it that shows.
    static QLineEdit* VisibleEditor(QWidget* grid) {
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        return editor;
    }
    bool Ticked() { return bar->FindTool("barProject", "dimensions")->Checked(); }

    // Types `text` into column `col` of the column grid's current row through its editor, then Enter.
    static void TypeInGrid(frmDimensions* d, int col, const QString& text) {
        grid::Grid* g = d->TDBGridData;
        g->SetCol(col);
        ASSERT_TRUE(g->EditCurrentCell());
        QLineEdit* editor = VisibleEditor(g);
        ASSERT_TRUE(editor);
        editor->setText(text);
        d->Form_Paint(); // a repaint while typing leaves the editor open
        ASSERT_TRUE(g->EditActive());
        Press(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor hands its text over on the next turn of the loop
    }

    // Makes the row of that OrderNo current in the column grid.
    static void CurrentRow(frmDimensions* d, double orderNo) {
        const jet::RecordsetPtr rs = d->sheet.cCalcs;
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("OrderNo", orderNo) && !rs->Eof());
        ASSERT_TRUE(d->TDBGridData->SetBookmark(rs->GetBookmark()));
    }
};

TEST_F(DimensionWindowTest, InsertTakesTheMeanOfTheNeighboursInBothViews) {
    Measured("A.10", "m3", {"2:1:1:1", "6:1:1:1", "7:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    ASSERT_FALSE(d->TDBGridData->isHidden());
    const QStringList before = OrderNos("A.10");
    auto undo = [&] {
        Run({"DELETE FROM tblCalculations WHERE OrderNo NOT IN (2, 6, 7)"});
        d->LoadData();
    };
    const struct {
        double row;
        const char* stored;
    } columnCases[] = {{2, "1"}, {7, "6.5"}};
    for (const auto& c : columnCases) {
        CurrentRow(d, c.row);
        d->ActiveBar21_ToolClick("tInsert");
        EXPECT_TRUE(OrderNos("A.10").contains(c.stored)) << c.row;
        EXPECT_EQ(OrderNos("A.10").size(), 4);
        EXPECT_EQ(d->sheet.cCalcs->Value("OrderNo").toString(), c.stored); // the new row is current
        undo();
    }

    d->ActiveBar21_ToolClick("tToggle");
    ASSERT_TRUE(d->TDBGridData->isHidden());
    ASSERT_FALSE(d->TDBGrid1->isHidden());
    // m3: four lines a row (A, B, C, product); the third row's lines are 8 to 11.
    for (int line = 8; line <= 11; ++line) {
        d->SetSheetCell(line, kPaperTimesIn);
        d->ActiveBar21_ToolClick("tInsert");
        EXPECT_TRUE(OrderNos("A.10").contains("6.5")) << line;
        undo();
    }
    const int last = d->sheet.Sheet()->UpperBound(1);
    d->SetSheetCell(last, kPaperTimesIn); // the grand total
    d->ActiveBar21_ToolClick("tInsert");
    EXPECT_EQ(OrderNos("A.10"), before);
}

TEST_F(DimensionWindowTest, ToggleStoresTheSheetAndRebuildsAtTheStoredPlace) {
    Measured("A.10", "m3", {"1:2:1:1"});
    frmBill2* w = OpenWindow();
    EXPECT_EQ(Option("dimstyle"), "<none>");
    frmDimensions* d = OpenOn(w, "A.10");
    EXPECT_FALSE(d->TDBGridData->isHidden());
    EXPECT_TRUE(d->TDBGrid1->isHidden());
    SaveSetting("frmDimensions", "Left", "1500");
    SaveSetting("frmDimensions", "Top", "900");
    d->move(0, 0);
    d->ActiveBar21_ToolClick("tToggle");
    EXPECT_EQ(Option("dimstyle"), "DimSheet");
    EXPECT_TRUE(d->TDBGridData->isHidden());
    EXPECT_FALSE(d->TDBGrid1->isHidden());
    EXPECT_EQ(d->pos(), QPoint(vb::TwipsToPixels(1500), vb::TwipsToPixels(900)));
    const QSize size = d->size();
    EXPECT_TRUE(!d->TDBGrid1->size().isEmpty() && !d->fraDesc->size().isEmpty())
        << "a rebuild at the same size";
    EXPECT_EQ(d->size(), size);
    for (const char* hidden : {"Row Identifier", "Type Identifier", "Value"})
        EXPECT_FALSE(d->TDBGrid1->Columns(hidden)->Visible()) << hidden;
    d->ActiveBar21_ToolClick("tToggle");
    EXPECT_EQ(Option("dimstyle"), "Grid");
    EXPECT_FALSE(d->TDBGridData->isHidden());
}

TEST_F(DimensionWindowTest, ToggleKeepsTheItemTheBillMovedToAndAddsToIt) {
    Measured("A.10", "m3", {"1:2:1:1"});
    Measured("A.20", "m3", {"1:3:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    GoTo(w, "A.20"); // the sheet follows the bill
    d->ActiveBar21_ToolClick("tToggle");
    EXPECT_EQ(d->windowTitle(), "Dimension Editor for A.20");
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A.20") << "the bill stays where the user put it";
    d->ActiveBar21_ToolClick("tAdd");
    EXPECT_EQ(OrderNos("A.10"), QStringList({"1"}));
    EXPECT_EQ(OrderNos("A.20"), QStringList({"1", "2"}));
}

TEST_F(DimensionWindowTest, AStoredViewOtherThanGridShowsTheSheet) {
    Measured("A.10", "m3", {"1:2:1:1"});
    SetOption("dimstyle", "grid");
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    EXPECT_TRUE(d->TDBGridData->isHidden());
    EXPECT_FALSE(d->TDBGrid1->isHidden());
    EXPECT_GT(d->TDBGrid1->ApproxCount(), 0);
}

TEST_F(DimensionWindowTest, TheUnitsDimensionsSetUnusedColumnsToOneWhenTheWindowLoads) {
    Measured("A.10", "m2", {"1:2:3:5", "2:4:5:5"});
    Measured("A.20", "m", {"1:2:3:5"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    EXPECT_EQ(Column("A.10", "C"), QStringList({"1", "1"}));
    EXPECT_EQ(Column("A.10", "B"), QStringList({"3", "5"}));
    EXPECT_FALSE(d->TDBGridData->Columns("C")->Visible());
    EXPECT_TRUE(d->TDBGridData->Columns("B")->Visible());
    d->Unload();
    OpenOn(w, "A.20");
    EXPECT_EQ(Column("A.20", "B") + Column("A.20", "C"), QStringList({"1", "1"}));
    EXPECT_FALSE(d->TDBGridData->Columns("B")->Visible());
}

TEST_F(DimensionWindowTest, TonnesShowThreeDecimalsInAAndTotalAfterActivation) {
    Measured("A.10", "T", {"1:2:1:1"});
    Measured("A.20", "m3", {"1:2:1:1"});
    frmBill2* w = OpenWindow();
    const struct {
        const char* code;
        const char* a;
        const char* b;
        const char* total;
    } cases[] = {{"A.10", "###,###,###.000", "###,###,###.00", "###,###,###.000"},
                 {"A.20", "###,###,###.00", "###,###,###.00", "###,###,###.00"}};
    for (const auto& c : cases) {
        frmDimensions* d = OpenOn(w, c.code);
        d->Form_Activate();
        EXPECT_EQ(d->TDBGridData->Columns("A")->NumberFormat(), c.a) << c.code;
        EXPECT_EQ(d->TDBGridData->Columns("B")->NumberFormat(), c.b) << c.code;
        EXPECT_EQ(d->TDBGridData->Columns("Total")->NumberFormat(), c.total) << c.code;
        EXPECT_EQ(d->TDBGridData->Columns("Total")->Alignment(), grid::AlignRight);
        EXPECT_EQ(d->TDBGrid1->Columns("Squared")->NumberFormat(), "###,###,###.000");
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        d->Unload();
    }
}

TEST_F(DimensionWindowTest, TheWindowFollowsTheBillAndWritesBackWhenItCloses) {
    Measured("A.10", "m", {"1:2:1:1"});
    Measured("A.20", "m", {"1:3:1:1"});
    Item("A.30", 1, "Heading");
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    EXPECT_TRUE(Ticked());
    EXPECT_EQ(d->windowTitle(), "Dimension Editor for A.10");

    // A row of A.10 changed in the window, then the bill moves on: A.10 gets its total.
    d->sheet.cCalcs->MoveFirst();
    d->sheet.cCalcs->SetValue("A", 7);
    d->sheet.UpdateColumn(kDimA);
    Press(w->grdBill, Qt::Key_Down); // as the user moves: A.10 is left, then A.20 shown
    EXPECT_EQ(Quantity("A.10"), "7");
    EXPECT_EQ(d->windowTitle(), "Dimension Editor for A.20");
    EXPECT_FALSE(d->sheet.blnProcessing);

    Press(w->grdBill, Qt::Key_Down); // a heading: the sheet stays on A.20
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A.30");
    EXPECT_EQ(d->windowTitle(), "Dimension Editor for A.20");
    Press(w->grdBill, Qt::Key_Up);

    d->sheet.cCalcs->MoveFirst();
    d->sheet.cCalcs->SetValue("A", 4);
    d->sheet.UpdateColumn(kDimA);
    d->ActiveBar21_ToolClick("tClose");
    EXPECT_FALSE(d->Loaded());
    EXPECT_FALSE(Ticked());
    EXPECT_EQ(Quantity("A.20"), "4");
    EXPECT_EQ(Option("dimstyle"), "Grid");
    EXPECT_FALSE(GetSetting("frmDimensions", "Width").isEmpty());
    QFile layouts(GridLayoutFile());
    ASSERT_TRUE(layouts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(layouts.readAll().contains("frmDimensions-TDBGridData"));
}

// A quantity the bill refuses (money past what a bill can hold) keeps the sheet open with its rows, by the
// Close tool and by the X, said each time; with the rows put right, Close writes it and closes.
TEST_F(DimensionWindowTest, CloseKeepsTheSheetOpenWhileTheBillRefusesItsQuantity) {
    Measured("A.10", "m3", {"1:10:1:1"});
    Run({"UPDATE tblMainData SET [Net Rate] = '96.00', NetRateVal = 96, Quantity = '10', "
         "[Actual Quantity] = '10' WHERE [Primary Code] = 'A.10'"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->sheet.cCalcs->MoveFirst();
    for (int column : {kDimA, kDimB}) {
        d->sheet.cCalcs->SetValue(column == kDimA ? "A" : "B", 99999999999999.0);
        d->sheet.UpdateColumn(column);
    }
    {
        ui::ScriptedAnswers answers;
        answers.Expect("was not kept", ui::vbOK);
        answers.Expect("was not kept", ui::vbOK);
        d->ActiveBar21_ToolClick("tClose");
        EXPECT_TRUE(d->Loaded());
        EXPECT_FALSE(d->close());
        EXPECT_TRUE(d->Loaded());
        EXPECT_TRUE(Ticked());
        ASSERT_EQ(answers.Log().size(), 2);
        EXPECT_TRUE(
            answers.Log()[0].prompt.startsWith("The quantity its dimensions total for item A.10 was not "
                                               "kept"));
        EXPECT_EQ(Quantity("A.10"), "10");
    }
    d->sheet.cCalcs->MoveFirst();
    d->sheet.cCalcs->SetValue("A", 7);
    d->sheet.cCalcs->SetValue("B", 1);
    d->sheet.UpdateColumn(kDimB);
    d->ActiveBar21_ToolClick("tClose");
    EXPECT_FALSE(d->Loaded());
    EXPECT_EQ(Quantity("A.10"), "7");
}

TEST_F(DimensionWindowTest, AddWhileBusyDoesNothing) {
    Measured("A.10", "m", {"1:2:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->sheet.blnProcessing = true;
    d->ActiveBar21_ToolClick("tAdd");
    EXPECT_EQ(OrderNos("A.10"), QStringList{"1"});
    d->sheet.blnProcessing = false;
    d->ActiveBar21_ToolClick("tAdd");
    EXPECT_EQ(OrderNos("A.10"), QStringList({"1", "2"}));
    EXPECT_EQ(d->sheet.cCalcs->Value("OrderNo").toString(), "2");
}

TEST_F(DimensionWindowTest, AddConstantFillsDownWhileTheWindowStandsLowered) {
    Measured("A.10", "m2", {"1:1:1:1", "2:1:1:1", "3:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    SetTopMost(d, -1);
    CurrentRow(d, 2);
    bool onTop = true, cEnabled = true, okEnabled = true;
    QTimer::singleShot(0, d, [&] {
        auto* dialog = qobject_cast<frmConstant*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        onTop = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        cEnabled = dialog->optColumn[3]->isEnabled();
        okEnabled = dialog->cmdOK->isEnabled();
        dialog->optColumn[1]->setChecked(true);
        dialog->txtValue->setText("3");
        dialog->cmdOK->click();
    });
    ui::ScriptedAnswers answers;
    answers.Expect("3 will be added to A below the current row. OK?", ui::vbYes);
    d->ActiveBar21_ToolClick("tConstant");
    EXPECT_FALSE(onTop);
    EXPECT_FALSE(cEnabled) << "the grid hides C for a unit of two dimensions";
    EXPECT_FALSE(okEnabled) << "no column chosen yet";
    EXPECT_EQ(Column("A.10", "A"), QStringList({"1", "3", "3"}));
    EXPECT_EQ(d->StatusPanel1->text(), "Item Total = 7.000");
    EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(DimensionWindowTest, TheSheetViewsConstantStartsOnlyFromALineTheUserChose) {
    Measured("A.10", "m2", {"1:1:1:1", "2:1:1:1", "3:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    CurrentRow(d, 3);
    d->ActiveBar21_ToolClick("tToggle");
    auto addConstant = [&] {
        QTimer::singleShot(0, d, [&] {
            auto* dialog = qobject_cast<frmConstant*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->optColumn[2]->setChecked(true);
            dialog->txtValue->setText("0.45");
            dialog->cmdOK->click();
            if (QApplication::activeModalWidget() == dialog) dialog->reject();
        });
        d->ActiveBar21_ToolClick("tConstant");
    };
    {
        // The sheet shows no current line: no row is the one "below the current row" means.
        ui::ScriptedAnswers answers;
        answers.Expect("There is no current dimension row", ui::vbOK);
        addConstant();
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(Column("A.10", "B"), QStringList({"1", "1", "1"}));
    // A line of the third row (its B line), put there by a click, names that row and the ones below it.
    ClickCell(d->TDBGrid1, 7, kPaperDims);
    ASSERT_EQ(d->SheetRow(), 7);
    ui::ScriptedAnswers answers;
    answers.Expect("0.45 will be added to B below the current row. OK?", ui::vbYes);
    addConstant();
    EXPECT_EQ(Column("A.10", "B"), QStringList({"1", "1", "0.45"}));
}

TEST_F(DimensionWindowTest, AndOnWritesToTheItemWhoseSheetIsOpenNeverAHeading) {
    Item("A", 1, "Heading", "", "", "");
    Measured("A.10", "m3", {"1:1:1:1"});
    Measured("A.20", "m3", {"1:2:3:4"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    GoTo(w, "A"); // a click on the heading: the sheet stays on A.10
    QString target;
    QTimer::singleShot(0, d, [&] {
        auto* dialog = qobject_cast<frmAndOn*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        target = dialog->lblInfo->text();
        const jet::RecordsetPtr items = dialog->TDBGrid1->DataSource()->Clone();
        ASSERT_TRUE(items->FindValue("Primary Code", "A.20"));
        ASSERT_TRUE(dialog->TDBGrid1->SetBookmark(items->GetBookmark()));
        dialog->cmdOK->click();
        dialog->cmdCancel->click();
    });
    ui::ScriptedAnswers answers;
    answers.Expect("Delete existing calculations?", ui::vbNo);
    d->ActiveBar21_ToolClick("tAndOn");
    EXPECT_EQ(target, "A.10");
    EXPECT_EQ(Column("A.10", "A"), QStringList({"1", "2"}));
    EXPECT_EQ(Column("A", "A"), QStringList()) << "the heading takes no row";
    EXPECT_EQ(d->sheet.LoadedItemId(),
              Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = 'A.10'").value(0).toInt());
    EXPECT_EQ(d->sheet.cCalcs->RecordCount(), 2) << "the sheet shows the rows anded on";
    EXPECT_EQ(Quantity("A.10"), "25") << "written back, as the bill is not on the item";
}

TEST_F(DimensionWindowTest, DimensionsTypedWithADecimalCommaAreStoredAsNumbers) {
    const vb::NumberSeparatorsScope german(QChar(','), QChar('.'));
    Measured("A.10", "m2", {"1:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    grid::Grid* g = d->TDBGridData;
    d->Form_Activate();
    ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimA, "12,5"));
    ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimB, "8,25"));
    EXPECT_EQ(Rows("SELECT A, B, TimesInVal * A * B * C FROM tblCalculations"),
              QStringList{"12.5|8.25|103.125"});
    EXPECT_EQ(g->Columns("Total")->CellText(g->GetBookmark()), "103,13");
    d->Unload();
    EXPECT_EQ(Quantity("A.10"), "103"); // whole square metres
}

TEST_F(DimensionWindowTest, NumbersTypedInEitherFormatAreNeverAThousandTimesOver) {
    const vb::NumberSeparatorsScope german(QChar(','), QChar('.'));
    Measured("A.10", "m3", {"1:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->Form_Activate();
    // A point before a lone 0 or after four digits is a decimal one; "1.500" is grouped as the locale
    // groups, and its Times In is stored so that the evaluator reads it alike.
    ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimTimesIn, "1.500"));
    ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimA, "0.125"));
    ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimB, "1234.567"));
    EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal, A, B FROM tblCalculations"),
              QStringList{"1500|1500|0.125|1234.567"});

    // The sheet view reads its cells alike.
    d->ActiveBar21_ToolClick("tToggle");
    grid::Grid* g = d->TDBGrid1;
    d->SetSheetCell(0, kPaperDims);
    ASSERT_TRUE(g->EditCurrentCell());
    QLineEdit* editor = VisibleEditor(g);
    ASSERT_TRUE(editor);
    editor->setText("0.375");
    Press(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Rows("SELECT TimesIn, A FROM tblCalculations"), QStringList{"1500|0.375"});
}

TEST_F(DimensionWindowTest, TheAndOnWindowCopiesFromTheItemPickedInItsList) {
    Measured("A.10", "m3", {"1:1:1:1"});
    Measured("A.20", "m3", {"1:2:3:4", "2:5:6:7"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    QString target, fromBefore, fromAfter;
    bool signAfterUntick = true, active = false;
    int listRows = 0;
    QTimer::singleShot(0, d, [&] {
        auto* dialog = qobject_cast<frmAndOn*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        active = AndOnActive;
        listRows =
            dialog->TDBGrid1->viewport()->height() / dialog->TDBGrid1->verticalHeader()->defaultSectionSize();
        target = dialog->lblInfo->text();
        fromBefore = dialog->lblFrom->text();
        dialog->chkChangeSign->setChecked(true);
        dialog->chkTimesIn->setChecked(false);
        signAfterUntick = dialog->chkChangeSign->isChecked();
        dialog->chkTimesIn->setChecked(true);
        // Found in a clone: moving the list's own recordset would move the list without a row change.
        const jet::RecordsetPtr items = dialog->TDBGrid1->DataSource()->Clone();
        ASSERT_TRUE(items->FindValue("Primary Code", "A.20"));
        ASSERT_TRUE(dialog->TDBGrid1->SetBookmark(items->GetBookmark()));
        fromAfter = dialog->lblFrom->text();
        dialog->optSource[4]->setChecked(false);
        dialog->optSource[10]->setChecked(true); // B: None
        dialog->chkLinkOriginal->setChecked(true);
        dialog->cmdOK->click();
        dialog->cmdCancel->click();
    });
    ui::ScriptedAnswers answers;
    answers.Expect("Delete existing calculations?", ui::vbNo);
    d->ActiveBar21_ToolClick("tAndOn");
    EXPECT_TRUE(active);
    EXPECT_FALSE(AndOnActive);
    EXPECT_GE(listRows, 6) << "the list of items has room to pick from";
    EXPECT_EQ(target, "A.10");
    EXPECT_EQ(fromBefore, "From");
    EXPECT_EQ(fromAfter, "A.20");
    EXPECT_FALSE(signAfterUntick);
    EXPECT_EQ(OrderNos("A.10"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column("A.10", "LinkType"), QStringList({"<null>", "AXCD", "AXCD"}));
    EXPECT_EQ(Column("A.20", "LinkType"), QStringList({"SXSS", "SXSS"}));
    EXPECT_EQ(d->sheet.cCalcs->RecordCount(), 3) << "the window shows the rows anded on";
    EXPECT_EQ(d->StatusPanel1->text(), "Item Total = 44.000"); // 1 + 2×4 + 5×7
}

TEST_F(DimensionWindowTest, TheSteelWindowPutsAFactorIntoTheCurrentRowAndCloses) {
    Measured("A.10", "t", {"1:1:1:1", "2:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    CurrentRow(d, 2);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Connection to steel library failed", ui::vbOK);
        d->ActiveBar21_ToolClick("tAndOnSteel");
        EXPECT_FALSE(SteelWindow()->Loaded());
    }
    ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/bin/steel01.dvl", ConfigFolder + "steel01.dvl"));
    QFile(ConfigFolder + "steel01.dvl").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    d->ActiveBar21_ToolClick("tAndOnSteel");
    frmSteel* steel = SteelWindow();
    ASSERT_TRUE(steel->Loaded());
    EXPECT_EQ(steel->windowTitle(), "Steel Constants");
    EXPECT_FALSE(bar->FindBand("barMain")->Visible());
    EXPECT_FALSE(steel->TDBGDlib->Columns(0)->Visible());
    const jet::RecordsetPtr rows = steel->TDBGDlib->DataSource();
    rows->MoveFirst();
    ASSERT_TRUE(rows->FindValue("PrimaryCode", "R10"));
    ASSERT_TRUE(steel->TDBGDlib->SetBookmark(rows->GetBookmark()));
    steel->ActiveBar21_ToolClick("tNew"); // does nothing
    steel->ActiveBar21_ToolClick("tAndOn");
    EXPECT_FALSE(steel->Loaded());
    EXPECT_TRUE(bar->FindBand("barMain")->Visible());
    EXPECT_EQ(Column("A.10", "TimesIn"), QStringList({"1", "0.617"}));
    EXPECT_EQ(Column("A.10", "Notes1").value(1), "Reinforcing bar 10 mm (kg/m)");
    EXPECT_EQ(d->StatusPanel1->text(), "Item Total = 1.617");
}

TEST_F(DimensionWindowTest, ClosingTheBillUnloadsAndReleasesTheWindow) {
    Measured("A.10", "m", {"1:2:1:1"});
    frmBill2* w = OpenWindow();
    QPointer<frmDimensions> d = OpenOn(w, "A.10");
    d->sheet.cCalcs->MoveFirst();
    d->sheet.cCalcs->SetValue("A", 9);
    d->sheet.UpdateColumn(kDimA);
    w->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(coldims->Count(), 0);
    EXPECT_FALSE(Ticked());
    EXPECT_EQ(Quantity("A.10"), "9");
}

TEST_F(DimensionWindowTest, TypedCellsAreWrittenEvaluatedAndTotalled) {
    Measured("A.10", "m3", {"1:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    grid::Grid* g = d->TDBGridData;
    auto type = [&](int col, const QString& text) { ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, col, text)); };
    d->Form_Activate();
    type(kDimTimesIn, "2*3");
    type(kDimA, "5");
    EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal, A FROM tblCalculations"), QStringList{"2*3|6|5"});
    EXPECT_EQ(d->StatusPanel1->text(), "Item Total = 30.000");
    EXPECT_EQ(g->Columns("Total")->CellText(g->GetBookmark()), "30.00");
}

// A row the file refuses keeps the typed cell after the message; when the file takes it, moving to another
// cell (the next row, the next cell of the row to type there), writes and evaluates it as an edit never
// refused; Esc instead puts
// the stored value back.
TEST_F(DimensionWindowTest, ARefusedCellIsKeptAndWrittenWhenTheCursorMovesOn) {
    Measured("A.10", "m3", {"1:1:1:1", "2:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    grid::Grid* g = d->TDBGridData;
    d->Form_Activate();
    const auto refuse = [&](bool on) {
        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(),
                               on ? "CREATE TRIGGER refuse BEFORE UPDATE ON tblCalculations BEGIN SELECT "
                                    "RAISE(ABORT, 'database or disk is full'); END"
                                  : "DROP TRIGGER refuse",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    const struct {
        const char* then;
        const char* rows; // TimesIn|TimesInVal|A of the first row
        const char* total;
    } cases[] = {{"Esc", "1|1|1", "Item Total = 2.000"},
                 {"move", "2*3|6|1", "Item Total = 7.000"},
                 {"type", "2*3|6|5", "Item Total = 31.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.then);
        Run({"UPDATE tblCalculations SET TimesIn = '1', TimesInVal = 1, A = 1"});
        d->sheet.ShowRowsAgain();
        CurrentRow(d, 1);
        refuse(true);
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("The change was not saved: the file " + path + " could not be written: ", ui::vbOK);
        ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimTimesIn, "2*3"));
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_TRUE(s.Log().value(0).prompt.contains("disk is full"));
        EXPECT_EQ(g->Columns(kDimTimesIn)->Text(), "2*3");
        EXPECT_TRUE(g->DataChanged());
        EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal, A FROM tblCalculations ORDER BY OrderNo"),
                  QStringList({"1|1|1", "1|1|1"}));
        refuse(false);
        if (QString(c.then) == "Esc") Press(g, Qt::Key_Escape);
        if (QString(c.then) == "type") { // to the next cell of the row, as a person moves there
            Press(g, Qt::Key_Right);
            ASSERT_EQ(g->Col(), kDimA);
            ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimA, "5"));
        }
        Press(g, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(d->sheet.cCalcs->Value("OrderNo").toInt(), 2);
        EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal, A FROM tblCalculations ORDER BY OrderNo"),
                  QStringList({c.rows, "1|1|1"}));
        EXPECT_EQ(d->StatusPanel1->text(), c.total);
        EXPECT_EQ(s.Log().size(), 1);
    }
}

// Closing the window while a refused cell is held writes it again first (a cell still being typed is handed
// over): refused (said once), the window stays open with the cell as typed; once the file takes it, the close
// writes it and the item's quantity; after Esc the close writes nothing.
TEST_F(DimensionWindowTest, CloseWritesAHeldCellOrStaysOpenWithIt) {
    Measured("A.10", "m3", {"1:1:1:1"});
    frmBill2* w = OpenWindow();
    const auto refuse = [&](bool on) { RefuseRowWrites(w, on); };
    const QString said = "The change was not saved: the file " + path + " could not be written: ";
    const struct {
        const char* way;   // the Close tool, the title bar's X, or File > Exit (every window's edit settled)
        const char* typed; // into A of the one row
        bool enter;        // the cell handed over by Enter before the close
        bool esc;          // Esc pressed before the close
        const char* a;     // A of the row afterwards
        const char* quantity;
    } cases[] = {{"tool", "4", true, false, "4", "4"}, {"x", "5", true, false, "5", "5"},
                 {"x", "6", true, true, "5", "5"},     {"tool", "7", false, false, "7", "7"},
                 {"exit", "8", true, false, "8", "8"}, {"exit", "9", false, false, "9", "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.esc ? " after Esc" : "") + (c.enter ? "" : " while typing"));
        const QStringList before = Column("A.10", "A");
        frmDimensions* d = OpenOn(w, "A.10");
        grid::Grid* g = d->TDBGridData;
        d->Form_Activate();
        CurrentRow(d, 1);
        const auto close = [&] {
            if (std::string(c.way) == "tool")
                d->ActiveBar21_ToolClick("tClose");
            else if (std::string(c.way) == "x")
                d->close();
            else if (grid::SettleAllEdits(grid::EditEnd::Exit)) // the exit goes on: the windows close
                d->ActiveBar21_ToolClick("tClose");
            QApplication::processEvents();
        };
        refuse(true);
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        if (c.enter) {
            s.Expect(said, ui::vbOK);
            ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimA, c.typed));
        } else {
            g->SetCol(kDimA);
            ASSERT_TRUE(g->EditCurrentCell());
            ASSERT_TRUE(VisibleEditor(g));
            VisibleEditor(g)->setText(c.typed);
        }
        s.Expect(said, ui::vbOK);
        close(); // still refused
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_TRUE(s.Log().last().prompt.contains("database is locked"))
            << s.Log().last().prompt.toStdString();
        EXPECT_TRUE(d->Loaded());
        EXPECT_EQ(g->Columns(kDimA)->Text(), QString(c.typed) + ".00");
        EXPECT_EQ(Column("A.10", "A"), before);

        refuse(false);
        if (c.esc) Press(g, Qt::Key_Escape);
        close();
        EXPECT_FALSE(d->Loaded());
        EXPECT_EQ(Column("A.10", "A"), QStringList({c.a}));
        EXPECT_EQ(Quantity("A.10"), c.quantity);
        EXPECT_EQ(s.Log().size(), c.enter ? 2 : 1);
    }
}

// Closing the bill takes its dimension window with it: a held cell is written then if the file takes it, and
// otherwise dropped with a message that offers no retry.
TEST_F(DimensionWindowTest, ClosingTheBillWritesAHeldCellOrSaysItWasNotSaved) {
    const QString said = "The change was not saved: the file %1 could not be written: ";
    for (const bool released : {true, false}) { // the refusing trigger stays in the file: last
        SCOPED_TRACE(released ? "released" : "still refused");
        const QString code = released ? "A.11" : "A.10";
        Measured(code, "m3", {"1:1:1:1"});
        frmBill2* w = OpenWindow();
        QPointer<frmDimensions> d = OpenOn(w, code);
        d->Form_Activate();
        CurrentRow(d, 1);
        ASSERT_NO_FATAL_FAILURE(RefuseRowWrites(w, true));
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect(said.arg(path), ui::vbOK);
        ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimA, "4"));
        const QString quantity = Quantity(code);
        if (!released) s.Expect(said.arg(path), ui::vbOK);
        if (released) {
            ASSERT_NO_FATAL_FAILURE(RefuseRowWrites(w, false));
        }
        w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());
        EXPECT_EQ(s.Remaining(), 0);
        ASSERT_EQ(s.Log().size(), released ? 1 : 2);
        if (!released) {
            EXPECT_FALSE(s.Log().last().prompt.contains("Move to another row"))
                << s.Log().last().prompt.toStdString();
        }
        EXPECT_EQ(Column(code, "A"), QStringList({released ? "4" : "1"}));
        EXPECT_EQ(Quantity(code), released ? QString("4") : quantity);
    }
}

TEST_F(DimensionWindowTest, CellsTypedOnTheSheetReachTheRow) {
    Measured("A.10", "m3", {"1:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->ActiveBar21_ToolClick("tToggle");
    grid::Grid* g = d->TDBGrid1;
    auto type = [&](int line, int col, const QString& text, bool finish = true) {
        d->SetSheetCell(line, col);
        ASSERT_TRUE(g->EditCurrentCell());
        QLineEdit* editor = VisibleEditor(g);
        ASSERT_TRUE(editor);
        editor->setText(text);
        if (!finish) return;
        Press(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    // m3: line 0 holds Times In and A, line 1 B.
    type(0, kPaperTimesIn, "2*3");
    type(0, kPaperDims, "5");
    type(1, kPaperDims, "4");
    EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal, A, B FROM tblCalculations"), QStringList{"2*3|6|5|4"});
    EXPECT_EQ(g->Columns("Squared")->CellText(3), "120.000");

    // A cell still being typed when the window closes counts in the quantity written back.
    type(0, kPaperTimesIn, "3", false);
    d->Unload();
    EXPECT_EQ(Rows("SELECT TimesIn FROM tblCalculations"), QStringList{"3"});
    EXPECT_EQ(Quantity("A.10"), "60");
}

TEST_F(DimensionWindowTest, TheColumnGridsKeysQuestionAndRightButton) {
    Measured("A.10", "m3", {"1:2:1:1", "4:3:1:1"});
    Run({"UPDATE tblCalculations SET LinkType = 'ABCD', Link = 7 WHERE OrderNo = 1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->show();
    d->Form_Activate();
    grid::Grid* g = d->TDBGridData;
    auto editor = [&] {
        QApplication::processEvents(); // the window watches a new editor from the next turn of the loop
        return VisibleEditor(g);
    };
    auto type = [&](int col, const QString& text, int key = Qt::Key_Return) {
        g->SetCol(col);
        ASSERT_TRUE(g->EditCurrentCell());
        QLineEdit* e = editor();
        ASSERT_TRUE(e);
        e->setText(text);
        Press(e, key);
        QApplication::processEvents();
    };
    {
        CurrentRow(d, 1);
        ui::ScriptedAnswers answers;
        answers.Expect("Do you want to break the link?", ui::vbYes);
        type(kDimA, "5");
    }
    EXPECT_EQ(Rows("SELECT LinkType, Link, A FROM tblCalculations WHERE OrderNo = 1"),
              QStringList{"XBCD|7|5"});

    // Tab ending a note on the last row: a new row, its Times In current.
    CurrentRow(d, 4);
    type(kDimNotes, "end wall", Qt::Key_Tab);
    EXPECT_EQ(OrderNos("A.10"), QStringList({"1", "4", "5"}));
    EXPECT_EQ(Column("A.10", "Notes1").value(1), "end wall");
    EXPECT_EQ(d->sheet.cCalcs->Value("OrderNo").toString(), "5");
    EXPECT_EQ(g->Col(), kDimTimesIn);
    EXPECT_FALSE(d->editing.blnToFirstColumn);

    g->SetCol(kDimA);
    Press(g, Qt::Key_F3);
    EXPECT_EQ(Column("A.10", "A").value(2), "3");

    // The right button over B of the new row (holding 1): pasted without a question.
    QGuiApplication::clipboard()->setText("2.5 m");
    ClickCell(g, 2, kDimB, Qt::RightButton);
    EXPECT_EQ(Column("A.10", "B").value(2), "2.5");
    EXPECT_EQ(d->StatusPanel1->text(), "Item Total = 15.500"); // 5 + 3 + 1×3×2.5
}

// Tab ending a note and F3 copying from the row above act only on a row the file has: a row it refuses stays
// current and held with what was typed, said once, and the key does nothing until the file takes the row.
TEST_F(DimensionWindowTest, TabInNotesAndF3WaitForARowTheFileRefuses) {
    Measured("A.10", "m3", {"1:2:1:1", "4:3:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->show();
    d->Form_Activate();
    grid::Grid* g = d->TDBGridData;
    const auto refuse = [&](bool on) { RefuseRowWrites(w, on); };
    const QString said = "The change was not saved: the file " + path + " could not be written: ";
    // A note typed on the first row and Tab in its editor.
    CurrentRow(d, 1);
    refuse(true);
    {
        ui::ScriptedAnswers answers;
        answers.Expect(said, ui::vbOK);
        g->SetCol(kDimNotes);
        ASSERT_TRUE(g->EditCurrentCell());
        QApplication::processEvents(); // the window watches a new editor from the next turn of the loop
        QLineEdit* editor = VisibleEditor(g);
        ASSERT_TRUE(editor);
        editor->setText("end wall");
        Press(editor, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(answers.Log().size(), 1);
        EXPECT_EQ(d->sheet.cCalcs->Value("OrderNo").toInt(), 1);
        EXPECT_TRUE(g->DataChanged());
        EXPECT_EQ(g->Columns(kDimNotes)->Text(), "end wall");
        // F3 on the second row's A after a refused A: nothing copied over what was typed.
        Press(g, Qt::Key_Escape);
        CurrentRow(d, 4);
        answers.Expect(said, ui::vbOK).Expect(said, ui::vbOK);
        ASSERT_NO_FATAL_FAILURE(TypeInGrid(d, kDimA, "9"));
        Press(g, Qt::Key_F3);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(g->Columns(kDimA)->Text(), "9.00");
        EXPECT_TRUE(g->DataChanged());
    }
    refuse(false);
    Press(g, Qt::Key_F3);
    EXPECT_EQ(Column("A.10", "A"), QStringList({"2", "2"}));
    EXPECT_NE(Column("A.10", "Notes1").value(0), "end wall") << "undone by Esc";
}

// A note refused on Tab stays held with its editor closed: Tab or Enter on the grid then tries the row again
// (refused, said once more and still held; taken, written before the next row is current), never dropping it.
TEST_F(DimensionWindowTest, TabOnTheGridRetriesARefusedNote) {
    Measured("A.10", "m3", {"1:2:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    d->show();
    d->Form_Activate();
    grid::Grid* g = d->TDBGridData;
    const auto refuse = [&](bool on) {
        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(),
                               on ? "CREATE TRIGGER refuse BEFORE UPDATE ON tblCalculations BEGIN SELECT "
                                    "RAISE(ABORT, 'database is locked'); END"
                                  : "DROP TRIGGER refuse",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    const QString said = "The change was not saved: the file " + path + " could not be written: ";
    CurrentRow(d, 1);
    refuse(true);
    for (const int key : {Qt::Key_Tab, Qt::Key_Return}) {
        ui::ScriptedAnswers answers;
        answers.Expect(said, ui::vbOK);
        if (!g->DataChanged()) {
            g->SetCol(kDimNotes);
            ASSERT_TRUE(g->EditCurrentCell());
            QApplication::processEvents();
            QLineEdit* editor = VisibleEditor(g);
            ASSERT_TRUE(editor);
            editor->setText("end wall");
            Press(editor, key);
        } else {
            Press(g, key);
        }
        QApplication::processEvents();
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Log().size(), 1);
        EXPECT_FALSE(g->EditActive());
        EXPECT_TRUE(g->DataChanged());
        EXPECT_EQ(d->sheet.cCalcs->Value("OrderNo").toInt(), 1);
        EXPECT_EQ(g->Columns(kDimNotes)->Text(), "end wall");
    }
    refuse(false);
    Press(g, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Column("A.10", "Notes1").value(0), "end wall");
    EXPECT_FALSE(g->DataChanged());
    EXPECT_NE(d->sheet.cCalcs->Value("OrderNo").toInt(), 1) << "the next row is current";
}

// The editor stays on top of the other windows: those opened over it are its own windows and stay on top
// too, so that the window manager keeps them above it (the side cast from the main window's tools as well).
TEST_F(DimensionWindowTest, WindowsOpenedOverTheEditorStayAboveIt) {
    Measured("A.10", "t", {"1:1:1:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    ASSERT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const auto above = [d](const QWidget* opened) {
        return opened && opened->parentWidget() == d && opened->isWindow() &&
               opened->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    bool sideCast = false, andOn = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSideCast*>(QApplication::activeModalWidget());
        sideCast = above(dialog);
        if (dialog) dialog->cmdClose->click();
    });
    ShowSideCastWindow(path);
    EXPECT_TRUE(sideCast);
    QTimer::singleShot(0, d, [&] {
        auto* dialog = qobject_cast<frmAndOn*>(QApplication::activeModalWidget());
        andOn = above(dialog);
        if (dialog) dialog->cmdCancel->click();
    });
    d->ActiveBar21_ToolClick("tAndOn");
    EXPECT_TRUE(andOn);
    ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/bin/steel01.dvl", ConfigFolder + "steel01.dvl"));
    QFile(ConfigFolder + "steel01.dvl").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    d->ActiveBar21_ToolClick("tAndOnSteel");
    ASSERT_TRUE(SteelWindow()->Loaded());
    EXPECT_TRUE(above(SteelWindow()));
    SteelWindow()->Unload();
    d->ActiveBar21_ToolClick("tClose");
    EXPECT_EQ(Quantity("A.10"), "") << "windows opened and left without a change write nothing back";
}

TEST_F(DimensionWindowTest, TheSideCastWindowAddsALineOnItsNewRowLine) {
    Measured("A.10", "m", {"1:2:1:1"});
    OpenWindow();
    int lines = -1;
    QString value;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSideCast*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        grid::Grid* names = dialog->TDBGCalcNames;
        grid::Grid* calcs = dialog->TDBGCalcs;
        EXPECT_EQ(names->CellText(0, 0), "New Calc");
        // A click on the new-row line of the lines adds a line "0".
        ClickCell(calcs, 0, 0);
        calcs->SetCol(0);
        ASSERT_TRUE(calcs->EditCurrentCell());
        QLineEdit* editor = VisibleEditor(calcs);
        ASSERT_TRUE(editor);
        editor->setText("4*5");
        Press(editor, Qt::Key_Return);
        QApplication::processEvents();
        lines = calcs->ApproxCount();
        value = names->CellText(0, 1);
        dialog->cmdClose->click();
    });
    ShowSideCastWindow(path);
    EXPECT_EQ(lines, 2) << "the line and the new-row line";
    EXPECT_EQ(value, "20");
    EXPECT_EQ(Rows("SELECT Calculation, Result FROM tblWasteCalcs"), QStringList{"4*5|20"});
}

// A line typed while another program holds the bill stays in its row, said in words: Update Bill does not run
// without it and Close keeps the window; once the bill is free, Close writes it whole.
TEST_F(DimensionWindowTest, ASideCastLineTheHeldBillRefusesStaysUntilWritten) {
    Measured("A.10", "m", {"1:2:1:1"});
    OpenWindow();
    Run({"INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Cover', 0)",
         "INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) SELECT ItemID, '0', 0 FROM tblWasteNames"});
    bool stayed = false;
    QStringList said;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSideCast*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        grid::Grid* calcs = dialog->TDBGCalcs;
        calcs->SetBookmark(0);
        calcs->SetCol(0);
        ASSERT_TRUE(calcs->EditCurrentCell());
        QLineEdit* editor = VisibleEditor(calcs);
        ASSERT_TRUE(editor);
        editor->setText("4*5");
        auto other = std::make_unique<testsupport::OtherWriter>(path);
        ASSERT_TRUE(other->Held());
        {
            ui::ScriptedAnswers answers;
            const QString refused = "The Calculation typed in side cast Cover was not saved: the bill " +
                                    path + " could not be written: another program is using the file.";
            answers.Expect(refused, ui::vbOK).Expect(refused, ui::vbOK).Expect(refused, ui::vbOK);
            Press(editor, Qt::Key_Return);
            QApplication::processEvents();
            dialog->cmdUpdateBill
                ->click(); // no "Sidecasts updated": the bill is not updated without the line
            dialog->cmdClose->click();
            QApplication::processEvents();
            stayed = dialog->isVisible();
            for (const auto& asked : answers.Log())
                said << asked.prompt;
            EXPECT_EQ(answers.Remaining(), 0);
        }
        EXPECT_EQ(calcs->Columns(0)->Text(), "4*5");
        other.reset();
        dialog->cmdClose->click();
    });
    ShowSideCastWindow(path);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(said.size(), 3);
    EXPECT_EQ(Rows("SELECT Calculation, Result FROM tblWasteCalcs"), QStringList{"4*5|20"});
    EXPECT_EQ(Rows("SELECT [Value] FROM tblWasteNames"), QStringList{"20"});
}

// A cell the held bill refuses, left by Tab or by a click on another row, is said once, not again by the
// move; the window's title-bar X is its Close, which keeps the window with the line (said), never its Esc; a
// new side cast refused is named as one, and Close writes it once the bill is free.
TEST_F(DimensionWindowTest, ASideCastCellLeftOrClosedOnAHeldBillIsSaidOnceAndKept) {
    Measured("A.10", "m", {"1:2:1:1"});
    OpenWindow();
    Run({"INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Cover', 0)",
         "INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) SELECT ItemID, '0', 0 FROM tblWasteNames",
         "INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) SELECT ItemID, '1', 1 FROM tblWasteNames"});
    QList<int> said;
    QStringList prompts;
    bool stayed = false;
    QString kept;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSideCast*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        grid::Grid* calcs = dialog->TDBGCalcs;
        auto other = std::make_unique<testsupport::OtherWriter>(path);
        ASSERT_TRUE(other->Held());
        const auto type = [&](grid::Grid* g, const QString& text, int key) {
            ui::ScriptedAnswers answers;
            answers.Expect("was not saved", ui::vbOK);
            g->SetCol(0);
            ASSERT_TRUE(g->EditCurrentCell());
            QLineEdit* editor = VisibleEditor(g);
            ASSERT_TRUE(editor);
            editor->setText(text);
            Press(editor, key);
            QApplication::processEvents();
            said << int(answers.Log().size());
            for (const auto& asked : answers.Log())
                prompts << asked.prompt;
        };
        calcs->SetBookmark(0);
        type(calcs, "4*5", Qt::Key_Tab);
        {
            // A click on the other line: the line is tried again once, and the cursor stays.
            ui::ScriptedAnswers answers;
            answers.Expect("was not saved", ui::vbOK);
            calcs->SetCol(0);
            ClickCell(calcs, 1, 0);
            said << int(answers.Log().size());
            EXPECT_EQ(calcs->GetBookmark(), 0);
            for (const auto& asked : answers.Log())
                prompts << asked.prompt;
        }
        {
            ui::ScriptedAnswers answers;
            answers.Expect("was not saved", ui::vbOK);
            dialog->close(); // the title-bar X
            QApplication::processEvents();
            said << int(answers.Log().size());
            stayed = dialog->isVisible();
            for (const auto& asked : answers.Log())
                prompts << asked.prompt;
        }
        kept = calcs->Columns(0)->Text();
        Press(calcs, Qt::Key_Escape); // the line undone: the side casts may be moved through again
        grid::Grid* names = dialog->TDBGCalcNames;
        names->SetBookmark(1); // the new-row line
        type(names, "Walls", Qt::Key_Return);
        other.reset();
        dialog->cmdClose->click();
    });
    ShowSideCastWindow(path);
    EXPECT_EQ(said, QList<int>({1, 1, 1, 1})) << prompts.join("\n").toStdString();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, "4*5");
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_TRUE(prompts.last().startsWith("The Description typed as a new side cast was not saved"))
        << prompts.last().toStdString();
    EXPECT_EQ(Rows("SELECT Calculation FROM tblWasteCalcs ORDER BY ItemID"), QStringList({"0", "1"}));
    EXPECT_EQ(Rows("SELECT Description FROM tblWasteNames ORDER BY Description"),
              QStringList({"Cover", "Walls"}));
}

// The first line of a side cast, typed while another program holds the bill: entering the new-row line adds
// nothing and says nothing; the line typed there, left by Tab or by the title-bar X, is said once in words
// and kept on screen with the window open; once the bill is free, the X writes it as the side cast's line.
TEST_F(DimensionWindowTest, AFirstSideCastLineTypedOnAHeldBillIsKeptSaidOnceThenWritten) {
    Measured("A.10", "m", {"1:2:1:1"});
    OpenWindow();
    Run({"INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Cover', NULL)"});
    QStringList prompts;
    QString kept;
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSideCast*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        grid::Grid* calcs = dialog->TDBGCalcs;
        auto other = std::make_unique<testsupport::OtherWriter>(path);
        ASSERT_TRUE(other->Held());
        const auto log = [&](const ui::ScriptedAnswers& answers) {
            for (const auto& asked : answers.Log())
                prompts << asked.prompt;
        };
        {
            ui::ScriptedAnswers none;
            calcs->SetBookmark(0); // the new-row line
            QApplication::processEvents();
            log(none);
        }
        {
            ui::ScriptedAnswers answers;
            answers.Expect("was not saved", ui::vbOK);
            calcs->SetCol(0);
            ASSERT_TRUE(calcs->EditCurrentCell());
            QLineEdit* editor = VisibleEditor(calcs);
            ASSERT_TRUE(editor);
            editor->setText("4*5");
            Press(editor, Qt::Key_Tab);
            QApplication::processEvents();
            log(answers);
        }
        {
            ui::ScriptedAnswers answers;
            answers.Expect("was not saved", ui::vbOK);
            dialog->close(); // the title-bar X
            QApplication::processEvents();
            stayed = dialog->isVisible();
            log(answers);
        }
        kept = calcs->Columns(0)->Text();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblWasteCalcs"), QStringList{"0"});
        other.reset();
        ui::ScriptedAnswers none;
        dialog->close();
        log(none);
    });
    ShowSideCastWindow(path);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, "4*5");
    ASSERT_EQ(prompts.size(), 2) << prompts.join("\n").toStdString();
    for (const QString& said : prompts)
        EXPECT_TRUE(said.startsWith("The Calculation typed in side cast Cover was not saved: the bill"))
            << said.toStdString();
    EXPECT_EQ(Rows("SELECT Calculation, Result FROM tblWasteCalcs"), QStringList{"4*5|20"});
    EXPECT_EQ(Rows("SELECT [Value] FROM tblWasteNames"), QStringList{"20"});
}

TEST_F(DimensionWindowTest, TheAndOnSidecastWindowPutsAValueIntoTheCurrentRow) {
    Measured("A.10", "m2", {"1:2:3:1"});
    frmBill2* w = OpenWindow();
    frmDimensions* d = OpenOn(w, "A.10");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("No Sidecast calculations have been set", ui::vbOK);
        d->ActiveBar21_ToolClick("tAndOnSidecast");
        EXPECT_FALSE(d->findChild<frmAndOnSidecast*>());
    }
    Run({"INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Cover', 4)"});
    d->ActiveBar21_ToolClick("tAndOnSidecast");
    auto* andOn = d->findChild<frmAndOnSidecast*>();
    ASSERT_TRUE(andOn);
    EXPECT_FALSE(andOn->optColumn[3]->isEnabled()) << "C is hidden for m2";
    EXPECT_TRUE(andOn->optColumn[2]->isEnabled());
    andOn->optColumn[2]->setChecked(true);
    andOn->cmdAndOn->click();
    EXPECT_EQ(Rows("SELECT B, LinkType, LinkCode, Notes1 FROM tblCalculations"),
              QStringList{"4|XOXX|Sidecast|Cover"});
    EXPECT_EQ(d->StatusPanel1->text(), "Item Total = 8.000");
    d->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d->findChild<frmAndOnSidecast*>());
}

} // namespace
