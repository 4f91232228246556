/*
 * Lists the markups read from one file in a grid and hands the rows the user picks to the current
 * bill's side casts. One window exists at a time, held by a guarded pointer: showing it creates
 * and loads it, or brings the open one forward. Loading fills both the grid and the list behind
 * it, and the add step goes from grid row numbers back to that list. The bill's requests about
 * dimensions are passed to a second window, and both windows are closed together.
 */
#include "measure/frmImportXMLtoSidecast.h"

#include "bill/MarkupWindows.h"
#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "measure/MarkupGrid.h"
#include "measure/MarkupSideCasts.h"
#include "measure/frmAddDimFromFile.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returned by reference so that the show function can store a new window in it. The QPointer
// becomes null by itself when the window is destroyed, so callers test it rather than keep a flag.
QPointer<frmImportXMLtoSidecast>& ImportSidecastInstance() {
    static QPointer<frmImportXMLtoSidecast> window;
    return window;
}

} // namespace

frmImportXMLtoSidecast::frmImportXMLtoSidecast(QWidget* parent) : UnloadingWindow(parent) {
    setObjectName(QStringLiteral("frmImportXMLtoSidecast"));
    setWindowTitle(QStringLiteral("Dim from File"));
    // Closing destroys the window, which empties the guarded pointer and lets the next show start
    // with a fresh load.
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed single border: no minimise, maximise or resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ActiveBar31 = new bars::ActiveBar(this);
    bars::Band* band = ActiveBar31->AddBand(QStringLiteral("Main"), QString(), bars::BandKind::Toolbar);
    bars::Tool* tool = band->AddTool(ActiveBar31->NextToolID(), QStringLiteral("tclose"));
    tool->SetCaption(QStringLiteral("Close"));
    tool->SetDescription(QStringLiteral("Close"));
    connect(ActiveBar31, &bars::ActiveBar::ToolClick, this, [this](const QString& key) {
        if (key == QLatin1String("tclose")) close();
    });

    auto* central = new QWidget(this);
    grdFile = MakeMarkupGrid(central);
    cmdAndOn = new QPushButton(QStringLiteral("Add to Sidecasts"), central);
    cmdAndOn->setObjectName(QStringLiteral("cmdAndOn"));
    chkOverwrite = new QCheckBox(QStringLiteral("Overwrite"), central);
    chkOverwrite->setObjectName(QStringLiteral("chkOverwrite"));
    chkOverwrite->setChecked(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAndOn);
    buttons->addWidget(chkOverwrite);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(grdFile, 1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    connect(cmdAndOn, &QPushButton::clicked, this, &frmImportXMLtoSidecast::AddToSidecasts);
    // At 96 dots per inch a pixel is 15 twips, so this is 699 by 330 pixels.
    setFixedSize(vb::TwipsToPixels(10485), vb::TwipsToPixels(4950));
}

frmImportXMLtoSidecast::~frmImportXMLtoSidecast() = default;

void frmImportXMLtoSidecast::Form_Load() {
    PlaceMarkupWindow(this);
    SetTopMost(this, -1);
    // Row numbers from the grid index this list later, so the two must stay in the same order.
    markups = LoadMarkupFile(MarkupFilePath, MarkupReading::SideCasts);
    ShowMarkups(grdFile, markups);
    MarkupImportOpen = true;
    if (LoadGridLayout(grdFile) == 1) SaveGridLayout(grdFile);
}

void frmImportXMLtoSidecast::Form_Unload() {
    // Undoes the flag set on loading; left true, it would report a window that is gone.
    MarkupImportOpen = false;
    SaveFormPosition(this);
    SaveGridLayout(grdFile);
}

void frmImportXMLtoSidecast::Unload() {
    RunUnload();
    close();
}

void frmImportXMLtoSidecast::AddToSidecasts() {
    BillContext* bill = CurrentBill();
    if (!bill) return;
    QList<MarkupRow> chosen;
    // QList::value gives a default-made row for an index outside the list, where operator[] would
    // not be valid. The leading :: below picks the free function instead of this method.
    for (int row : ChosenMarkupRows(grdFile))
        chosen << markups.value(row);
    ::AddToSidecasts(bill->conData(), chosen, chkOverwrite->isChecked());
}

void frmImportXMLtoSidecast::ShowNoSubject() {
    ui::MsgBox(
        QStringLiteral("There is no subject in this XML file. Please ensure that the subject column is "
                       "selected in Bluebeam"),
        ui::vbCritical);
    Unload();
}

void frmImportXMLtoSidecast_Show() {
    // A window already open is not loaded again, so a changed MarkupFilePath is read only after it
    // has been closed.
    if (!ImportSidecastInstance()) {
        ImportSidecastInstance() = new frmImportXMLtoSidecast;
        ImportSidecastInstance()->Form_Load();
    }
    ImportSidecastInstance()->show();
    ImportSidecastInstance()->raise();
}

frmImportXMLtoSidecast* MarkupImportWindow() {
    return ImportSidecastInstance();
}

void SidecastMarkupWindows::FNSetupDims(qint32 itemId) {
    AddDimFromFileWindow()->FNSetupDims(itemId);
}

void SidecastMarkupWindows::AssignXdims() {
    AddDimFromFileWindow()->AssignXdims();
}

void SidecastMarkupWindows::UnloadAll() {
    // Tested first, since the window may never have been opened or may already be destroyed.
    if (frmImportXMLtoSidecast* w = ImportSidecastInstance()) w->Unload();
    UnloadAddDimFromFileWindow();
}
