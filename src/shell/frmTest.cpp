/*
 * Drives a small window whose buttons each try one facility by hand. The window lives in a single
 * file-level holder, and the static methods load, show and unload it there. The database buttons
 * share conTest: creating the table and adding fields reopen it through OpenSample, while the
 * grouped query uses whatever they left open, so one of them has to run first. The progress test
 * borrows the main window's controls, handed over at loading. Unloading closes the connection and
 * blanks the status text.
 */
#include "shell/frmTest.h"

#include "core/FormHelpers.h"
#include "core/Startup.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/bars/ActiveBar.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"
#include "shell/Twips.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>

namespace {

WindowInstance<frmTest> g_testWindow;

// One column as AddTableColumn takes it: the type is Jet SQL text, and size is a length in
// characters for the TEXT columns, 0 for types that carry no length.
struct ColumnDef {
    const char* name;
    const char* type;
    short size;
};

// The dimension table as the "Create Table" button makes it.
const ColumnDef kCalculations[] = {
    {"DimID", "COUNTER PRIMARY KEY", 0},
    {"ItemID", "LONG REFERENCES tblMainData ItemID", 0},
    {"OrderNo", "DOUBLE", 0},
    {"A", "TEXT", 15},
    {"B", "TEXT", 15},
    {"C", "TEXT", 15},
    {"TimesIn", "TEXT", 50},
    {"TimesInVal", "DOUBLE", 0},
    {"User", "TEXT", 50},
    {"Comments", "TEXT", 255},
};

// Positions and widths are in twips, 1440 to the inch: at 96 dpi the fixed height of 375 is 25
// pixels and the default width of 1815 is 121. The parent owns the button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width = 1815) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    PlaceTwips(b, left, top, width, 375);
    return b;
}

} // namespace

// The two pointers count only when the window is made here; a window already loaded keeps those it
// was built with.
frmTest& frmTest::Instance(bars::ActiveBar* bar, QProgressBar* progress) {
    return g_testWindow.Get([bar, progress] { return new frmTest(bar, progress); });
}

bool frmTest::IsLoaded() {
    return g_testWindow.Loaded();
}

void frmTest::ShowTest(bars::ActiveBar* bar, QProgressBar* progress) {
    frmTest& f = Instance(bar, progress);
    f.show();
    // Brings a window that was already open, perhaps behind others, to the front.
    f.raise();
}

void frmTest::Unload() {
    // RunUnload is handed over as the step to run on the form while it still exists.
    g_testWindow.Unload([](frmTest& form) { form.RunUnload(); });
}

QString frmTest::SampleProjectPath() {
    return ProgramFolder() + QStringLiteral("/Sample Projects/Test 01.dvp");
}

