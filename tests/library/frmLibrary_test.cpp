// The description library window in the main window (offscreen): opened as a document, its toolbar, its
// grid's keys and cell edits, and what it leaves when it closes.
#include "BillCommandsFixture.h"

#include "core/OpenDocument.h"
#include "library/ActiveBarLibraryMainWindow.h"
#include "library/frmLibrary.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "OtherWriter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

namespace {

// The bill windows with the real library window.
struct LibraryWindows : testsupport::BillDocumentWindows {
    void UnloadLibrary() override { UnloadLibraryWindow(); }
    WindowFailure ShowLibrary(const QString& path) override { return ShowLibraryWindow(path); }
};

class LibraryWindowTest : public billcmdfx::BillCommandsTest {
protected:
    LibraryWindows libraryWindows;
    // Opening and closing the library hide and show the main window's band through it, as in the program.
    ActiveBarLibraryMainWindow libraryMain;
    LibraryMainWindow* libraryMainBefore = nullptr;
    LibraryWindowTest() {
        SetBillMdiArea(main->MdiArea());
        Service<DocumentWindows>::Install(&libraryWindows);
        libraryMainBefore = Service<LibraryMainWindow>::Install(&libraryMain);
        library = dir.file("walls.dvl");
        clsDBManagement().CreateDescLibrary(library);
        Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Rate) VALUES ('A', 0, "
             "'Walls', 'm2', '5.00')",
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Rate, [Use]) VALUES "
             "('B', 0, "
             "'Floors', 'm2', '7.00', 'Q1')",
             "INSERT INTO tblRates (BillID, Description) VALUES (1, 'Labour')"},
            library);
    }
    ~LibraryWindowTest() override {
        if (frmLibrary* w = Window()) w->Unload();
        billcmdfx::DeletePosted();
        SetBillMdiArea(nullptr);
        Service<LibraryMainWindow>::Install(libraryMainBefore);
    }

    frmLibrary* Window() const { return main->MdiArea()->findChild<frmLibrary*>("frmLibrary"); }
    bool BandVisible(const char* key) { return Bar().FindBand(key)->Visible(); }
    static void PickRow(grid::Grid* g, const QString& code, int col) {
        const jet::RecordsetPtr rs = g->DataSource();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code));
        g->SetBookmark(rs->GetBookmark());
        g->SetCol(col);
    }
    static int ColumnOf(grid::Grid* g, const char* field) {
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->DataField() == QLatin1String(field)) return i;
        return -1;
    }
    static void PressDelete(grid::Grid* g) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(g, &press);
        QApplication::processEvents();
    }

    QString library;
};

TEST_F(LibraryWindowTest, OpensAsADocumentHidesBarMainAndShowsItAgainWhenClosed) {
    ASSERT_TRUE(BandVisible("barMain"));
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    EXPECT_EQ(CurrentDescLibPath, library);
    EXPECT_EQ(w->windowTitle(), library);
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    EXPECT_FALSE(BandVisible("barMain"));
    EXPECT_FALSE(w->TDBGDlib->isHidden());
    EXPECT_EQ(w->TDBGDlib->ApproxCount(), 2);
    // The default layout: the key and level columns hidden, the Units list from the configuration.
    const grid::Column* level = w->TDBGDlib->Columns(ColumnOf(w->TDBGDlib, "Level"));
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->Visible());
    const grid::Column* units = w->TDBGDlib->Columns(ColumnOf(w->TDBGDlib, "Units"));
    ASSERT_TRUE(units);
    EXPECT_GT(units->ValueItems().size(), 0);
    EXPECT_FALSE(w->ActiveBar21->FindTool("bndMain", "tCopy")->Visible());

    w->ActiveBar21_ToolClick("tClose");
    billcmdfx::DeletePosted();
    EXPECT_FALSE(Window());
    EXPECT_TRUE(BandVisible("barMain"));
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());
    // Opening it compacted the file with a backup in the data folder.
    EXPECT_TRUE(QFileInfo::exists(dir.file("Backups/walls_backup.dvl")));
}

