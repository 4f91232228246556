// The view and item commands on a real bill window, clicked through the command handler.
#include "BillCommandsFixture.h"
#include "DbTestSupport.h"
#include "ExcelImportFixture.h"

#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "rates/frmBuildRate.h"
#include "shell/BillViewCommands.h"
#include "shell/frmWarnings.h"
#include "tools/frmSort.h"
#include "transfer/frmCopyMessage.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <sqlite3.h>

namespace {

// The bill windows with the real build-up window.
struct BuildRateWindows : testsupport::BillDocumentWindows {
    QWidget* NewBuildRate(const BuildRateItem& item, bool& refused) override {
        return NewBuildRateWindow(item, nullptr, &refused);
    }
};

using billcmdfx::BillCommandsTest;
using billcmdfx::Std;

struct ViewCommandsTest : BillCommandsTest {
    frmBill2* w = nullptr;

    // A heading, a measured item and an item whose Units is Null, opened in the bill window.
    void OpenSeeded() {
        Item("A", 0, "Substructure", "", "", "");
        Item("A.10", 1, "Excavate", "5", "m3", "2");
        Item("A.20", 1, "Sundries", "", "", "", /*unitsNull=*/true);
        w = OpenBill();
    }
    void GoTo(const QString& code) {
        w->cData()->MoveFirst();
        ASSERT_TRUE(w->cData()->FindValue("Primary Code", code)) << code.toStdString();
    }
    QString Current(const char* field) { return w->cData()->Value(field).toString(); }
    bool Ticked(const char* band, const char* key) { return Tool(band, key)->Checked(); }
    // An empty price book with the columns the build-up window's browser lists, made the current one.
    void MakePriceBook() {
        PriceBookPath = dir.file("book.dvr");
        ASSERT_EQ(CreateJetDatabase(PriceBookPath), 0);
        Run({"CREATE TABLE tblResources ([ResID] LONG, [Cat1] TEXT(50), [Cat2] TEXT(50), [Cat3] TEXT(50), "
             "[Description] TEXT(50), [Units] TEXT(10), [SupplyCost] DOUBLE, [CostCode] TEXT(20), [Date] "
             "DATETIME)",
             "CREATE TABLE tblComposites ([ResID] COUNTER PRIMARY KEY, [Cat1] TEXT(50), [Cat2] TEXT(50), "
             "[Cat3] TEXT(50), [Description] TEXT(50), [Units] TEXT(10), [SupplyCost] DOUBLE, [CostCode] "
             "TEXT(20))"},
            PriceBookPath);
    }
    static QPointer<frmBuildRate> BuildRateWindow() {
        QPointer<frmBuildRate> window;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* rate = qobject_cast<frmBuildRate*>(top)) window = rate;
        return window;
    }
};

TEST_F(ViewCommandsTest, WithoutABillTheCommandsShowTheLookupError) {
    ui::ScriptedAnswers answers;
    for (const char* key : {"costplanenable", "calculatecostplan", "selectall", "deselect", "marked", "copy",
                            "fullscreen", "buildrate", "dimensions", "update", "tUpgrade", "resanalysis"}) {
        answers.Expect("Subscript out of range (9)", ui::vbOK);
        Click(key);
        EXPECT_EQ(answers.Remaining(), 0) << key;
        EXPECT_FALSE(ui::WaitCursorShown()) << key;
    }
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(ViewCommandsTest, SortStoresTheKeysAndReadsTheBillAfreshInTheirOrder) {
    OpenSeeded();
    const jet::RecordsetPtr before = w->cData();
    SortField1 = "Description"; // a stored key, which the dialog's Cancel leaves as it is
    QTimer cancel;
    cancel.setInterval(10);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<frmSort*>(QApplication::activeModalWidget())) d->cmdCancel->click();
    });
    cancel.start();
    Click("sort");
    cancel.stop();
    EXPECT_EQ(Option("sort1"), "Description");
    EXPECT_EQ(Option("sort2"), "None");
    EXPECT_EQ(Option("sort3"), "None");
    EXPECT_NE(w->cData(), before);
    EXPECT_EQ(RsTemp1, w->cData());
    EXPECT_EQ(w->grdBill->DataSource(), w->cData());
    QStringList order;
    for (w->cData()->MoveFirst(); !w->cData()->Eof(); w->cData()->MoveNext())
        order << w->cData()->Value("Description").toString();
    EXPECT_EQ(Std(order), Std({"Excavate", "Substructure", "Sundries"}));
}

