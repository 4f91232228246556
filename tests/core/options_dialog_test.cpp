// The Options dialog driven offscreen on a private copy of the seed configuration database, with every
// question answered by a script.

#include "../db/create_fixture.h"

#include "core/GridNewRow.h"
#include "core/OptionsLogic.h"
#include "core/frmBrowse.h"
#include "core/frmOptions2.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"

#include "OtherWriter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Passed to GetSetting as the default, so a key that was never written can be told from one stored
// as "0" or as empty text.
const QString kMissing = "<missing>";

// The window works through globals such as ConfigConnection and RsTemp1, so the fixture gives them
// known values before a test and releases the connection and the recordset after it. Settings and
// database both live in a temporary folder of the test's own, which keeps what one test stores
// from reaching the next.
struct OptionsDialog : ::testing::Test {
    testsupport::TempDir dir;

    void SetUp() override {
        settings::SetStoreFolder(dir.path());
        // The copy has to be in the folder before the next line opens it as config.dvc.
        createfx::UseConfigCopy(dir.path());
        ConfigConnection = createfx::Open(dir.file("config.dvc"));
        DataFolder = "/home/u/Dunvary/";
        AutoLevelFromCodeSetting = false;
        BrowsedFolder.clear();
        RsTemp1.reset();
    }
    void TearDown() override {
        // The shared recordset is let go while its connection is still open, and only then is the
        // connection closed.
        RsTemp1.reset();
        if (ConfigConnection) ConfigConnection->Close();
        ConfigConnection.reset();
        // An empty name takes the store off the temporary folder, whose lifetime ends with the
        // fixture.
        settings::SetStoreFolder({});
        AutoLevelFromCodeSetting = false;
    }

    // Shows the window and runs one round of events, so that what loading queued is done before a
    // test looks at the controls. The tests create their ScriptedAnswers before calling this,
    // because loading can already put up messages; declared first, the script also outlives the
    // window.
    static std::unique_ptr<frmOptions2> Open() {
        auto form = std::make_unique<frmOptions2>();
        form->show();
        QApplication::processEvents();
        return form;
    }
    static QString Setting(const QString& section, const QString& key) {
        return GetSetting(section, key, kMissing);
    }
    // Gives one string per row, its fields joined by "|" and a null written as <null>: unit cm
    // without Dims reads "cm|<null>".
    static QStringList Rows(const QString& sql) { return createfx::Rows(ConfigConnection, sql); }

    // Types into a cell as a person does: the editor opened on the cell, the text typed, Enter.
    static void TypeCell(grid::Grid* g, const QString& caption, const QString& text) {
        g->setFocus();
        // EditCurrentCell works on the current cell, so the column has to be chosen first.
        g->SetCol(g->Columns(caption)->Index());
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(g->EditCurrentCell()) << caption.toStdString();
        QLineEdit* editor = nullptr;
        // The editor is looked up among the children of the viewport. Editors of other cells may
        // exist there hidden, so only a visible one counts.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        // setText replaces the whole content, so the old value of the cell does not have to be
        // cleared first.
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        Drain();
    }
    // Lets the window finish what the last action queued, as it does before a person's next action.
    static void Drain() {
        // Events handled in one round can queue more for the next, so a single round could stop
        // halfway through a chain.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Sends the press straight to the widget, whether or not it has the focus; no release follows.
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
        Drain();
    }
    // The current row's cell of a grid column, as text.
    static QString Current(grid::Grid* g, const QString& caption) { return g->Columns(caption)->Text(); }
    // Makes the first row whose cell shows exactly this text current. False means that no row
    // shows it or that SetBookmark refused the move, so callers assert the result before they type
    // into the row.
    static bool MoveToRow(grid::Grid* g, const QString& caption, const QString& text) {
        for (int r = 0; r < g->ApproxCount(); ++r)
            if (g->Columns(caption)->CellText(g->BookmarkAt(r)) == text)
                return g->SetBookmark(g->BookmarkAt(r));
        return false;
    }
};

TEST_F(OptionsDialog, EmptySettingsShowTheDefaultsAndStoreWhatDiffersFromTheDesign) {
    ui::ScriptedAnswers script;
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "Options");
    // A default folder is DataFolder plus a subfolder, without a closing slash; a stored or
    // browsed folder is shown with the slash it was stored with. The third and fourth labels share
    // the Libraries default.
    EXPECT_EQ(form->lblFolder[0]->text(), "/home/u/Dunvary/Bills");
    EXPECT_EQ(form->lblFolder[1]->text(), "/home/u/Dunvary/Templates");
    EXPECT_EQ(form->lblFolder[2]->text(), "/home/u/Dunvary/Libraries");
    EXPECT_EQ(form->lblFolder[3]->text(), "/home/u/Dunvary/Libraries");
    EXPECT_EQ(form->lblLibFontName->text(), "Arial");
    EXPECT_EQ(form->lblLibFontSize->text(), "10");
    EXPECT_TRUE(form->chkAutoDeDup->isChecked());
    EXPECT_TRUE(form->chkSortAfterAdd->isChecked());
    EXPECT_TRUE(form->chkExcelMultiLine->isChecked());
    EXPECT_FALSE(form->chkAutoLevel->isChecked());
    EXPECT_FALSE(form->chkAutoBackup->isChecked());
    EXPECT_EQ(form->cboTonnesDp->currentText(), "2");
    EXPECT_TRUE(form->optSimple->isChecked());
    EXPECT_FALSE(form->optFull->isChecked());
    // No scheme is stored: start-up gives numeric codes, and neither button is selected.
    EXPECT_FALSE(form->optLetterFirst->isChecked());
    EXPECT_FALSE(form->optNumeric->isChecked());

    // Only the controls that differ from the design ran their handlers.
    EXPECT_EQ(Setting("Defaults", "tonnesdp"), "0");
    EXPECT_EQ(Setting("Defaults", "excelmultiline"), "1");
    EXPECT_TRUE(SettingFlag(settings::keys::ExcelMultiLine));
    EXPECT_EQ(Setting("defaults", "resourcefull"), "False");
    EXPECT_EQ(Setting("Defaults", "AutoDeDup"), kMissing);
    EXPECT_EQ(Setting("Defaults", "SortAfterAdd"), kMissing);
    EXPECT_EQ(Setting("Defaults", "DefBills"), kMissing);
    EXPECT_EQ(Setting("coding", "letterfirst"), kMissing);

    form->cmdCancel->click();
    EXPECT_FALSE(form->isVisible());
    // Cancel stores the coding scheme too, since it is written as the window closes. With neither
    // button selected both keys become "0".
    EXPECT_EQ(Setting("coding", "letterfirst"), "0");
    EXPECT_EQ(Setting("coding", "numeric"), "0");
    EXPECT_EQ(script.Log().size(), 0);
}

