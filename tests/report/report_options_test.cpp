// The report dialog's options without the window: defaults, click rules and the project's stored options.

#include "../bill/BillFixture.h"

#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "report/ReportOptions.h"
#include "report/content/ColumnSteps.h"

#include "OtherWriter.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

// The dialog's stored options are tested against a real bill database and the settings store, with
// no window. SetUp opens the fixture's bill on `con`; tests put rows into tblOptions with Stored,
// read them into a new ReportOptions with Loaded, and compare its texts and its ticked boxes.
// Saving goes the other way, from a changed ReportOptions through SaveSettings into a recordset
// that Store opens. The click rules and the memo of row options work on ReportOptions alone. Two
// kinds of storage meet here: tblOptions belongs to the bill, while the last template lies in the
// settings and outlives a refused save.
class ReportOptionsTest : public billfx::BillTest {
protected:
    // The base fixture is set up first, because the connection opens the bill at its `path`. A
    // failed ASSERT here also keeps the test body from running.
    void SetUp() override {
        BillTest::SetUp();
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
    }
    // Teardown goes in the reverse order: the recordset lets go of its connection, the connection
    // closes, and only then does the base fixture clean up.
    void TearDown() override {
        store.reset();
        con->Close();
        BillTest::TearDown();
    }
    // Each call opens the table again, so a load or save starts from the rows as they are now.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    jet::RecordsetPtr Store() {
        EXPECT_EQ(OpenRecordset(store, con, "Select * from tblOptions", false), 0);
        return store;
    }
    // Bound parameters let a test store quotes, blanks or a null QVariant as they are. The ASSERT
    // ends this helper only; the calling test goes on.
    void Stored(const QString& name, const QVariant& value) {
        ASSERT_EQ(con->Execute("INSERT INTO tblOptions (Name, [Value]) VALUES (?, ?)", {name, value}), 0);
    }
    // A new ReportOptions is filled each time, so nothing set on an earlier one can hide what was
    // or was not stored.
    ReportOptions Loaded() {
        ReportOptions o;
        o.LoadSettings(Store());
        return o;
    }
    // The names come in the order of CheckBoxes(), not in the order of ticking, so tests that
    // expect several boxes sort both sides first.
    static QStringList Ticked(const ReportOptions& o) {
        QStringList on;
        for (const QString& c : ReportOptions::CheckBoxes())
            if (o.Checked(c)) on << c;
        return on;
    }

    jet::ConnectionPtr con;
    jet::RecordsetPtr store;
};

TEST_F(ReportOptionsTest, ANewProjectShowsTheStoredDefaultsAndTheLastTemplate) {
    // No option is stored beforehand, so these texts are what a load gives for a project of
    // default options.
    const QList<QPair<QString, QString>> texts = {
        {"cboOutputOption", "Preview"},
        {"txtPrinterTemplate", "None"},
        {"txtReportHeading", ""},
        {"txtFinalSummary", "To Final Summary"},
        {"txtCollectionSummary", "Carried to Summary"},
        {"txtProjReference", "Ref:X"},
        {"cboRepStyle", "SMM"},
        {"txtUnderlineTextLevel", "1"},
        {"txtRepeatHeadingLevel", "3"},
        {"txtStartingPage", "1"},
        {"txtSectionText", "1"},
        {"txtHeaderLeft", "&heading"},
        {"txtHeaderCentre", ""},
        {"txtHeaderRight", "&section"},
        {"txtFooterLeft", "&projref"},
        {"txtFooterRight", ""},
        {"txtRate1", "£"},
        {"txtRate2", "$"},
        {"txtRate3", "Euro"},
        {"txtRate4", "rate4"},
        {"txtRate5", "rate5"},
        {"txtRate6", "rate6"},
    };
    const ReportOptions o = Loaded();
    for (const auto& [control, text] : texts)
        EXPECT_EQ(o.Text(control), text) << control.toStdString();
    EXPECT_EQ(Ticked(o), QStringList{"chkIncludePrimaryCode"});
    // Whether the primary code control is shown is separate from its tick: the box is ticked here
    // and still not shown.
    EXPECT_FALSE(o.PrimaryCodeShown());
    EXPECT_FALSE(o.UnderlineLevelShown());

    // The project's own template wins over the last one used, and the last one wins over "None".
    // Each step adds the stronger source and loads again.
    SaveSetting("Defaults", "LastTemplate", "/t/Plain.dvt");
    EXPECT_EQ(Loaded().Text("txtPrinterTemplate"), "/t/Plain.dvt");
    Stored("template", "/t/Own.dvt");
    EXPECT_EQ(Loaded().Text("txtPrinterTemplate"), "/t/Own.dvt");
}

