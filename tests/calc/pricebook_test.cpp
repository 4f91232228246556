// Choosing and connecting the price book, and copying its resources and composites into documents.

#include "pricebook_fixture.h"

#include "FakeServices.h"
#include "calc/ResourceUtils.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QFile>
#include <QFileInfo>

namespace {

using pbfx::Env;
using pbfx::Rows;

// Answers the file dialogs from a list and records the folder each opened in; message boxes are recorded and
// answered with OK.
class Chooser : public ui::Prompter {
public:
    explicit Chooser(QStringList answers) : answers_(std::move(answers)), previous_(ui::SetPrompter(this)) {}
    ~Chooser() override { ui::SetPrompter(previous_); }

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        messages << prompt;
        icons << (buttons & 0x70);
        return ui::vbOK;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected input box";
        return std::nullopt;
    }
    std::optional<QString> FileDialog(const ui::FileRequest& request) override {
        EXPECT_FALSE(request.save);
        EXPECT_TRUE(request.fileName.isEmpty());
        folders << request.initDir;
        filters << request.filter;
        if (answers_.isEmpty()) return std::nullopt;
        const QString a = answers_.takeFirst();
        if (a.isEmpty()) return std::nullopt;
        return a;
    }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override {
        return std::nullopt;
    }

    QStringList messages, folders, filters;
    QList<int> icons;

private:
    QStringList answers_;
    ui::Prompter* previous_;
};

TEST(ChoosePriceBook, OnlyAFileEndingInLowerCaseDvrBecomesThePriceBook) {
    Env env;
    const QString book = env.NewPriceBook("Libraries/Main.dvr");
    const QString upper = env.Path("Libraries/X.DVR");
    ASSERT_TRUE(QFile::copy(book, upper));
    const QString bill = env.NewBill("Bills/Job.dvp");

    struct Case {
        QString answer; // "" cancels
        bool becomes;
        QString message;
    } const cases[] = {
        {upper, false, "Invalid file selected"},
        {bill, false, "Invalid file selected"},
        {"", false, ""},
        {book, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        PriceBookPath = "/old/book.dvr";
        QStringList opened; // the resource library editor, opened by the document opener
        struct Windows : testsupport::FakeDocumentWindows {
            QStringList& opened;
            explicit Windows(QStringList& o) : opened(o) {}
            WindowFailure ShowResLibrary(const QString& p) override {
                opened << p;
                return {};
            }
        } windows{opened};
        testsupport::Installed<DocumentWindows> installed(&windows);
        Chooser chooser({c.answer});
        ChoosePriceBook();
        ASSERT_EQ(chooser.filters.size(), 1);
        EXPECT_TRUE(chooser.filters[0].startsWith("Dunvary Resource Library (*.dvr)|*.dvr|"));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(chooser.messages.isEmpty()) << chooser.messages.join("; ").toStdString();
        } else {
            EXPECT_EQ(chooser.messages, QStringList{c.message});
            EXPECT_EQ(chooser.icons.value(0), ui::vbExclamation);
        }
        EXPECT_EQ(PriceBookPath, c.becomes ? book : QString("/old/book.dvr"));
        EXPECT_EQ(opened, c.becomes ? QStringList{book} : QStringList{});
        EXPECT_EQ(GetSetting("Defaults", "pricebook"), c.becomes ? book : QString());
        EXPECT_EQ(GetSetting("Defaults", "Defreslibs", "unset"),
                  c.becomes ? env.dir.path() + "/Libraries/" : QString("unset"));
    }
    // Opened for its window alone, the book is let go when the window closes.
    EXPECT_FALSE(PriceBookConnection && PriceBookConnection->IsOpen());
    EXPECT_FALSE(jet::IsFileInUse(book));
}