TEST_F(OptionsDialog, EachPreferenceIsStoredWhenItChanges) {
    ui::ScriptedAnswers script;
    auto form = Open();
    const std::vector<std::pair<QCheckBox*, QString>> boxes = {{form->chkAutoDeDup, "AutoDeDup"},
                                                               {form->chkSortAfterAdd, "SortAfterAdd"},
                                                               {form->chkExcelMultiLine, "excelmultiline"},
                                                               {form->chkAutoLevel, "autolevelfromcode"},
                                                               {form->chkAutoBackup, "autobackup"}};
    // Two clicks bring a box back to where it started, so both directions are seen whatever the
    // default. AutoDeDup starts checked and stores "0", then "1"; autobackup starts clear and
    // stores "1", then "0".
    for (const auto& [box, key] : boxes) {
        const bool was = box->isChecked();
        box->click();
        EXPECT_EQ(Setting("Defaults", key), was ? "0" : "1") << key.toStdString();
        box->click();
        EXPECT_EQ(Setting("Defaults", key), was ? "1" : "0") << key.toStdString();
    }
    // The loop left this box clear, so one click turns it on, and the global has to follow at
    // once, without the window being closed.
    form->chkAutoLevel->click();
    EXPECT_TRUE(AutoLevelFromCodeSetting);
    // This box was left checked, so the same single click turns it off.
    form->chkExcelMultiLine->click();
    EXPECT_FALSE(SettingFlag(settings::keys::ExcelMultiLine));

    form->cboTonnesDp->setCurrentIndex(1); // "3"
    EXPECT_EQ(Setting("Defaults", "tonnesdp"), "1");
    form->cboTonnesDp->setCurrentIndex(0); // "2"
    EXPECT_EQ(Setting("Defaults", "tonnesdp"), "0");

    form->optFull->click();
    EXPECT_EQ(Setting("defaults", "resourcefull"), "True");
    // The two buttons share one stored key, so choosing the other one overwrites "True" instead of
    // adding a second entry.
    form->optSimple->click();
    EXPECT_EQ(Setting("Defaults", "resourcefull"), "False");

    // The coding scheme waits for the window to close.
    form->optNumeric->click();
    EXPECT_EQ(Setting("coding", "numeric"), kMissing);
    form->close();
    EXPECT_EQ(Setting("coding", "letterfirst"), "0");
    EXPECT_EQ(Setting("coding", "numeric"), "1");
}

TEST_F(OptionsDialog, StoredValuesAreShownAndStoredAgainOnlyWhereTheyDifferFromTheDesign) {
    // The values are saved before the window opens because it reads them while loading.
    SaveSetting("Defaults", "SortAfterAdd", "0");
    SaveSetting("Defaults", "tonnesdp", "1");
    SaveSetting("defaults", "resourcefull", "True");
    SaveSetting("Defaults", "DefBills", "/srv/bills/");
    SaveSetting("Defaults", "LibFontName", "Courier New");
    // A fractional size has to reach the label unrounded.
    SaveSetting("Defaults", "LibFontSize", "10.5");
    ui::ScriptedAnswers script;
    auto form = Open();
    EXPECT_FALSE(form->chkSortAfterAdd->isChecked());
    EXPECT_EQ(form->cboTonnesDp->currentText(), "3");
    EXPECT_TRUE(form->optFull->isChecked());
    EXPECT_FALSE(form->optSimple->isChecked());
    EXPECT_EQ(form->lblFolder[0]->text(), "/srv/bills/");
    EXPECT_EQ(form->lblLibFontName->text(), "Courier New");
    EXPECT_EQ(form->lblLibFontSize->text(), "10.5");
    // Showing a stored value can run the control's own handler, which must leave the value as read
    // and not put the design's state back.
    EXPECT_EQ(Setting("Defaults", "SortAfterAdd"), "0");
    EXPECT_EQ(Setting("defaults", "resourcefull"), "True");
}

