// The markup windows over a real bill window: the list read at load, Add to Sidecasts with rows chosen in
// order, the hidden markup dimension window following the bill's rows, and both windows closing with the
// bill.
#include "../bill/BillWindowFixture.h"
#include "bill/MarkupWindows.h"
#include "measure/frmAddDimFromFile.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using billfx::BillWindowTest;

namespace {

// Runs the markup windows over the bill window of the base fixture. SetUp installs the markup
// service, writes a summary file of four markups and adds a heading and two measured items before
// a test opens anything. Each test then opens the bill and shows the import window, and GoTo moves
// the bill so that the hidden dimension window has a row to follow. TearDown goes the other way:
// markup windows first, then the service, and the bill last.
class MarkupWindowTest : public BillWindowTest {
protected:
    void SetUp() override {
        BillWindowTest::SetUp();
        Service<MarkupWindows>::Install(&markup);
        summary = dir.file("summary.xml");
        // The markups differ in what they measure: an area, a length with a grouping comma,
        // nothing at all, and a volume grouped by a space. They are out of alphabetical order, and
        // the spaces around R1 must be gone when the label is used.
        Write("<S>\n<Markup><Subject>Roof</Subject><Area>48.25 sq m</Area><Label> R1 </Label>"
              "<Comments>slates</Comments></Markup>\n"
              "<Markup><Subject>Floor</Subject><Length>2,500.75 m</Length><Label>F1</Label></Markup>\n"
              "<Markup><Subject>Apron</Subject></Markup>\n"
              "<Markup><Subject>Wall</Subject><Volume>3 500 m3</Volume></Markup>\n</S>\n");
        MarkupFilePath = summary;
        Item("A", 0, "Heading");
        Item("A.10", 2, "Slab", "", "m2", "");
        Item("A.20", 2, "Wall", "", "m3", "");
    }
    SidecastMarkupWindows markup;

    void TearDown() override {
        // The windows and their queued deletions are finished while the bill and the service still
        // exist. No event loop runs between tests, so deferred deletes have to be sent by hand.
        UnloadMarkupWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MarkupFilePath.clear();
        Service<MarkupWindows>::Install(nullptr);
        BillWindowTest::TearDown();
    }
    void Write(const QByteArray& xml) {
        QFile f(summary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    // The search runs on a clone, so the bill's own cursor moves just once, through the grid's
    // bookmark. A failed ASSERT leaves this helper only, and the test goes on.
    void GoTo(frmBill2* w, const QString& code) {
        const jet::RecordsetPtr rs = w->RsClone();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code));
        ASSERT_TRUE(w->grdBill->SetBookmark(rs->GetBookmark()));
    }
    static QStringList Subjects(grid::Grid* g) {
        QStringList out;
        for (int r = 0; r < g->Array()->Count(1); ++r)
            out << g->Array()->Value(r, 0).toString() + "=" + g->Array()->Value(r, 2).toString();
        return out;
    }

    QString summary;
};

TEST_F(MarkupWindowTest, ListedOnceAndAddedInTheOrderChosen) {
    OpenWindow();
    frmImportXMLtoSidecast_Show();
    frmImportXMLtoSidecast* w = MarkupImportWindow();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(MarkupImportOpen);
    EXPECT_EQ(w->windowTitle(), "Dim from File");
    // Sorted by subject, not in file order. Units and grouping are stripped, so "2,500.75 m" gives
    // 2500.75 and "3 500 m3" gives 3500. Apron has no measurement but is still listed.
    EXPECT_EQ(Subjects(w->grdFile), QStringList({"Apron=", "Floor=2500.75", "Roof=48.25", "Wall=3500"}));
    EXPECT_EQ(w->grdFile->Col(), 2);
    w->grdFile->SetCol(0);
    EXPECT_EQ(w->grdFile->Col(), 2) << "the cursor stays in the measurement";

    // Shown again while loaded: not read again.
    Write("<S><Markup><Subject>Other</Subject><Length>1</Length></Markup></S>");
    frmImportXMLtoSidecast_Show();
    EXPECT_EQ(MarkupImportWindow(), w);
    // The file now holds one markup, so a second reading would show 1 row instead of 4.
    EXPECT_EQ(w->grdFile->Array()->Count(1), 4);

    // Rows count from 0 in the sorted list: Roof is 2 and Floor is 1. Choosing Roof first must
    // give it the lower ItemID.
    w->grdFile->AddSelBookmark(2);
    w->grdFile->AddSelBookmark(1);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Finished", ui::vbOK);
        w->cmdAndOn->click();
    }
    // The description is the label, a space and the comments. Floor has no comments, which leaves
    // the space at the end of "F1 ".
    EXPECT_EQ(Rows("SELECT Description, [Value] FROM tblWasteNames ORDER BY ItemID"),
              QStringList({"R1 slates|48.25", "F1 |2500.75"}));
    // One row selected: the current row is added.
    w->grdFile->ClearSelBookmarks();
    w->grdFile->AddSelBookmark(2);
    w->grdFile->SetBookmark(3);
    w->chkOverwrite->setChecked(false);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Finished", ui::vbOK);
        w->cmdAndOn->click();
    }
    EXPECT_EQ(Rows("SELECT Description, [Value] FROM tblWasteNames ORDER BY ItemID").size(), 3);
}