// A price book a rate build-up reads stays open after the window of the book chosen meanwhile closes; the
// book is open while its window shows.
TEST(ChoosePriceBook, TheBookStaysOpenOnlyForThoseThatHadItOpen) {
    Env env;
    const QString book = env.NewPriceBook("Libraries/Main.dvr");
    bool openWhileShown = false;
    struct Windows : testsupport::FakeDocumentWindows {
        bool& open;
        explicit Windows(bool& o) : open(o) {}
        WindowFailure ShowResLibrary(const QString& p) override {
            open = jet::IsFileInUse(p);
            return {};
        }
    } windows{openWhileShown};
    testsupport::Installed<DocumentWindows> installed(&windows);
    {
        Chooser chooser({book});
        ChoosePriceBook();
    }
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(jet::IsFileInUse(book));
    OpenPriceBook(book); // as a rate build-up does
    {
        Chooser chooser({book});
        ChoosePriceBook();
    }
    ASSERT_TRUE(PriceBookConnection);
    EXPECT_TRUE(PriceBookConnection->IsOpen());
    EXPECT_EQ(PriceBookConnection->Path(), book);
    PriceBookConnection.reset();
}

// A book another program holds is said to be in use, once: its window is not opened to say it again.
TEST(ChoosePriceBook, ABookInUseIsSaidOnceAndNotOpened) {
    Env env;
    const QString book = env.NewPriceBook("Libraries/Held.dvr");
    const jet::FileHold otherInstance(book);
    struct Windows : testsupport::FakeDocumentWindows {
        int opened = 0;
        WindowFailure ShowResLibrary(const QString&) override {
            ++opened;
            return {};
        }
    } windows;
    testsupport::Installed<DocumentWindows> installed(&windows);
    Chooser chooser({book});
    EXPECT_FALSE(ChoosePriceBook());
    EXPECT_EQ(chooser.messages, QStringList{"The price book " + book +
                                            " is in use by another program. Close it there and try again, or "
                                            "choose another resource library."});
    EXPECT_EQ(windows.opened, 0);
}

TEST(ChoosePriceBook, TheNextDialogOpensInTheChosenFilesFolder) {
    Env env;
    const QString book = env.NewPriceBook("Shared libs/O'Brien/Rates.dvr");
    Chooser chooser({book, ""});
    ChoosePriceBook();
    ChoosePriceBook();
    EXPECT_EQ(chooser.folders,
              (QStringList{DataFolder + "Libraries", env.dir.path() + "/Shared libs/O'Brien/"}));
    EXPECT_EQ(PriceBookPath, book);
}