// "True" and "1" both count as set, "False" and "0" as clear. If both keys are set, numeric wins,
// as the buttons exclude each other. Closing rewrites the keys from the buttons as "1" or "0": the
// stored pair "1", "1" shows numeric only and is saved as "0", "1".
TEST_F(OptionsDialog, TheStoredCodingKeysSelectTheSchemeAndClosingStoresTheSelection) {
    struct Case {
        QString letterfirst, numeric;
        bool letterShown, numericShown;
    };
    const std::vector<Case> cases = {{"True", "0", true, false},
                                     {"1", "1", false, true},
                                     {"0", "0", false, false},
                                     {"False", "True", false, true}};
    for (const Case& c : cases) {
        // The cases share one store, so each writes both keys and nothing is left over from the
        // case before.
        SaveSetting("coding", "letterfirst", c.letterfirst);
        SaveSetting("coding", "numeric", c.numeric);
        ui::ScriptedAnswers script;
        auto form = Open();
        EXPECT_EQ(form->optLetterFirst->isChecked(), c.letterShown) << c.letterfirst.toStdString();
        EXPECT_EQ(form->optNumeric->isChecked(), c.numericShown) << c.numeric.toStdString();
        form->cmdCancel->click();
        EXPECT_EQ(Setting("coding", "letterfirst"), c.letterShown ? "1" : "0");
        EXPECT_EQ(Setting("coding", "numeric"), c.numericShown ? "1" : "0");
    }
}

TEST_F(OptionsDialog, AUnitsTableWithoutItsKeyGetsItOnce) {
    // Rebuilds the table with Units, Dims and DP only, so that the window finds no ID column and
    // has to add one itself. Two rows are put in first, to show that existing rows get numbers as
    // well.
    for (const char* sql :
         {"DROP TABLE tblUnits", "CREATE TABLE tblUnits", "ALTER TABLE tblUnits ADD COLUMN [Units] TEXT (10)",
          "ALTER TABLE tblUnits ADD COLUMN [Dims] INTEGER", "ALTER TABLE tblUnits ADD COLUMN [DP] INTEGER",
          "INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('m2', 2, 0)",
          "INSERT INTO tblUnits ([Units],[Dims],[DP]) VALUES ('m', 1, 0)"})
        ASSERT_EQ(ConfigConnection->Execute(QString::fromLatin1(sql)), 0) << sql;
    {
        // The inner scope ends the first window and its script, so the second opening is judged by
        // a log of its own.
        ui::ScriptedAnswers script;
        script.Expect("Units table updated", ui::vbOK);
        auto form = Open();
        EXPECT_EQ(script.Log().size(), 1);
        ASSERT_EQ(script.Log().size(), 1);
        // The second argument of Expect is the answer given; the log's buttons field holds the
        // style the message was shown with.
        EXPECT_EQ(script.Log()[0].buttons, ui::vbInformation);
        EXPECT_EQ(form->TDBGDims->ApproxCount(), 2);
        // The new column goes to the end of the table, so the last one is checked.
        EXPECT_EQ(createfx::Columns(ConfigConnection, "tblUnits").last(), "ID COUNTER");
        form->close();
    }
    ui::ScriptedAnswers again;
    auto form = Open();
    // The second opening finds the ID column in place and must say nothing.
    EXPECT_EQ(again.Log().size(), 0);
    // The rows are numbered in the order they were inserted: m2 gets 1 and m gets 2.
    EXPECT_LIST_EQ(Rows("SELECT Units, ID FROM tblUnits ORDER BY ID"), QStringList({"m2|1", "m|2"}));
}

TEST_F(OptionsDialog, TablesThatCannotBeOpenedAreReportedAndTheirGridsStayEmpty) {
    ASSERT_EQ(ConfigConnection->Execute("DROP TABLE tblUnits"), 0);
    ASSERT_EQ(ConfigConnection->Execute("DROP TABLE tblBillFonts"), 0);
    ASSERT_EQ(ConfigConnection->Execute("DROP TABLE tblAutoCorrect"), 0);
    ui::ScriptedAnswers script;
    // The expectations follow the order in which the window opens its tables: units, bill fonts,
    // autocorrect pairs. One failure must not stop the next table from being tried, and after the
    // No to the third message the window still opens.
    script.Expect("Fault in accessing units table in config database", ui::vbOK)
        .Expect("Fault in accessing Bill Fonts", ui::vbOK)
        .Expect("in procedure Form_Load in module frmAutoCorrect", ui::vbNo);
    auto form = Open();
    // ASSERT, because the next lines index the log and would read past its end if a message were
    // absent.
    ASSERT_EQ(script.Log().size(), 3);
    EXPECT_EQ(script.Log()[0].buttons, ui::vbCritical);
    EXPECT_EQ(script.Log()[1].buttons, ui::vbCritical);
    EXPECT_EQ(form->TDBGDims->ApproxCount(), 0);
    EXPECT_EQ(form->TDBGBillFonts->ApproxCount(), 0);
    EXPECT_EQ(form->TDBGAutoC->ApproxCount(), 0);
    // The button of the Font column is set up even though the grid has no rows.
    EXPECT_TRUE(form->TDBGBillFonts->Columns("Font")->Button());
}

TEST_F(OptionsDialog, DimsTypedBeforeUnitsAreRefusedAndNothingIsWritten) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(1);
    // A copy of the whole table, so that a stray row and a changed one would both show.
    const QStringList before = Rows("SELECT * FROM tblUnits ORDER BY ID");
    // New rows are typed in a small grid of their own, the line, and reach the table only when the
    // line is committed.
    grid::Grid* line = form->NewRowOf(form->TDBGDims)->Line();

    script.Expect("Must put units in this cell!!", ui::vbOK);
    TypeCell(line, "Dims", "2");
    ASSERT_EQ(script.Log().size(), 1);
    EXPECT_EQ(script.Log()[0].buttons, ui::vbExclamation);
    // The refused value is dropped and not kept for later, so the line counts as empty.
    EXPECT_FALSE(form->NewRowOf(form->TDBGDims)->HasValues());
    // 0 means success: committing an empty line has nothing to add and is no error.
    EXPECT_EQ(form->NewRowOf(form->TDBGDims)->Commit(), 0);
    EXPECT_LIST_EQ(Rows("SELECT * FROM tblUnits ORDER BY ID"), before);

    // An existing unit's name cannot be emptied either.
    ASSERT_TRUE(MoveToRow(form->TDBGDims, "Units", "m2"));
    script.Expect("Must put units in this cell!!", ui::vbOK);
    TypeCell(form->TDBGDims, "Units", "");
    EXPECT_EQ(script.Log().size(), 2);
    EXPECT_LIST_EQ(Rows("SELECT * FROM tblUnits ORDER BY ID"), before);
    // The refusal also puts the old name back into the cell.
    EXPECT_EQ(Current(form->TDBGDims, "Units"), "m2");
}