TEST_F(ViewCommandsTest, SelectAllSelectsEveryRowAndDeselectClearsThem) {
    OpenSeeded();
    Click("selectall");
    EXPECT_EQ(w->grdBill->SelBookmarks().size(), 3);
    Click("deselect");
    EXPECT_TRUE(w->grdBill->SelBookmarks().isEmpty());
}

TEST_F(ViewCommandsTest, MarkedTwiceRestoresTheItemAndLeavesItemsWithoutUnits) {
    OpenSeeded();
    const QString sql = "SELECT [Primary Code], Marked FROM tblMainData ORDER BY [Primary Code]";
    const QStringList before = Rows(sql);
    GoTo("A.10");
    Click("marked");
    const QStringList once = Rows(sql);
    EXPECT_EQ(once[0], before[0]);
    EXPECT_NE(once[1], before[1]);
    EXPECT_EQ(once[2], before[2]);
    Click("marked");
    EXPECT_EQ(Std(Rows(sql)), Std(before));
    for (const char* code : {"A", "A.20"}) {
        GoTo(code);
        Click("marked");
    }
    EXPECT_EQ(Std(Rows(sql)), Std(before));
}

// A write of the current row the file refused and the user gave up leaves its error on the bill's recordset:
// the commands that read the row afterwards still run, and a row that is not there still stops them.
TEST_F(ViewCommandsTest, ARefusedWriteGivenUpStopsNoCommandThatReadsTheRow) {
    OpenSeeded();
    GoTo("A.10");
    sqlite3* db = w->conData()->Handle();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON tblMainData BEGIN SELECT "
                           "RAISE(ABORT, 'database is locked'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(w->cData()->SetValue("Description", "Excavate E1"), 0);
    ASSERT_NE(w->cData()->Update(), 0);
    w->cData()->CancelUpdate();
    ASSERT_NE(w->cData()->LastError().number, 0);
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString sql = "SELECT Marked FROM tblMainData WHERE [Primary Code] = 'A.10'";
    const QStringList before = Rows(sql);
    {
        ui::ScriptedAnswers none;
        Click("marked");
        EXPECT_EQ(none.Unexpected(), 0);
    }
    EXPECT_NE(Rows(sql), before);
    w->cData()->MoveLast();
    w->cData()->MoveNext();
    ui::ScriptedAnswers answers;
    answers.Expect("(3021)", ui::vbOK);
    Click("marked");
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ViewCommandsTest, FullScreenKeepsBothToolsInStep) {
    OpenSeeded();
    w->showNormal();
    Click("fullscreen");
    EXPECT_TRUE(Ticked("popView", "fullscreen"));
    EXPECT_TRUE(Ticked("barProject", "fullscreen"));
    EXPECT_TRUE(w->Frame1->isHidden());
    Click("fullscreen");
    EXPECT_FALSE(Ticked("popView", "fullscreen"));
    EXPECT_FALSE(Ticked("barProject", "fullscreen"));
    EXPECT_FALSE(w->Frame1->isHidden());
}

TEST_F(ViewCommandsTest, BuildRateAndDimensionsRefuseItemsWithoutUnits) {
    OpenSeeded();
    ui::ScriptedAnswers answers;
    for (const char* code : {"A", "A.20"}) {
        for (const char* key : {"buildrate", "dimensions"}) {
            SCOPED_TRACE(std::string(code) + " " + key);
            GoTo(code);
            answers.Expect("Invalid Units", ui::vbOK);
            Click(key);
            EXPECT_EQ(answers.Remaining(), 0);
            EXPECT_EQ(answers.Log().last().buttons, ui::vbExclamation);
            EXPECT_FALSE(Ticked("barProject", "buildrate"));
            EXPECT_FALSE(Ticked("pfrmTools", "buildrate"));
            EXPECT_FALSE(Ticked("barProject", "dimensions"));
        }
    }
}

