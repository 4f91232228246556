// A first day with the program, as a person spends it: the program started as it ships, with a fresh home
// folder, on a virtual X display; a new bill, items merged into it, good and bad quantities and rates typed
// and committed with Enter, Tab and clicks, each question answered both ways, every menu and submenu opened
// by hovering and by keys, Save As with a name typed without extension, the bill closed and opened again;
// then the user guide from the Help menu, and a second new bill to the end of the road: the shipped starter
// library in its lower grid, a heading from it and an item by its code, an item from another description
// library, their quantities and rates, and Print with the shipped template to a PDF whose summary carries the
// Net Total. It fails on a crash, on a Qt warning about item editors, on a question nobody
// expected, and whenever the Net Total differs from the sum of the items.

#include "Person.h"
#include "Walk.h"
#include "WalkFixture.h"

#include "app/Program.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "platform/print/PreviewWindow.h"
#include "shell/frmMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using walk::Bill;
using walk::MenuBar;

// The list is a function-local static, so it exists from the first call, whether the message
// handler or a check asks first. Both get the same list by reference: RecordMessage adds to it and
// Check reads it. Nothing here empties it, so one recorded warning also fails each later Check,
// and the first failing step is the one to look at.
QStringList& EditorWarnings() {
    static QStringList w;
    return w;
}

// Once installed, this replaces Qt's own message output, so the text is echoed to stderr first or
// it would be lost from the test's log.
void RecordMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Debug and info messages are left out because they may mention an editor in passing. A
    // warning such as "commitData called with an editor that does not belong to this view" is
    // kept, in whatever letter case.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        text.contains(QLatin1String("editor"), Qt::CaseInsensitive))
        EditorWarnings() << text;
}

// A reference and not a copy: the failure messages in Check print whatever step name the shared
// string holds at that moment.
QString& g_step = walk::Step();

// The desktop's handler of files: what the program asks it to open (a browser, a file manager) is noted
// here instead of starting on the test's display.
class Desktop : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, given as a string, through the meta-object. Open must
    // therefore stay a slot taking a QUrl, and the class needs Q_OBJECT and the moc include at the
    // end. A renamed slot would still compile and only fail at run time.
    Desktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Gives file links back to the system's handler once the object goes out of scope, so no later
    // request is sent to an object that is gone.
    ~Desktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Holds the requests in the order they came and is not cleared between steps. The guide step
    // compares the whole list, and the print step skips that first entry with mid(1).
    QStringList opened;
public slots:
    void Open(const QUrl& url) { opened << url.toLocalFile(); }
};

class FirstDay : public walk::Fixture {
protected:
    // After every step: nothing unexpected, and what the bill shows adds up.
    void Check() {
        // The base class is named because this method has the same name: a bare Check() here would
        // call itself without end.
        Fixture::Check();
        EXPECT_TRUE(EditorWarnings().isEmpty())
            << g_step.toStdString() << ": " << EditorWarnings().join('\n').toStdString();
        // With no bill open, as at the start dialog or after Close, there is no total to compare
        // and only the checks above apply.
        if (frmBill2* bill = Bill()) {
            // Half a penny of tolerance absorbs the binary rounding of decimal amounts, while a
            // total that is a whole penny out still fails.
            EXPECT_NEAR(ShownTotal(bill), ItemsSum(bill), 0.005)
                << g_step.toStdString() << ": Net Total shows \"" << bill->lblTotal->text().toStdString()
                << "\"";
        }
    }

    // Reads the number back from the label by dropping everything but digits, points and minus
    // signs, so "1,583.50" becomes 1583.5. A label without digits reads as 0, which is what a bill
    // without items should add up to.
    static double ShownTotal(frmBill2* bill) {
        QString text = bill->lblTotal->text();
        text.remove(QRegularExpression(QStringLiteral("[^0-9.\\-]")));
        return text.toDouble();
    }

    // The sum of the items' quantities times their rates, as stored.
    static double ItemsSum(frmBill2* bill) {
        // The sum is taken by SQL from the stored rows, so it does not depend on what the program
        // added up for its label. SUM over no rows is NULL, which converts to 0 and so agrees with
        // an empty bill.
        auto rs = jet::Recordset::Create();
        rs->Open(QStringLiteral("SELECT SUM([Actual Quantity] * [NetRateVal]) FROM tblMainData"),
                 bill->conData(), true);
        const double sum = rs->Value(0).toDouble();
        // Rounds once, after adding. Two items worth 0.004 each make 0.008 and so 0.01, where
        // rounding each item first would have given 0.
        return std::round(sum * 100) / 100;
    }

    // An unknown code gives an invalid QVariant, which reads as an empty text or 0, so the
    // caller's comparison fails instead of the test reading past the end of the recordset.
    static QVariant Stored(frmBill2* bill, const QString& code, const QString& field) {
        auto rs = jet::Recordset::Create();
        rs->Open(QStringLiteral("SELECT [%1] FROM tblMainData WHERE [Primary Code] = '%2'").arg(field, code),
                 bill->conData(), true);
        return rs->Eof() ? QVariant() : rs->Value(0);
    }