TEST_F(OptionsDialog, ANewUnitIsAddedWhenItsRowIsFinishedAndBecomesCurrent) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(1);
    // The seeded rows are counted and not written as a fixed number, so later checks hold if the
    // seed data changes.
    const int seeded = int(Rows("SELECT * FROM tblUnits").size());
    ASSERT_GT(seeded, 0);
    grid::Grid* line = form->NewRowOf(form->TDBGDims)->Line();
    TypeCell(line, "Units", "lm");
    TypeCell(line, "Dims", "1");
    TypeCell(line, "DP", "2");
    // Enter in a cell ends that cell only; with all three filled in, the unit is still not in the
    // table.
    EXPECT_LIST_EQ(Rows("SELECT * FROM tblUnits WHERE Units = 'lm'"), QStringList());
    Key(line, Qt::Key_Return); // Enter on the finished line adds the row
    EXPECT_LIST_EQ(Rows("SELECT Units, Dims, DP FROM tblUnits WHERE Units = 'lm'"), QStringList({"lm|1|2"}));
    // Adding the row makes it current in the grid and empties the line, ready for the next unit.
    EXPECT_EQ(Current(form->TDBGDims, "Units"), "lm");
    EXPECT_FALSE(form->NewRowOf(form->TDBGDims)->HasValues());
    EXPECT_EQ(form->TDBGDims->ApproxCount(), seeded + 1);

    // Down on the last row goes on to the line; leaving the line finishes its row too.
    const grid::Bookmark last = form->TDBGDims->BookmarkAt(seeded);
    ASSERT_TRUE(form->TDBGDims->SetBookmark(last));
    form->TDBGDims->setFocus();
    Key(form->TDBGDims, Qt::Key_Down);
    EXPECT_TRUE(line->hasFocus());
    TypeCell(line, "Units", "cm");
    // Moving the focus to the grid finishes the line without Enter on it, and the commit may be
    // queued, hence the Drain.
    form->TDBGDims->setFocus();
    Drain();
    // Dims was not typed, so it is stored as null and not as 0.
    EXPECT_LIST_EQ(Rows("SELECT Units, Dims FROM tblUnits WHERE Units = 'cm'"), QStringList({"cm|<null>"}));
    EXPECT_EQ(Current(form->TDBGDims, "Units"), "cm");
    EXPECT_EQ(script.Log().size(), 0);
}

TEST_F(OptionsDialog, OkAddsTheRowsStillTypedInTheNewRowLines) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(1);
    grid::Grid* units = form->NewRowOf(form->TDBGDims)->Line();
    TypeCell(units, "Units", "lm");
    TypeCell(units, "Dims", "1");
    form->SSTab1->setCurrentIndex(
        5); // the list's line is typed into; the unit's line stays behind unfinished
    grid::Grid* list = form->NewRowOf(form->listGrids[0])->Line();
    TypeCell(list, "Reference", "7");
    TypeCell(list, "Description", "Drainage");
    // OK is clicked with the list's tab in front, so it has to add the line on the hidden units
    // tab as well as the visible one.
    form->cmdOK->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_LIST_EQ(Rows("SELECT Units, Dims FROM tblUnits WHERE Units = 'lm'"), QStringList({"lm|1"}));
    EXPECT_LIST_EQ(Rows("SELECT Reference, Description FROM tblElements WHERE Reference = '7'"),
                   QStringList({"7|Drainage"}));
    EXPECT_EQ(script.Log().size(), 0);
}

