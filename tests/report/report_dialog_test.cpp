// The "Create Report" dialog on an open bill: its design, the rules its boxes follow when clicked, Modify,
// Print and Close, driven with clicks and keys and questions answered by pressing the dialogs' buttons.

#include "../bill/BillFixture.h"

#include "FakeServices.h"
#include "ReportFixture.h"
#include "bill/BillOpen.h"
#include "core/Startup.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/RateExplosion.h"
#include "report/frmReportPrint2.h"
#include "resources/ResourceAnalysis.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <sqlite3.h>

namespace {

// A click of the left button in the middle of the widget, as the window system delivers it.
void Click(QWidget* w) {
    // A check box takes the click on its box, at its left end.
    const QPoint at = qobject_cast<QCheckBox*>(w) ? QPoint(6, w->height() / 2) : w->rect().center();
    // A mouse event carries its position twice, within the widget and on the screen, and both are
    // worked out from the one point so that they agree.
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
    // The release names the left button as its cause but lists no button as held, since by then it
    // is up; the press lists it as held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, {}, {});
    // sendEvent runs the handlers before it returns, so a click on Print comes back only when the
    // whole report has ended. A disabled widget ignores the press and release. What the handlers
    // left posted is dealt with by processEvents at the end.
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// Sends one key's press and release and handles no posted events; Type does that once, after its
// last character.
void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Selects the box's text and types over it, key by key.
void Type(QLineEdit* box, const QString& text) {
    // Ctrl+A selects what the box holds, so the first character typed replaces all of it. With an
    // empty text nothing is typed, and the old text stays, selected.
    box->setFocus();
    Key(box, Qt::Key_A, {}, Qt::ControlModifier);
    // Qt's codes for the letters A to Z are those of the capitals, so "h" goes as Key_H with the
    // text "h". Digits, blanks and signs go as Key_unknown: the line edit inserts the event's text
    // and not its key.
    for (const QChar c : text)
        Key(box, c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown, c);
    QApplication::processEvents();
}

// Opens the bill at path for each test and sets the second sort field to "None". That field is
// shared by the whole program and read when a dialog is made, so a test that wants another value
// sets it before making its dialog.
class ReportDialogTest : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        ASSERT_EQ(bill.Connect(path), 0);
        SortField2 = "None";
    }
    // The bill is closed before the base fixture takes down what the connection stands on.
    void TearDown() override {
        bill.Close();
        BillTest::TearDown();
    }
    // Reads an option as the bill stores it, past any dialog. The default "<missing>" tells an
    // option the bill lacks from one stored empty.
    QString Option(const QString& name) {
        return GetBillTableValue(bill.conData(), "tblOptions", name, "<missing>").toString();
    }

    // The test's own connection to the bill, open beside the dialogs, which are given the file's
    // path. Tests that add items close it first and connect again afterwards.
    HeadlessBillOpen bill;
};