// A description library with a damaged page is refused as it opens: one message naming the damage, no
// window, the file byte for byte.
TEST_F(LibraryWindowTest, ADamagedLibraryIsRefusedInWordsAndLeftAsItWas) {
    qint64 root = 0, pageSize = 0;
    {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, library, QString()), 0);
        auto rs = jet::Recordset::Create();
        ASSERT_EQ(rs->Open("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE name = 'tblMainData'",
                           con, true),
                  0);
        root = rs->Value(0).toLongLong();
        pageSize = rs->Value(1).toLongLong();
        rs->Close();
        con->Close();
    }
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize + 8)); // its cells made to point past the page
    ASSERT_EQ(file.write(QByteArray(8, '\xff')), 8);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();

    ui::ScriptedAnswers s;
    s.Expect(library + " is damaged: some of its pages are damaged.", ui::vbOK);
    OpenDocument(library);
    billcmdfx::DeletePosted();
    ASSERT_EQ(s.Log().size(), 1);
    EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical);
    EXPECT_FALSE(Window());
    EXPECT_TRUE(BandVisible("barMain"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

TEST_F(LibraryWindowTest, ALibraryHeldExclusivelyByAnotherProgramIsSaidInUse) {
    QProcess other; // the engine's shell holding the file so that not even a read goes through
    other.start(QStringLiteral("sqlite3"), {library});
    other.write("PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && other.waitForReadyRead(10000))
        said += other.readAllStandardOutput();
    ASSERT_TRUE(said.contains("held"));
    ui::ScriptedAnswers s;
    s.Expect("' is in use by another program", ui::vbOK);
    OpenDocument(library);
    billcmdfx::DeletePosted();
    other.kill();
    other.waitForFinished(10000);
    EXPECT_EQ(s.Prompts(), QStringList{"The file '" + library +
                                       "' is in use by another program and cannot be opened or locked."});
    EXPECT_FALSE(Window());
}

// A file that is no sound description library (empty, cut short, a printer template, a row breaking a rule)
// is refused as it opens, in words saying what it is: no window, nothing written into it, no engine's words.
TEST_F(LibraryWindowTest, AFileThatIsNoSoundLibraryIsRefusedForWhatItIs) {
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    file.close();
    const auto rule = [](const QString& sql) {
        return sql.left(sql.lastIndexOf(')')) + ", CHECK (Rate <> '5.00'))";
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        QString said;
    };
    const Case cases[] = {
        {"empty", [&] { ASSERT_TRUE(QFile::resize(library, 0)); }, " is empty: it holds 0 of"},
        {"cut short", [&] { ASSERT_TRUE(QFile::resize(library, sound.size() - 100)); },
         " is damaged: it has been cut short"},
        {"a printer template",
         [&] {
             ASSERT_TRUE(QFile::remove(library));
             ASSERT_TRUE(testsupport::MadeEmptyTemplate(library));
         },
         " is a printer template, not a description library."},
        {"a broken rule", [&] { testsupport::RewriteDefinition(library, "tblMainData", rule); },
         " is damaged: a row of its table tblMainData breaks a rule of that table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(sound), sound.size());
        file.close();
        ASSERT_NO_FATAL_FAILURE(c.change());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray refused = file.readAll();
        file.close();

        ui::ScriptedAnswers s;
        s.Expect(library + c.said, ui::vbOK);
        OpenDocument(library);
        billcmdfx::DeletePosted();
        ASSERT_EQ(s.Log().size(), 1);
        EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical);
        EXPECT_FALSE(s.Log()[0].prompt.contains("Quit"));
        EXPECT_FALSE(Window());
        EXPECT_TRUE(BandVisible("barMain"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), refused);
        file.close();
    }
}

TEST_F(LibraryWindowTest, OpeningAProjectClosesTheLibrary) {
    OpenDocument(library);
    ASSERT_TRUE(Window());
    OpenDocument(path);
    billcmdfx::DeletePosted();
    EXPECT_FALSE(Window());
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());
    EXPECT_EQ(colbills->Count(), 1);
}

TEST_F(LibraryWindowTest, DeleteKeyActsOnlyWithEditItemLib) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    grid::Grid* g = w->TDBGDlib;
    PickRow(g, "A", 1);
    g->AddSelBookmark(g->GetBookmark());
    PressDelete(g); // no question: EditItemLib is missing
    EXPECT_EQ(g->ApproxCount(), 2);

    SaveSetting("Defaults", "EditItemLib", "1");
    ui::ScriptedAnswers answers;
    answers.Expect("Do you want to delete this item", ui::vbYes);
    PressDelete(g);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(g->ApproxCount(), 1);
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData", library), QStringList({"B"}));
}

TEST_F(LibraryWindowTest, LayoutDialogIsCaptionedForTheLibrary) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    QString caption;
    QTimer::singleShot(0, [&caption] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            caption = dialog->windowTitle();
            dialog->close();
        }
    });
    w->ActiveBar21_ToolClick("tLayout");
    EXPECT_EQ(caption, "Layout - Library");
}