// A new row is added only once the row its grid holds is written: refused, that is said once, nothing is
// added and the line keeps what was typed; once the file is free the line adds its row after that one.
TEST_F(OptionsDialog, ANewRowWaitsForTheRowItsGridHolds) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(5);
    grid::Grid* list = form->listGrids[0];
    GridNewRow* newRow = form->NewRowOf(list);
    TypeCell(newRow->Line(), "Reference", "Q1");
    TypeCell(newRow->Line(), "Description", "Drains");
    // Adds Q1 and leaves it as the list's current row, which the next step relies on.
    ASSERT_EQ(newRow->Commit(), 0);
    // SetValue changes the row inside the grid only; the table still says "Drains", and
    // DataChanged reports the difference.
    list->Columns("Description")->SetValue("Drainage"); // the new row, current in the list, changed
    ASSERT_TRUE(list->DataChanged());
    TypeCell(newRow->Line(), "Reference", "Q2");
    TypeCell(newRow->Line(), "Description", "Paving");
    {
        // A second writer holds the same file, so writes through ConfigConnection fail until it
        // commits.
        testsupport::OtherWriter other(dir.file("config.dvc"));
        // Without a real hold the refusal below would prove nothing.
        ASSERT_TRUE(other.Held());
        // Expect takes a part of the message, so the text around it may vary.
        script.Expect("was not saved: the configuration file ", ui::vbOK);
        // A result other than 0 means that nothing was added. Both pending edits must survive it:
        // Q2 in the line and the changed description in the list.
        EXPECT_NE(newRow->Commit(), 0);
        EXPECT_EQ(script.Remaining(), 0);
        EXPECT_EQ(script.Log().size(), 1);
        EXPECT_TRUE(newRow->HasValues());
        EXPECT_TRUE(list->DataChanged());
        // Ends the hold; the table the other writer made is then dropped through the test's own
        // connection.
        ASSERT_TRUE(other.Commit());
        ASSERT_EQ(ConfigConnection->Execute("DROP TABLE other_writer"), 0);
    }
    // The same call, repeated with the file free, first writes "Drainage" to Q1 and then adds Q2.
    EXPECT_EQ(newRow->Commit(), 0);
    EXPECT_LIST_EQ(Rows("SELECT Reference, Description FROM tblElements WHERE Reference IN ('Q1', 'Q2') "
                        "ORDER BY Reference"),
                   QStringList({"Q1|Drainage", "Q2|Paving"}));
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(OptionsDialog, ARenamedUnitIsSortedAgainAndStaysCurrent) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(1);
    ASSERT_TRUE(MoveToRow(form->TDBGDims, "Units", "day"));
    // "zday" sorts after the other units, so the renamed row has to move from its old place to the
    // end of the grid.
    TypeCell(form->TDBGDims, "Units", "zday");
    EXPECT_EQ(Current(form->TDBGDims, "Units"), "zday");
    grid::Grid* g = form->TDBGDims;
    EXPECT_EQ(g->Columns("Units")->CellText(g->BookmarkAt(g->ApproxCount() - 1)), "zday");
    // The current row must follow the unit to its new place and not stay at the old position;
    // otherwise the next edit would land on another unit.
    EXPECT_EQ(g->RowOf(g->GetBookmark()), g->ApproxCount() - 1);
    EXPECT_LIST_EQ(Rows("SELECT Units FROM tblUnits WHERE Units = 'zday'"), QStringList({"zday"}));
    // Dims and DP are stored as typed.
    TypeCell(g, "Dims", "7");
    // Dims is in the table although the row was not left, unlike the list grids, which write a row
    // when another becomes current.
    EXPECT_LIST_EQ(Rows("SELECT Dims FROM tblUnits WHERE Units = 'zday'"), QStringList({"7"}));
    EXPECT_EQ(script.Log().size(), 0);
}

TEST_F(OptionsDialog, ModifyStoresTheBrowsedFolderAndCancelKeepsTheOldOne) {
    ui::ScriptedAnswers script;
    auto form = Open();
    // cleanPath removes a closing slash, so adding "/" below gives exactly one.
    const QString chosen = QDir::cleanPath(dir.path());
    // The click on Modify does not return while the modal browser is open. The timer is therefore
    // set first and fires inside the browser's own event loop, where it picks a folder and closes
    // the window.
    QTimer::singleShot(0, [chosen] {
        auto* browser = qobject_cast<frmBrowse*>(QApplication::activeModalWidget());
        // This ASSERT ends the lambda only, not the test around it.
        ASSERT_NE(browser, nullptr);
        browser->Dir1->SetPath(chosen);
        browser->cmdClose->click();
    });
    form->cmdModify[0]->click();
    EXPECT_EQ(form->lblFolder[0]->text(), chosen + "/");
    EXPECT_EQ(Setting("Defaults", "DefBills"), chosen + "/");

    QTimer::singleShot(0, [] {
        auto* browser = qobject_cast<frmBrowse*>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr);
        // Another folder is picked before Cancel, so the check shows that the choice is dropped
        // and not merely that nothing was chosen.
        browser->Dir1->SetPath(QDir::rootPath());
        browser->cmdCancel->click();
    });
    form->cmdModify[2]->click();
    EXPECT_EQ(form->lblFolder[2]->text(), "/home/u/Dunvary/Libraries");
    // Cancel writes nothing at all, not even the default that is on show.
    EXPECT_EQ(Setting("Defaults", "DefDlibs"), kMissing);
    EXPECT_EQ(form->lblFolder[0]->text(), chosen + "/");
}

TEST_F(OptionsDialog, TheLibraryFontIsStoredFromTheFontDialogAndAgainWhenItIsCancelled) {
    ui::ScriptedAnswers script;
    auto form = Open();
    ui::FontChoice courier;
    courier.name = "Courier New";
    courier.size = 10.5;
    // Queues the answer for the next font dialog; std::nullopt further down stands for a dialog
    // that was cancelled.
    script.ExpectFont(courier);
    form->cmdModFont->click();
    EXPECT_EQ(form->lblLibFontName->text(), "Courier New");
    EXPECT_EQ(form->lblLibFontSize->text(), "10.5");
    EXPECT_EQ(Setting("Defaults", "LibFontName"), "Courier New");
    EXPECT_EQ(Setting("Defaults", "LibFontSize"), "10.5");

    // The stored name is changed behind the window's back. After a cancelled dialog the window
    // stores the font on its labels again, so "Courier New" must replace this text.
    SaveSetting("Defaults", "LibFontName", "changed elsewhere");
    script.ExpectFont(std::nullopt);
    form->cmdModFont->click();
    EXPECT_EQ(form->lblLibFontName->text(), "Courier New");
    EXPECT_EQ(Setting("Defaults", "LibFontName"), "Courier New");
    EXPECT_EQ(Setting("Defaults", "LibFontSize"), "10.5");
    EXPECT_EQ(script.Remaining(), 0);
}