TEST_F(ReportDialogTest, TheDialogAsDesigned) {
    frmReportPrint2 f(path);
    EXPECT_EQ(f.windowTitle(), "Create Report");
    // The designed 7800 x 7080 twips, taller where the controls need it: no frame is squeezed below its size.
    EXPECT_EQ(f.width(), 520);
    // At 96 dots an inch a pixel is 15 twips: 7800 / 15 = 520 and 7080 / 15 = 472. The width must
    // match exactly, while the height is only a lower bound.
    EXPECT_GE(f.height(), 472);
    f.show();
    // The frames are measured after show(), when the layout has given them their sizes.
    for (const QGroupBox* box : f.findChildren<QGroupBox*>())
        EXPECT_GE(box->height(), box->minimumSizeHint().height()) << box->title().toStdString();
    // Equal smallest and largest sizes mean the user cannot resize the dialog.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(f.y(), 100);
    EXPECT_EQ(f.SSTab1->tabText(0), "Report");
    EXPECT_EQ(f.SSTab1->tabText(1), "Excel Options");
    EXPECT_EQ(f.cboOutputOption->count(), 11);
    EXPECT_TRUE(f.cboOutputOption->isEditable());
    EXPECT_EQ(f.cboOutputOption->itemText(2), "Dimension");
    EXPECT_EQ(f.cboRepStyle->count(), 2);
    // Held as QAbstractButton, the base of check boxes and push buttons, so one loop compares both
    // kinds. chkRate is indexed by the rate's own number, 2 to 6. Captions are compared to the
    // last character, so the blank that ends "Rate3 " counts.
    const QList<QPair<QAbstractButton*, QString>> captions = {
        {f.chkRate[2], "Rate 2"},
        {f.chkRate[3], "Rate3 "},
        {f.chkRate[6], "Rate 6"},
        {f.cmdModify, "&Modify..."},
        {f.cmdAbort, "&Abort"},
        {f.cmdClose, "&Close"},
        {f.cmdPrint, "&Print"},
        {f.chkPrintRef, "Print reference"},
        {f.chkSuppressColHeading, "Suppress collection headings"}};
    for (const auto& [button, caption] : captions)
        EXPECT_EQ(button->text(), caption);
    // isHidden() tells whether the control itself was hidden. isVisible() would also be false for
    // a control that merely sits on the tab page not in front.
    EXPECT_TRUE(f.cmdAbort->isHidden());
    EXPECT_TRUE(f.ProgressBar1->isHidden());
    EXPECT_TRUE(f.chkIncludePrimaryCode->isHidden());
    EXPECT_TRUE(f.txtUnderlineTextLevel->isHidden());
    EXPECT_TRUE(f.lblUnderlineText->isHidden());
    // Disabled because the fixture's second sort field is "None"; the next test sets "Element" and
    // finds it enabled.
    EXPECT_FALSE(f.chkCollSumm2->isEnabled());
    EXPECT_EQ(f.StatusBar1->findChildren<QLabel*>().size(), 2);
    // Before a run the list of sections is empty, yet both current sections exist, the first with
    // an empty name. The ASSERT on the pointers stops the test before a null one is followed.
    EXPECT_EQ(f.RunState().Sort1Sections.size(), 0u);
    ASSERT_TRUE(f.RunState().CurrentSort1Section && f.RunState().CurrentSort2Section);
    EXPECT_EQ(f.RunState().CurrentSort1Section->CurrName(), "");
    EXPECT_EQ(f.txtFinalSummary->text(), "To Final Summary");
}

TEST_F(ReportDialogTest, ClicksApplyTheRulesAndCloseStoresWhatIsShown) {
    // Set before the dialog is made, as its constructor decides from this whether chkCollSumm2 is
    // enabled.
    SortField2 = "Element";
    {
        frmReportPrint2 f(path);
        f.show();
        EXPECT_TRUE(f.chkCollSumm2->isEnabled());
        // The three boxes hang together: ticking the suppression also ticks the section
        // information and the first collection summary, and clearing that summary clears the other
        // two.
        Click(f.chkSuppressColHeading);
        EXPECT_TRUE(f.chkIncludeSectionInfo->isChecked());
        EXPECT_TRUE(f.chkCollSumm1->isChecked());
        Click(f.chkCollSumm1);
        EXPECT_FALSE(f.chkIncludeSectionInfo->isChecked());
        EXPECT_FALSE(f.chkSuppressColHeading->isChecked());
        // Page totals need prices, so ticking the totals ticks the prices, and clearing the prices
        // clears the totals.
        Click(f.chkPageTotals);
        EXPECT_TRUE(f.chkIncludePrices->isChecked());
        Click(f.chkIncludePrices);
        EXPECT_FALSE(f.chkPageTotals->isChecked());

        // A change of index made by code signals the dialog as a user's choice does, so the rule
        // that shows or hides the primary code box runs here too. Looking the entry up by its text
        // keeps the test free of its place in the list.
        f.cboOutputOption->setCurrentIndex(f.cboOutputOption->findText("Preview + Excel"));
        EXPECT_FALSE(f.chkIncludePrimaryCode->isHidden());
        f.cboOutputOption->setCurrentIndex(0);
        EXPECT_TRUE(f.chkIncludePrimaryCode->isHidden());
        f.cboRepStyle->setCurrentIndex(1);
        EXPECT_FALSE(f.txtUnderlineTextLevel->isHidden());

        Click(f.SSTab1->tabBar()); // lands on one of the tabs; the Excel page is chosen next
        f.SSTab1->setCurrentIndex(1);
        // The rates are ticked as an unbroken run from 2 upwards. Ticking 5 ticks 2, 3, 4 and 5
        // and leaves 6 clear; clicking the ticked 3 then clears it and those above it, so only 2
        // stays.
        Click(f.chkRate[5]);
        for (int n = 2; n <= 6; ++n)
            EXPECT_EQ(f.chkRate[size_t(n)]->isChecked(), n <= 5) << n;
        Click(f.chkRate[3]);
        for (int n = 2; n <= 6; ++n)
            EXPECT_EQ(f.chkRate[size_t(n)]->isChecked(), n == 2) << n;

        // The reference box is typed into with its own page in front again.
        f.SSTab1->setCurrentIndex(0);
        Type(f.txtProjReference, "12 High Street");
        EXPECT_EQ(f.txtProjReference->text(), "12 High Street");
        Click(f.cmdClose);
        EXPECT_TRUE(f.isHidden());
    }
    // Read from the bill after the dialog is gone. Ticks are stored as "1" and "0": rate 2 was
    // left ticked, rate 3 cleared.
    EXPECT_EQ(Option("projreference"), "12 High Street");
    EXPECT_EQ(Option("chkrate2"), "1");
    EXPECT_EQ(Option("chkrate3"), "0");
    EXPECT_EQ(Option("includesectioninfo"), "0");
    EXPECT_EQ(Option("reportstyle"), "CESMM");
    // A second dialog on the same path shows that the stored options are read back, not only
    // written.
    frmReportPrint2 again(path);
    EXPECT_EQ(again.txtProjReference->text(), "12 High Street");
    EXPECT_EQ(again.cboRepStyle->currentText(), "SMM");
    EXPECT_TRUE(again.chkRate[2]->isChecked());
}