TEST_F(LibraryWindowTest, UseQuestionOffersTheRowLastVisitedAndNoKeepsTheStoredValue) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    grid::Grid* g = w->TDBGDlib;
    const int use = ColumnOf(g, "Use");
    ASSERT_GE(use, 0);
    ui::ScriptedAnswers answers;
    PickRow(g, "A", 1);
    answers.Expect("Use A", ui::vbNo);
    PickRow(g, "B", use);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Rows("SELECT [Use] FROM tblMainData WHERE [Primary Code] = 'B'", library), QStringList({"Q1"}));

    PickRow(g, "A", 1);
    answers.Expect("Use A", ui::vbYes);
    PickRow(g, "B", use);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Rows("SELECT [Use] FROM tblMainData WHERE [Primary Code] = 'B'", library), QStringList({"A"}));
}

TEST_F(LibraryWindowTest, ClearingUnitsInTheGridDeletesRatesOnYes) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    grid::Grid* g = w->TDBGDlib;
    const int units = ColumnOf(g, "Units");
    PickRow(g, "A", units);
    ui::ScriptedAnswers answers;
    answers.Expect("Are you sure you want to delete calcs and rates for this item?", ui::vbNo);
    bool cancel = false;
    g->Columns(units)->SetValue(QString(" "));
    w->TDBGDlib_BeforeColUpdate(units, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblRates", library), QStringList({"1"}));

    answers.Expect("Are you sure you want to delete calcs and rates for this item?", ui::vbYes);
    cancel = false;
    w->TDBGDlib_BeforeColUpdate(units, cancel);
    EXPECT_FALSE(cancel);
    ASSERT_EQ(g->Update(), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblRates", library), QStringList({"0"}));
    EXPECT_EQ(Rows("SELECT Units, Rate FROM tblMainData WHERE [Primary Code] = 'A'", library),
              QStringList({"<null>|<null>"}));
}

// A rate is typed as a person types it, in the cell's own editor, and the row left.
TEST_F(LibraryWindowTest, ARateThatIsNoNumberIsRefusedWithAMessageAndTheStoredRateKept) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    grid::Grid* g = w->TDBGDlib;
    const int rate = ColumnOf(g, "Rate");
    ASSERT_GE(rate, 0);
    const auto type = [g](const QString& text) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors of earlier edits
        if (!g->EditCurrentCell()) return false;
        // The window is not shown here: the open editor is the grid's one line editor.
        const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
        if (editors.size() != 1) return false;
        QLineEdit* editor = editors.first();
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        return g->Update() == 0;
    };
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    for (const char* bad : {"abc", "12.5x", "£12.50p"}) {
        PickRow(g, "A", rate);
        // The cell and the rate it keeps are named.
        answers.Expect(
            QString("Invalid value entered in the Rate of A: \"%1\" is not a number. The stored value, "
                    "5.00, is kept.")
                .arg(QString::fromUtf8(bad)),
            ui::vbOK);
        ASSERT_TRUE(type(bad)) << bad;
        EXPECT_EQ(answers.Remaining(), 0) << bad;
        EXPECT_EQ(Rows("SELECT Rate FROM tblMainData WHERE [Primary Code] = 'A'", library),
                  QStringList({"5.00"}))
            << bad;
        // The refused cell stays the current one, to be typed into again.
        EXPECT_EQ(g->DataSource()->Value("Primary Code").toString(), "A") << bad;
        EXPECT_EQ(g->Col(), rate) << bad;
    }
    // A rate no bill can total is refused in words, the rate kept.
    for (const char* huge : {"1e308", "99999999999999999999"}) {
        PickRow(g, "A", rate);
        answers.Expect(
            "The Rate typed for item A was not kept: the item would come to more money than a bill "
            "can hold (more than 92,233,720,368,547,758.07). It keeps 5.00.",
            ui::vbOK);
        ASSERT_TRUE(type(huge)) << huge;
        EXPECT_EQ(answers.Remaining(), 0) << huge;
        EXPECT_EQ(Rows("SELECT Rate FROM tblMainData WHERE [Primary Code] = 'A'", library),
                  QStringList({"5.00"}))
            << huge;
    }
    // A currency sign before the number is typed as one: the rate is stored as its number.
    PickRow(g, "A", rate);
    ASSERT_TRUE(type("£12.5"));
    PickRow(g, "B", rate);
    ASSERT_TRUE(type(""));
    EXPECT_EQ(Rows("SELECT Rate FROM tblMainData ORDER BY [Primary Code]", library),
              QStringList({"12.5", ""}));

    // Under a decimal comma a "." typed groups: the rate is stored as its number, without the grouping
    // that every reader of stored rates would take for a decimal point.
    vb::NumberSeparatorsScope comma(',', '.');
    PickRow(g, "A", rate);
    ASSERT_TRUE(type("1.234"));
    PickRow(g, "B", rate);
    ASSERT_TRUE(type("7,5"));
    EXPECT_EQ(Rows("SELECT Rate FROM tblMainData ORDER BY [Primary Code]", library),
              QStringList({"1234", "7,5"}));
    EXPECT_EQ(g->Columns(rate)->CellText(g->GetBookmark()), "7,50");
}