TEST_F(OptionsDialog, TheFontButtonOfABillFontRowWritesTheChosenFont) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(2);
    grid::Grid* g = form->TDBGBillFonts;
    ASSERT_TRUE(MoveToRow(g, "Level", "2"));
    const int fontCol = g->Columns("Font")->Index();

    // Only the "Font" column's buttons act.
    emit g->ButtonClick(g->Columns("Size")->Index());
    EXPECT_EQ(script.Log().size(), 0);

    const QString sql = "SELECT Font, Size, Bold, Italics, Underline FROM tblBillFonts WHERE [Level] = 2";
    const QStringList before = Rows(sql);
    // No font dialog is scripted before this point, so the click on the Size column above would
    // have shown up in the log.
    script.ExpectFont(std::nullopt);
    emit g->ButtonClick(fontCol);
    EXPECT_LIST_EQ(Rows(sql), before);

    ui::FontChoice times;
    times.name = "Times New Roman";
    times.size = 12;
    times.bold = true;
    times.underline = true;
    script.ExpectFont(times);
    emit g->ButtonClick(fontCol);
    // The database holds true as -1 and false as 0: bold and underlined but not italic gives -1,
    // 0, -1.
    EXPECT_LIST_EQ(Rows(sql), QStringList({"Times New Roman|12|-1|0|-1"}));
    ASSERT_GE(script.Log().size(), 2);
    // Only the current row is written; the neighbouring level keeps its font.
    EXPECT_LIST_EQ(Rows("SELECT Font FROM tblBillFonts WHERE [Level] = 3"), QStringList({"Arial"}));
}

TEST_F(OptionsDialog, CtrlTabMovesToTheNextTabAndFromTheLastToTheFirst) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(1);
    form->TDBGDims->setFocus();
    // The key goes to a grid inside the page, because that is where the focus is when a person
    // presses it; the window has to catch it there.
    Key(form->TDBGDims, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->SSTab1->tabText(form->SSTab1->currentIndex()), "Fonts");
    form->SSTab1->setCurrentIndex(12);
    EXPECT_EQ(form->SSTab1->tabText(12), "Plots");
    // The list grids start at tab 5, so number 7 is the one on tab 12, the last tab. From there
    // the step wraps round to 0.
    Key(form->listGrids[7], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    EXPECT_EQ(form->SSTab1->tabText(0), "&Default Directories");
    // A plain Tab is left to the controls.
    Key(form->cmdModify[0], Qt::Key_Tab);
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
}

TEST_F(OptionsDialog, EachVisitOfAListTabReopensItsListIntoTheSharedRecordset) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(5);
    // SetUp left this recordset empty, so finding it set shows that visiting the tab opened it.
    ASSERT_TRUE(RsTemp1);
    EXPECT_EQ(RsTemp1->Source(), "SELECT * FROM tblElements ORDER BY Reference");
    EXPECT_EQ(LastDbResult, 0);
    grid::Grid* elements = form->listGrids[0];
    EXPECT_EQ(elements->DataSource(), RsTemp1);
    EXPECT_EQ(elements->ApproxCount(), 15);

    // A row changed elsewhere shows at the next visit.
    ASSERT_EQ(
        ConfigConnection->Execute("INSERT INTO tblElements (Reference, Description) VALUES ('0', 'Prelims')"),
        0);
    // Both tabs open their list into RsTemp1, so this visit replaces the recordset there, while
    // the first grid still shows its own.
    form->SSTab1->setCurrentIndex(6);
    EXPECT_EQ(RsTemp1->Source(), "SELECT * FROM tblLocations ORDER BY Reference");
    EXPECT_EQ(elements->ApproxCount(), 15); // it keeps the recordset it was bound to
    form->SSTab1->setCurrentIndex(5);
    EXPECT_EQ(elements->ApproxCount(), 16);
    // Reference '0' sorts before the seeded entries, so it comes first.
    EXPECT_EQ(elements->Columns("Reference")->CellText(elements->BookmarkAt(0)), "0");

    // Rows are added through the new-row line, changed in place and deleted by their selectors.
    grid::Grid* line = form->NewRowOf(elements)->Line();
    TypeCell(line, "Reference", "7");
    TypeCell(line, "Description", "Demolition");
    Key(line, Qt::Key_Return);
    EXPECT_LIST_EQ(Rows("SELECT Description FROM tblElements WHERE Reference = '7'"),
                   QStringList({"Demolition"}));
    ASSERT_TRUE(MoveToRow(elements, "Reference", "0"));
    TypeCell(elements, "Description", "Preliminaries");
    ASSERT_TRUE(MoveToRow(elements, "Reference", "1")); // the row is written when another becomes current
    EXPECT_LIST_EQ(Rows("SELECT Description FROM tblElements WHERE Reference = '0'"),
                   QStringList({"Preliminaries"}));
    // Delete acts on rows marked as selected, so making the row current is not enough.
    elements->AddSelBookmark(elements->GetBookmark());
    Key(elements, Qt::Key_Delete);
    EXPECT_LIST_EQ(Rows("SELECT * FROM tblElements WHERE Reference = '1'"), QStringList());
    // 15 seeded entries, plus '0' and '7', less the deleted '1', make 16.
    EXPECT_EQ(elements->ApproxCount(), 16);

    // A list that cannot be opened leaves its number and no message.
    ASSERT_EQ(ConfigConnection->Execute("DROP TABLE tblPlots"), 0);
    form->SSTab1->setCurrentIndex(12);
    // The failure is left in LastDbResult alone, so code that needs to know has to look there
    // right after the visit.
    EXPECT_NE(LastDbResult, 0);
    EXPECT_EQ(form->listGrids[7]->ApproxCount(), 0);
    EXPECT_EQ(script.Log().size(), 0);
}

