/*
 * Lists the projects of an older database and converts the chosen one into a new project file, as
 * a child of the MDI area when there is one. ConvertBill takes the selection through a fixed
 * order: choose the file, refuse a path already registered, read the rows, register the path,
 * convert. Registration goes through the shared colbills and coldims, and registered_ records what
 * this window added, so that a failed conversion or the closing of the window can take it back.
 * The last chosen path outlives the window in g_lastChosen.
 */
#include "import/frmImportV4.h"

#include "bill/BillHost.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/AppWindows.h"
#include "core/DimensionEditors.h"
#include "core/RecentFiles.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "import/ImportShared.h"
#include "import/OlderBillConversion.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

WindowInstance<frmImportV4> g_importV4Window;
QString g_lastChosen; // the save dialog's last choice, for the rest of the run

constexpr int kWidth = 6500;
constexpr int kHeight = 4000;

int Twips(int pixels) {
    return vb::PixelsToTwips(pixels);
}

// Equal text matches even when no file exists yet. Otherwise both files must exist, because
// canonicalFilePath returns an empty string for a missing file and two different missing paths
// would then compare equal.
bool SameTextOrFile(const QString& a, const QString& b) {
    if (a == b) return true;
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

frmImportV4& frmImportV4::Show() {
    frmImportV4& form = g_importV4Window.Get([] {
        auto* f = new frmImportV4;
        f->Form_Load();
        return f;
    });
    // Without an MDI area there is no sub-window, and the form itself is the frame to show.
    QWidget* frame = form.subWindow_ ? static_cast<QWidget*>(form.subWindow_) : &form;
    frame->show();
    frame->raise();
    return form;
}

frmImportV4* frmImportV4::Current() {
    return g_importV4Window.Current();
}

QString frmImportV4::LastChosenFile() {
    return g_lastChosen;
}

frmImportV4::frmImportV4()
    : OlderImportWindow(QStringLiteral("frmImportV4"), QStringLiteral("Import Version 4"),
                        QStringLiteral("data-"), nullptr) {
    SetListPointSize(9.75);
    Label1 = new QLabel(QStringLiteral("Select the bill to convert and press Convert below"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    // Closing must not delete the form by itself: closeEvent still uses it and ends its life
    // through g_importV4Window.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void frmImportV4::Form_Load() {
    if (QMdiArea* area = BillMdiArea()) {
        subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        subWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    QWidget* frame = subWindow_ ? static_cast<QWidget*>(subWindow_) : this;
    frame->resize(Px(kWidth), Px(kHeight));
    LoadOlderDatabase(QStringLiteral("Dunvary Projects (Projects.mdb)|Projects.mdb|All Files (*.*)|*.*"));
    // Puts the width back to kWidth once loading is over, while the height stays as it is by then.
    frame->resize(Px(kWidth), frame->height());
}

void frmImportV4::resizeEvent(QResizeEvent* event) {
    OlderImportWindow::resizeEvent(event);
    Form_Resize();
}

// Works in twips and converts to pixels at the end. For an inner area of 6500 by 4000 the list
// becomes 6175 wide and 2400 high, with Cancel at 4000 and Convert at 5200 from the left. The
// buttons keep their distance from the right edge, while the list grows in proportion.
void frmImportV4::Form_Resize() {
    const int W = Twips(width()), H = Twips(height());
    List->setGeometry(Px(10), Px(100), Px(int(0.95 * W)), Px(int(0.6 * H)));
    Label1->move(List->x(), List->geometry().bottom() + 1 + Px(50));
    const int top = H - Twips(cmdConvert->height()) - 500;
    cmdCancel->move(Px(W - 2500), Px(top));
    cmdConvert->move(Px(W - 1300), Px(top));
}

void frmImportV4::closeEvent(QCloseEvent* event) {
    // Runs before Unload, while the list of registered paths and the older database connection are
    // still there to be released.
    Form_Unload();
    event->accept();
    g_importV4Window.Unload();
    if (subWindow_) subWindow_->close();
}

// The loop walks a copy of the list because Unregister removes entries from registered_ as it
// goes.
void frmImportV4::Form_Unload() {
    // The conversions are forgotten: their registrations go, unless a bill window has opened on one since.
    for (const QString& path : QStringList(registered_))
        Unregister(path);
    ReleaseOlder();
}

QString frmImportV4::ChooseNewFile() {
    CommonDialog1.Filter = QStringLiteral("All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl|Dunvary Projects "
                                          "(*.dvp)|*.dvp|Dunvary Library (*.dvl)|*.dvl");
    CommonDialog1.FileName.clear();
    CommonDialog1.DialogTitle.clear();
    // The first dialog of a run starts in the default bills folder, later ones in the folder of
    // the last choice.
    CommonDialog1.InitDir =
        g_lastChosen.isEmpty() ? Setting(settings::keys::DefBills) : QFileInfo(g_lastChosen).absolutePath();
    CommonDialog1.ShowSaveDocument(QStringLiteral(".dvp"));
    return CommonDialog1.FileName;
}

bool frmImportV4::IsRegistered(const QString& path) {
    if (!colbills) return false;
    // The collection counts from 1, so the last index is Count itself.
    for (int i = 1; i <= colbills->Count(); ++i)
        if (const frmBill2* bill = colbills->Item(i); bill && SameTextOrFile(bill->ID(), path)) return true;
    return false;
}

// Creates the bill registry when there is none yet, but adds to the dimension registry only if one
// exists. Unregister makes the same distinction.
void frmImportV4::Register(const QString& path) {
    if (!colbills) colbills = std::make_shared<cBills>();
    colbills->Add(path);
    if (coldims) coldims->Add(path);
    registered_ << path;
}

// Takes the path off this window's list in every case, but leaves the registry entry alone once
// its bill window is loaded, since the user is then working in it. The dimension entry is tested
// separately and stays if its own window is loaded.
void frmImportV4::Unregister(const QString& path) {
    registered_.removeAll(path);
    frmBill2* bill = colbills ? colbills->Item(path) : nullptr;
    if (!bill || bill->Loaded()) return;
    colbills->Remove(path);
    if (coldims)
        if (DimensionEditor* dims = coldims->Item(path); dims && !dims->Loaded()) coldims->Remove(path);
    // Deferred to the event loop, so the object is not destroyed in the middle of the current
    // call.
    bill->deleteLater();
}

void frmImportV4::ConvertBill() {
    if (!EntryChosen()) return;
    if (!Older()) {
        NoData(QString());
        return;
    }
    // The new file is chosen first: reading a large project's rows takes a while, and the user need not
    // wait for it before choosing. Nothing is put at the path until the rows have been read and converted.
    const QString name = SelectedName();
    const QString path = ChooseNewFile();
    if (path.isEmpty()) return;
    // Remembered before the tests below, so even a refused choice sets the folder for the next
    // dialog.
    g_lastChosen = path;
    // Nothing is deleted or replaced before these tests: the open bill's own file is refused untouched.
    if (IsRegistered(path)) {
        ui::MsgBox("You already have this bill converted in this session: " + path,
                   ui::vbExclamation + ui::vbOKOnly);
        ui::SetWaitCursor(false);
        return;
    }
    if (!MayWriteNewFile(path)) return;
    older::ProjectItems items;
    // ReadItems has already told the user why it failed, so nothing more is said here. No path has
    // been registered at this point.
    if (!ReadItems(name, &items)) return;

    CurrentBillPath = path;
    // Registered ahead of the conversion and kept on success until the window closes; the failure
    // branch below has to undo it.
    Register(path);
    FeedbackWindows* w = Service<FeedbackWindows>::Get();
    const QString message = QStringLiteral("Converting your bill of Quantities - Please wait");
    bool warned = false;
    older::Outcome o;
    {
        // Convert and Cancel take no click until the conversion ends: either would run inside it.
        const Reading busy(this);
        // The progress window gets the address of the guard's stop flag, and the hooks below read
        // that state. This is how a stop asked for there reaches the running conversion.
        if (w) w->ShowProgress(message, 0, &busy.Stop());
        older::BillConversionHooks hooks;
        hooks.progress = [&](int percent) {
            if (w) w->ShowProgress(message, percent, &busy.Stop());
            // False asks the conversion to end; the stopped hook gives the same answer without a
            // progress step.
            return !busy.Stopped();
        };
        hooks.warning = [&](const QString& line) {
            // Noted even when there is no feedback window, but the list is shown later only if
            // both exist.
            warned = true;
            if (w) w->AddWarningLine(line);
        };
        hooks.stopped = [&busy] { return busy.Stopped(); };
        o = older::ConvertBill(*Older(), name, items, path, hooks);
        // Taken down inside the block, before any result message appears.
        if (w) w->UnloadProgress();
    }
    if (!o.ok) {
        // No file was put at the path, so nothing stays registered under it.
        Unregister(path);
        if (o.aborted)
            ConversionStopped(name);
        else
            ui::MsgBox(o.description, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    ui::MsgBox(o.note.isEmpty() ? QStringLiteral("Finished!") : QStringLiteral("Finished!\n\n") + o.note,
               ui::vbOKCancel);
    if (warned && w) w->ShowWarnings(); // the bill is made: Close and Cancel alike only close the list
    QWidget* frame = subWindow_ ? static_cast<QWidget*>(subWindow_) : this;
    frame->raise();
    activateWindow();
}

// Fills `items` for the later ConvertBill call and reports its own failures. A stop by the user
// and an unreadable project get different messages, and the stop state is read before the guard
// goes.
bool frmImportV4::ReadItems(const QString& name, older::ProjectItems* items) {
    QString why;
    bool read = false, stopped = false;
    {
        const Reading reading(this);
        read = older::ReadProjectItems(*Older(), name, items, &why);
        stopped = !read && reading.Stopped();
    }
    if (stopped)
        ConversionStopped(name);
    else if (!read)
        NoData(why);
    return read;
}

void frmImportV4_Show() {
    frmImportV4::Show();
    ui::SetWaitCursor(false);
}
