// Editing in the bill window's grid: cells typed as a person types them, checked by their column's rule,
// written with their derived values, and a typed quantity committed when the cursor moves on.
#include "BillWindowFixture.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <sqlite3.h>

namespace {

class EditWindowTest : public billfx::BillWindowTest {
protected:
    void SetUp() override {
        BillWindowTest::SetUp();
        bar->FindBand("barProject")->AddTool(bar->NextToolID(), "dimensions");
    }

    frmBill2* OpenWindow() {
        frmBill2* w = BillWindowTest::OpenWindow();
        QApplication::processEvents();
        return w;
    }

    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // Types into the cell of the current row in that column, as a person does, and presses Enter.
    static bool Type(frmBill2* w, const QString& caption, const QString& text) {
        grid::Grid* g = w->grdBill;
        grid::Column* c = g->Columns(caption);
        if (!c) return false;
        c->SetVisible(true);
        g->SetCol(c->Index());
        if (!g->EditCurrentCell()) return false;
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        if (!editor) return false;
        editor->setText(text);
        Key(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }

    // Opens the editor of the current row's cell in that column and types `text` into it, as a person does;
    // the edit is not ended.
    static QLineEdit* OpenEditor(frmBill2* w, const QString& caption, const QString& text) {
        grid::Grid* g = w->grdBill;
        grid::Column* c = g->Columns(caption);
        if (!c) return nullptr;
        c->SetVisible(true);
        g->SetCol(c->Index());
        if (!g->EditCurrentCell()) return nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) {
                e->setText(text);
                return e;
            }
        return nullptr;
    }

    // Ends the open edit as a person does: a key in the editor, a click on the next row's cell in the same
    // column, or closing the window.
    static void Leave(frmBill2* w, QLineEdit* editor, const QString& way) {
        grid::Grid* g = w->grdBill;
        if (way == "Enter") Key(editor, Qt::Key_Return);
        if (way == "Tab") Key(editor, Qt::Key_Tab);
        if (way == "Down") Key(editor, Qt::Key_Down);
        if (way == "click") {
            const int row = g->RowOf(g->GetBookmark()) + 1;
            const QPoint at = g->visualRect(g->model()->index(row, g->Col())).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
                QApplication::sendEvent(g->viewport(), &e);
            }
        }
        if (way == "close") w->close();
        QApplication::processEvents();
    }

    static void GoToRow(frmBill2* w, const QString& code) {
        const jet::RecordsetPtr rs = w->cData();
        rs->MoveFirst();
        rs->FindValue("Primary Code", code);
    }

    QString Stored(const QString& code, const QString& field) {
        const QStringList r =
            Rows("SELECT [" + field + "] FROM tblMainData WHERE [Primary Code] = '" + code + "'");
        return r.isEmpty() ? QString("<none>") : r.first();
    }
    // An item's rate fields (`fields`, from tblMainData) and its rate lines, its code read as "X" so that
    // twins compare equal.
    QStringList RateStored(const QString& code, const QString& fields) {
        return (Rows("SELECT " + fields + " FROM tblMainData WHERE [Primary Code] = '" + code + "'") +
                Rows("SELECT r.Description, r.BuyRate FROM tblRates r INNER JOIN tblMainData m ON "
                     "r.BillID = m.ItemID WHERE m.[Primary Code] = '" +
                     code + "'"))
            .replaceInStrings(code, "X");
    }
};