TEST_F(ViewCommandsTest, BuildRateKeepsBothToolsInStepWithoutTheWindow) {
    OpenSeeded();
    GoTo("A.10");
    ui::ScriptedAnswers answers;
    answers.Expect("The rate build-up window is not part of this program.", ui::vbOK);
    Click("buildrate");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Ticked("barProject", "buildrate"), Ticked("pfrmTools", "buildrate"));
}

TEST_F(ViewCommandsTest, BuildRateOpensTheBuildUpWindowOfTheItem) {
    BuildRateWindows windows;
    testsupport::Installed<DocumentWindows> installed(&windows);
    OpenSeeded();
    GoTo("A.10");
    {
        // No price book and none chosen: no window, and the tools stay as they were.
        PriceBookPath = dir.file("gone.dvr");
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(std::nullopt);
        answers.Expect("Unable to locate price book", ui::vbOK);
        answers.Expect("No Resource library selected", ui::vbOK);
        Click("buildrate");
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_FALSE(Ticked("barProject", "buildrate") || Ticked("pfrmTools", "buildrate"));
    }
    MakePriceBook();
    {
        ui::ScriptedAnswers none; // the window opens without a word
        Click("buildrate");
    }
    QPointer<frmBuildRate> window = BuildRateWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Build Rate - Price Book " + PriceBookPath);
    EXPECT_TRUE(Ticked("barProject", "buildrate") && Ticked("pfrmTools", "buildrate"));
    Click("buildrate"); // closes it; a build-up without lines, left untouched, keeps the item's rate
    billcmdfx::DeletePosted();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(Ticked("barProject", "buildrate") || Ticked("pfrmTools", "buildrate"));
    EXPECT_EQ(Rows("SELECT [Net Rate] FROM tblMainData WHERE [Primary Code] = 'A.10'"), QStringList{"2"});
    PriceBookPath.clear();
    if (PriceBookConnection) PriceBookConnection->Close();
}

