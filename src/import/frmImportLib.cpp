/*
 * Turns one library chosen from an older database into a new library file. Show brings up the
 * window held in g_importLibWindow and loads the database when it creates it. ConvertLibrary then
 * reads the chosen entry's rows, asks for a destination and converts them, keeping
 * CurrentDescLibPath in step with the outcome. Reading and converting each run under a Reading
 * guard, through which the user can stop them.
 */
#include "import/frmImportLib.h"

#include "core/AppWindows.h"
#include "core/RecentFiles.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "import/OlderLibraryConversion.h"
#include "platform/jet/Jet.h"
#include "platform/ui/Ui.h"

#include <QCloseEvent>
#include <QListWidget>

namespace {

WindowInstance<frmImportLib> g_importLibWindow;

} // namespace

frmImportLib& frmImportLib::Show() {
    // Form_Load is called inside the creating function, so the database is asked for when a window
    // is made and not when an existing one is brought forward.
    frmImportLib& form = g_importLibWindow.Get([] {
        auto* f = new frmImportLib(MainWindow());
        f->Form_Load();
        return f;
    });
    form.BringToFront();
    return form;
}

frmImportLib* frmImportLib::Current() {
    return g_importLibWindow.Current();
}

frmImportLib::frmImportLib(QWidget* parent)
    : OlderImportWindow(QStringLiteral("frmImportLib"), QStringLiteral("Import Version4 Lib"),
                        QStringLiteral("slib-"), parent) {
    SetListPointSize(12);
    LayOutFixed(5000, 4800, 3700);
}

void frmImportLib::Form_Load() {
    LoadOlderDatabase(QStringLiteral("Dunvary Libraries (Libs.mdb)|Libs.mdb|All Files (*.*)|*.*"));
}

void frmImportLib::closeEvent(QCloseEvent* event) {
    event->accept();
    // Comes last, as the holder gives up the window here and nothing of it should be used
    // afterwards.
    g_importLibWindow.Unload();
}

QString frmImportLib::ChooseNewFile() {
    CommonDialog1.Filter = QStringLiteral("Dunvary Library (*.dvl)|*.dvl");
    // The dialog object is kept between uses, so the old name is cleared first. A cancelled dialog
    // then yields an empty path, which ConvertLibrary takes as a wish to stop.
    CommonDialog1.FileName.clear();
    CommonDialog1.DialogTitle.clear();
    CommonDialog1.InitDir = Setting(settings::keys::DefDlibs);
    CommonDialog1.ShowSaveDocument(QStringLiteral(".dvl"));
    return CommonDialog1.FileName;
}

// The rows are read before a file name is asked for, so an entry that cannot be read never brings
// up the save dialog.
void frmImportLib::ConvertLibrary() {
    if (!EntryChosen()) return;
    mdb::Table rows;
    QString why;
    bool read = false, stopped = false;
    if (Older()) {
        // The guard's scope ends before any message is shown. Whether the user stopped the reading
        // must therefore be noted inside it, to tell a stop from a failure.
        const Reading reading(this);
        read = older::ReadLibraryRows(*Older(), SelectedName(), &rows, &why);
        stopped = !read && reading.Stopped();
    }
    if (stopped) {
        ConversionStopped(SelectedName());
        return;
    }
    if (!read) {
        NoData(why);
        return;
    }
    const QString path = ChooseNewFile();
    if (path.isEmpty()) return;
    // A library open in the program is never replaced under it.
    if (!MayWriteNewFile(path)) return;

    // Set only after every early return, and put back if the conversion fails. After a success the
    // new library remains the current one.
    const QString previous = CurrentDescLibPath;
    CurrentDescLibPath = path;
    const older::Outcome o = ConvertWithProgress(rows, path);
    if (!o.ok) {
        CurrentDescLibPath = previous; // no library was put at the path
        ui::MsgBox(o.description, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Finished!"), ui::vbOKCancel);
    BringToFront();
}

older::Outcome frmImportLib::ConvertWithProgress(const mdb::Table& rows, const QString& path) {
    // Convert and Cancel take no click until the conversion ends: either would run inside it.
    const Reading busy(this);
    // The progress window is optional; without the service the conversion runs the same but shows
    // nothing.
    FeedbackWindows* w = Service<FeedbackWindows>::Get();
    const QString message = QStringLiteral("Converting your Description Library - Please wait");
    if (w) w->ShowProgress(message, 0, &busy.Stop());
    older::LibraryConversionHooks hooks;
    // Returning false asks the conversion to stop. The flag is the guard's own, handed to the
    // progress window by address, so the guard must outlive the conversion.
    hooks.progress = [&](int percent) {
        if (w) w->ShowProgress(message, percent, &busy.Stop());
        return !busy.Stopped();
    };
    const older::Outcome o = older::ConvertLibrary(rows, path, hooks);
    // Closed on success and failure alike, before the caller shows its message.
    if (w) w->UnloadProgress();
    return o;
}

void frmImportLib_Show() {
    frmImportLib::Show();
    ui::SetWaitCursor(false);
}