TEST(OpenPriceBook, MessagesAndTheResultOnEachKindOfFile) {
    Env env;
    const QString missing = env.Path("Libraries/none.dvr");
    const QString noResources = env.Path("Libraries/plain.dvr");
    clsDBManagement().CreateResLibrary(noResources);
    const QString noComposites = env.NewPriceBook("Libraries/flat.dvr", false);
    const QString good = env.NewPriceBook("Libraries/good.dvr");
    const QString held = env.NewPriceBook("Libraries/held.dvr");
    const jet::FileHold otherInstance(held);
    const QString empty = env.Path("Libraries/empty.dvr");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString library = env.Path("Libraries/walls.dvr");
    ASSERT_EQ(clsDBManagement().CreateDescLibrary(library), 0);

    struct Case {
        QString path;
        QString message; // part of the one message expected, "" for none
        bool abort;
        QString pathAfter;
    } const cases[] = {
        {"", "", false, "/old.dvr"},
        {missing, "Unable to locate price book " + missing + ". Please choose a valid resource library.",
         true, "/old.dvr"},
        {held, "The price book " + held + " is in use by another program. Close it there and try again", true,
         "/old.dvr"},
        {noResources, "You have an invalid resource file.", true, noResources},
        // Nothing read from a file that is not a price book, nor written into it.
        {empty, empty + " is empty: it holds 0 of", true, "/old.dvr"},
        {library, library + " is a description library, not a price book.", true, "/old.dvr"},
        {noComposites, "in procedure Form_load in module frmBuildRate", false, noComposites},
        {good, "", false, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PriceBookPath = "/old.dvr";
        bool opened = false;
        {
            ui::ScriptedAnswers script;
            if (!c.message.isEmpty()) script.Expect(c.message, ui::vbNo);
            opened = OpenPriceBook(c.path);
        }
        EXPECT_EQ(opened, !c.abort);
        EXPECT_EQ(PriceBookPath, c.pathAfter);
    }
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_TRUE(PriceBookConnection->IsOpen());
}

// Resources by ResID with their description, in ResID order.
QStringList Resources(const jet::ConnectionPtr& con, const QString& table = "tblResources") {
    return Rows(con, "SELECT ResID, Description FROM " + table + " ORDER BY ResID");
}

TEST(CopyComposite, NestedCompositeArrivesWithItsBuildUpAndEachResourceOnce) {
    Env env;
    // A folder with an apostrophe: the book's path goes into the statements as a quoted file name.
    PriceBookPath = env.NewPriceBook("O'Neill's libs/Main.dvr");
    jet::ConnectionPtr bill = pbfx::Open(env.NewBill("Job.dvp"));
    ASSERT_FALSE(TableExists("tblComposites", bill));

    CalcError err;
    ASSERT_EQ(CopyComposite(100, bill, &err), 0) << err.description.toStdString();

    EXPECT_TRUE(TableExists("tblCompBuild", bill));
    EXPECT_EQ(Resources(bill, "tblComposites"), (QStringList{"100|Mortar", "101|Wet mix"}));
    EXPECT_EQ(Rows(bill, "SELECT Did, sId, Composite FROM tblCompBuild ORDER BY Did, sId"),
              (QStringList{"100|1|0", "100|2|0", "100|101|-1", "101|2|0", "101|3|0"}));
    EXPECT_EQ(Resources(bill), (QStringList{"1|Cement", "2|Sand", "3|Water"}));

    // A composite built from itself is copied once, and so is its resource that the document already holds.
    ASSERT_EQ(EnsureResource(102, true, bill, &err), 0) << err.description.toStdString();
    EXPECT_EQ(Resources(bill, "tblComposites"), (QStringList{"100|Mortar", "101|Wet mix", "102|Loop"}));
    EXPECT_EQ(Resources(bill), (QStringList{"1|Cement", "2|Sand", "3|Water"}));
}

// The book's build-up is read as every costing walks it: a Composite flag of -1 makes a sub-composite line,
// two composites built from each other are each copied once, and a line whose quantity is no number or that
// names no component is refused in the walk's words, nothing of the composite copied.
TEST(CopyComposite, TheBooksBuildUpIsReadAsTheWalkReadsIt) {
    const struct {
        const char* name;
        QStringList lines; // of composite 103 "Kit" in the book, as Did, sId, Composite, Squant
        QString composites, resources, refused;
    } cases[] = {
        {"a flag of -1", {"103, 101, -1, 2"}, "101|Wet mix;103|Kit", "2|Sand;3|Water", ""},
        {"built from each other",
         {"103, 104, True, 1", "104, 103, True, 1", "104, 1, False, 1"},
         "103|Kit;104|Set",
         "1|Cement",
         ""},
        {"a quantity that is no number",
         {"103, 1, False, 1", "103, 101, True, 'lots'"},
         "",
         "",
         "The quantity of a build-up line of Kit is not a number"},
        {"no component",
         {"103, NULL, False, 1"},
         "",
         "",
         "A build-up line of Kit has no component or no quantity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        PriceBookPath = env.NewPriceBook("Libraries/Main.dvr");
        {
            jet::ConnectionPtr book = pbfx::Open(PriceBookPath);
            pbfx::Exec(book,
                       "INSERT INTO tblComposites (ResID, Description) VALUES (103, 'Kit'), (104, 'Set')");
            for (const QString& line : c.lines)
                pbfx::Exec(book,
                           "INSERT INTO tblCompBuild (Did, sId, Composite, Squant) VALUES (" + line + ")");
        }
        jet::ConnectionPtr bill = pbfx::Open(env.NewBill("Job.dvp"));
        CalcError err;
        EXPECT_EQ(CopyComposite(103, bill, &err) == 0, c.refused.isEmpty()) << err.description.toStdString();
        EXPECT_EQ(err.description, c.refused);
        const auto rows = [&bill](const QString& table) {
            return TableExists(table, bill) ? Resources(bill, table).join(';') : QString();
        };
        EXPECT_EQ(rows("tblComposites"), c.composites);
        EXPECT_EQ(rows("tblResources"), c.resources);
    }
}

TEST(EnsureResource, ARowTheDocumentHoldsIsNeverRefreshed) {
    Env env;
    PriceBookPath = env.NewPriceBook("Libraries/Main.dvr");
    jet::ConnectionPtr bill = pbfx::Open(env.NewBill("Job.dvp"));

    ASSERT_EQ(EnsureResource(2, false, bill), 0); // makes the document's tblResources
    pbfx::Exec(bill, "UPDATE tblResources SET Description = 'Sharp sand' WHERE ResID = 2");
    ASSERT_EQ(EnsureResource(2, false, bill), 0);
    ASSERT_EQ(EnsureResource(40000, false, bill), 0);
    ASSERT_EQ(EnsureResource(7, false, bill), 0); // not in the book: nothing copied, nothing said
    EXPECT_EQ(Resources(bill), (QStringList{"2|Sharp sand", "40000|Fixings"}));

    // Without a price book to copy from (none chosen when asked), nothing is copied and the caller is told.
    PriceBookPath = env.Path("Libraries/gone.dvr");
    {
        Chooser chooser({""});
        EXPECT_EQ(EnsureResource(1, false, bill), kNoPriceBook);
    }
    EXPECT_EQ(Resources(bill).size(), 2);
}

TEST(CopyComposite, WithoutAPriceBookListsTheErrorAndStops) {
    Env env;
    jet::ConnectionPtr bill = pbfx::Open(env.NewBill("Job.dvp"));
    Chooser chooser({""}); // the user cancels the choice
    EXPECT_EQ(CopyComposite(100, bill), 1);
    EXPECT_EQ(chooser.folders.size(), 1);
    EXPECT_EQ(ErrorLines(), QStringList{"Unable to open resource library Resource Library"});
    EXPECT_FALSE(TableExists("tblComposites", bill));
}

TEST(CopyComposite, AFailureLeavesNoPartOfTheComposite) {
    Env env;
    PriceBookPath = env.NewPriceBook("Libraries/Main.dvr");
    jet::ConnectionPtr bill = pbfx::Open(env.NewBill("Job.dvp"));
    // The document's resource table cannot take the book's rows, so the components' look-up fails.
    pbfx::Table(bill, "tblResources", {"[Code] TEXT 10"});
    CalcError err;
    EXPECT_NE(CopyComposite(101, bill, &err), 0);
    EXPECT_FALSE(err.description.isEmpty());
    EXPECT_FALSE(TableExists("tblComposites", bill));
    EXPECT_FALSE(TableExists("tblCompBuild", bill));
}

TEST(UsedInComposite, FindsComponentsByTheirFullId) {
    Env env;
    jet::ConnectionPtr book = pbfx::Open(env.NewPriceBook("Libraries/Main.dvr"));
    pbfx::Exec(book, "INSERT INTO tblCompBuild (Did, sId, Composite) VALUES (100, 40000, 0)");
    EXPECT_TRUE(UsedInComposite(40000, book));
    EXPECT_TRUE(UsedInComposite(3, book));
    EXPECT_FALSE(UsedInComposite(40000 - 65536, book));
    EXPECT_FALSE(UsedInComposite(4, book));
    // A sub-composite line carries a composite's number, not a resource's.
    pbfx::Exec(book, "INSERT INTO tblCompBuild (Did, sId, Composite) VALUES (100, 4, -1)");
    EXPECT_FALSE(UsedInComposite(4, book));
    jet::ConnectionPtr flat = pbfx::Open(env.NewPriceBook("Libraries/flat.dvr", false));
    EXPECT_FALSE(UsedInComposite(1, flat));
}

} // namespace
