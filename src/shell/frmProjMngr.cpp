/*
 * Offers the start choices and carries out the chosen one: a new bill, a new description library
 * or opening a document. Load puts the form into its MDI sub-window first and then runs Form_Load,
 * which restores the position and fills the recent list from the shared MRUList. Open and a
 * double-click on the list meet in lstRecent_DblClick, which finds the path and passes it to
 * OpenAndUnload. The ways out lead through Unload, whose close runs Form_Unload to store the
 * recent files and the position.
 */
#include "shell/frmProjMngr.h"

#include "core/FormHelpers.h"
#include "core/OpenDocument.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/OutOfMemory.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"
#include "shell/CommandError.h"
#include "shell/SplashPictures.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

constexpr int kDesignWidth = 5280; // the window as stored, in twips
constexpr int kDesignHeight = 5310;

QFrame* EtchedLine(QWidget* parent, const char* name, const char* colour) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setStyleSheet(QStringLiteral("background-color: %1").arg(QLatin1String(colour)));
    return line;
}

// Places a one-pixel line from x 180 to `right` (twips) at y `top` of the frame.
void PlaceLine(QFrame* line, int top, int right) {
    line->setGeometry(vb::TwipsToPixels(180), vb::TwipsToPixels(top), vb::TwipsToPixels(right - 180), 1);
}

} // namespace

// The order matters: Form_Load positions the window through Frame(), which finds the sub-window
// only once the form has been added to the area, and its centring uses the size set here.
frmProjMngr* frmProjMngr::Load(QMdiArea* area) {
    auto* form = new frmProjMngr;
    QWidget* frame = form;
    if (area) {
        frame = area->addSubWindow(form);
        frame->setWindowIcon(ProgramIcon());
    }
    frame->resize(TwipsRect(0, 0, kDesignWidth, kDesignHeight).size());
    form->Form_Load();
    return form;
}

frmProjMngr* frmProjMngr::ShowIn(QMdiArea* area) {
    frmProjMngr* form = Load(area);
    form->Frame()->show();
    return form;
}