TEST_F(EditWindowTest, ATypedRateIsShownFixedAndABadOneRefused) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Item("A.20", 2, "Floor", "1", "m2", "1");
    Run({"UPDATE tblMainData SET [Gross Rate] = '4.8'"}); // the gross of the rate the item had
    frmBill2* w = OpenWindow();
    GoToRow(w, "A.10");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    ASSERT_TRUE(Type(w, "Net Rate", "12.5"));
    grid::Column* rate = w->grdBill->Columns("Net Rate");
    EXPECT_EQ(rate->Text(), "12.50");
    EXPECT_EQ(w->grdBill->Col(), rate->Index()); // the cursor stays in the column
    EXPECT_FALSE(w->grdBill->DataChanged());     // the row is written at once
    EXPECT_EQ(Stored("A.10", "Net Rate"), "12.50");
    EXPECT_EQ(Stored("A.10", "NetRateVal"), "12.5");
    EXPECT_EQ(Stored("A.10", "Gross Rate"), "12.5"); // the plugged rate carries no profit
    EXPECT_EQ(w->grdBill->Columns("Gross Total")->Value().toDouble(), 125.0);
    EXPECT_EQ(w->lblTotal->text(), "£126.00");

    s.Expect("Invalid value entered", ui::vbOK);
    ASSERT_TRUE(Type(w, "Net Rate", "12,5x"));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(rate->Text(), "12.50");

    ASSERT_TRUE(Type(w, "Actual Quantity", "99")); // read-only: refused without a message
    EXPECT_EQ(w->grdBill->Columns("Actual Quantity")->Text(), "10");
    EXPECT_EQ(Stored("A.10", "Actual Quantity"), "10");
}

// The question about the dimension rows comes up in whatever way the typed quantity is handed over, its
// real dialog answered by a button press inside its own event loop. No keeps the rows and the quantity they
// total, wherever the cursor goes next; Yes replaces the rows by the typed quantity.
TEST_F(EditWindowTest, TheAnswerAboutTheDimensionRowsHoldsHoweverTheQuantityIsHandedOver) {
    const char* ways[] = {"Enter", "Tab", "Down", "click", "close"};
    for (const char* way : ways)
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(way) + (answer == ui::vbYes ? " Yes" : " No"));
            Run({"DELETE FROM tblMainData", "DELETE FROM tblCalculations"});
            Item("A.10", 2, "Wall", "7", "m2", "2");
            Item("A.20", 2, "Floor", "1", "m2", "1");
            Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, "
                 "1, 1, 1, '3', 3, 1 FROM tblMainData WHERE [Primary Code] = 'A.10'",
                 "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, "
                 "1, 1, 1, '4', 4, 2 FROM tblMainData WHERE [Primary Code] = 'A.10'"});
            QPointer<frmBill2> w = OpenWindow();
            GoToRow(w, "A.10");
            ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
            s.Expect("Are you sure you want to delete the existing calculations", answer);
            QLineEdit* editor = OpenEditor(w, "Quantity", "10");
            ASSERT_NE(editor, nullptr);
            Leave(w, editor, way);
            EXPECT_EQ(s.Remaining(), 0);
            if (answer == ui::vbNo) {
                EXPECT_EQ(Stored("A.10", "Quantity") + "|" + Stored("A.10", "Actual Quantity"), "7|7");
                EXPECT_EQ(Rows("SELECT TimesIn FROM tblCalculations ORDER BY OrderNo"),
                          QStringList({"3", "4"}));
            } else {
                EXPECT_EQ(Stored("A.10", "Quantity") + "|" + Stored("A.10", "Actual Quantity"), "10|10");
                EXPECT_EQ(Rows("SELECT TimesIn FROM tblCalculations"), QStringList({"10"}));
            }
            if (QString(way) == "close") { // the bill is closed: nothing is left to look at
                delete w.data();
                continue;
            }
            // The cell shows what the bill holds, and moving on afterwards asks nothing and changes nothing.
            GoToRow(w, "A.10");
            w->grdBill->Refresh();
            EXPECT_EQ(w->grdBill->Columns("Quantity")->Text(), answer == ui::vbNo ? "7" : "10");
            EXPECT_FALSE(w->grdBill->DataChanged());
            ui::ScriptedAnswers none(ui::AnswerMode::PressButton);
            Key(w->grdBill, Qt::Key_Down);
            Key(w->grdBill, Qt::Key_Up);
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations"),
                      QStringList({answer == ui::vbNo ? "2" : "1"}));
            EXPECT_EQ(none.Log().size(), 0);
            w->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