frmTest::frmTest(bars::ActiveBar* bar, QProgressBar* progress) : bar_(bar), progress_(progress) {
    setObjectName(QStringLiteral("frmTest"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window);
    resize(TwipsRect(0, 0, 4680, 3195).size());

    Command1 = MakeButton(this, "Command1", "Test DB Compression", 120, 120);
    Command2 = MakeButton(this, "Command2", "Test Progress Bar", 2640, 120, 1935);
    cmdSetCon = MakeButton(this, "cmdSetCon", "Create Table", 2640, 720);
    cmdAddField = MakeButton(this, "cmdAddField", "Add Field", 2640, 1320);
    cmdRelate = MakeButton(this, "cmdRelate", "Relate", 2640, 1920);
    cmdMyDocs = MakeButton(this, "cmdMyDocs", "My Documents", 2640, 2640);
    connect(Command1, &QPushButton::clicked, this, &frmTest::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmTest::Command2_Click);
    connect(cmdSetCon, &QPushButton::clicked, this, &frmTest::cmdSetCon_Click);
    connect(cmdAddField, &QPushButton::clicked, this, &frmTest::cmdAddField_Click);
    connect(cmdRelate, &QPushButton::clicked, this, &frmTest::cmdRelate_Click);
    connect(cmdMyDocs, &QPushButton::clicked, this, &frmTest::cmdMyDocs_Click);
}

// A null bar makes this do nothing; a bar without the status tool is still laid out again.
void frmTest::SetStatus(const QString& text) {
    if (!bar_) return;
    if (bars::Tool* status = bar_->FindTool(QStringLiteral("mainStatus"), QStringLiteral("lStatus")))
        status->SetCaption(text);
    bar_->RecalcLayout();
}

void frmTest::OpenSample() {
    // Opened anew each time, on the window's own connection: the open bill's stays as it is.
    if (conTest) conTest->Close();
    OpenConnection(conTest, SampleProjectPath(), QString());
}

void frmTest::Command1_Click() {
    CommonDialog1.Filter = QStringLiteral("*.mdb | *.mdb");
    CommonDialog1.ShowOpen(); // only the dialog is tried: nothing is done with the file
}

// Runs from start to end inside the click. Without a progress control the status goes straight
// from "Running..." to "Complete"; without a host tool the control still counts, but no tool is
// shown or hidden for it.
void frmTest::Command2_Click() {
    SetStatus(QStringLiteral("Running..."));
    bars::Tool* host =
        bar_ ? bar_->FindTool(QStringLiteral("mainStatus"), QStringLiteral("Progress")) : nullptr;
    if (host && progress_) {
        // The control is put into the tool before the tool is shown, and the tool's widget is then
        // held to the control's own width.
        host->SetCustom(progress_);
        host->SetVisible(true);
        if (QWidget* w = host->Widget()) w->setFixedWidth(progress_->width());
    }
    if (progress_) {
        // Back to 0 first, or a second run would find the value at its maximum and skip the loop.
        progress_->setValue(0);
        progress_->setVisible(true);
    }
    if (bar_) bar_->RecalcLayout();
    if (progress_) {
        // With a range of 0 to 100 and the default pause of 0.5 seconds this makes ten steps,
        // about five seconds. A maximum of 0 ends it at once.
        while (progress_->value() < progress_->maximum()) {
            WaitSeconds(ProgressStepSeconds);
            progress_->setValue(progress_->value() + 10);
        }
    }
    if (host) host->SetVisible(false);
    SetStatus(QStringLiteral("Complete"));
}

void frmTest::cmdSetCon_Click() {
    OpenSample();
    // Each step fails quietly when its table or column is there already.
    CreateEmptyTable(conTest, QStringLiteral("tblCalculations"));
    // The results are not looked at, so a column that is refused does not keep the later ones from
    // being tried.
    for (const ColumnDef& c : kCalculations)
        AddTableColumn(conTest, QStringLiteral("tblCalculations"), QString::fromLatin1(c.name),
                       QString::fromLatin1(c.type), c.size);
}

void frmTest::cmdAddField_Click() {
    OpenSample();
    LastDbResult = AddTableColumn(conTest, QStringLiteral("tblTest1"), QStringLiteral("Test4"),
                                  QStringLiteral("TEXT"), 20);
    LastDbResult = AddTableColumn(conTest, QStringLiteral("tblTest1"), QStringLiteral("Test5"),
                                  QStringLiteral("MEMO"), 0);
}

void frmTest::cmdRelate_Click() {
    // Runs on the window's connection as the other buttons left it; nothing when it is not open.
    if (!conTest || !conTest->IsOpen()) return;
    // The left join keeps items that have no calculation rows. Rows of 2 by 3 and 4 by 5 in one
    // group give a Sum of 26.
    LastDbResult = conTest->Execute(QStringLiteral(
        "SELECT [tblMainData].[Description], [tblMainData].[Units],[tblMainData].[Level], "
        "Sum([A]*[B]) AS [Sum] FROM tblMainData LEFT JOIN tblCalculations ON "
        "[tblMainData].[ItemID]=[tblCalculations].[ItemID] GROUP BY [tblMainData].[Description], "
        "[tblMainData].[Units], [tblMainData].[Level];"));
}

void frmTest::cmdMyDocs_Click() {
    const QString folder = ReadRegistryValue(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\"),
        QStringLiteral("Personal"));
    ui::MsgBox(folder, ui::vbOKOnly, os::AppTitle());
}

// The base class deals with the close before the holder is told. The holder's Unload is called
// without the RunUnload step that the static Unload passes.
void frmTest::closeEvent(QCloseEvent* event) {
    UnloadingWindow::closeEvent(event);
    if (g_testWindow.Is(this)) // closed by the user: the next "tTest" loads it afresh
        g_testWindow.Unload();
}

// The connection may never have been opened, hence the null test; dropping the pointer makes the
// next OpenSample start from nothing.
void frmTest::Form_Unload() {
    if (conTest) conTest->Close();
    conTest.reset();
    SetStatus(QString());
}
