/*
 * Drives an ActiveBar attached to a real QMainWindow and compares what its bands and tools report
 * with the Qt actions, menus, toolbars and status-bar widgets behind them. The fixture gives a
 * test a fresh window and bar, and gathers the keys sent by ToolClick in one list, so a test can
 * tell which commands ran. The layout tests build a fixed design, save it, alter it, load the file
 * back and compare the text of Dump. Work that Qt puts off, such as deferred deletion or a menu
 * opening, is flushed or awaited before it is checked.
 */
#include "platform/bars/ActiveBar.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace bars;

namespace {

// Members are destroyed in reverse order, so the bar goes before the window whose pointer it
// holds.
struct BarFixture : ::testing::Test {
    QMainWindow window;
    ActiveBar bar{&window};
    QStringList clicks;
    BarFixture() {
        QObject::connect(&bar, &ActiveBar::ToolClick, [this](const QString& key) { clicks << key; });
    }

    // An empty caption falls back to the key, for tests where the text doesn't matter. The tool is
    // returned so that a setter can be chained on it.
    Tool* Add(Band* band, const QString& key, const QString& caption = {}) {
        Tool* t = band->AddTool(bar.NextToolID(), key);
        t->SetCaption(caption.isEmpty() ? key : caption);
        return t;
    }
    // The keys of a band in the order its widget shows them.
    static QStringList ShownOrder(Band* band) {
        // Walks the widget's actions and looks up the band's tool that owns the same action
        // pointer. An action that belongs to no tool is skipped, so a missing or misplaced tool
        // shows up as a difference from Keys.
        QStringList keys;
        for (QAction* a : band->Widget()->actions())
            for (int i = 0; i < band->Count(); ++i)
                if (band->Tools(i)->Action() == a) keys << band->Tools(i)->Name();
        return keys;
    }
    static QStringList Keys(Band* band) {
        QStringList keys;
        for (int i = 0; i < band->Count(); ++i)
            keys << band->Tools(i)->Name();
        return keys;
    }
};

TEST_F(BarFixture, ToolsAreInsertedFoundAndRemovedByExactKeyInOrder) {
    Band* menu = bar.AddBand("mainFile", "File Submenu", BandKind::Submenu);
    Add(menu, "tNew");
    Tool* sep = menu->AddTool(bar.NextToolID(), "tSep2", ToolKind::Separator);
    Add(menu, "tExit", "E&xit");
    // Index 1 puts the tool before tSep2 and moves the later ones up by one. The next insert, at
    // 99, lands at index 4, behind the four tools present.
    Tool* mru = menu->InsertTool(1, bar.NextToolID(), "/d/a.dvp");
    ASSERT_TRUE(mru);
    menu->InsertTool(99, bar.NextToolID(), "last"); // clamped to the end

    EXPECT_EQ(Keys(menu), (QStringList{"tNew", "/d/a.dvp", "tSep2", "tExit", "last"}));
    EXPECT_EQ(ShownOrder(menu), Keys(menu));
    EXPECT_TRUE(sep->Action()->isSeparator());
    EXPECT_EQ(menu->IndexOf("tExit"), 3);
    EXPECT_EQ(menu->IndexOf("TEXIT"), -1);
    EXPECT_EQ(menu->FindTool("texit"), nullptr);
    EXPECT_EQ(bar.FindTool("mainFile", "tExit")->Caption(), "E&xit");
    EXPECT_EQ(bar.FindTool("MainFile", "tExit"), nullptr);

    // The id is already held by mru, and the refusal must leave the band as it was.
    EXPECT_EQ(menu->InsertTool(0, mru->ID(), "dup"), nullptr) << "ids are unique over all bands";
    EXPECT_EQ(menu->InsertTool(0, bar.NextToolID(), ""), nullptr);
    // Five tools are in place, so the next id is 6, although the refused insert with an empty key
    // asked for an id too.
    EXPECT_EQ(bar.NextToolID(), 6);

    // Index 1 is "/d/a.dvp". Four tools remain, so index 10 is out of range and only returns
    // false.
    EXPECT_TRUE(menu->RemoveTool(1));
    EXPECT_FALSE(menu->RemoveTool(10));
    EXPECT_EQ(Keys(menu), (QStringList{"tNew", "tSep2", "tExit", "last"}));
    EXPECT_EQ(ShownOrder(menu), Keys(menu));
    EXPECT_EQ(bar.ToolIds().size(), 4);
}

TEST_F(BarFixture, EachBandKeepsItsOwnCopyAndAClickNeverTogglesTheTick) {
    Band* tools = bar.AddBand("pfrmTools", "Tools", BandKind::Submenu);
    Band* project = bar.AddBand("barProject", "Project Toolbar", BandKind::Toolbar);
    Tool* inMenu = Add(tools, "buildrate");
    Tool* onBar = Add(project, "buildrate");
    onBar->SetChecked(true);
    onBar->SetTipText("Build resourced rate");
    EXPECT_FALSE(inMenu->Checked());
    EXPECT_TRUE(onBar->Action()->isChecked());
    EXPECT_EQ(onBar->Action()->toolTip(), "Build resourced rate");

    // QAction::trigger flips a checkable action by itself, so the ticks are checked again
    // afterwards: onBar must still be ticked and inMenu unticked. Both clicks arrive under the
    // same key because the signal carries no band.
    onBar->Action()->trigger();
    inMenu->Action()->trigger();
    EXPECT_EQ(clicks, (QStringList{"buildrate", "buildrate"}));
    EXPECT_TRUE(onBar->Checked());
    EXPECT_TRUE(onBar->Action()->isChecked());
    EXPECT_FALSE(inMenu->Action()->isChecked());

    inMenu->SetEnabled(false);
    inMenu->SetVisible(false);
    EXPECT_FALSE(inMenu->Action()->isEnabled());
    EXPECT_FALSE(inMenu->Action()->isVisible());
    EXPECT_TRUE(onBar->Action()->isEnabled());
}

TEST_F(BarFixture, AToolMayBeRemovedFromInsideItsOwnClick) {
    Band* menu = bar.AddBand("mainFile", "File", BandKind::Submenu);
    Add(menu, "/d/a.dvp");
    Add(menu, "tExit");
    // This handler removes the tool while its own action is still emitting the click, so the
    // action has to outlive the call. It is therefore deleted later, not on the spot.
    QObject::connect(&bar, &ActiveBar::ToolClick,
                     [&](const QString& key) { menu->RemoveTool(menu->IndexOf(key)); });
    QPointer<QAction> action = menu->Tools(0)->Action();
    action->trigger();
    EXPECT_EQ(Keys(menu), QStringList{"tExit"});
    // No event loop runs here, so the pending deletions are delivered by hand. The QPointer then
    // turns null, which shows that the action was not leaked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(action.isNull());
}

TEST_F(BarFixture, BandsShowAsMenuBarsToolbarsAndSubmenus) {
    Band* mainMenu = bar.AddBand("mnuMain", "Main Menu", BandKind::MenuBar);
    Tool* file = Add(mainMenu, "miFile", "&File");
    file->SetSubBand("mainFile"); // the submenu comes later
    Band* projectMenu = bar.AddBand("mnuProject", "Project Menu", BandKind::MenuBar);
    Add(projectMenu, "Edit", "&Edit");
    Band* toolbar = bar.AddBand("barMain", "Files", BandKind::Toolbar);
    Add(toolbar, "tOpenBill", "Bills");
    Band* sub = bar.AddBand("mainFile", "File Submenu", BandKind::Submenu);
    Add(sub, "tExit", "E&xit");
    EXPECT_EQ(bar.AddBand("mainFile", "again", BandKind::Submenu), nullptr);
    window.show();

    // The tool was given its submenu's key before that band existed, so adding the band must
    // complete the link.
    EXPECT_EQ(file->Action()->menu(), sub->Menu());
    EXPECT_EQ(toolbar->ToolBar()->windowTitle(), "Files");
    // Of two visible menu bars the later one shows; the earlier one keeps its Visible state.
    EXPECT_FALSE(mainMenu->Widget()->isVisible());
    EXPECT_TRUE(projectMenu->Widget()->isVisible());
    projectMenu->SetVisible(false);
    EXPECT_TRUE(mainMenu->Widget()->isVisible());
    EXPECT_FALSE(projectMenu->Widget()->isVisible());

    toolbar->SetVisible(false);
    EXPECT_FALSE(toolbar->ToolBar()->isVisible());
    toolbar->SetVisible(true);
    EXPECT_TRUE(toolbar->ToolBar()->isVisible());

    // Opening a menu, or a submenu inside it, runs nothing; choosing a command in it does.
    Tool* open = Add(sub, "tOpen", "&Open");
    Band* openSub = bar.AddBand("tMainOpen", "MainOpen", BandKind::Submenu);
    Add(openSub, "tOpenBill", "Bill");
    open->SetSubBand("tMainOpen");
    projectMenu->SetVisible(false);
    // Activating the entry opens its menu as a user would, but it may not be visible at once,
    // hence the wait.
    static_cast<QMenuBar*>(mainMenu->Widget())->setActiveAction(file->Action());
    ASSERT_TRUE(testsupport::WaitFor([&] { return sub->Menu()->isVisible(); }));
    sub->Menu()->setActiveAction(open->Action());
    sub->Menu()->popup(sub->Menu()->pos()); // keeps it open offscreen
    // The Right key opens the submenu of the active entry, here tOpen. The click list must still
    // be empty after that, since both entries passed on the way only lead to menus.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(sub->Menu(), &right);
    EXPECT_TRUE(testsupport::WaitFor([&] { return openSub->Menu()->isVisible(); }));
    EXPECT_TRUE(clicks.isEmpty()) << clicks.join(' ').toStdString();
    openSub->Tools(0)->Action()->trigger();
    EXPECT_EQ(clicks, QStringList{"tOpenBill"});
    openSub->Menu()->hide();
    sub->Menu()->hide();
}

TEST_F(BarFixture, StatusBandShowsALabelAndHostsAWidgetItGivesBack) {
    Band* status = bar.AddBand("mainStatus", "Status", BandKind::Status);
    EXPECT_EQ(bar.AddBand("second", "Status", BandKind::Status), nullptr);
    Tool* label = status->AddTool(bar.NextToolID(), "lStatus", ToolKind::Label);
    Tool* host = status->AddTool(bar.NextToolID(), "Progress", ToolKind::Host);
    QPointer<QProgressBar> progress = new QProgressBar(&window);
    // Hidden first, so that its being visible later can only come from the hosting.
    progress->hide();
    label->SetCaption("Ready");
    host->SetCustom(progress);
    window.show();

    EXPECT_EQ(qobject_cast<QLabel*>(label->Widget())->text(), "Ready");
    EXPECT_TRUE(window.statusBar()->isAncestorOf(progress));
    EXPECT_TRUE(progress->isVisible());
    status->RemoveTool(1);
    // Flushes pending deletions before looking at the widget. Had removing the tool scheduled the
    // hosted progress bar for deletion along with it, the QPointer would be null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(progress.isNull());
    EXPECT_FALSE(window.statusBar()->isAncestorOf(progress));
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(BarFixture, AToolCanBecomeASeparator) {
    Band* menu = bar.AddBand("mainFile", "File", BandKind::Submenu);
    Add(menu, "a");
    Tool* t = Add(menu, "tSep2");
    Add(menu, "b");
    // The kind changes after the tool is already placed between two others. Its action is fetched
    // only afterwards, and the shown order proves that it kept its place.
    t->SetKind(ToolKind::Separator);
    EXPECT_TRUE(t->Action()->isSeparator());
    EXPECT_EQ(ShownOrder(menu), (QStringList{"a", "tSep2", "b"}));
}

struct LayoutFileFixture : BarFixture {
    testsupport::TempDir dir;
    // Names mainNew as a submenu before adding that band, and includes a hidden tool, a shortcut,
    // a tip and an icon, so that a saved file has more than default states to carry.
    void Design() {
        Band* menu = bar.AddBand("mainFile", "File", BandKind::Submenu);
        Add(menu, "tNew", "&New")->SetSubBand("mainNew");
        Add(menu, "tExit", "E&xit")->SetShortcut(QKeySequence("Ctrl+Q"));
        Band* tb = bar.AddBand("barProject", "Project Toolbar", BandKind::Toolbar);
        Add(tb, "dimensions", "Dimensions")->SetTipText("Open dimensions editor");
        Add(tb, "mmhw", "mmhw")->SetVisible(false);
        QPixmap pm(16, 16);
        pm.fill(Qt::red);
        tb->FindTool("dimensions")->SetIcon(QIcon(pm));
        bar.AddBand("mainNew", "New", BandKind::Submenu);
    }
};

TEST_F(LayoutFileFixture, FullSaveRestoresBandsToolsAndStates) {
    Design();
    Band* menu = bar.FindBand("mainFile");
    menu->InsertTool(1, bar.NextToolID(), "/d/a.dvp")->SetCaption("&1 /d/a.dvp");
    bar.FindTool("barProject", "dimensions")->SetChecked(true);
    bar.FindBand("barProject")->SetVisible(false);
    const QString before = bar.Dump();
    ASSERT_TRUE(bar.Save(dir.file("toolbar_us.tb2")));

    // Undoes what was set up before the save, so the dumps can only match if Load really brings
    // back the removed tool, the tick and both hidden states.
    menu->RemoveTool(1);
    bar.FindTool("barProject", "dimensions")->SetChecked(false);
    bar.FindTool("barProject", "mmhw")->SetVisible(true);
    bar.FindBand("barProject")->SetVisible(true);
    ASSERT_TRUE(bar.Load(dir.file("toolbar_us.tb2")));
    EXPECT_EQ(bar.Dump(), before);
    EXPECT_FALSE(bar.FindTool("barProject", "dimensions")->Icon().isNull())
        << "pictures stay with their keys";
    // Loading must also join the tool to its submenu again, which is compared by menu pointer.
    EXPECT_EQ(bar.FindTool("mainFile", "tNew")->Action()->menu(), bar.FindBand("mainNew")->Menu());
}

TEST_F(LayoutFileFixture, LayoutSaveKeepsArrangementOnlyAndBadFilesChangeNothing) {
    Design();
    ASSERT_TRUE(bar.SaveLayout(dir.file("toolbar_lo.tb2")));
    // One change to the arrangement and one to a tool's text: loading the layout brings back the
    // first and leaves "Changed" alone.
    bar.FindBand("barProject")->SetVisible(false);
    bar.FindTool("barProject", "dimensions")->SetCaption("Changed");
    ASSERT_TRUE(bar.Load(dir.file("toolbar_lo.tb2")));
    EXPECT_TRUE(bar.FindBand("barProject")->Visible());
    EXPECT_EQ(bar.FindTool("barProject", "dimensions")->Caption(), "Changed");

    const QString before = bar.Dump();
    // Saving into a directory that doesn't exist fails and doesn't create it.
    EXPECT_FALSE(bar.Save(dir.file("missing/toolbar_lo.tb2")));
    EXPECT_FALSE(QDir(dir.file("missing")).exists());
    EXPECT_FALSE(bar.Load(dir.file("nothing.tb2")));
    // The inputs fail at different depths: no JSON at all, a wrong format name, and a valid header
    // with an unknown tool kind. The last also hides barProject ahead of the bad tool, so a load
    // that applied bands as it read them would change the dump.
    for (const QByteArray& text :
         {QByteArray("not json"), QByteArray(R"({"format":"other","version":1,"bands":[]})"),
          QByteArray(R"({"format":"dunvary-bars","version":1,"bands":[{"key":"barProject","visible":false,)"
                     R"("tools":[{"id":1,"key":"x","kind":"rocket"}]}]})")}) {
        QFile f(dir.file("bad.tb2"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_FALSE(bar.Load(dir.file("bad.tb2"))) << text.constData();
        EXPECT_EQ(bar.Dump(), before);
    }
}

} // namespace
