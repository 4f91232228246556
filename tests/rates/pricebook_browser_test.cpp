// The price-book browser without its window: the cascading lists of categories and entries, the presses that
// re-read them, renamed categories, placeholder resources and the indexes browsing reads by.

#include "RatesFixture.h"
#include "calc/ResourceUtils.h"
#include "rates/PriceBookBrowser.h"

#include "platform/ui/ScriptedAnswers.h"

#include <QFile>

namespace {

using namespace ratesfx;

class PriceBookBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        path = NewBrowseBook(dir.file("book.dvr"));
        book = Open(path);
        ASSERT_EQ(ConnectPriceBook(path), 0);
        browser.Opened = [this](int level) { opened << level; };
    }

    // A resource: ResID, Cat1 to Cat3, Description, CostCode.
    void Add(const QVariantList& values) {
        ratesfx::Exec(book,
                      "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, CostCode) VALUES "
                      "(?,?,?,?,?,?)",
                      values);
    }
    // The values of list `level`, joined by commas; entries as description/cost code.
    QString List(int level) {
        const jet::RecordsetPtr& rs = browser.list[level];
        if (!rs) return "<none>";
        const jet::Recordset::Bookmark current = rs->GetBookmark();
        QStringList values;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            values << (level < 3
                           ? rs->Value(0).toString()
                           : rs->Value("Description").toString() + "/" + rs->Value("CostCode").toString());
        rs->SetBookmark(current);
        return values.join(",");
    }
    QString Lists() { return List(0) + " | " + List(1) + " | " + List(2) + " | " + List(3); }

    Globals globals;
    testsupport::TempDir dir;
    QString path;
    jet::ConnectionPtr book;
    PriceBookBrowser browser{BookTab::Resources};
    QList<int> opened;
};