TEST_F(EditWindowTest, ATypedNetTotalDerivesTheRateAndTheGridStaysOnTheItem) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Item("B.10", 2, "Floor", "1", "m2", "1");
    frmBill2* w = OpenWindow();
    GoToRow(w, "A.10");
    ui::ScriptedAnswers none(ui::AnswerMode::PressButton);
    ASSERT_TRUE(Type(w, "Net Total", "500"));
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A.10");
    EXPECT_EQ(w->grdBill->Col(), w->grdBill->Columns("Net Total")->Index());
    EXPECT_EQ(Stored("A.10", "Net Rate"), "50");
    EXPECT_EQ(Stored("A.10", "Actual Quantity"), "10");
    EXPECT_EQ(w->grdBill->Columns("Net Rate")->Text(), "50.00");
    EXPECT_EQ(w->lblTotal->text(), "£501.00"); // the amount typed, with the other item's
}

// A cell the file refuses keeps what was typed and the refusal is said where the user is, in words; Esc puts
// the stored value back, and moving on then writes nothing.
TEST_F(EditWindowTest, ARefusedCellKeepsTheTypedTextAndIsSaid) {
    Item("A.10", 2, "Wall", "1,234", "m2", "3");
    Item("A.20", 2, "Floor", "1", "m2", "1");
    Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, 1, 1, "
         "1, "
         "'1000', 1000, 1 FROM tblMainData WHERE [Primary Code] = 'A.10'",
         "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, 1, 1, "
         "1, "
         "'234', 234, 2 FROM tblMainData WHERE [Primary Code] = 'A.10'"});
    frmBill2* w = OpenWindow();
    ASSERT_EQ(
        sqlite3_exec(w->conData()->Handle(),
                     "CREATE TRIGGER refuse BEFORE UPDATE ON tblMainData WHEN NEW.Quantity = '99' OR "
                     "NEW.Description = 'Brick wall' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); "
                     "END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    const auto stored = [this] {
        return Rows("SELECT Quantity, [Actual Quantity], Description FROM tblMainData ORDER BY ItemID") +
               Rows("SELECT TimesIn FROM tblCalculations ORDER BY OrderNo");
    };
    const QStringList before = stored();
    const struct {
        const char* column;
        const char* typed;
        const char* question;
    } cases[] = {{"Quantity", "99", "Are you sure you want to delete the existing calculations"},
                 {"Description", "Brick wall", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        GoToRow(w, "A.10");
        grid::Column* column = w->grdBill->Columns(c.column);
        const QString shown = column->Text();
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        if (c.question) s.Expect(c.question, ui::vbYes);
        s.Expect("The change to item A.10 was not saved: the bill " + path + " could not be written: ",
                 ui::vbOK);
        ASSERT_TRUE(Type(w, c.column, c.typed));
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_TRUE(s.Log().last().prompt.contains("disk is full"));
        EXPECT_EQ(column->Text(), c.typed);
        EXPECT_TRUE(w->grdBill->DataChanged());
        EXPECT_EQ(stored(), before);

        Key(w->grdBill, Qt::Key_Escape);
        EXPECT_EQ(column->Text(), shown);
        ui::ScriptedAnswers none(ui::AnswerMode::PressButton);
        Key(w->grdBill, Qt::Key_Down);
        EXPECT_EQ(CurrentId(w), IdOf("A.20"));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(none.Log().size(), 0);
    }
}

// A rate whose rate line the file refuses is said and written not at all; the row keeps it, and when the file
// takes it, moving down writes it as an edit never refused writes it on a twin item, and shows it.
TEST_F(EditWindowTest, ARefusedRateIsWrittenAsIfNeverRefusedWhenTheCursorMovesOn) {
    const struct {
        const char* column;
        const char* typed;
        const char* question;
    } cases[] = {{"Net Rate", "5", "This rate has already been resourced - do you want to overwrite"},
                 {"Net Total", "9999", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Run({"DELETE FROM tblMainData", "DELETE FROM tblRates"});
        for (const char* code : {"A.10", "A.20", "A.30"})
            Item(code, 2, "Wall", "10", "m2", "4");
        Run({"INSERT INTO tblRates (BillID, Description, BuyRate) SELECT ItemID, 'Labour', 4 FROM "
             "tblMainData "
             "WHERE [Primary Code] <> 'A.20'"});
        const auto stored = [this](const QString& code) {
            return RateStored(code, "[Net Rate], NetRateVal, [Gross Rate], [Actual Quantity], Uid - ItemID");
        };
        QPointer<frmBill2> w = OpenWindow();
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        GoToRow(w, "A.30"); // the twin, never refused
        if (c.question) s.Expect(c.question, ui::vbYes);
        ASSERT_TRUE(Type(w, c.column, c.typed));
        EXPECT_FALSE(w->grdBill->DataChanged());

        GoToRow(w, "A.10");
        const QStringList before = stored("A.10");
        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(),
                               "CREATE TRIGGER refuse BEFORE INSERT ON tblRates BEGIN SELECT RAISE(ABORT, "
                               "'database or disk is full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        if (c.question) s.Expect(c.question, ui::vbYes);
        s.Expect("The change to item A.10 was not saved", ui::vbOK);
        ASSERT_TRUE(Type(w, c.column, c.typed));
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_TRUE(w->grdBill->DataChanged());
        EXPECT_EQ(stored("A.10"), before);

        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        Key(w->grdBill, Qt::Key_Down);
        EXPECT_EQ(CurrentId(w), IdOf("A.20"));
        EXPECT_EQ(stored("A.10"), stored("A.30"));
        EXPECT_NE(stored("A.10"), before);
        GoToRow(w, "A.10");
        w->grdBill->Refresh();
        GoToRow(w, "A.30");
        const QString twin = w->grdBill->Columns("Net Rate")->Text();
        GoToRow(w, "A.10");
        EXPECT_EQ(w->grdBill->Columns("Net Rate")->Text(), twin);
        EXPECT_EQ(s.Log().size(), c.question ? 3 : 1);
        w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A refused rate the row still holds when the user leaves it other than by a move (the window's Close or X,
// File > Exit, opening another or a recent file, the rate build-up opened from the row): once the file takes
// it, it is written whole, as on a twin item never refused; still refused, it is said with a retry and kept:
// the window, the program and the current file stay, and the build-up stays shut.
TEST_F(EditWindowTest, ARefusedRateIsWrittenWholeOrKeptWhenTheRowIsLeftWithoutAMove) {
    const struct {
        const char* way;
        bool stillRefused;
    } cases[] = {{"close", false},      {"close", true},      {"exit", false},     {"exit", true},
                 {"open other", false}, {"open other", true}, {"build-up", false}, {"build-up", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.stillRefused ? " still refused" : ""));
        Run({"DELETE FROM tblMainData", "DELETE FROM tblRates"});
        for (const char* code : {"A.10", "A.20", "A.30"})
            Item(code, 2, "Wall", "10", "m2", "4");
        Run({"INSERT INTO tblRates (BillID, Description, BuyRate) SELECT ItemID, 'Labour', 4 FROM "
             "tblMainData"});
        const auto stored = [this](const QString& code) {
            return RateStored(code, "[Net Rate], NetRateVal, [Gross Rate], Uid - ItemID");
        };
        QPointer<frmBill2> w = OpenWindow();
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        const QString overwrite = "This rate has already been resourced - do you want to overwrite";
        GoToRow(w, "A.30"); // the twin, never refused
        s.Expect(overwrite, ui::vbYes);
        ASSERT_TRUE(Type(w, "Net Rate", "5"));
        const QStringList twin = stored("A.30");

        GoToRow(w, "A.10");
        const QStringList before = stored("A.10");
        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(),
                               "CREATE TRIGGER refuse BEFORE INSERT ON tblRates BEGIN SELECT RAISE(ABORT, "
                               "'database is locked'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        s.Expect(overwrite, ui::vbYes);
        s.Expect("The change to item A.10 was not saved", ui::vbOK);
        ASSERT_TRUE(Type(w, "Net Rate", "5"));
        ASSERT_EQ(s.Remaining(), 0);
        if (c.stillRefused) {
            s.Expect("The change to item A.10 was not saved", ui::vbOK);
        } else { // the other program lets go
            ASSERT_EQ(sqlite3_exec(w->conData()->Handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        const std::string way = c.way;
        if (way == "close") {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(!w || w->IsUnloaded(), !c.stillRefused);
        } else if (way == "exit" || way == "open other") {
            // As File > Exit and opening a file settle every window's edit before anything closes.
            EXPECT_EQ(grid::SettleAllEdits(way == "exit" ? grid::EditEnd::Exit : grid::EditEnd::OpenOther),
                      !c.stillRefused);
            if (!c.stillRefused) w->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(!w || w->IsUnloaded(), !c.stillRefused);
        } else {
            if (!c.stillRefused)
                s.Expect("This item has a plugged rate. Do you want to delete it?", ui::vbNo);
            w->BuildRate(IdOf("A.10"), "Wall", "m2");
        }
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(stored("A.10"), c.stillRefused ? before : twin);
        if (c.stillRefused) {
            // Said as it is: kept by the row that stays, for a retry or Esc.
            EXPECT_TRUE(s.Log().last().prompt.contains("press Esc to undo it"))
                << s.Log().last().prompt.toStdString();
        }
        if (w && !w->IsUnloaded()) {
            Key(w->grdBill, Qt::Key_Escape); // the row's kept rate undone: closing then writes nothing
            w->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(stored("A.10"), c.stillRefused ? before : twin);
        }
        EXPECT_EQ(s.Remaining(), 0);
        sqlite3* db = nullptr; // the refusal undone for the next case
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER IF EXISTS refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
}

// A typed quantity whose write the file refused (another program holds the bill, so its rows cannot even be
// read), with the item's dimension rows to be replaced by it: leaving the row without a move while the bill
// is held is refused and said, and once the file takes it the rows go with it, as a move writes them.
TEST_F(EditWindowTest, ARefusedQuantityIsWrittenWithItsDimensionRowsWhenTheRowIsLeftWithoutAMove) {
    for (const std::string way : {"close", "exit"}) {
        SCOPED_TRACE(way);
        Run({"DELETE FROM tblMainData", "DELETE FROM tblCalculations"});
        Item("A.10", 2, "Wall", "7", "m2", "2");
        Item("A.20", 2, "Floor", "1", "m2", "1");
        Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, 1, "
             "1, "
             "1, '7', 7, 1 FROM tblMainData WHERE [Primary Code] = 'A.10'"});
        QPointer<frmBill2> w = OpenWindow();
        GoToRow(w, "A.10");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
        s.Expect("The change to item A.10 was not saved", ui::vbOK);
        ASSERT_TRUE(Type(w, "Quantity", "10"));
        ASSERT_EQ(s.Remaining(), 0);
        const auto leave = [&] {
            if (way == "close") {
                w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !w || w->IsUnloaded();
            }
            return grid::SettleAllEdits(grid::EditEnd::Exit);
        };
        s.Expect("The change to item A.10 was not saved", ui::vbOK);
        EXPECT_FALSE(leave()) << "kept while the bill is held";
        EXPECT_EQ(s.Remaining(), 0);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_EQ(Stored("A.10", "Quantity"), "7");
        EXPECT_TRUE(leave());
        if (w && !w->IsUnloaded()) w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(s.Remaining(), 0);
        EXPECT_EQ(Stored("A.10", "Quantity") + "|" + Stored("A.10", "Actual Quantity"), "10|10");
        EXPECT_EQ(Rows("SELECT TimesIn FROM tblCalculations"), QStringList({"10"}));
    }
}
} // namespace