frmProjMngr::frmProjMngr() {
    setObjectName(QStringLiteral("frmProjMngr"));
    setAttribute(Qt::WA_DeleteOnClose, false); // Unload discards it, after Form_Unload

    Frame1 = new QGroupBox(QStringLiteral("Select an option"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    PlaceTwips(Frame1, 120, 120, 5055, 4575);

    // Captions and tops follow the index order of the option enum, as optOpen_Click and
    // cmdOpen_Click rely on it.
    const char* captions[] = {"Create a new bill", "Create a new description library",
                              "Create a new resource library", "Open an existing file"};
    const int tops[] = {360, 840, 1320, 1920};
    for (int i = 0; i < 4; ++i) {
        optOpen[i] = new QRadioButton(QString::fromLatin1(captions[i]), Frame1);
        optOpen[i]->setObjectName(QStringLiteral("optOpen(%1)").arg(i));
        PlaceTwips(optOpen[i], 1080, tops[i], 3600, 300);
        // toggled also fires for the button being switched off, so only the one switched on is
        // passed to optOpen_Click.
        connect(optOpen[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optOpen_Click(i);
        });
    }
    optOpen[kNewResLib]->setVisible(false); // there is nothing behind it

    Line1 = EtchedLine(Frame1, "Line1", "#808080");
    Line2 = EtchedLine(Frame1, "Line2", "#ffffff");
    PlaceLine(Line1, 1680, 4920);
    PlaceLine(Line2, 1695, 4920); // one pixel lower: the engraved look

    lstRecent = new QListWidget(Frame1);
    lstRecent->setObjectName(QStringLiteral("lstRecent"));
    PlaceTwips(lstRecent, 120, 2400, 4815, 1815);
    connect(lstRecent, &QListWidget::itemDoubleClicked, this, [this] { lstRecent_DblClick(); });

    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    PlaceTwips(cmdOpen, 2880, 4800, 1095, 375);
    connect(cmdOpen, &QPushButton::clicked, this, &frmProjMngr::cmdOpen_Click);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    PlaceTwips(cmdCancel, 4080, 4800, 1095, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProjMngr::cmdCancel_Click);
    CancelOnEscape(this, cmdCancel);

    CommonDialog1.CancelError = true;
}

// Position, size, show and close must go to this widget: inside the MDI area the form itself is
// only the content of its sub-window.
QWidget* frmProjMngr::Frame() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return const_cast<frmProjMngr*>(this);
}

void frmProjMngr::Form_Load() {
    setWindowTitle(os::AppTitle());
    // Either stored coordinate counts as placed before. An empty answer for both means a first
    // showing, which FitAndCentre then handles at the end of Form_Load.
    const bool placedBefore = !GetSetting(objectName(), QStringLiteral("Left"), QString()).isEmpty() ||
                              !GetSetting(objectName(), QStringLiteral("Top"), QString()).isEmpty();
    RestoreFormPosition(this);
    QWidget* frame = Frame();
    // A top edge above the screen would put the title bar out of reach, so the window is centred
    // instead, 500 twips higher than the exact middle.
    if (frame->y() < 0) {
        const QSize screen = frame->screen() ? frame->screen()->size() : QSize();
        frame->move((screen.width() - frame->width()) / 2,
                    (screen.height() - frame->height()) / 2 - vb::TwipsToPixels(500));
    }
    optOpen[kOpenExisting]->setChecked(true);
    optOpen_Click(kOpenExisting); // also when it was checked already
    lstRecent->clear();
    lstRecent->addItem(QStringLiteral("More Files..."));
    for (const QString& path : MRUList) {
        // The first empty entry ends the list; entries after it are not shown.
        if (path.isEmpty()) break;
        lstRecent->addItem(path);
    }
    // With "More Files..." selected, pressing Open straight away leads to the file dialog.
    lstRecent->setCurrentRow(0);
    if (!placedBefore) FitAndCentre();
}

void frmProjMngr::FitAndCentre() {
    // The first time: wide enough for the recent paths (within its owner), and centred on it.
    QWidget* frame = Frame();
    int widest = 0;
    for (int i = 0; i < lstRecent->count(); ++i)
        widest = std::max(widest, lstRecent->fontMetrics().horizontalAdvance(lstRecent->item(i)->text()));
    const auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    // Nine tenths of the MDI area's visible width. It stays 0 for a window without an area, which
    // is then centred but not widened.
    const int room = sub && sub->mdiArea() ? sub->mdiArea()->viewport()->width() * 9 / 10 : 0;
    // The current width plus what the longest path lacks, with 24 pixels to spare. For example, a
    // frame of 350, a list of 320 and a path of 500 want 350 + 500 + 24 - 320 = 554; in an area
    // 600 wide, room is 540, so the frame becomes 540.
    const int wanted = frame->width() + widest + 24 - lstRecent->width();
    if (room > 0 && wanted > frame->width()) frame->resize(std::min(wanted, room), frame->height());
    CenterForm(this);
}

void frmProjMngr::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Lays the controls out in twips from the outer frame size. Below a height of 4000 they stay where
// they are; at exactly 4000 the list still gets 4000 - 3700 = 300, so its height never turns
// negative. At the design size of 5280 by 5310 the group box becomes 4857 by 4110.
void frmProjMngr::Form_Resize() {
    const int W = vb::PixelsToTwips(Frame()->width());
    const int H = vb::PixelsToTwips(Frame()->height());
    if (H < 4000) return;
    PlaceTwips(Frame1, 120, 120, int(0.92 * W), H - 1200);
    PlaceLine(Line1, 1680, int(0.9 * W));
    PlaceLine(Line2, 1695, int(0.9 * W));
    PlaceTwips(lstRecent, 120, 2400, int(0.88 * W), H - 3700);
    PlaceTwips(cmdCancel, W - 2500, H - 1000, 1095, 375);
    PlaceTwips(cmdOpen, W - 1300, H - 1000, 1095, 375);
}

void frmProjMngr::optOpen_Click(int Index) {
    lstRecent->setEnabled(Index == kOpenExisting);
}

void frmProjMngr::cmdOpen_Click() {
    if (blnBusy) return; // a second press while the first one runs
    blnBusy = true;
    try {
        if (optOpen[kNewBill]->isChecked()) {
            if (frmMain* main = MainForm()) main->NewBill();
        } else if (optOpen[kNewDescLib]->isChecked()) {
            // The choice is offered, so it is carried out as the menu's New > Description Library does.
            if (frmMain* main = MainForm()) main->NewDescLib();
        } else if (optOpen[kOpenExisting]->isChecked()) {
            lstRecent_DblClick();
        }
    } catch (const CommandError& e) {
        ShowErrBox(e.number, e.description);
        return;
    } catch (const std::bad_alloc&) {
        SayOutOfMemory(); // the window stays for another try
        blnBusy = false;
        return;
    }
    Unload();
}

void frmProjMngr::cmdCancel_Click() {
    Unload();
}

// Serves both the double-click and the Open button. The busy flag is set before events are pumped,
// so a press of Open arriving meanwhile does nothing.
void frmProjMngr::lstRecent_DblClick() {
    blnBusy = true;
    ui::SetWaitCursor(true);
    ui::DoEvents();
    QString path;
    // Row 0 is "More Files..."; a list without a current row reports -1 and takes the same way to
    // the dialog.
    if (lstRecent->currentRow() <= 0) {
        Frame()->hide();
        CommonDialog1.Filter =
            QStringLiteral("All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl|Dunvary Projects "
                           "(*.dvp)|*.dvp|Dunvary Library (*.dvl)|*.dvl");
        CommonDialog1.CancelError = true;
        if (CommonDialog1.ShowOpen() != 0) { // cancelled: close without a word
            ui::SetWaitCursor(false);
            Unload();
            return;
        }
        path = CommonDialog1.FileName;
        AddToMRU(path, MRUList);
    } else {
        path = lstRecent->currentItem()->text();
        // The last four characters decide the kind, so "house.dvp" gives ".dvp". Each known kind
        // records the path in its own global before the document is opened.
        const QString kind = path.right(4);
        if (kind == QLatin1String(".dvp")) {
            CurrentBillPath = path;
        } else if (kind == QLatin1String(".dvl")) {
            CurrentDescLibPath = path;
        } else if (kind == QLatin1String(".dvt")) {
            CurrentTemplatePath = path;
        } else if (kind == QLatin1String(".dvr")) {
            PriceBookPath = path;
        } else {
            ui::SetWaitCursor(false);
            ui::MsgBox(QStringLiteral("Invalid file name selected"), ui::vbExclamation + ui::vbOKOnly,
                       QStringLiteral("Dunvary"));
            // The window stays, and Open must work again for another row.
            blnBusy = false;
            return;
        }
    }
    OpenAndUnload(path);
}

// The window is unloaded only after OpenDocument has returned, so an exception from it leaves the
// window open; cmdOpen_Click relies on this when memory runs out.
void frmProjMngr::OpenAndUnload(const QString& path) {
    ui::DoEvents();
    ui::SetWaitCursor(false);
    OpenDocument(path);
    ui::DoEvents();
    Unload();
}

void frmProjMngr::Unload() {
    // cmdOpen_Click ends with a call to this even when lstRecent_DblClick has already unloaded the
    // window; this test makes the second call harmless.
    if (IsUnloaded()) return;
    QWidget* frame = Frame();
    // Closing runs Form_Unload. When the close is refused, the window keeps its name and stays
    // usable.
    if (!frame->close()) return;
    // Cleared only after the close, so that Form_Unload still runs under the name by which
    // Form_Load reads the position.
    setObjectName(QString()); // gone for every lookup by name at once
    frame->hide();
    frame->deleteLater(); // it may be in its own event handler
}

void frmProjMngr::Form_Unload() {
    SaveMRU(QStringLiteral("MRUFiles"), MRUList);
    SaveFormPosition(this);
    // Discards a pending error text, such as the one a cancelled new-bill dialog leaves.
    if (!LastErrorText.isEmpty()) ReportError(0, LastErrorText, LastErrorProcedure, LastErrorModule);
}