TEST_F(PriceBookBrowse, CascadeFollowsThePressedRows) {
    browser.Load(0);
    EXPECT_EQ(Lists(), "Brick,Steel | Common,Facing | Standard | Common brick/CB1");
    EXPECT_EQ(opened, (QList<int>{0, 1, 2, 3}));

    // The first press on the first row of a new browser, and a press on the row pressed last, read nothing.
    opened.clear();
    EXPECT_FALSE(browser.Press(0, 0));
    EXPECT_FALSE(browser.Press(1, 0));
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_TRUE(browser.Press(1, 1));
    EXPECT_EQ(Lists(), "Brick,Steel | Common,Facing | Red | Red smooth/FB1,Red rustic/FB2");
    EXPECT_EQ(opened, (QList<int>{2, 3}));
    EXPECT_FALSE(browser.Press(1, 1));

    EXPECT_TRUE(browser.Press(0, 1));
    EXPECT_EQ(Lists(), "Brick,Steel | Bars | Mild | Mild bar/MS1");
    EXPECT_EQ(browser.CurrentEntry(), 14);

    // Off the rows: the lists to the right are read once for the current row; any row then counts as new.
    opened.clear();
    EXPECT_TRUE(browser.Press(0, -1));
    EXPECT_EQ(browser.Remembered(0), -1);
    EXPECT_FALSE(browser.Press(0, -1));
    EXPECT_EQ(opened, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(browser.Press(0, 1));

    // A list read again starts at its first row, which is then the row last pressed: pressing Facing of
    // Brick after Facing of Brick, Steel and Brick again shows Facing's rows.
    browser.Press(0, 0);
    browser.Press(1, 1);
    browser.Press(0, 1);
    browser.Press(0, 0);
    EXPECT_EQ(List(2), "Standard");
    EXPECT_EQ(browser.Remembered(1), 0);
    EXPECT_TRUE(browser.Press(1, 1));
    EXPECT_EQ(List(2), "Red");
}

TEST_F(PriceBookBrowse, CategoriesAreBoundAndCompareWithoutCase) {
    Add({20, "D'Arcy", "Tiles", "Roof", "Plain tile", "t2"});
    Add({21, "D'ARCY", "tiles", "roof", "Ridge", "T1"});
    Add({22, "aggregates", "Sand", "Sharp", "Sand", "S"});
    browser.Load(0);
    EXPECT_EQ(List(0), "aggregates,Brick,D'Arcy,Steel");
    EXPECT_TRUE(browser.Press(0, 2));
    EXPECT_EQ(Lists(), "aggregates,Brick,D'Arcy,Steel | Tiles | Roof | Ridge/T1,Plain tile/t2");
}

TEST_F(PriceBookBrowse, AnEmptyCategoryStopsTheCascade) {
    Add({30, "Timber", "", "Sawn", "Batten", QVariant()});
    Add({31, "Glass", QVariant(), QVariant(), "Pane", QVariant()});
    browser.Load(0);
    EXPECT_EQ(List(0), "Brick,Glass,Steel,Timber");
    EXPECT_TRUE(browser.Press(0, 3));
    // Timber's only Cat2 is empty: its Cat3 list and the entries keep Brick's rows.
    EXPECT_EQ(Lists(), "Brick,Glass,Steel,Timber |  | Standard | Common brick/CB1");
    EXPECT_TRUE(browser.Press(0, 1));
    EXPECT_EQ(List(1), "");

    // A book without resources shows empty lists and has no entry to add.
    ratesfx::Exec(book, "DELETE FROM tblResources");
    PriceBookBrowser empty(BookTab::Resources);
    empty.Load(0);
    EXPECT_EQ(empty.list[0]->RecordCount(), 0);
    EXPECT_FALSE(empty.list[1]);
    EXPECT_FALSE(empty.CurrentEntry());
}

TEST_F(PriceBookBrowse, CompositesBrowseTheirOwnTable) {
    PriceBookBrowser composites(BookTab::Composites);
    composites.Load(0);
    EXPECT_EQ(composites.list[0]->Value(0).toString(), "Mixes");
    EXPECT_EQ(composites.CurrentEntry(), 7);
}

TEST_F(PriceBookBrowse, RenamingACategoryMovesEveryRowThatCarriesIt) {
    Add({40, "Block", "Facing", "Red", "Red block", QVariant()});
    browser.Load(0);
    browser.Press(0, 1);
    browser.Press(1, 1);
    EXPECT_EQ(browser.RenameCategory(2, "Red multi"), 0);
    EXPECT_EQ(Rows(book, "SELECT ResID, Cat3 FROM tblResources WHERE Cat2 = 'Facing' ORDER BY ResID"),
              (QStringList{"12|Red multi", "13|Red multi", "40|Red"}));
    EXPECT_EQ(List(2), "Red multi");
    EXPECT_EQ(List(3), "Red smooth/FB1,Red rustic/FB2");

    EXPECT_EQ(browser.RenameCategory(1, "Face"), 0);
    EXPECT_EQ(Lists(), "Block,Brick,Steel | Common,Face | Standard | Common brick/CB1");
    browser.Press(1, 1);
    EXPECT_EQ(Lists(), "Block,Brick,Steel | Common,Face | Red multi | Red smooth/FB1,Red rustic/FB2");

    ui::ScriptedAnswers answers;
    answers.Expect("A category needs a name.", ui::vbOK);
    EXPECT_EQ(browser.RenameCategory(1, " "), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Rows(book, "SELECT COUNT(*) FROM tblResources WHERE Cat2 = 'Face'"), QStringList{"2"});
}

TEST_F(PriceBookBrowse, PlaceholdersAreResourcesOfTheBook) {
    browser.Load(0);
    EXPECT_EQ(browser.AddPlaceholder("Brick", "New Cat2", "New Cat 3", 1), 0);
    EXPECT_EQ(Rows(book, "SELECT ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant FROM "
                         "tblResources WHERE ResID > 14"),
              QStringList{"15|Brick|New Cat2|New Cat 3|New Resource|x|1|1"});
    EXPECT_EQ(List(1), "Common,Facing,New Cat2");

    // A book whose resources are numbered by the table.
    ratesfx::Exec(book, "DROP TABLE tblResources");
    ratesfx::Exec(
        book, "CREATE TABLE tblResources (ResID COUNTER PRIMARY KEY, Cat1 TEXT(50), Cat2 TEXT(50), "
              "Cat3 TEXT(50), Description TEXT(255), Units TEXT(10), SupplyQuant DOUBLE, SupplyCost DOUBLE, "
              "CostCode TEXT(20))");
    EXPECT_EQ(browser.AddPlaceholder("A", "B", "C", 0), 0);
    EXPECT_EQ(Rows(book, "SELECT ResID, Description FROM tblResources"), QStringList{"1|New Resource"});
    EXPECT_EQ(Lists(), "A | B | C | New Resource/");
}

TEST_F(PriceBookBrowse, AFailedListIsReportedAndShowsNoRows) {
    browser.Load(0);
    ratesfx::Exec(book, "DROP TABLE tblResources");
    ui::ScriptedAnswers answers;
    answers.Expect("Do you want to Quit?", ui::vbNo);
    opened.clear();
    EXPECT_TRUE(browser.Press(0, 1));
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(opened, QList<int>{1});
    EXPECT_FALSE(browser.list[1]);
    EXPECT_EQ(List(2), "Standard"); // not read again
}

TEST_F(PriceBookBrowse, IndexesAddedToABookThatLacksThem) {
    EnsureBrowseIndexes(PriceBookConnection);
    EnsureBrowseIndexes(PriceBookConnection);
    const QStringList names = Rows(book, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                         "'ix_tbl%_Cats' ORDER BY name");
    EXPECT_EQ(names, (QStringList{"ix_tblComposites_Cats", "ix_tblResources_Cats"}));
}

} // namespace