// The build-up opened short of memory: the words once, no window and the tools unticked, the bill as it was;
// clicked again with memory, the build-up opens.
TEST_F(ViewCommandsTest, BuildRateShortOfMemorySaysSoAndOpensOnceThereIsMemory) {
    // The build-up window as the program makes it, or a shortage while it is made.
    struct ShortBuildRateWindows : BuildRateWindows {
        bool shortOfMemory = true;
        QWidget* NewBuildRate(const BuildRateItem& item, bool& refused) override {
            if (shortOfMemory) throw std::bad_alloc();
            return BuildRateWindows::NewBuildRate(item, refused);
        }
    } windows;
    testsupport::Installed<DocumentWindows> installed(&windows);
    OpenSeeded();
    GoTo("A.10");
    MakePriceBook();
    const QString items = "SELECT [Primary Code], Description, Quantity, Units, [Net Rate] FROM tblMainData";
    const QStringList before = Rows(items);
    {
        ui::ScriptedAnswers answers;
        answers.Expect(OutOfMemoryText("opening the rate build-up"), ui::vbOK);
        Click("buildrate");
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_TRUE(BuildRateWindow().isNull());
    EXPECT_FALSE(Ticked("barProject", "buildrate") || Ticked("pfrmTools", "buildrate"));
    EXPECT_EQ(Rows(items), before);
    windows.shortOfMemory = false;
    {
        ui::ScriptedAnswers none;
        Click("buildrate");
    }
    QPointer<frmBuildRate> window = BuildRateWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(Ticked("barProject", "buildrate") && Ticked("pfrmTools", "buildrate"));
    Click("buildrate");
    billcmdfx::DeletePosted();
    EXPECT_EQ(Rows(items), before);
    PriceBookPath.clear();
    if (PriceBookConnection) PriceBookConnection->Close();
}

// The engine short of memory while the build-up opens its price book, at each of a band of limits: the
// build-up opens, or the one box says the shortage; the bill stays as it was.
TEST_F(ViewCommandsTest, BuildRateWithTheEngineShortOfMemoryOpensOrSaysSo) {
    BuildRateWindows windows;
    testsupport::Installed<DocumentWindows> installed(&windows);
    OpenSeeded();
    GoTo("A.10");
    MakePriceBook();
    // The open reads the book's composites whole.
    Run({"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
         "tblComposites (Cat1, Cat2, Cat3, Description, Units, SupplyCost, CostCode) SELECT 'Mixes', 'Site', "
         "'Mortar', 'Mortar mix ' || i, 'm3', 80, 'M' || i FROM n"},
        PriceBookPath);
    const QString items = "SELECT [Primary Code], Description, Quantity, Units, [Net Rate] FROM tblMainData";
    const QStringList before = Rows(items);
    int said = 0, opened = 0;
    for (sqlite3_int64 room = 32 * 1024; room <= 8 * 1024 * 1024; room += room / 4) {
        SCOPED_TRACE(room);
        excelfx::QuietPrompter prompter;
        {
            const testsupport::EngineHeapLimit limit(room);
            Click("buildrate");
        }
        if (QPointer<frmBuildRate> window = BuildRateWindow()) {
            ++opened;
            EXPECT_EQ(prompter.asked, QStringList());
            Click("buildrate");
            billcmdfx::DeletePosted();
        } else {
            ++said;
            EXPECT_EQ(prompter.asked.size(), 1) << prompter.asked.join('\n').toStdString();
            EXPECT_TRUE(prompter.asked.value(0).startsWith("Dunvary ran out of memory while "))
                << prompter.asked.join('\n').toStdString();
            EXPECT_FALSE(Ticked("barProject", "buildrate") || Ticked("pfrmTools", "buildrate"));
        }
        EXPECT_EQ(Rows(items), before);
    }
    EXPECT_GT(said, 0);
    EXPECT_GT(opened, 0);
    PriceBookPath.clear();
    if (PriceBookConnection) PriceBookConnection->Close();
}

// The bill closed while the build-up of one of its items is open: the build-up closes first, and the rate
// of its lines reaches the item while the bill is still there to take it.
TEST_F(ViewCommandsTest, ClosingTheBillClosesAnOpenBuildUpAndKeepsItsRate) {
    BuildRateWindows windows;
    testsupport::Installed<DocumentWindows> installed(&windows);
    Item("A.10", 1, "Excavate", "5", "m3", "2");
    Run({"INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, Units, BuyRate, SupplyQuant, Waste, "
         "Adjust, Discount, Profits, Composite) SELECT ItemID, 1, 'Labour', 2, 'hr', 3.5, 1, 0, 0, 0, 0, 0 "
         "FROM tblMainData WHERE [Primary Code] = 'A.10'"});
    w = OpenBill();
    GoTo("A.10");
    MakePriceBook();
    ui::ScriptedAnswers none;
    Click("buildrate");
    QPointer<frmBuildRate> window = BuildRateWindow();
    ASSERT_FALSE(window.isNull());
    Click("close");
    billcmdfx::DeletePosted();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Rows("SELECT [Net Rate], NetRateVal FROM tblMainData WHERE [Primary Code] = 'A.10'"),
              QStringList{"7.00|7"});
    PriceBookPath.clear();
    if (PriceBookConnection) PriceBookConnection->Close();
}

TEST_F(ViewCommandsTest, DimensionsOpensAndClosesTheDimensionWindow) {
    OpenSeeded();
    GoTo("A.10");
    Click("dimensions");
    EXPECT_TRUE(coldims->Item(1)->Loaded());
    EXPECT_TRUE(Ticked("barProject", "dimensions"));
    Click("dimensions");
    EXPECT_FALSE(coldims->Item(1)->Loaded());
    EXPECT_FALSE(Ticked("barProject", "dimensions"));
}