TEST_F(ReportDialogTest, ModifyTakesTheChosenTemplateAndCancelChangesNothing) {
    DataFolder = dir.path() + "/";
    ui::ScriptedAnswers answers;
    frmReportPrint2 f(path);
    f.show();
    // The scripted answer stands for the user's choice in the file dialog and also gives the
    // filter the dialog is expected to offer.
    answers.ExpectOpen(dir.file("Templates2/Plain.dvt"), "Printer Templates (*.dvt)");
    Click(f.cmdModify);
    EXPECT_EQ(f.txtPrinterTemplate->text(), dir.file("Templates2/Plain.dvt"));
    // The chosen file's folder is remembered, with its closing slash, apart from the file itself.
    // The first Modify opened on the Templates folder under DataFolder; the next one opens on the
    // remembered folder.
    EXPECT_EQ(GetSetting("Defaults", "DefTemplates"), dir.path() + "/Templates2/");
    EXPECT_EQ(f.CommonDialog1.InitDir, dir.path() + "/Templates");

    // An answer without a file is a cancelled dialog: the template box and the remembered folder
    // must both stand as they were.
    answers.ExpectOpen(std::nullopt);
    Click(f.cmdModify);
    EXPECT_EQ(f.txtPrinterTemplate->text(), dir.file("Templates2/Plain.dvt"));
    EXPECT_EQ(GetSetting("Defaults", "DefTemplates"), dir.path() + "/Templates2/");
    EXPECT_EQ(f.CommonDialog1.InitDir, dir.path() + "/Templates2/");
    // Checked as a pair: none remaining means every scripted question was asked, none unexpected
    // means no other question was.
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
    f.cmdClose->click();
    // Closing, not choosing, is what is checked to store the template as the last one used.
    EXPECT_EQ(GetSetting("Defaults", "LastTemplate"), dir.file("Templates2/Plain.dvt"));
}

