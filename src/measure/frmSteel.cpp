/*
 * Lists the steel items in a grid that cannot be edited and hands the current one to the dimension
 * window. ShowSteelWindow makes or reuses the single window, Form_Load starts a load, and
 * Form_Activate opens the table and fills the grid. Clicks arrive in ActiveBar21_ToolClick, which
 * may copy the row through tAndOn before Unload. Unload hides the window without deleting it, so
 * the same object can be loaded again.
 */
#include "measure/frmSteel.h"

#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "measure/Constants.h"
#include "measure/cDims.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

namespace {

// The QPointer turns null when the window is deleted, so SteelWindow then makes a new one instead
// of returning a dangling pointer.
QPointer<frmSteel>& SteelInstance() {
    static QPointer<frmSteel> window;
    return window;
}

void SetMainBandVisible(bool visible) {
    if (!MainActiveBar) return;
    if (bars::Band* band = MainActiveBar->FindBand(QStringLiteral("barMain"))) band->SetVisible(visible);
}

} // namespace

frmSteel::frmSteel(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmSteel"));
    setWindowTitle(QStringLiteral("Steel Constants"));
    MakeBands();
    TDBGDlib = new grid::Grid(this);
    TDBGDlib->setObjectName(QStringLiteral("TDBGDlib"));
    // The grid fills the window below the toolbar, whatever its size.
    setCentralWidget(TDBGDlib);
}

frmSteel::~frmSteel() = default;

void frmSteel::MakeBands() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* main = ActiveBar21->AddBand(QStringLiteral("bndMain"), QString(), bars::BandKind::Toolbar);
    // The first column is the key that ActiveBar21_ToolClick compares, letter case included, so a
    // key renamed here must be renamed there too.
    const char* const tools[][3] = {{"tClose", "Close", "Close Library"},
                                    {"tNew", "&New", "New Item"},
                                    {"tDelete", "&Delete", "Delete Item"},
                                    {"tAndOn", "And On", ""}};
    for (const auto& t : tools) {
        bars::Tool* tool = main->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t[0]));
        tool->SetCaption(QString::fromLatin1(t[1]));
        tool->SetDescription(QString::fromLatin1(t[2]));
    }
    bars::Tool* popFile =
        ActiveBar21->AddBand(QStringLiteral("mMain"), QStringLiteral("Main Menu"), bars::BandKind::MenuBar)
            ->AddTool(ActiveBar21->NextToolID(), QStringLiteral("popFile"));
    popFile->SetCaption(QStringLiteral("&File"));
    popFile->SetSubBand(QStringLiteral("mFile"));
    bars::Band* file =
        ActiveBar21->AddBand(QStringLiteral("mFile"), QStringLiteral("&File"), bars::BandKind::Submenu);
    const char* const items[][2] = {
        {"tnew", "New"}, {"tCopy", "Copy"}, {"sep", ""}, {"tClose", "Close Library"}};
    for (const auto& t : items) {
        const bool separator = QLatin1String(t[0]) == QLatin1String("sep");
        bars::Tool* tool = file->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t[0]),
                                         separator ? bars::ToolKind::Separator : bars::ToolKind::Button);
        if (!separator) tool->SetCaption(QString::fromLatin1(t[1]));
    }
    ActiveBar21->RecalcLayout();
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmSteel::ActiveBar21_ToolClick);
}

void frmSteel::Form_Load() {
    loaded_ = true;
    TDBGDlib->setVisible(false);
    Form_Activate();
}

void frmSteel::Form_Activate() {
    if (blnActivated || !loaded_) return;
    // Set before DoEvents, which runs waiting events: a nested call then stops at the guard above
    // instead of setting up twice.
    blnActivated = true;
    ui::DoEvents();
    RestoreFormPosition(this);
    if (!library.Open(ConfigFolder)) {
        // Without its table the window has nothing to show: it goes.
        if (!library.conSteel) Unload();
        return;
    }
    TDBGDlib->SetDataSource(library.rsSteel);
    if (grid::Column* key = TDBGDlib->Columns(0)) key->SetVisible(false);
    TDBGDlib->setVisible(true);
    const QString fontName = Setting(settings::keys::LibFontName);
    const double fontSize = SettingNumber(settings::keys::LibFontSize);
    // Whole points, and at least 1 because QFont wants a positive size: 9.6 gives 10, 0.3 gives 1.
    TDBGDlib->setFont(QFont(fontName, qMax(1, qRound(fontSize))));
    TDBGDlib->SetAllowUpdate(false);
    TDBGDlib->SetScrollTrack(true);
    if (grid::Column* d = TDBGDlib->Columns(QStringLiteral("Description"))) {
        d->SetWrapText(true);
        d->SetWidth(4200); // room for a description on one line
    }
    SetMainBandVisible(false);
    raise();
}

void frmSteel::ActiveBar21_ToolClick(const QString& key) {
    if (key == QLatin1String("tAndOn")) {
        // Must come before Unload, which closes the library whose current row tAndOn reads.
        tAndOn();
        Unload();
    } else if (key == QLatin1String("tClose")) {
        Unload();
    }
    // New, Copy and Delete do nothing: the table comes with the program.
}

void frmSteel::tAndOn() {
    const jet::RecordsetPtr rs = library.rsSteel;
    frmDimensions* dims = coldims ? static_cast<cDims*>(coldims.get())->Item(1) : nullptr;
    // The condition below stops at its first true part, so the row is read only when it exists and
    // a loaded dimension window can take it; a false from SteelAndOn beeps too.
    const bool onRow = rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
    // Without a dimension window or a current row there is nowhere to write: a beep, nothing written.
    if (!onRow || !dims || !dims->Loaded() ||
        !SteelAndOn(dims->sheet, rs->Value(QStringLiteral("Factor")).toDouble(),
                    rs->Value(QStringLiteral("Description"))))
        QApplication::beep();
}

void frmSteel::closeEvent(QCloseEvent* e) {
    Unload();
    QMainWindow::closeEvent(e);
}

void frmSteel::Unload() {
    if (!loaded_) return;
    // Cleared first, so a further call, such as the one from closeEvent after And On, returns at
    // once.
    loaded_ = false;
    blnActivated = false;
    SaveGridLayout(TDBGDlib);
    SaveFormPosition(this);
    SetMainBandVisible(true);
    // The grid lets go of the recordset before the library closes it; its layout is saved above,
    // while it is still filled.
    TDBGDlib->SetDataSource(nullptr);
    library.Close();
    hide();
}

frmSteel* SteelWindow() {
    if (!SteelInstance()) SteelInstance() = new frmSteel;
    return SteelInstance();
}

WindowFailure ShowSteelWindow() {
    frmSteel* w = SteelWindow();
    if (!w->Loaded()) w->Form_Load();
    // Tested again because Form_Activate unloads the window when the table cannot be opened, and
    // it must then stay hidden.
    if (w->Loaded()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return {};
}

void UnloadSteelWindowIfOpen() {
    // Asks SteelInstance, not SteelWindow, so that no window is made just to be unloaded.
    if (SteelInstance()) SteelInstance()->Unload();
}