TEST_F(ReportOptionsTest, UntilATemplateIsChosenTheStandardOneIsOffered) {
    EXPECT_EQ(Loaded().Text("txtPrinterTemplate"), "None") << "none in the data folder";
    ASSERT_TRUE(QDir().mkpath(DataFolder + "Templates"));
    // An empty file is enough, since the offer depends on the file being there and not on what it
    // holds.
    QFile standard(StandardTemplatePath());
    ASSERT_TRUE(standard.open(QIODevice::WriteOnly));
    standard.close();
    EXPECT_EQ(Loaded().Text("txtPrinterTemplate"), DataFolder + "Templates/Standard A4.dvt");
    // The standard template only fills the gap: once a last template is set, that one is shown
    // although the standard file still exists.
    SaveSetting("Defaults", "LastTemplate", "/t/Plain.dvt");
    EXPECT_EQ(Loaded().Text("txtPrinterTemplate"), "/t/Plain.dvt");
}

// A template stored by a bare name or another computer's path is found in the templates folder by its name
// (letter case aside); one not there, and any real path, stay as stored.
TEST_F(ReportOptionsTest, AStoredTemplateNameIsLookedUpInTheTemplatesFolder) {
    ASSERT_TRUE(QDir().mkpath(DataFolder + "Templates"));
    QFile standard(StandardTemplatePath());
    ASSERT_TRUE(standard.open(QIODevice::WriteOnly));
    standard.close();
    // The expected path has the file's own letter case, so "standard a4.DVT" must come back as
    // "Standard A4.dvt" and not as it was typed.
    const QString found = DataFolder + "Templates/Standard A4.dvt";
    const std::pair<QString, QString> cases[] = {
        {"Standard A4.dvt", found},
        {"standard a4.DVT", found},
        {"C:\\Users\\qs\\Templates\\Standard A4.dvt", found},
        {"/home/other/Templates/Standard A4.dvt", found},
        {"Office B4.dvt", "Office B4.dvt"},
        {"C:\\Users\\qs\\Office B4.dvt", "C:\\Users\\qs\\Office B4.dvt"},
        {"None", "None"},
        {found, found},
    };
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(LocatedTemplate(stored), shown) << stored.toStdString();
        // The row of the case before is removed, so the load sees one template row, the one under
        // test.
        ASSERT_EQ(con->Execute("DELETE FROM tblOptions WHERE Name = 'template'"), 0);
        Stored("template", stored);
        // "None" takes the standard template, as before.
        EXPECT_EQ(Loaded().Text("txtPrinterTemplate"), stored == "None" ? found : shown)
            << stored.toStdString();
    }
}

TEST_F(ReportOptionsTest, WithoutAnOptionsTableTheDesignTextsStay) {
    ReportOptions o;
    // With a null recordset the texts a load would set stay untouched: "Rial" here against "Euro"
    // for a new project, and "carried to Summary" with a small c against a capital one.
    o.LoadSettings(nullptr);
    EXPECT_EQ(o.Text("txtRate3"), "Rial");
    EXPECT_EQ(o.Text("txtRate4"), "Rate 4");
    EXPECT_EQ(o.Text("txtRate6"), "Rate 6");
    EXPECT_EQ(o.Text("txtCollectionSummary"), "carried to Summary");
    EXPECT_EQ(o.Text("txtPrinterTemplate"), "");
    EXPECT_EQ(o.Text("txtFinalSummary"), "");
    EXPECT_EQ(Ticked(o), QStringList{"chkIncludePrimaryCode"});
}