TEST_F(ViewCommandsTest, CopyNeedsACurrentItem) {
    w = OpenBill(); // an empty bill
    ui::ScriptedAnswers answers;
    answers.Expect("Select an item to copy first", ui::vbOK);
    Click("copy");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log().value(0).buttons, ui::vbExclamation);
}

// Presses a button of "Copy Items" once it is shown.
void PressInCopyItems(QPushButton* frmCopyMessage::*button) {
    QTimer::singleShot(0, [button] {
        frmCopyMessage& dialog = frmCopyMessage::Instance();
        ASSERT_TRUE(dialog.isVisible());
        (dialog.*button)->click();
    });
}

TEST_F(ViewCommandsTest, CopyDeclinedLeavesTheBillAlone) {
    OpenSeeded();
    GoTo("A.10");
    const jet::RecordsetPtr before = w->cData();
    PressInCopyItems(&frmCopyMessage::cmdCancel);
    Click("copy");
    EXPECT_FALSE(frmCopyMessage::Instance().isVisible());
    EXPECT_EQ(w->cData(), before);
    EXPECT_EQ(Current("Primary Code"), "A.10");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData").value(0), "3");
}

TEST_F(ViewCommandsTest, CopyMakesTheCopyCurrentAndShowsWhatWasLeftOut) {
    CopyRogueSetting = 1;
    Item("A.10", 1, "Excavate", "5", "m3", "2");
    Item("A.1234", 1, "Too long a group", "", "m", "");
    w = OpenBill();
    GoTo("A.10");
    PressInCopyItems(&frmCopyMessage::cmdOK);
    Click("copy");
    EXPECT_EQ(Current("Primary Code"), "A.12");
    EXPECT_EQ(frmCopyMessage::Instance().lblMessage->text(), "Do you want to copy \r\nExcavate");

    // Two rows selected: the one without a free code is named in the warnings window.
    w->grdBill->ClearSelBookmarks();
    for (const char* code : {"A.1234", "A.10"}) {
        GoTo(code);
        w->grdBill->AddSelBookmark(w->cData()->GetBookmark());
    }
    PressInCopyItems(&frmCopyMessage::cmdOK);
    QStringList shown;
    QTimer poll; // the warnings window comes once the copy is over
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frmWarnings::IsLoaded() || !frmWarnings::Instance().isVisible()) return;
        frmWarnings& warnings = frmWarnings::Instance();
        EXPECT_FALSE(warnings.cmdCancel->isVisible());
        for (int i = 0; i < warnings.List1->count(); ++i)
            shown << warnings.List1->item(i)->text();
        warnings.cmdClose->click();
    });
    poll.start(10);
    Click("copy");
    poll.stop();
    EXPECT_EQ(shown, QStringList{"A.1234 was not copied: no free code was found next to its own"});
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"),
              QStringList({"A.10", "A.1234", "A.12", "A.14"}));
    CopyRogueSetting = 0;
}

TEST_F(ViewCommandsTest, AfterACopyTheBillShowsTheNewItem) {
    OpenSeeded();
    // The copy is made by the copier; here by hand, with a code that holds a quote.
    const qint32 copied = Item("O'Brien.1", 1, "Copied", "1", "m", "3");
    ShowCopiedItem(0, "O'Brien.1", 0);
    EXPECT_EQ(w->cData()->RecordCount(), 4);
    EXPECT_EQ(Current("Primary Code"), "O'Brien.1");
    GoTo("A");
    ShowCopiedItem(copied, "O'Brien.1", 1);
    EXPECT_EQ(Current("ItemID").toInt(), copied);

    // Without re-sorting after an add: the bill in entry order at its last row.
    SaveSetting("Defaults", "SortAfterAdd", "0");
    const qint32 last = Item("0.1", 1, "Entered last", "1", "m", "3");
    GoTo("A");
    ShowCopiedItem(last, "0.1", 1);
    EXPECT_EQ(Current("ItemID").toInt(), last);
    w->cData()->MoveFirst();
    EXPECT_EQ(Current("Primary Code"), "A");
}

} // namespace