TEST_F(OptionsDialog, AutoCorrectPairsAreDeletedByTheButtonAndReloadedByOk) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(4);
    grid::Grid* g = form->TDBGAutoC;
    ASSERT_EQ(g->ApproxCount(), 2);
    // The captions differ from the field names: Replace shows the field Name and With shows Value.
    EXPECT_EQ(g->Columns(0)->Caption(), "Replace");
    EXPECT_EQ(g->Columns(1)->Caption(), "With");

    // Esc drops an edit in progress and deletes nothing.
    ASSERT_TRUE(MoveToRow(g, "Replace", "(A)"));
    Key(g, Qt::Key_Escape);
    EXPECT_LIST_EQ(Rows("SELECT Name FROM tblAutoCorrect ORDER BY Name"), QStringList({"(A)", "(P)"}));

    // The button deletes the current pair, which is still (A) from the move above.
    form->cmdDeleteAuto->click();
    EXPECT_LIST_EQ(Rows("SELECT Name FROM tblAutoCorrect ORDER BY Name"), QStringList({"(P)"}));
    EXPECT_EQ(g->ApproxCount(), 1);

    grid::Grid* line = form->NewRowOf(g)->Line();
    TypeCell(line, "Replace", "(E)");
    TypeCell(line, "With", "(Estimated)");
    // Loads the pairs from the table while (E) is still only typed. With just (P) stored, the
    // entry at index 1 is blank; that it holds (E) after OK shows that the window loaded the pairs
    // again after adding the row.
    SetupAutoCorrect();
    EXPECT_EQ(AutoCorrectList[1].Name, "");
    form->cmdOK->click(); // the typed pair is added and the pairs loaded again
    EXPECT_FALSE(form->isVisible());
    EXPECT_LIST_EQ(Rows("SELECT Name, Value FROM tblAutoCorrect ORDER BY Name"),
                   QStringList({"(E)|(Estimated)", "(P)|(Provisional)"}));
    EXPECT_EQ(AutoCorrectList[1].Name, "(E)");
    EXPECT_EQ(Setting("coding", "letterfirst"), "0");
    EXPECT_EQ(script.Log().size(), 0);
}

TEST_F(OptionsDialog, DeleteWithoutACurrentPairDoesNothing) {
    // Emptied before the window opens, so the grid starts with no current row and the button has
    // nothing to act on.
    ASSERT_EQ(ConfigConnection->Execute("DELETE * FROM tblAutoCorrect"), 0);
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(4);
    form->cmdDeleteAuto->click();
    EXPECT_EQ(form->TDBGAutoC->ApproxCount(), 0);
    EXPECT_EQ(script.Log().size(), 0);
}