TEST_F(ReportOptionsTest, ClickRulesFollowTheirChains) {
    // The rates form a chain: ticking one ticks those below it down to rate 2, and clearing one
    // clears those above it. From chkRate6, which ticks 2 to 6, clearing chkRate3 takes 3, 4, 5
    // and 6 off and leaves chkRate2.
    const struct {
        QStringList before; // ticked first, in order
        QString control;
        bool on;
        QStringList after; // every box ticked then (chkIncludePrimaryCode left out)
    } cases[] = {
        {{}, "chkRate5", true, {"chkRate2", "chkRate3", "chkRate4", "chkRate5"}},
        {{}, "chkRate6", true, {"chkRate2", "chkRate3", "chkRate4", "chkRate5", "chkRate6"}},
        {{"chkRate6"}, "chkRate3", false, {"chkRate2"}},
        {{"chkRate6"}, "chkRate2", false, {}},
        {{},
         "chkSuppressColHeading",
         true,
         {"chkIncludeSectionInfo", "chkSuppressColHeading", "chkCollSumm1"}},
        {{"chkSuppressColHeading", "chkCollSumm2"}, "chkCollSumm1", false, {}},
        {{"chkSuppressColHeading"}, "chkIncludeSectionInfo", false, {"chkCollSumm1"}},
        {{}, "chkCollSumm2", true, {"chkCollSumm1", "chkCollSumm2"}},
        {{}, "chkPageTotals", true, {"chkIncludePrices", "chkPageTotals"}},
        {{"chkPageTotals"}, "chkIncludePrices", false, {}},
        {{"chkPageTotals"}, "chkPageTotals", false, {"chkIncludePrices"}},
        {{"chkItemRate"}, "chkPrintRef", true, {"chkItemRate", "chkPrintRef"}},
    };
    for (const auto& c : cases) {
        ReportOptions o;
        // The starting ticks go through SetChecked too, so their own rules have already run before
        // the click under test.
        for (const QString& b : c.before)
            o.SetChecked(b, true);
        o.SetChecked(c.control, c.on);
        QStringList ticked = Ticked(o);
        // This box is ticked in a new dialog, so it would turn up in each result without saying
        // anything about the rules.
        ticked.removeAll("chkIncludePrimaryCode");
        QStringList expected = c.after;
        std::sort(ticked.begin(), ticked.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ticked, expected) << c.control.toStdString() << " " << c.on;
    }
    // One dialog takes all these choices in turn, so they also show that a later choice undoes
    // what an earlier one showed or disabled.
    ReportOptions o;
    o.ChooseOutputOption("Preview + Excel");
    EXPECT_TRUE(o.PrimaryCodeShown());
    o.ChooseOutputOption("Preview + PDF File");
    EXPECT_FALSE(o.PrimaryCodeShown());
    o.ChooseReportStyle("CESMM");
    EXPECT_TRUE(o.UnderlineLevelShown());
    o.SetSecondSortKey("None");
    EXPECT_FALSE(o.Sort2Enabled());
    o.SetSecondSortKey("Element");
    EXPECT_TRUE(o.Sort2Enabled());
}

TEST_F(ReportOptionsTest, StoredOptionsLoadThroughTheRulesAndTextsStayText) {
    // The stored 0 loses: ticking collsumm2 ticks collsumm1 as well, so both end up ticked.
    // Applied the other way round, clearing collsumm1 would clear collsumm2 with it.
    Stored("collsumm1", "0");
    Stored("collsumm2", "1");
    // Neither the prices box nor rates 2 and 3 are stored. They come out ticked because pagetotals
    // needs prices and rate 4 brings the rates below it.
    Stored("pagetotals", "1");
    Stored("chkrate4", "1");
    Stored("itemrate", "yes"); // a check box cannot take it: the box keeps what it shows
    // A null leaves the box as the dialog has it, which is ticked.
    Stored("incprimarycode", QVariant());
    // Texts that begin with a digit must not be cut down to a number. Blanks at the ends are
    // dropped, so " 3rd floor " loads as "3rd floor".
    Stored("projreference", "12 High Street");
    Stored("reportheading", " 3rd floor ");
    Stored("rate1", "2 %");
    Stored("template", "7 Plans.dvt");
    Stored("headerleft", "&heading");
    Stored("repeatheadings", "2nd");
    Stored("startpage", "5");
    Stored("sectiontext", "  B2 Walls ");
    const ReportOptions o = Loaded();
    QStringList ticked = Ticked(o);
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked,
              (QStringList{"chkCollSumm1", "chkCollSumm2", "chkIncludePrices", "chkIncludePrimaryCode",
                           "chkPageTotals", "chkRate2", "chkRate3", "chkRate4"}));
    EXPECT_EQ(o.Text("txtProjReference"), "12 High Street");
    EXPECT_EQ(o.Text("txtReportHeading"), "3rd floor");
    EXPECT_EQ(o.Text("txtRate1"), "2 %");
    EXPECT_EQ(o.Text("txtPrinterTemplate"), "7 Plans.dvt");
    EXPECT_EQ(o.Text("txtHeaderLeft"), "&heading");
    // Number boxes read the leading number.
    EXPECT_EQ(o.Text("txtRepeatHeadingLevel"), "2");
    EXPECT_EQ(o.Text("txtStartingPage"), "5");
    EXPECT_EQ(o.Text("txtSectionText"), "B2 Walls");
}