// A template whose one column numbers the items, and a bill of `items` measured items.
class ReportDialogRun : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // The base fixture has just connected the bill; it is closed while the five items are
        // added and connected again below, so the connection the tests use is opened on the
        // finished bill.
        bill.Close();
        jet::ConnectionPtr t = reportfx::NewTemplate(dir.file("t.dvt"), reportfx::DistinctLevels());
        for (const char* sql :
             {"INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
              "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 28)",
              "INSERT INTO Columns (Name, [Value]) VALUES ('1', '1'), ('2', '3')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('1', 'Ref.ItemNumber'), ('2', 'Description')",
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '2'), ('col2width', '12')"})
            testsupport::Exec(t, sql);
        t->Close();
        for (int i = 1; i <= 5; ++i)
            Item(QString::number(i), 4, QString("Item %1").arg(i), "1", "m2");
        ASSERT_EQ(bill.Connect(path), 0);
        // The report reaches the bill through this shared connection, which is the fixture's own.
        BillConnection = bill.conData();
        // Takes over the end of each printed document and keeps only those meant for preview. The
        // handler it replaces is returned and put back in TearDown; left installed, this one would
        // point to a fixture that no longer exists.
        before = print::SetEndDocHandler([this](std::shared_ptr<print::PrintDocument> d, int mode) {
            if (mode == print::kEndDocPreview) previewed = d;
        });
    }
    // The handler goes first, then the shared connection and recordset are let go, and only then
    // does the base fixture close the bill, so that neither still holds it.
    void TearDown() override {
        print::SetEndDocHandler(before);
        BillConnection.reset();
        ReportRecordset.reset();
        ReportDialogTest::TearDown();
    }

    print::EndDocHandler before;
    // Null until a run reaches its preview. A test that makes several runs resets it between them,
    // or the earlier document would pass for the later one.
    std::shared_ptr<print::PrintDocument> previewed;
};