TEST_F(OptionsDialog, ShowOptionsOpensOneChildWindowAndBringsItForward) {
    ui::ScriptedAnswers script;
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    frmOptions2* first = ShowOptions(&area);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
    // A second call must hand back the open window and not build another.
    EXPECT_EQ(ShowOptions(&area), first);
    EXPECT_EQ(area.subWindowList().size(), 1);
    // A QPointer turns null when its object is destroyed, which makes the check below safe to
    // write after the child window has gone.
    QPointer<QMdiSubWindow> sub = area.subWindowList().front();
    // At 96 dots per inch a pixel is 15 twips: 7620 / 15 = 508 and 6120 / 15 = 408.
    EXPECT_EQ(first->size(), QSize(508, 408)); // 7620 x 6120 twips
    EXPECT_EQ(sub->widget(), first);
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    first->cmdCancel->click();
    // Qt's processEvents leaves deferred deletions pending, so they are sent explicitly here; only
    // then is the child window really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(Setting("coding", "letterfirst"), "0");
    // With the first window destroyed, the call has to build a new one and must not return the old
    // pointer.
    frmOptions2* second = ShowOptions(&area);
    EXPECT_NE(second, nullptr);
    second->cmdCancel->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A bill font's size is read as typed in either decimal separator and stored as the number; text that is no
// size is refused with a message; the size typed last before OK is stored too.
TEST_F(OptionsDialog, ABillFontSizeIsStoredAsTheNumberTypedAndTheLastOneTypedBeforeOk) {
    ui::ScriptedAnswers script;
    auto form = Open();
    form->SSTab1->setCurrentIndex(2);
    grid::Grid* g = form->TDBGBillFonts;
    // typeof tells how the value is stored: a number gives "real|10.5", while the same digits kept
    // as text would start with "text".
    const auto size = [](int level) {
        return Rows(QString("SELECT typeof(Size), Size FROM tblBillFonts WHERE [Level] = %1").arg(level));
    };
    ASSERT_TRUE(MoveToRow(g, "Level", "1"));
    const QStringList before = size(1);
    // The refusal is expected before the text is typed, since the message comes up inside
    // TypeCell.
    script.Expect("Invalid value entered", ui::vbOK);
    TypeCell(g, "Size", "abc");
    EXPECT_EQ(script.Remaining(), 0);
    // The comma is read as a decimal separator, so "10,5" is stored as 10.5.
    TypeCell(g, "Size", "10,5");
    // Leaving the row makes sure that its size has been written before it is read back.
    ASSERT_TRUE(MoveToRow(g, "Level", "2"));
    EXPECT_LIST_EQ(size(1), QStringList({"real|10.5"}));
    TypeCell(g, "Size", "11.5");
    // The row of level 2 is still current, so it falls to OK to write what was typed there last.
    form->cmdOK->click();
    EXPECT_LIST_EQ(size(2), QStringList({"real|11.5"}));
    EXPECT_NE(before, size(1));
}

// Every way out of the window with a bill font size typed (Enter pressed or not) or a list entry typed in a
// new-row line, the configuration file free or held by another program: written whole, or kept with the
// window open and said in words (naming the setting), or undone by Cancel and Esc.
TEST_F(OptionsDialog, EveryWayOutWritesATypedSettingWholeOrKeepsItOrUndoesIt) {
    enum class Way { X, Ok, Cancel, Esc };
    const QString sizeSql = "SELECT Size FROM tblBillFonts WHERE [Level] = 1";
    const struct {
        const char* name;
        bool newRow; // a list entry typed in the Elements tab's new-row line, else a bill font's size
        bool enter;
        bool held;
        Way way;
        const char* said; // what the way out says, or nullptr
        bool written;     // the typed value is stored after the way out (after the hold ends, when kept)
        bool kept;        // the window stays open
    } cases[] = {
        {"X, the size still typed", false, false, false, Way::X, nullptr, true, false},
        {"OK, the size still typed", false, false, false, Way::Ok, nullptr, true, false},
        {"Cancel, the size still typed", false, false, false, Way::Cancel, nullptr, false, false},
        {"Esc, the size entered", false, true, false, Way::Esc, nullptr, false, false},
        {"X on a held file", false, true, true, Way::X,
         "The Size typed in Fonts was not saved: the configuration file ", true, true},
        {"OK on a held file, a new row typed", true, false, true, Way::Ok,
         "The row typed as a new entry in Elements was not saved: the configuration file ", true, true},
        {"X on a held file, a new row typed", true, false, true, Way::X,
         "as a new entry in Elements was not saved", true, true},
    };
    // Counts the cases from 1 and makes their data differ: the fifth types size 15, the sixth adds
    // reference R6.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case types what no earlier one stored.
        ++n;
        const QString listSql = QString("SELECT Description FROM tblElements WHERE Reference = 'R%1'").arg(n);
        ui::ScriptedAnswers script;
        auto form = Open();
        grid::Grid* g = nullptr;
        if (c.newRow) {
            form->SSTab1->setCurrentIndex(5);
            g = form->NewRowOf(form->listGrids[0])->Line();
            // Only the reference is entered here, so the line is already partly filled when the
            // description is typed below.
            TypeCell(g, "Reference", QString("R%1").arg(n));
        } else {
            form->SSTab1->setCurrentIndex(2);
            g = form->TDBGBillFonts;
            ASSERT_TRUE(MoveToRow(g, "Level", "1"));
        }
        // For a new row this is an empty list, since its reference is not in the table yet.
        const QStringList before = Rows(c.newRow ? listSql : sizeSql);
        const QString column = c.newRow ? "Description" : "Size";
        const QString typed = c.newRow ? "Drainage" : QString::number(10 + n);
        // The hold starts only now, after the window has loaded, so that it affects the way out
        // and not the opening.
        auto other = c.held ? std::make_unique<testsupport::OtherWriter>(dir.file("config.dvc")) : nullptr;
        ASSERT_TRUE(!other || other->Held());
        // These steps repeat TypeCell without its Enter, because several cases need the text still
        // sitting in the open editor when the window is left.
        g->setFocus();
        g->SetCol(g->Columns(column)->Index());
        ASSERT_TRUE(g->EditCurrentCell());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(typed);
        // Enter moves the text from the editor into the grid; without it the way out has to fetch
        // the text from the editor itself.
        if (c.enter) Key(editor, Qt::Key_Return);
        if (c.said) script.Expect(c.said, ui::vbOK);
        switch (c.way) {
        case Way::X:
            form->close();
            break;
        case Way::Ok:
            form->cmdOK->click();
            break;
        case Way::Cancel:
            form->cmdCancel->click();
            break;
        case Way::Esc:
            // Esc goes to the window and not to a cell editor, where it would concern only that
            // edit.
            Key(form.get(), Qt::Key_Escape);
            break;
        }
        Drain();
        EXPECT_EQ(form->isVisible(), c.kept);
        EXPECT_EQ(script.Remaining(), 0);
        // Whatever was said must name the cause in plain words, without an error number and
        // without asking whether to quit.
        for (const ui::AskedQuestion& q : script.Log()) {
            EXPECT_FALSE(q.prompt.contains("Error number") || q.prompt.contains("Quit?"))
                << q.prompt.toStdString();
            EXPECT_TRUE(q.prompt.contains("another program is using the file")) << q.prompt.toStdString();
        }
        // The hold has to end before the second try, or that would be refused as well.
        if (other) {
            ASSERT_TRUE(other->Commit());
            ASSERT_EQ(ConfigConnection->Execute("DROP TABLE other_writer"), 0); // its mark, for the next case
        }
        if (c.kept) {
            // While the file was held nothing may have reached the table, not even part of the
            // row.
            EXPECT_LIST_EQ(Rows(c.newRow ? listSql : sizeSql), before);
            // The hold ended, the same way out writes what was kept.
            if (c.way == Way::Ok)
                form->cmdOK->click();
            else
                form->close();
            EXPECT_FALSE(form->isVisible());
        }
        // Read again after a possible second try, so cases that wrote at once and cases that kept
        // the value first meet the same check.
        const QStringList after = Rows(c.newRow ? listSql : sizeSql);
        if (c.written)
            EXPECT_LIST_EQ(after, QStringList({typed}));
        else
            EXPECT_LIST_EQ(after, before);
        // Also counts messages from the second try, which must go through without a word.
        EXPECT_EQ(script.Unexpected(), 0);
    }
}