TEST_F(ReportOptionsTest, SaveWritesLowerCaseKeysInOrderAndLoadsBackUnchanged) {
    ReportOptions o = Loaded();
    // Only two boxes are set here, but the rules tick chkIncludePrices and chkRate2 with them, and
    // the save must write those as "1" too.
    o.SetChecked("chkPageTotals", true);
    o.SetChecked("chkRate3", true);
    o.SetText("txtProjReference", "7 Mill Lane");
    o.SetText("txtReportHeading", "3rd floor");
    o.SetText("txtPrinterTemplate", "/t/Bill.dvt");
    o.SetText("txtHeaderCentre", "a\nb");
    o.ChooseReportStyle("CESMM");
    // Every option of a save is committed at once.
    int commits = 0;
    // SQLite calls the hook at each commit. It must return 0, as any other value would turn the
    // commit into a rollback.
    sqlite3_commit_hook(
        con->Handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    o.SaveSettings(Store());
    // The hook is taken off before the second save, so that only the first is counted and no
    // pointer to the local counter outlives the test.
    sqlite3_commit_hook(con->Handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(o.SaveSettings(Store()), "") << "a second save updates the rows it made";

    QStringList names;
    jet::RecordsetPtr rows;
    // Reading by ItemID makes the order of the rows part of the comparison, and a key inserted
    // again by the second save would show up as an extra name.
    ASSERT_EQ(OpenRecordset(rows, con,
                            "SELECT Name, [Value] FROM tblOptions WHERE Name <> 'Revision' ORDER BY ItemID",
                            true),
              0);
    QMap<QString, QString> values;
    for (; !rows->Eof(); rows->MoveNext()) {
        names << rows->Value("Name").toString();
        values[names.last()] = rows->Value("Value").toString();
    }
    QStringList expected = {"template",           "collsumm1",     "collsumm2",    "includeprices",
                            "includesectioninfo", "pagetotals",    "reportstyle",  "repeatheadings",
                            "underlinetext",      "reportheading", "finalsummary", "collsummary",
                            "projreference",      "sectiontext",   "startpage",    "itemrate",
                            "incprimarycode"};
    // The boxes start at rate 2 while the rate texts below start at 1: rate 1 has a text but no
    // box key among the saved ones.
    for (int n = 2; n <= 6; ++n)
        expected << QStringLiteral("chkrate%1").arg(n);
    expected << "chkprintref";
    for (int n = 1; n <= 6; ++n)
        expected << QStringLiteral("rate%1").arg(n);
    expected << "headerleft"
             << "headercentre"
             << "headerright"
             << "footerleft"
             << "footercentre"
             << "footerright";
    EXPECT_EQ(names, expected);
    EXPECT_EQ(values["pagetotals"], "1");
    EXPECT_EQ(values["includeprices"], "1");
    EXPECT_EQ(values["chkrate2"], "1");
    EXPECT_EQ(values["chkrate4"], "0");
    EXPECT_EQ(values["reportstyle"], "CESMM");
    EXPECT_EQ(GetSetting("Defaults", "LastTemplate"), "/t/Bill.dvt");

    const ReportOptions back = Loaded();
    for (const QString& t : ReportOptions::TextControls()) {
        // The style is left out because the load gives "SMM" again although "CESMM" was stored.
        if (t == "cboRepStyle") continue;
        EXPECT_EQ(back.Text(t), o.Text(t)) << t.toStdString();
    }
    EXPECT_EQ(back.Text("cboRepStyle"), "SMM"); // stored, never read back
    EXPECT_EQ(Ticked(back), Ticked(o));
}

// An option changed in nothing but letter case is a change: it is written, and read back as typed.
TEST_F(ReportOptionsTest, AnOptionChangedOnlyInLetterCaseIsSaved) {
    ReportOptions o = Loaded();
    o.SetText("txtProjReference", "Ref:q7");
    o.SetText("txtReportHeading", "Phase two");
    EXPECT_EQ(o.SaveSettings(Store()), "");
    // The second save differs from the stored rows by letter case alone. A comparison that ignored
    // case would find nothing to write and leave "Ref:q7" in place.
    o.SetText("txtProjReference", "Ref:Q7");
    o.SetText("txtReportHeading", "PHASE TWO");
    EXPECT_EQ(o.SaveSettings(Store()), "");
    const ReportOptions back = Loaded();
    EXPECT_EQ(back.Text("txtProjReference"), "Ref:Q7");
    EXPECT_EQ(back.Text("txtReportHeading"), "PHASE TWO");
}

// A bill another program holds takes no option: that is said in the words of every refused write, naming the
// bill, and the template chosen is still kept as the user's last one.
TEST_F(ReportOptionsTest, OptionsAHeldBillRefusesAreSaid) {
    ReportOptions o = Loaded();
    o.SetText("txtReportHeading", "Typed");
    o.SetText("txtPrinterTemplate", "/t/Held.dvt");
    {
        // The other writer holds the bill until the end of this block, so the checks after it read
        // the bill with the hold released.
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        EXPECT_EQ(o.SaveSettings(Store()), "The report options were not saved: the bill " + path +
                                               " could not be written: another program is using the file. "
                                               "Close it there and try again.");
    }
    EXPECT_EQ(GetSetting("Defaults", "LastTemplate"), "/t/Held.dvt");
    // The heading is still empty, so the refused save left nothing of itself in the bill.
    EXPECT_EQ(Loaded().Text("txtReportHeading"), "");
}

// What the columns read of the dialog for every row is read again once any control is written, and a copy of
// the dialog reads as the dialog it copies.
TEST(ReportOptionsRows, RowOptionsFollowTheDialog) {
    ReportOptions dialog;
    dialog.SetState("chkIncludePrices", true);
    dialog.SetText("txtSectionText", "A");
    colcontent::RowOptionsKept kept; // one memo for every dialog, as a run keeps it
    EXPECT_TRUE(colcontent::RowOptionsOf(dialog, kept).prices);
    EXPECT_EQ(colcontent::RowOptionsOf(dialog, kept).sectionText, "A");
    // The copy is taken after the memo was filled and before the dialog changes, so a memo that
    // could not tell the two apart would answer wrongly below.
    ReportOptions copy = dialog;
    dialog.SetState("chkIncludePrices", false);
    dialog.SetState("chkItemRate", true);
    EXPECT_FALSE(colcontent::RowOptionsOf(dialog, kept).prices);
    EXPECT_TRUE(colcontent::RowOptionsOf(dialog, kept).itemRates);
    // Asking for the copy straight after the dialog, through the same memo, must bring back the
    // copy's own values.
    EXPECT_TRUE(colcontent::RowOptionsOf(copy, kept).prices);
    EXPECT_FALSE(colcontent::RowOptionsOf(copy, kept).itemRates);
    copy.SetText("txtSectionText", "B");
    EXPECT_EQ(colcontent::RowOptionsOf(copy, kept).sectionText, "B");
    EXPECT_EQ(colcontent::RowOptionsOf(dialog, kept).sectionText, "A");
    ReportOptions other;
    // Assignment to an existing dialog is tested apart from copy construction, since the memo has
    // to follow both.
    other = copy;
    EXPECT_EQ(colcontent::RowOptionsOf(other, kept).sectionText, "B");
    EXPECT_TRUE(colcontent::RowOptionsOf(other, kept).prices);
}

} // namespace