// A description typed while another program holds the library is kept, with the window and the program, by
// File > Exit and by Close Library (said in words each time); once the library is free, Close writes it
// whole.
TEST_F(LibraryWindowTest, ADescriptionTypedWhileTheLibraryIsHeldKeepsTheWindowAndTheProgram) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    grid::Grid* g = w->TDBGDlib;
    PickRow(g, "A", ColumnOf(g, "Description"));
    ASSERT_TRUE(g->EditCurrentCell());
    const QList<QLineEdit*> editors = g->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(editors.size(), 1);
    editors.first()->setText("Walls, rendered");
    {
        testsupport::OtherWriter other(library);
        ASSERT_TRUE(other.Held());
        ui::ScriptedAnswers answers;
        const QString said =
            "The Description typed for A was not saved: the library " + library +
            " could not be written: another program is using the file. Close it there and try again.";
        answers.Expect(said, ui::vbOK).Expect(said, ui::vbOK);
        main->close(); // File > Exit
        EXPECT_FALSE(main->IsUnloaded());
        ASSERT_EQ(Window(), w);
        w->ActiveBar21_ToolClick("tClose");
        QApplication::processEvents();
        EXPECT_EQ(answers.Remaining(), 0);
        ASSERT_EQ(Window(), w);
        EXPECT_EQ(g->Columns(ColumnOf(g, "Description"))->Text(), "Walls, rendered");
    }
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'A'", library),
              QStringList({"Walls"}));
    w->ActiveBar21_ToolClick("tClose");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Window());
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'A'", library),
              QStringList({"Walls, rendered"}));
}

// Esc undoes a description the held library refused: nothing is written and the window closes without a word.
TEST_F(LibraryWindowTest, EscUndoesARefusedDescription) {
    OpenDocument(library);
    frmLibrary* w = Window();
    ASSERT_TRUE(w);
    grid::Grid* g = w->TDBGDlib;
    PickRow(g, "B", ColumnOf(g, "Description"));
    g->Columns(ColumnOf(g, "Description"))->SetValue("Floors, tiled");
    {
        testsupport::OtherWriter other(library);
        ASSERT_TRUE(other.Held());
        ui::ScriptedAnswers answers;
        answers.Expect("was not saved: the library", ui::vbOK);
        w->ActiveBar21_ToolClick("tUpLevel"); // a command writes it first: refused, it does not run
        EXPECT_EQ(answers.Remaining(), 0);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(g, &esc);
        EXPECT_FALSE(g->DataChanged());
        EXPECT_EQ(g->Columns(ColumnOf(g, "Description"))->Text(), "Floors");
    }
    w->ActiveBar21_ToolClick("tClose");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Window());
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'B'", library),
              QStringList({"Floors"}));
}

} // namespace