    // A bill of priced items, made by the program's own document code, to merge into the new one.
    static QString MakeSourceBill(const QString& folder) {
        // The figures are chosen to be checked by hand after the merge: 10 x 4.00 = 40, 5 x 90.00
        // = 450 and 12 x 3.50 = 42. Only A.10 also gets a dimension row, 2 x 5 x 1 taken once,
        // which matches its quantity of 10. The quantity steps rely on that row to raise the
        // question about existing calculations.
        const QString path = folder + QStringLiteral("/Priced items.dvp");
        clsDBManagement().CreateBill(path);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
        // The columns are code, level, description, quantity, unit and rate. The first row is a
        // level 0 heading, so its quantity, unit and rate are empty.
        const char* items[][6] = {{"A", "0", "Substructure", "", "", ""},
                                  {"A.10", "1", "Excavate trench", "10", "m3", "4.00"},
                                  {"A.20", "1", "Concrete in foundations", "5", "m3", "90.00"},
                                  {"A.30", "1", "Hardcore bed", "12", "m2", "3.50"}};
        for (const auto& it : items) {
            const QString q = QString::fromLatin1(it[3]), r = QString::fromLatin1(it[5]);
            // Each quantity and rate goes into several fields, because the bill keeps the entered
            // text apart from the value that counts. ItemsSum multiplies [Actual Quantity] by
            // [NetRateVal], so leaving out either of those would make the source bill add up to
            // nothing.
            EXPECT_EQ(
                con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Quantity], "
                             "[Actual Quantity], [Units], [Net Rate], [Gross Rate], [NetRateVal], [UID]) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                             {it[0], QString::fromLatin1(it[1]).toInt(), it[2], q, q, it[4], r, r,
                              r.isEmpty() ? 0.0 : r.toDouble()}),
                0);
        }
        // Dimension rows behind the first item's quantity.
        EXPECT_EQ(
            con->Execute("INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) "
                         "SELECT ItemID, 2, 5, 1, '1', 1, 1 FROM tblMainData WHERE [Primary Code] = 'A.10'"),
            0);
        // Closed before the path is handed out, so the program can open the file for merging
        // without this connection still on it.
        con->Close();
        return path;
    }

    // A description library of one trade, made by the program's own document code.
    static QString MakeLibrary(const QString& folder) {
        // One heading and one item below it, so each level of the library has a single row. That
        // lets the test reach both entries by picking the first row twice.
        const QString path = folder + QStringLiteral("/Masonry.dvl");
        EXPECT_EQ(clsDBManagement().CreateDescLibrary(path), 0);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
        EXPECT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description) "
                               "VALUES ('F', 0, 'Masonry')"),
                  0);
        EXPECT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) "
                               "VALUES ('F10', 1, 'Half brick wall in common bricks', 'm2')"),
                  0);
        con->Close();
        return path;
    }

    // The text of each page of a PDF, laid out as printed.
    static QStringList PdfPages(const QString& path) {
        // Needs the pdftotext tool on the path of the test machine. The -layout option keeps
        // columns side by side, which the search for pounds and pence in the summary relies on,
        // and the final "-" sends the text to standard output. If the tool gives no output the
        // list comes back empty, and the caller stops on that.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so two pages split into three parts. The
        // empty last part is dropped, or pages.last() would not be the summary.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }

    static print::PreviewWindow* Preview() {
        // Only a visible preview counts. One that has been closed but not yet deleted gives null,
        // and that is what ClosePreview waits for.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<print::PreviewWindow*>(w); preview && preview->isVisible())
                return preview;
        return nullptr;
    }

    // Clicks the preview's Close, as a person leaves it.
    void ClosePreview() {
        print::PreviewWindow* preview = Preview();
        ASSERT_TRUE(preview);
        QToolBar* bar = preview->findChild<QToolBar*>();
        ASSERT_TRUE(bar);
        for (QAction* a : bar->actions())
            if (a->text() == QLatin1String("Close")) person.Click(bar->widgetForAction(a));
        EXPECT_TRUE(Person::WaitFor([] { return Preview() == nullptr; }));
    }

    // Double-clicks the first row of the lower library grid, as a person picks an entry.
    void PickFirstLibraryRow() {
        // Works on whatever level the library shows at the moment. Picking a heading takes the
        // library down a level, so a second call picks from the rows below it.
        grid::Grid* lib = Bill()->grdLib;
        const QPoint cell =
            lib->visualRect(lib->model()->index(0, lib->Columns(QStringLiteral("Description"))->Index()))
                .center();
        person.Click(lib->viewport(), cell);
        // The pause lets the first click stand alone. Without it, that click and the first press
        // of the double-click would already make a double-click, and the entry could be picked at
        // the wrong moment.
        Person::Wait(QApplication::doubleClickInterval() + 100);
        person.DoubleClick(lib->viewport(), cell);
        Person::Wait(400);
    }

    // Chooses an entry of a combo box from its list, with the mouse.
    void ChooseFromList(QComboBox* box, const QString& entry) {
        // Clicks near the right edge, where the arrow is, because a click in the text part of an
        // editable box would not open the list.
        person.Click(box, QPoint(box->width() - 8, box->height() / 2));
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(Person::WaitFor([list] { return list->isVisible(); })) << "the list did not open";
        const int row = box->findText(entry);
        ASSERT_GE(row, 0) << entry.toStdString();
        // The row is clicked where the list draws it and nothing is scrolled first, so the entry
        // has to be in the part of the list that shows.
        person.Click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        EXPECT_TRUE(Person::WaitFor([&] { return box->currentText() == entry; }, 2000));
    }

    void Tick(QCheckBox* box) {
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEnabled()) << box->text().toStdString();
        // A box that is already ticked is left alone, as a click would clear it. The click lands 8
        // pixels from the left, on the square itself, because the widget can be wider than its
        // text and its centre may not react.
        if (!box->isChecked()) person.Click(box, QPoint(8, box->height() / 2));
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }

    // In the report dialog: the shipped template offered, the output to PDF with prices, page totals, the
    // collections and the summary, then Print.
    void PrintToPdf(QDialog* report) {
        Person::Wait(300);
        auto* templ = report->findChild<QLineEdit*>(QStringLiteral("txtPrinterTemplate"));
        ASSERT_TRUE(templ);
        // Both sides are compared with forward slashes, since the field may show the path with the
        // separators of the platform.
        EXPECT_EQ(QDir::fromNativeSeparators(templ->text()).toStdString(),
                  (DataFolder + QStringLiteral("Templates/Standard A4.dvt")).toStdString());
        ChooseFromList(report->findChild<QComboBox*>(QStringLiteral("cboOutputOption")),
                       QStringLiteral("Preview + PDF File"));
        for (const char* box : {"chkIncludePrices", "chkPageTotals", "chkIncludeSectionInfo", "chkCollSumm1"})
            Tick(report->findChild<QCheckBox*>(QString::fromLatin1(box)));
        // Print comes last, once the output choice and the four boxes are set. The summary has to
        // be ticked for the test to find the Net Total on the last page of the PDF.
        person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdPrint")));
    }

    // A missing menu bar and a missing title both give null, so OpenMenu can report either as a
    // missing menu.
    static QAction* MenuTitle(const QString& caption) {
        QMenuBar* bar = MenuBar();
        if (!bar) return nullptr;
        for (QAction* a : bar->actions())
            if (a->isVisible() && Shown(a->text()) == caption) return a;
        return nullptr;
    }

    // Opens a menu of the menu bar with a click on its title.
    QMenu* OpenMenu(const QString& caption) {
        // Null means the menu does not exist and the failure is already recorded, so callers test
        // the result and move on. A menu that exists but did not open is still returned, with a
        // failure noted.
        QAction* title = MenuTitle(caption);
        if (!title || !title->menu()) {
            ADD_FAILURE() << "no menu " << caption.toStdString();
            return nullptr;
        }
        // A title is an action and not a widget of its own, so the click goes to the place the
        // menu bar draws it.
        person.Click(MenuBar(), MenuBar()->actionGeometry(title).center());
        QMenu* menu = title->menu();
        EXPECT_TRUE(Person::WaitFor([menu] { return menu->isVisible(); })) << caption.toStdString();
        return menu;
    }

    void CloseMenus() {
        // One Escape closes one level, so a submenu open over its menu takes two. The limit of six
        // keeps the test from hanging on a popup that does not react to the key.
        for (int i = 0; i < 6 && QApplication::activePopupWidget(); ++i)
            person.Key(Qt::Key_Escape);
        Person::WaitFor([] { return !QApplication::activePopupWidget(); }, 1000);
    }

    // The centre of a cell of the row that shows in the grid: in the current column when it shows.
    // A click on the current cell would open its editor, so another cell of that row is taken then.
    static QPoint VisibleCell(grid::Grid* g, int row) {
        const QRect area = g->viewport()->rect();
        // The current column comes first and then the whole range, so it is listed twice. That
        // does no harm, since the search ends at the first cell that fits.
        QList<int> cols{g->Col()};
        for (int c = 0; c < g->ColumnCount(); ++c)
            cols << c;
        for (int c : cols) {
            const QRect r = g->visualRect(g->model()->index(row, c));
            // A cell is current only when both its row and its column match. With row 2, column 3
            // current, a request for row 2 skips column 3 and tries column 0, while a request for
            // row 5 may still take column 3.
            const bool current = g->BookmarkAt(row) == g->GetBookmark() && c == g->Col();
            // The centre has to lie inside the viewport: a scrolled grid still gives a rectangle
            // for cells outside it, and a click there would miss the grid.
            if (!g->isColumnHidden(c) && !current && area.contains(r.center())) return r.center();
        }
        ADD_FAILURE() << "no cell of row " << row << " shows";
        return {};
    }

    // Clicks the item's row, then walks with the arrow keys to the column, as a person does.
    void GoToCell(const QString& code, const QString& column) {
        // Brings the cell to be current without opening its editor, which is the state TypeInto
        // starts from. A failed assertion in here ends only this helper, and the test itself goes
        // on with its next line.
        frmBill2* bill = Bill();
        ASSERT_TRUE(bill);
        grid::Grid* g = bill->grdBill;
        const int row = RowOf(g, code);
        ASSERT_GE(row, 0) << code.toStdString();
        person.Click(g->viewport(), VisibleCell(g, row));
        Person::Wait(QApplication::doubleClickInterval() + 100);
        const grid::Column* target = g->Columns(column);
        ASSERT_TRUE(target) << column.toStdString();
        // The arrow keys step over hidden columns, so a hidden target could not be reached and is
        // reported here by name.
        ASSERT_TRUE(target->Visible()) << column.toStdString() << " is not shown";
        // The direction is worked out from the places on screen, since columns can be shown in
        // another order than their indexes. From place 2 to place 5 it presses Right until Col()
        // matches, asking again after each key. Forty steps is the limit, in case an open editor
        // swallows the arrows, which is why the failure message tells whether one is active.
        for (int i = 0; i < 40 && g->Col() != target->Index(); ++i)
            person.Key(g->horizontalHeader()->visualIndex(g->Col()) <
                               g->horizontalHeader()->visualIndex(target->Index())
                           ? Qt::Key_Right
                           : Qt::Key_Left);
        ASSERT_EQ(g->Col(), target->Index())
            << "could not reach " << column.toStdString() << " (editing: " << g->EditActive() << ")";
    }

    // Types over the current cell and ends the edit with a key (Enter, Tab) or with a click on the code of
    // another item.
    void TypeInto(const QString& text, int endKey, const QString& clickCode = {}) {
        // The keys go to whatever has the focus, so GoToCell has to come first. A question the
        // edit raises must be announced before this call, because it comes up while the edit is
        // being ended in here. With clickCode given, endKey is not used and callers pass 0.
        person.Type(text);
        if (clickCode.isEmpty()) {
            person.Key(endKey);
        } else {
            grid::Grid* g = Bill()->grdBill;
            person.Click(g->viewport(), VisibleCell(g, RowOf(g, clickCode)));
        }
        Person::Wait(400);
    }

    // The codes the lower library grid shows, top to bottom.
    static QStringList LibraryCodes(grid::Grid* lib) {
        QStringList codes;
        for (int r = 0; r < lib->ApproxCount(); ++r)
            codes << lib->Columns(QStringLiteral("Primary Code"))->CellText(lib->BookmarkAt(r));
        return codes;
    }

    // Uses the frame with its title bar and borders against the screen area left free by panels,
    // so a window whose title bar is pushed off the top counts as off the screen.
    static bool OnScreen(const QWidget* w) {
        const QRect screen = w->screen()->availableGeometry();
        return screen.contains(w->frameGeometry());
    }
};