TEST_F(ReportDialogRun, PrintRunsTheReportStoresTheOptionsAndCloses) {
    ui::ScriptedAnswers answers;
    frmReportPrint2 f(path);
    f.show();
    f.txtPrinterTemplate->setText(dir.file("t.dvt"));
    Click(f.chkPageTotals);
    Type(f.txtSectionText, "4");
    Click(f.cmdPrint);
    EXPECT_TRUE(f.isHidden());
    ASSERT_TRUE(previewed);
    // Dump gives a list of lines, and contains() on a list matches a whole line, so the text and
    // its place must both be exactly these.
    EXPECT_TRUE(previewed->Dump().contains("text 1 2 0 4.1"));
    EXPECT_EQ(Option("pagetotals"), "1");
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(ReportDialogRun, PrintOnTheExcelTabRunsTheBillOfQuantities) {
    frmReportPrint2 f(path);
    f.show();
    f.txtPrinterTemplate->setText(dir.file("t.dvt"));
    // With the Excel tab in front, Print sets this choice aside: the run is given "Preview +
    // Excel" and the type "Bill of Quantities", whichever report the box names.
    f.cboOutputOption->setCurrentIndex(f.cboOutputOption->findText("Resource - Simple"));
    f.SSTab1->setCurrentIndex(1);
    ui::ScriptedAnswers answers;
    // The workbook's steps are installed above the report: here the run stops at the workbook's set-up.
    answers.Expect("The maker of the formatted Excel workbook is not part of this program.", ui::vbOK);
    Click(f.cmdPrint);
    EXPECT_EQ(f.RunState().Options().OutputOption, "Preview + Excel");
    EXPECT_EQ(f.RunState().Options().ReportType, "Bill of Quantities");
    EXPECT_FALSE(answers.Prompts().join('\n').contains("The report Resource - Simple is not part"));
    EXPECT_TRUE(f.isHidden());
}

TEST_F(ReportDialogRun, AWorkTableThatCannotBeMadeEndsTheReportAfterItsMessage) {
    {
        frmReportPrint2 f(path);
        f.txtPrinterTemplate->setText(dir.file("t.dvt"));
        f.cmdPrint->click(); // an earlier report leaves its rows in the work table
    }
    ASSERT_TRUE(previewed);
    // Without this the first run's document would still be held, and the check below that nothing
    // was previewed could not tell the runs apart.
    previewed.reset();
    // Sorting by a column the table lacks makes the statement fail, and with it the making of the
    // work table, while the rows of the run above are still there to be printed by mistake.
    BillSql = "SELECT * FROM tblMainData ORDER BY [No Such Column]";
    ui::ScriptedAnswers answers;
    answers.Expect("An error has occured. SQL = ", ui::vbOK).Expect("in procedure CreateDVPT", ui::vbNo);
    frmReportPrint2 f(path);
    f.txtPrinterTemplate->setText(dir.file("t.dvt"));
    f.cmdPrint->click();
    EXPECT_FALSE(previewed); // not the earlier report's rows
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

// A template the bill names by another computer's path, or one typed by a bare name, prints with the file of
// its name in the templates folder (letter case aside), and the dialog says which file that is.
TEST_F(ReportDialogRun, ATemplateFoundByItsNameIsSaidNamingTheFileUsed) {
    DataFolder = dir.path() + "/data/";
    ASSERT_TRUE(QDir().mkpath(DataFolder + "Templates"));
    const QString found = DataFolder + "Templates/Plain.dvt";
    ASSERT_TRUE(QFile::copy(dir.file("t.dvt"), found));
    const QString stored = "C:\\Users\\qs\\Templates\\PLAIN.DVT";
    // Any stored template is deleted first, so the bill holds exactly one row of that name.
    ASSERT_EQ(bill.conData()->Execute("DELETE FROM tblOptions WHERE Name = 'Template'"), 0);
    testsupport::Exec(bill.conData(), "INSERT INTO tblOptions (Name, [Value]) VALUES ('Template', ?)",
                      {stored});
    // The empty entry leaves the box as the dialog loaded it, with the path stored in the bill,
    // and must come first: printing stores the file that was found. The second entry is typed over
    // that.
    for (const QString& typed : {QString(), QString("plain.dvt")}) {
        SCOPED_TRACE(typed.toStdString());
        previewed.reset();
        ui::ScriptedAnswers answers;
        answers.Expect("The printer template \"" + (typed.isEmpty() ? stored : typed) +
                           "\" is not on this computer: the report is printed with \"" + found +
                           "\", the template of that name in the templates folder.",
                       ui::vbOK);
        // Both names lead to Plain.dvt: of the stored path only the last part, PLAIN.DVT, is
        // looked for in the templates folder, without regard to case.
        frmReportPrint2 f(path);
        f.show();
        if (!typed.isEmpty()) Type(f.txtPrinterTemplate, typed);
        Click(f.cmdPrint);
        EXPECT_TRUE(f.isHidden());
        EXPECT_TRUE(previewed);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
    }
    // The bill now names the file it printed with: nothing more is said.
    ui::ScriptedAnswers answers;
    frmReportPrint2 f(path);
    Click(f.cmdPrint);
    EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
}

// A bill whose template is gone, with the templates folder emptied: Modify opens on the standard template
// brought back from the program's folder, which prints; and Print itself offers it, No keeping the dialog.
TEST_F(ReportDialogRun, AMissingTemplateLeadsBackToTheShippedStandardTemplate) {
    // The program folder is shared by the whole process. The destructor puts it back even when an
    // ASSERT leaves the test early, and as this object is made first it outlives the dialogs
    // below.
    struct ProgramAt {
        explicit ProgramAt(const QString& folder) { SetProgramFolder(folder); }
        ~ProgramAt() { SetProgramFolder({}); }
    } program(dir.path() + "/program");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/program/Templates"));
    ASSERT_TRUE(reportfx::CopyStandardTemplate(dir.path() + "/program/Templates/Standard A4.dvt"));
    DataFolder = dir.path() + "/data/";
    ASSERT_TRUE(QDir().mkpath(DataFolder + "Templates"));
    SaveSetting("Defaults", "DefTemplates", DataFolder + "Templates/");
    const QString standard = StandardTemplatePath();
    ASSERT_EQ(bill.conData()->Execute("DELETE FROM tblOptions WHERE Name = 'Template'"), 0);
    // The bill names a file in a folder that was never made, and no file called Office.dvt is in
    // the templates folder, so the search by name finds nothing either.
    testsupport::Exec(bill.conData(), "INSERT INTO tblOptions (Name, [Value]) VALUES ('Template', ?)",
                      {dir.path() + "/gone/Office.dvt"});
    {
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(standard, "Printer Templates (*.dvt)");
        frmReportPrint2 f(path);
        f.show();
        Click(f.cmdModify);
        EXPECT_EQ(f.CommonDialog1.InitDir, DataFolder + "Templates/");
        // Before Modify only the program's folder was given a copy; opening the file dialog is
        // what brings one into the templates folder.
        EXPECT_TRUE(QFileInfo(standard).isFile());
        EXPECT_EQ(f.txtPrinterTemplate->text(), standard);
        Click(f.cmdPrint);
        EXPECT_TRUE(previewed);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
    }
    // The bill names the standard template, which is taken away again.
    ASSERT_TRUE(QFile::remove(standard));
    previewed.reset();
    ui::ScriptedAnswers answers;
    const QString offer =
        "is not on this computer, nor in its templates folder " + DataFolder +
        "Templates/.\n\nPrint with the standard template the program comes with, copied to \"" + standard +
        "\"?";
    // The same offer is answered twice. No leaves the dialog open, with nothing copied or printed;
    // Yes, at the second Print, copies the template and prints with it.
    answers.Expect(offer, ui::vbNo).Expect(offer, ui::vbYes);
    frmReportPrint2 f(path);
    f.show();
    Click(f.cmdPrint);
    EXPECT_FALSE(f.isHidden());
    EXPECT_FALSE(previewed);
    EXPECT_FALSE(QFileInfo::exists(standard));
    Click(f.cmdPrint);
    EXPECT_TRUE(f.isHidden());
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(QFileInfo(standard).isFile());
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
}

// Another program writing the configuration database: the report says so in words, without a statement.
TEST_F(ReportDialogRun, AConfigurationDatabaseHeldByAnotherProgramIsSaidInWords) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((ConfigFolder + ConfigDbName).toUtf8().constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the rollback: other
    // connections can still read the database but not write to it.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; CREATE TABLE theirs (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("The configuration database " + ConfigFolder + ConfigDbName +
                           " is in use by another program, so the report was not made.",
                       ui::vbOK);
        frmReportPrint2 f(path);
        f.txtPrinterTemplate->setText(dir.file("t.dvt"));
        f.cmdPrint->click();
        EXPECT_FALSE(previewed);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
    }
    // Rolled back once the dialog is gone, so the lock ends and the table made above never reaches
    // the file.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

// Another program writing the bill: the report says in words that it prints the bill as stored, leaves out
// the check and the rate table's rebuild, which would write into it, and prints.
TEST_F(ReportDialogRun, ABillHeldByAnotherProgramIsPrintedAsStoredAndSaidInWords) {
    // The rate rebuild is put in place for the length of this test, so that there is one to leave
    // out. Declared before its installation, the object outlives it.
    ResourceRateExplosion rates;
    testsupport::Installed<RateExplosion> installed(&rates);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    // The write lock leaves the bill readable, which is why it can still be printed.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; CREATE TABLE theirs (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        ui::ScriptedAnswers answers;
        answers.Expect(
            "The bill " + bill.conData()->Path() +
                " is in use by another program, so it is printed as it is stored: the check of its "
                "calculations and the rebuild of its rates, which write into it, are left out.",
            ui::vbOK);
        // The options the held bill does not take as the dialog goes are said so too.
        answers.Expect("The report options were not saved: the bill " + bill.conData()->Path() +
                           " could not be written: another program is using the file.",
                       ui::vbOK);
        {
            // The dialog ends inside this block, so the message about its unsaved options has come
            // before the answers are counted.
            frmReportPrint2 f(path);
            f.show();
            f.txtPrinterTemplate->setText(dir.file("t.dvt"));
            Click(f.cmdPrint);
        }
        ASSERT_TRUE(previewed);
        // filter() keeps the lines that hold the text: the last of the five items must be printed,
        // and once only.
        EXPECT_TRUE(previewed->Dump().filter("Item 5").size() == 1)
            << previewed->Dump().join('\n').toStdString();
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    // Once the other program is done, the report checks and rebuilds again, without a word.
    previewed.reset();
    // No answers are scripted here, so a message of either kind would count as unexpected.
    ui::ScriptedAnswers answers;
    frmReportPrint2 f(path);
    f.txtPrinterTemplate->setText(dir.file("t.dvt"));
    f.cmdPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
}

// Closed on a bill another program is writing: options changed are said to be lost; options left as they
// opened lose nothing, and nothing is said.
TEST_F(ReportDialogRun, OptionsRefusedByAHeldBillAreSaidOnlyWhenChanged) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; CREATE TABLE theirs (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The unchanged round comes first and scripts no answer, so a needless message would show as
    // unexpected; the changed round must use up the one it scripts.
    for (const bool changed : {false, true}) {
        ui::ScriptedAnswers answers;
        if (changed)
            answers.Expect("The report options were not saved: the bill " + bill.conData()->Path() +
                               " could not be written: another program is using the file.",
                           ui::vbOK);
        {
            frmReportPrint2 f(path);
            f.show();
            if (changed) f.chkPageTotals->click();
            f.cmdClose->click();
        }
        EXPECT_EQ(answers.Remaining(), 0) << changed;
        EXPECT_EQ(answers.Unexpected(), 0) << changed << answers.Prompts().join('\n').toStdString();
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

// Another program holding the bill so that it cannot even be read: the dialog says so, naming the bill, and
// keeps the last template; Print makes nothing and says why.
TEST_F(ReportDialogRun, ABillHeldExclusivelyByAnotherProgramMakesNoReportAndSaysSo) {
    // Stored so that the dialog has a template to show when the bill's own options cannot be read.
    SaveSetting(settings::keys::LastTemplate, dir.file("t.dvt"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE goes further than the write lock of the tests above: with SQLite's rollback
    // journal it keeps other connections from reading as well.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; CREATE TABLE theirs (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        const QString held =
            "The bill " + bill.conData()->Path() + " is in use by another program and cannot be read now";
        ui::ScriptedAnswers answers;
        // The first message comes as the dialog is made, the second from Print; afterwards the
        // dialog closes although no report was made.
        answers.Expect(held + ": its report options cannot be shown", ui::vbOK)
            .Expect(held + ", so the report was not made.", ui::vbOK);
        frmReportPrint2 f(path);
        EXPECT_EQ(f.txtPrinterTemplate->text(), dir.file("t.dvt"));
        f.cmdPrint->click();
        EXPECT_FALSE(previewed);
        EXPECT_TRUE(f.isHidden());
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
        // Both are warnings that can only be acknowledged, not errors that ask the user for a
        // decision.
        for (const ui::AskedQuestion& q : answers.Log())
            EXPECT_EQ(q.buttons, ui::vbExclamation + ui::vbOKOnly) << q.prompt.toStdString();
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Closing a dialog that could not read its bill must not blank the remembered template.
    EXPECT_EQ(Setting(settings::keys::LastTemplate), dir.file("t.dvt"));
}

// The dialog opened while another program held the bill against reading; that program lets go and the user
// prints: the report carries the bill's stored options, under what the user typed meanwhile.
TEST_F(ReportDialogRun, OptionsABillHeldAtOpeningKeptFromTheDialogAreReadWhenItPrints) {
    SaveSetting(settings::keys::LastTemplate, dir.file("t.dvt"));
    SetOption("Template", dir.file("t.dvt"));
    // These values are stored before the lock is taken. The heading is the only one the test also
    // types, so it shows which side wins; the others show that the stored values arrive.
    SetOption("SectionText", "4");
    SetOption("ProjReference", "Ref:Q7");
    SetOption("FinalSummary", "Carried to Summary");
    SetOption("ReportHeading", "Stored heading");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; CREATE TABLE theirs (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers answers;
    answers.Expect(": its report options cannot be shown", ui::vbOK);
    frmReportPrint2 f(path);
    f.show();
    EXPECT_EQ(f.txtProjReference->text(), "");
    // Typed while the bill is still locked, so the later reading of the options must keep this
    // text and fill in the rest around it.
    Type(f.txtReportHeading, "Typed");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    Click(f.cmdPrint);
    ASSERT_TRUE(previewed);
    const QStringList dump = previewed->Dump();
    EXPECT_FALSE(dump.filter("Typed").isEmpty()) << dump.join('\n').toStdString();
    EXPECT_TRUE(dump.filter("Stored heading").isEmpty());
    // The same line as in the test that types "4" into the section box: here the "4" can only have
    // come from the bill.
    EXPECT_TRUE(dump.contains("text 1 2 0 4.1")) << dump.join('\n').toStdString();
    // The run's copy of the dialog is asked by control name, such as txtProjReference, while the
    // bill keeps the same value under the option's name, ProjReference.
    const ReportOptions& printed = f.RunState().Options().Dialog;
    EXPECT_EQ(printed.Text("txtProjReference"), "Ref:Q7");
    EXPECT_EQ(printed.Text("txtFinalSummary"), "Carried to Summary");
    EXPECT_EQ(printed.Text("txtSectionText"), "4");
    EXPECT_EQ(Option("ReportHeading"), "Typed"); // stored as the dialog closed
    EXPECT_EQ(Option("ProjReference"), "Ref:Q7");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
}

TEST_F(ReportDialogRun, CancellingTheWarningsEndsTheRunWithoutAPreview) {
    bill.Close();
    // An item with an empty quantity gives the report something to warn about.
    Item("6", 4, "No quantity", "", "m3");
    ASSERT_EQ(bill.Connect(path), 0);
    BillConnection = bill.conData();
    // Keeps the recording of the warning lines and changes only the answer, to Cancel.
    struct Cancelled : testsupport::RecordedWarnings {
        WarningsAnswer ShowWarnings() override { return WarningsAnswer::Cancel; }
    } warnings;
    testsupport::Installed<FeedbackWindows> installed(&warnings);
    frmReportPrint2 f(path);
    f.show();
    f.txtPrinterTemplate->setText(dir.file("t.dvt"));
    f.cmdPrint->click();
    // Shows that warnings were really raised, so the missing preview comes from the Cancel and not
    // from a run that failed earlier.
    EXPECT_FALSE(warnings.lines.isEmpty());
    EXPECT_FALSE(previewed);
    EXPECT_TRUE(f.isHidden());
}

TEST_F(ReportDialogRun, DuringARunOnlyAbortAndCloseWorkAndCloseStopsItThenCloses) {
    const qint64 interval = ui::SetEventTurnInterval(0); // the run sees the click at the row it was made
    ui::ScriptedAnswers answers;
    answers.Expect("Aborted due to user input", ui::vbOK);
    frmReportPrint2 f(path);
    f.show();
    f.txtPrinterTemplate->setText(dir.file("t.dvt"));
    bool acted = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        // The timer fires at each turn of events, also before the first item and again from within
        // the Click below. The test on ItemIndex waits for the run to reach an item, and acted,
        // set before anything else is done, keeps the steps from running twice.
        if (f.RunState().ItemIndex < 1 || acted) return;
        acted = true;
        EXPECT_FALSE(f.isHidden());
        for (QWidget* w : std::initializer_list<QWidget*>{f.cmdPrint, f.chkPageTotals, f.txtReportHeading,
                                                          f.cboOutputOption, f.txtRate[1], f.cmdModify})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(f.cmdAbort->isEnabled() && f.cmdClose->isEnabled());
        // Code can still change a disabled box; only the user cannot.
        f.txtSectionText->setText("changed"); // the run reads the dialog as Print found it
        f.cmdPrint->click();                  // a second Print does nothing
        Click(f.cmdClose);
        EXPECT_FALSE(f.isHidden()); // not while the run is inside Print
    });
    // Started before the click on Print, which does not return until the run is over: the timer
    // gets its turns from inside the run.
    during.start(0);
    Click(f.cmdPrint);
    // The interval is shared by the program, so the earlier one is put back.
    ui::SetEventTurnInterval(interval);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(f.isHidden());
    EXPECT_FALSE(previewed);
    // The run stopped at the very item where Close was clicked, the first of five.
    EXPECT_EQ(f.RunState().ItemIndex, 1);
    EXPECT_EQ(f.RunState().SectionCode, "1");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(ReportDialogTest, WithoutTheBillsOptionsTheErrorIsReportedAndTheDesignShows) {
    // In this mode the questions are shown and answered by pressing a button of the real message
    // box.
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    answers.Expect("in procedure Load in module frmReportPrint. Recordset failed ", ui::vbNo);
    {
        frmReportPrint2 f(dir.file("other.dvp"));
        // With no options to read, the boxes keep the texts of the design.
        EXPECT_EQ(f.txtRate[3]->text(), "Rial");
        EXPECT_EQ(f.txtRate[4]->text(), "Rate 4");
        EXPECT_EQ(f.txtCollectionSummary->text(), "carried to Summary");
        EXPECT_EQ(f.txtPrinterTemplate->text(), "");
        // Sent to the dialog itself and not to one of its boxes: Escape is how a Qt dialog is
        // dismissed from the keyboard.
        Key(&f, Qt::Key_Escape); // closing by the keyboard unloads too
        EXPECT_TRUE(f.isHidden());
    }
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbCritical + ui::vbYesNo);
    // Read from the fixture's bill, which this dialog was not given: closing has stored nothing
    // there.
    EXPECT_EQ(Option("projreference"), "<missing>");
}

} // namespace