TEST_F(MarkupWindowTest, TheHiddenDimensionWindowFollowsTheBillAndBothCloseWithIt) {
    frmBill2* bill = OpenWindow();
    GoTo(bill, "A.10");
    EXPECT_FALSE(LoadedAddDimFromFileWindow()) << "not loaded before a markup window is";
    frmImportXMLtoSidecast_Show();
    GoTo(bill, "A.20");
    frmAddDimFromFile* d = LoadedAddDimFromFileWindow();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->dims.itemId, IdOf("A.20"));
    // Unlike the import window, this list leaves out Apron, which has no measurement to put into a
    // dimension. Row numbers therefore differ: Roof is row 1 here and row 2 there.
    EXPECT_EQ(Subjects(d->grdFile), QStringList({"Floor=2500.75", "Roof=48.25", "Wall=3500"}));
    GoTo(bill, "A");
    EXPECT_FALSE(d->dims.shown);
    GoTo(bill, "A.10");
    // A.10 is measured in m2, so its third dimension can be neither seen nor chosen.
    EXPECT_FALSE(d->grdDims->Columns("C")->Visible());
    EXPECT_FALSE(d->optDim[3]->isEnabled());

    // Its And On writes the rows and the quantity, which the bill shows.
    d->optDim[2]->setChecked(true);
    d->grdFile->SetBookmark(1);
    {
        ui::ScriptedAnswers answers;
        // A.10 has no dimension rows yet. Answering Yes carries on with the addition and clears
        // the Overwrite box.
        answers.Expect("Overwrite is set but there is nothing to overwrite", ui::vbYes);
        d->cmdAndOn->click();
    }
    EXPECT_FALSE(d->chkOverwrite->isChecked());
    // Option 2 puts 48.25 into B, while Times In and A stay at 1. The note takes the label alone,
    // without the comments.
    EXPECT_EQ(Rows("SELECT c.TimesIn, c.A, c.B, c.Notes1 FROM tblCalculations c INNER JOIN tblMainData m ON "
                   "c.ItemID = m.ItemID WHERE m.[Primary Code] = 'A.10'"),
              QStringList{"1|1|48.25|R1"});
    EXPECT_EQ(d->grdDims->Array()->Count(1), 1);
    EXPECT_EQ(d->PanelText(), "Item Total = 48.250");
    GoTo(bill, "A.10");
    // The total keeps three decimals, but an m2 quantity is rounded to a whole number: 48.25
    // becomes 48.
    EXPECT_EQ(bill->cData()->Value("Quantity").toString(), "48");

    // A QPointer turns null when its object is destroyed, so these show that the windows were
    // deleted and not merely hidden.
    QPointer<frmImportXMLtoSidecast> import = MarkupImportWindow();
    QPointer<frmAddDimFromFile> dims = d;
    bill->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(import);
    EXPECT_FALSE(dims);
    EXPECT_FALSE(MarkupImportOpen);
}

TEST_F(MarkupWindowTest, AnUnreadableFileListsNothing) {
    Write("<S><Markup>");
    OpenWindow();
    ui::ScriptedAnswers answers;
    // Both answers are queued before the window is shown, because the read error comes up while it
    // loads. And On still ends with its usual message over an empty list.
    answers.Expect("The markup file could not be read: ", ui::vbOK);
    answers.Expect("Finished", ui::vbOK);
    frmImportXMLtoSidecast_Show();
    frmImportXMLtoSidecast* w = MarkupImportWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grdFile->Array()->Count(1), 0);
    w->cmdAndOn->click();
    EXPECT_TRUE(Rows("SELECT Description FROM tblWasteNames").isEmpty());
}

} // namespace