// One long test on purpose of its state: each step works on the bill the step before it left
// behind. The expected totals, the row counts and the questions that appear all depend on that
// order, so moving or dropping a step changes what the later ones should expect.
TEST_F(FirstDay, NewBillItemsEditsMenusSaveAsAndReopen) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());

    Step("start");
    StartProgram();
    frmMain* main = MainForm();
    ASSERT_TRUE(main);
    ASSERT_TRUE(Person::WaitFor([main] { return main->isVisible(); }, 20000));
    QWidget* start = nullptr;
    ASSERT_TRUE(Person::WaitFor([&] {
        start = main->findChild<QWidget*>(QStringLiteral("frmProjMngr"));
        return start && start->isVisible();
    }));
    Person::Wait(500);
    EXPECT_TRUE(OnScreen(main));
    // The start dialog opens centred on the main window, wide enough for a file path.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(start->parentWidget())) {
        // The distance is the sum of the offsets across and down, so 25 pixels across and 15 down
        // just pass. If the dialog does not sit in an MDI subwindow, the centring is not checked.
        const QPoint centre = sub->mdiArea()->viewport()->rect().center();
        EXPECT_LE((sub->geometry().center() - centre).manhattanLength(), 40) << "start dialog not centred";
    }
    Check();

    Step("restore from maximised");
    main->showMaximized();
    Person::Wait(300);
    main->showNormal();
    Person::Wait(300);
    EXPECT_TRUE(OnScreen(main)) << "restored main window off the screen";

    Step("new bill");
    // CreateBill is the program's own code, so the source bill is made only after the program has
    // started and opened its configuration.
    const QString source = MakeSourceBill(work.path());
    auto* create = start->findChild<QWidget*>(QStringLiteral("optOpen(0)"));
    ASSERT_TRUE(create);
    person.Click(create, QPoint(8, create->height() / 2));
    // The answer is lined up before the click that raises the question, because the dialog can
    // come up while the click is still being handled. The steps below keep the same order.
    person.ExpectFile(QString(), work.path() + QStringLiteral("/Clinic"));
    auto* open = start->findChild<QAbstractButton*>();
    for (QAbstractButton* b : start->findChildren<QAbstractButton*>())
        if (Shown(b->text()) == QLatin1String("Open")) open = b;
    person.Click(open);
    ASSERT_TRUE(Person::WaitFor([] { return Bill() != nullptr; }, 20000));
    Person::Wait(500);
    // The name was given as "Clinic" without an extension, and the file must still end up as
    // Clinic.dvp.
    EXPECT_TRUE(QFile::exists(work.path() + QStringLiteral("/Clinic.dvp")));
    Check();

    Step("merge: No, then Yes by keys");
    person.ExpectFile(QString(), source);
    person.ExpectBox(QStringLiteral("Do you want to merge from"), QStringLiteral("No"));
    Command(QStringLiteral("File"), QStringLiteral("Merge"));
    Person::WaitFor([&] { return person.Pending() == 0; });
    Person::Wait(300);
    Check();
    EXPECT_EQ(Bill()->grdBill->ApproxCount(), 0);

    person.ExpectFile(QString(), source);
    person.ExpectBox(QStringLiteral("Do you want to merge from"), QStringLiteral("Yes"));
    // A single multiple leaves the quantities as they are in the source bill, which the total of
    // 532 below depends on.
    person.ExpectInput(QStringLiteral("number of multiples"), QStringLiteral("1"));
    person.Click(Bill()->grdBill->viewport(), QPoint(20, 10)); // back at work in the bill
    // This time the command goes by the keyboard: Alt+F opens the File menu, and M alone then
    // picks Merge, so the popup has to be up before the second key.
    person.Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(Person::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    person.Key(Qt::Key_M);
    ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 20000));
    ASSERT_TRUE(Person::WaitFor([] { return Bill()->grdBill->ApproxCount() == 4; }, 10000))
        << "the merged items do not show";
    Person::Wait(500);
    Check();
    // 532 in whole pounds. An exact comparison is sound here because whole numbers of this size
    // have no rounding in a double.
    EXPECT_EQ(ShownTotal(Bill()), 40 + 450 + 42);

    Step("quantity 120 + Enter, keep the calculations");
    GoToCell(QStringLiteral("A.10"), QStringLiteral("Quantity"));
    person.ExpectBox(QStringLiteral("delete the existing calculations"), QStringLiteral("No"));
    TypeInto(QStringLiteral("120"), Qt::Key_Return);
    Check();

    Step("quantity 125 + Enter, delete the calculations");
    GoToCell(QStringLiteral("A.10"), QStringLiteral("Quantity"));
    // The question comes a second time because No kept the dimension row. Yes removes it, and the
    // quantity can then be stored as typed.
    person.ExpectBox(QStringLiteral("delete the existing calculations"), QStringLiteral("Yes"));
    TypeInto(QStringLiteral("125"), Qt::Key_Return);
    Check();
    EXPECT_EQ(Stored(Bill(), "A.10", "Quantity").toString(), "125");

    Step("quantity 2*3.5+1 + Tab");
    GoToCell(QStringLiteral("A.20"), QStringLiteral("Quantity"));
    person.ExpectBox(QStringLiteral("Items must have a quantity"), QStringLiteral("OK"));
    // As arithmetic this is 8, but the step pins only the message and the agreement of the totals.
    // The total checked after the later edits therefore reads the stored quantity of A.20 back
    // instead of assuming a figure.
    TypeInto(QStringLiteral("2*3.5+1"), Qt::Key_Tab);
    Check();

    Step("rate abc + Enter");
    GoToCell(QStringLiteral("A.10"), QStringLiteral("Net Rate"));
    person.ExpectBox(QStringLiteral("Invalid value entered"), QStringLiteral("OK"));
    TypeInto(QStringLiteral("abc"), Qt::Key_Return);
    Check();

    Step("rate 12.5 + click on another item");
    GoToCell(QStringLiteral("A.10"), QStringLiteral("Net Rate"));
    // No end key is needed, as the click on the row of A.30 ends the edit. With the quantity of
    // 125, the item now comes to 1562.50.
    TypeInto(QStringLiteral("12.5"), 0, QStringLiteral("A.30"));
    Check();
    EXPECT_EQ(Stored(Bill(), "A.10", "NetRateVal").toDouble(), 12.5);

    Step("rate with more digits than the program holds to the penny + Enter");
    GoToCell(QStringLiteral("A.10"), QStringLiteral("Net Rate"));
    // Near 95 million million a double moves in steps of 1/64, so .37 lands on .375 and comes out
    // as .38 to the penny. The message has to name both figures and the rate that stays, and the
    // check below confirms that 12.5 is still stored.
    person.ExpectBox(
        QStringLiteral("95350000000000.37, was not kept: it has more digits than the program holds "
                       "to the penny, and would be kept as 95350000000000.38. It keeps 12.50."),
        QStringLiteral("OK"));
    TypeInto(QStringLiteral("95350000000000.37"), Qt::Key_Return);
    Check();
    EXPECT_EQ(Stored(Bill(), "A.10", "NetRateVal").toDouble(), 12.5);

    Step("rate 7 + Tab, quantity by click");
    GoToCell(QStringLiteral("A.30"), QStringLiteral("Net Rate"));
    TypeInto(QStringLiteral("7"), Qt::Key_Tab);
    Check();
    GoToCell(QStringLiteral("A.30"), QStringLiteral("Quantity"));
    TypeInto(QStringLiteral("3"), 0, QStringLiteral("A.10")); // no dimension rows: nothing to ask
    Check();
    // A.10 gives 125 x 12.5 = 1562.50 and A.30 gives 3 x 7 = 21. The share of A.20 is worked out
    // from its stored quantity at its unchanged rate of 90.
    EXPECT_EQ(ShownTotal(Bill()),
              125 * 12.5 + Stored(Bill(), "A.20", "Actual Quantity").toDouble() * 90 + 3 * 7);

    Step("delete: No, then Yes, then undo");
    {
        grid::Grid* g = Bill()->grdBill;
        const int row = RowOf(g, QStringLiteral("A.30"));
        // Clicks the row header, so that Delete acts on the whole row and not on one cell. The
        // header shares the vertical positions of the grid: a row at 60 with a height of 20 is
        // clicked at 70. The row number is taken once and still holds the second time, because the
        // answer No must leave the item in place.
        const auto select = [&] {
            person.Click(g->verticalHeader()->viewport(),
                         QPoint(g->verticalHeader()->width() / 2,
                                g->rowViewportPosition(row) + g->rowHeight(row) / 2));
        };
        select();
        person.ExpectBox(QStringLiteral("Do you want to delete"), QStringLiteral("No"));
        person.Key(Qt::Key_Delete);
        Person::Wait(400);
        Check();
        EXPECT_EQ(RowOf(Bill()->grdBill, QStringLiteral("A.30")), row);
        select();
        person.ExpectBox(QStringLiteral("Do you want to delete"), QStringLiteral("Yes"));
        person.Key(Qt::Key_Delete);
        Person::Wait(800);
        Check();
        // RowOf gives -1 for a code the grid does not hold, and this has to be true before Ctrl+Z
        // or the undo check would prove nothing.
        EXPECT_EQ(RowOf(Bill()->grdBill, QStringLiteral("A.30")), -1);
        Person::Wait(200);
        person.Key(Qt::Key_Z, Qt::ControlModifier);
        Person::Wait(800);
        Check();
        EXPECT_GE(RowOf(Bill()->grdBill, QStringLiteral("A.30")), 0) << "Ctrl+Z did not bring the item back";
    }

    Step("every menu and submenu by hovering");
    for (QAction* title : MenuBar()->actions()) {
        if (!title->isVisible() || !title->menu()) continue;
        QMenu* menu = OpenMenu(Shown(title->text()));
        if (!menu) continue;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible() || !a->menu()) continue;
            // Moving on to the next entry closes the submenu before it, so one opened menu serves
            // for the whole walk. The Check after each menu confirms that looking through it
            // changed nothing in the bill.
            person.HoverAction(menu, Shown(a->text()));
            EXPECT_TRUE(a->menu()->isVisible()) << Shown(a->text()).toStdString() << " did not open";
            Person::Wait(300);
        }
        CloseMenus();
        Check();
    }

    Step("every menu and submenu by keys");
    for (QAction* title : MenuBar()->actions()) {
        if (!title->isVisible() || !title->menu()) continue;
        const QString text = title->text();
        const int amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << text.toStdString();
        // The letter after the ampersand becomes a key code by its distance from A, as Qt numbers
        // the letter keys in alphabetical order: "&File" gives F, five after A, so Alt+F. This
        // works for plain Latin letters only, and a title without an ampersand is stopped by the
        // assertion above.
        person.Key(Qt::Key_A + (text.at(amp + 1).toUpper().unicode() - 'A'), Qt::AltModifier);
        QMenu* menu = title->menu();
        ASSERT_TRUE(Person::WaitFor([menu] { return menu->isVisible(); })) << text.toStdString();
        QList<QAction*> entries;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && a->isEnabled()) entries << a;
        for (QAction* a : entries) {
            if (!a->menu()) continue;
            // Presses Down until the wanted entry is highlighted, at most 30 times, so separators
            // and entries without a submenu need no counting.
            for (int i = 0; i < 30 && menu->activeAction() != a; ++i)
                person.Key(Qt::Key_Down);
            person.Key(Qt::Key_Right);
            EXPECT_TRUE(Person::WaitFor([a] { return a->menu()->isVisible(); }, 2000))
                << Shown(a->text()).toStdString() << " did not open by keys";
            Person::Wait(300);
            // Left closes just the submenu and keeps the menu with its highlight, so the search
            // for the next entry carries on from here.
            person.Key(Qt::Key_Left);
        }
        CloseMenus();
        Check();
    }

    Step("Save As without extension");
    person.ExpectFile(QString(), work.path() + QStringLiteral("/Clinic v2"));
    Command(QStringLiteral("File"), QStringLiteral("Save As..."));
    const QString copy = work.path() + QStringLiteral("/Clinic v2.dvp");
    // Bill() is asked again on each try, since Save As may put another form in place of the old
    // one. The ID is compared with the full path, which also shows that the extension was added.
    EXPECT_TRUE(Person::WaitFor([&] { return Bill() && Bill()->ID() == copy; }, 20000))
        << "the copy " << copy.toStdString() << " is not the open bill";
    Person::Wait(500);
    Check();
    // The wait above does not stop the test when it fails, so there may be no bill here to read a
    // total from.
    const double total = Bill() ? ShownTotal(Bill()) : 0;

    Step("close and reopen");
    {
        QToolBar* bar = MainForm()->findChild<QToolBar*>(QStringLiteral("barProject"));
        ASSERT_TRUE(bar);
        QAction* close = nullptr;
        for (QAction* a : bar->actions())
            if (Shown(a->text()) == QLatin1String("Close")) close = a;
        ASSERT_TRUE(close);
        person.Click(bar->widgetForAction(close));
        ASSERT_TRUE(Person::WaitFor([] { return Bill() == nullptr; }, 10000));
        Person::Wait(500);
        CloseMenus();
        person.ExpectFile(QString(), copy);
        Command(QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Bill"));
        ASSERT_TRUE(Person::WaitFor([] { return Bill() != nullptr; }, 20000));
        Person::Wait(800);
        Check();
        // The total taken before closing must come back from the file, which shows that the edits
        // made so far were written and not just displayed.
        EXPECT_NEAR(ShownTotal(Bill()), total, 0.005);
        EXPECT_EQ(Bill()->grdBill->ApproxCount(), 4);
    }

    Step("a description still typed, then one click on the bill window's X");
    {
        GoToCell(QStringLiteral("A.10"), QStringLiteral("Description"));
        const QString typed = QStringLiteral("Typed, then the window's X");
        person.Type(typed);
        auto* sub = qobject_cast<QMdiSubWindow*>(Bill()->parentWidget());
        ASSERT_TRUE(sub);
        // The X is painted by the style and is no widget that could be looked up. The option is
        // filled in with the flags, state and title bar height of the subwindow, so that the style
        // answers with the place where it draws the button.
        QStyleOptionTitleBar bar;
        bar.initFrom(sub);
        bar.subControls = QStyle::SC_All;
        bar.titleBarFlags = sub->windowFlags();
        bar.titleBarState = sub->windowState();
        bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
        const QRect x =
            sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub);
        // The press moves the focus, which writes the cell; the click still closes the window.
        person.QuickClick(sub, x.center());
        EXPECT_TRUE(Person::WaitFor([] { return Bill() == nullptr; }, 5000))
            << "one click did not close the bill";
        Check();
        // If the first click did not close the window, that failure is already noted. This second
        // click lets the remaining steps start from a closed bill all the same.
        if (Bill()) person.Click(sub, x.center());
        ASSERT_TRUE(Person::WaitFor([] { return Bill() == nullptr; }, 5000));
        person.ExpectFile(QString(), copy);
        Command(QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Bill"));
        ASSERT_TRUE(Person::WaitFor([] { return Bill() != nullptr; }, 20000));
        Person::Wait(800);
        Check();
        // The description was never ended with a key, so finding it after reopening shows that
        // closing the window wrote the open editor to the file.
        EXPECT_EQ(Stored(Bill(), "A.10", "Description").toString(), typed);
    }

    // Declared here so that it lives to the end of the test and also catches the folder that
    // printing opens.
    Desktop desktop;
    Step("the user guide");
    Command(QStringLiteral("Help"), QStringLiteral("Contents"));
    EXPECT_EQ(desktop.opened,
              QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/guide.html")});
    // Desktop only notes the request and opens nothing, so whether the guide is really there has
    // to be checked separately.
    EXPECT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/guide.html")));
    Check();

    Step("a second new bill");
    const QString depot = work.path() + QStringLiteral("/Depot.dvp");
    person.ExpectFile(QString(), work.path() + QStringLiteral("/Depot"));
    Command(QStringLiteral("File"), QStringLiteral("New"), QStringLiteral("Bill"));
    // The first bill is still open when the command is given, so waiting for just any bill would
    // succeed at once. The path tells the new one apart.
    ASSERT_TRUE(Person::WaitFor([&] { return Bill() && Bill()->ID() == depot; }, 20000))
        << "the new bill " << depot.toStdString() << " is not the open bill";
    Person::Wait(500);
    Check();
    EXPECT_EQ(Bill()->grdBill->ApproxCount(), 0);

    Step("the starter library in the lower grid");
    // The first start put the shipped starter library where the lower grid looks first: a new bill offers
    // its trades at once, and nothing is said about a missing library.
    EXPECT_TRUE(QFile::exists(DataFolder + QStringLiteral("Libraries/estimate.dvl")));
    ASSERT_TRUE(Person::WaitFor([] { return Bill()->grdLib->isVisible(); })) << "no lower grid";
    EXPECT_EQ(LibraryCodes(Bill()->grdLib),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("E"), QStringLiteral("F")}));
    PickFirstLibraryRow(); // the first trade heading, and the library goes down to its headings
    ASSERT_TRUE(Person::WaitFor([] { return RowOf(Bill()->grdBill, QStringLiteral("A")) >= 0; }))
        << "the trade heading was not added";
    // The double-click does two things: it adds heading A to the bill and takes the library from
    // the trades A to F down to the two headings under A.
    EXPECT_EQ(LibraryCodes(Bill()->grdLib), QStringList({QStringLiteral("A10"), QStringLiteral("A20")}));
    Check();

    Step("an item of the starter library by its code");
    {
        ClickTool(QStringLiteral("Code Insert"));
        QWidget* form = nullptr;
        ASSERT_TRUE(Person::WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmCodeInsert") && w->isVisible()) form = w;
            return form != nullptr;
        })) << "the code insertion dialog did not open";
        const auto box = [form](const char* name) { return form->findChild<QLineEdit*>(name); };
        person.Click(box("txtCode"));
        person.Type(QStringLiteral("B10.020.010.10"));
        person.Click(box("txtQty"));
        // Selects what the quantity field already holds, so that the 6 replaces it instead of
        // being added to it.
        person.Key(Qt::Key_A, Qt::ControlModifier);
        person.Type(QStringLiteral("6"));
        person.Click(form->findChild<QAbstractButton*>(QStringLiteral("cmdInsertCode")));
        ASSERT_TRUE(Person::WaitFor([] {
            return RowOf(Bill()->grdBill, QStringLiteral("B10.020.010.10")) >= 0;
        })) << "the coded item was not added";
        Person::Wait(400);
        // None of these headings was in the bill before, so inserting the item by its code has to
        // bring the whole chain above it along.
        for (const char* code : {"B", "B10", "B10.020", "B10.020.010"})
            EXPECT_GE(RowOf(Bill()->grdBill, QString::fromLatin1(code)), 0) << code << ": heading missing";
        EXPECT_EQ(Stored(Bill(), "B10.020.010.10", "Units").toString(), "m3");
        EXPECT_EQ(Stored(Bill(), "B10.020.010.10", "Actual Quantity").toDouble(), 6);
        person.Click(form->findChild<QAbstractButton*>(QStringLiteral("cmdClose")));
        EXPECT_TRUE(Person::WaitFor([form] { return !form->isVisible(); }));
        Check();
        GoToCell(QStringLiteral("B10.020.010.10"), QStringLiteral("Net Rate"));
        TypeInto(QStringLiteral("80"), Qt::Key_Return);
        Check();
    }

    Step("an item from a library");
    person.ExpectFile(QString(), MakeLibrary(work.path()));
    Command(QStringLiteral("View"), QStringLiteral("Lower Grid"), QStringLiteral("Library"));
    // The single row tells this library from the starter library, whose levels seen above had six
    // and two rows. Waiting for visibility alone would not do, as the lower grid was already
    // showing.
    ASSERT_TRUE(Person::WaitFor([] {
        return Bill()->grdLib->isVisible() && Bill()->grdLib->ApproxCount() == 1;
    })) << "the library does not show in the lower grid";
    PickFirstLibraryRow(); // the trade heading, and the library goes down to its items
    ASSERT_TRUE(Person::WaitFor([] { return RowOf(Bill()->grdBill, QStringLiteral("F")) >= 0; }))
        << "the heading was not added";
    PickFirstLibraryRow(); // the measured item
    ASSERT_TRUE(Person::WaitFor([] { return RowOf(Bill()->grdBill, QStringLiteral("F10")) >= 0; }))
        << "the item was not added";
    Check();
    EXPECT_EQ(Stored(Bill(), "F10", "Units").toString(), "m2");

    Step("its quantity and rate");
    GoToCell(QStringLiteral("F10"), QStringLiteral("Quantity"));
    // A quantity typed replaces the item's dimension rows; this item has none yet, so nothing is asked.
    TypeInto(QStringLiteral("36"), Qt::Key_Return);
    Check();
    GoToCell(QStringLiteral("F10"), QStringLiteral("Net Rate"));
    TypeInto(QStringLiteral("38.20"), Qt::Key_Return);
    Check();
    // Taken after the last edit and kept for the comparison with the PDF: 36 x 38.20 = 1375.20 and
    // 6 x 80 = 480, together 1855.20.
    const double net = ShownTotal(Bill());
    EXPECT_NEAR(net, 36 * 38.2 + 6 * 80, 0.005);

    Step("print with the shipped template to PDF");
    const QString pdf = work.path() + QStringLiteral("/Depot.pdf");
    // The handler is set up before the Print command and runs when the dialog appears, so it does
    // its work while the command is still under way.
    person.ExpectWindow(QStringLiteral("frmReportPrint2"), [&](QDialog* report) { PrintToPdf(report); });
    Command(QStringLiteral("File"), QStringLiteral("Print"));
    ASSERT_TRUE(Person::WaitFor([] { return Preview() != nullptr; }, 30000)) << "no preview";
    Person::Wait(500);
    Check();
    // The first entry is the user guide from earlier. Exactly one may follow, and it is the folder
    // holding the PDF, not the PDF itself.
    EXPECT_EQ(desktop.opened.mid(1), QStringList{work.path()}) << "the PDF's folder was not shown";
    const QStringList pages = PdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty()) << pdf.toStdString();
    const QString printed = pages.join(QLatin1Char('\f'));
    for (const char* item : {"Half brick wall in common bricks", "Ground slab 150 mm thick"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(item))) << item << " not printed:\n"
                                                                 << printed.toStdString();
    // The summary's last line carries the bill's Net Total, pounds and pence in their columns.
    const QString summary = pages.last();
    // Counts in whole pennies to keep binary fractions out: 1855.20 becomes 185520, which splits
    // into 1855 and 20. Rounding matters, as a product a hair below 185520 would otherwise lose a
    // penny.
    const qint64 pence = qRound64(net * 100);
    // The English locale groups the pounds, giving "1,855", and the pence are padded to two
    // digits, so 5 is looked for as "05". With the multiline option the $ matches at the end of
    // any line, so text below the figure does not matter.
    const QRegularExpression finalLine(QStringLiteral("To Final Summary\\s+%1\\s+%2\\s*$")
                                           .arg(QLocale(QLocale::English).toString(pence / 100))
                                           .arg(pence % 100, 2, 10, QLatin1Char('0')),
                                       QRegularExpression::MultilineOption);
    EXPECT_TRUE(summary.contains(finalLine)) << summary.toStdString();

    Step("close the preview");
    {
        ClosePreview();
        Check();
    }

    Step("the templates folder emptied: Print offers the shipped standard, Modify opens on it, it prints");
    {
        // The bill names the standard template it printed with, which the newcomer then tidies away.
        ASSERT_TRUE(QFile::remove(DataFolder + QStringLiteral("Templates/Standard A4.dvt")));
        person.ExpectWindow(QStringLiteral("frmReportPrint2"), [&](QDialog* report) {
            Person::Wait(300);
            // Set up just before the click on Print. Once it is answered with No, the dialog must
            // still be open, because the same dialog is then used to restore the template.
            person.ExpectBox(QStringLiteral("Print with the standard template the program comes with"),
                             QStringLiteral("No"));
            person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdPrint")));
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }));
            EXPECT_TRUE(report->isVisible()) << "No closed the dialog";
            // Only a bare file name is given, so it depends on the folder the file dialog opens
            // on. The path checked below shows that this leads back to the template removed at the
            // start of the step.
            person.ExpectFile(QString(), QStringLiteral("Standard A4.dvt"));
            person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdModify")));
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }));
            auto* templ = report->findChild<QLineEdit*>(QStringLiteral("txtPrinterTemplate"));
            ASSERT_TRUE(templ);
            EXPECT_EQ(QDir::fromNativeSeparators(templ->text()).toStdString(),
                      (DataFolder + QStringLiteral("Templates/Standard A4.dvt")).toStdString());
            // No box is announced for this second Print: with the template back in place, the
            // question must not come again.
            person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdPrint")));
        });
        Command(QStringLiteral("File"), QStringLiteral("Print"));
        ASSERT_TRUE(Person::WaitFor([] { return Preview() != nullptr; }, 30000)) << "no preview";
        Person::Wait(500);
        Check();
        ClosePreview();
        Check();
    }

    Step("Print with a template made by New Template: refused before the run, in one message");
    {
        const QString empty = work.path() + QStringLiteral("/Empty.dvt");
        ASSERT_EQ(clsDBManagement().CreateTemplate(empty), 0);
        person.ExpectWindow(QStringLiteral("frmReportPrint2"), [&](QDialog* report) {
            Person::Wait(300);
            auto* templ = report->findChild<QLineEdit*>(QStringLiteral("txtPrinterTemplate"));
            ASSERT_TRUE(templ);
            person.Click(templ);
            person.Key(Qt::Key_A, Qt::ControlModifier);
            // The path is typed over the selected old one, as the field still names the template
            // last used.
            person.Type(empty);
            person.ExpectBox(
                QStringLiteral("cannot print the bill, so the report was not made: it has no levels"),
                QStringLiteral("OK"));
            person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdPrint")));
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }));
            Person::Wait(300);
            // The step leaves open whether the dialog stays after the refusal. If it does, it is
            // closed here so that it does not stand in the way of the next command.
            if (report->isVisible())
                person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdClose")));
        });
        Command(QStringLiteral("File"), QStringLiteral("Print"));
        ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }));
        Person::Wait(500);
        Check();
        EXPECT_TRUE(MainForm()->isVisible()) << "the program ended from Print";
    }

    Step("Create Report closed unprinted, then a new library over an old one");
    {
        const QString old = work.path() + QStringLiteral("/Civils.dvl");
        EXPECT_EQ(clsDBManagement().CreateDescLibrary(old), 0);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, old, QString()), 0);
        // The row marks the old library: if it is still found after the overwrite, the file was
        // not replaced.
        EXPECT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description) "
                               "VALUES ('G', 0, 'Old work')"),
                  0);
        con->Close();
        person.ExpectWindow(QStringLiteral("frmReportPrint2"), [&](QDialog* report) {
            Person::Wait(300);
            person.Click(report->findChild<QAbstractButton*>(QStringLiteral("cmdClose")));
        });
        Command(QStringLiteral("File"), QStringLiteral("Print"));
        ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }));
        Person::Wait(300);
        person.ExpectFile(QString(), old);
        person.ExpectBox(QStringLiteral("This file already exists. Overwrite?"), QStringLiteral("Yes"));
        Command(QStringLiteral("File"), QStringLiteral("New"), QStringLiteral("Description Library"));
        ASSERT_TRUE(Person::WaitFor(
            [] {
                // Searches all widgets and not just the top-level ones, because a form shown
                // inside the main window is a child and would be missed.
                for (QWidget* w : QApplication::allWidgets())
                    if (w->objectName() == QLatin1String("frmLibrary") && w->isVisible()) return true;
                return false;
            },
            20000))
            << "the new library did not open";
        Person::Wait(500);
        Check();
        EXPECT_EQ(CurrentDescLibPath, old);
        auto rows = jet::Recordset::Create();
        ASSERT_EQ(OpenConnection(con, old, QString()), 0);
        rows->Open(QStringLiteral("SELECT COUNT(*) FROM tblMainData"), con, true);
        EXPECT_EQ(rows->Value(0).toInt(), 0) << "the old library is still there";
        // The recordset was opened on this connection, so it is let go before the connection
        // closes.
        rows.reset();
        con->Close();
    }
    Step("done");
}

} // namespace

int main(int argc, char** argv) {
    // Installed before walk::Run sets up the application, so warnings given during the start are
    // recorded too and the first Check sees them.
    qInstallMessageHandler(RecordMessage);
    return walk::Run(argc, argv, "FirstDay", 240000);
}

#include "first_day_test.moc"
