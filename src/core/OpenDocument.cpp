#include "core/OpenDocument.h"

#include "core/AppWindows.h"
#include "core/MainToolbar.h"
#include "core/RecentFiles.h"
#include "core/Wait.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"

namespace {

constexpr int kErrUnloadedWhileLoading = 364;

// A document whose window is not installed: said plainly, and nothing is recorded.
void NotAvailable(const QString& window) {
    ui::MsgBox(QStringLiteral("The %1 is not available in this version of Dunvary, so the document cannot be "
                              "opened.")
                   .arg(window),
               ui::vbInformation + ui::vbOKOnly, QStringLiteral("Dunvary"));
}

void RecordFolder(const QString& name, const QString& path) {
    SetInfoValue(ConfigInfoRecordset, name, GetFolderPart(path));
}

void Remember(const QString& path) {
    AddToMRU(path, MRUList);
    SaveMRU(QStringLiteral("MRUFiles"), MRUList);
}

// The end of an opening that a window stopped: a window that unloaded itself while loading (its loading
// was abandoned) ends it quietly; anything else is shown.
void Stopped(const WindowFailure& failure) {
    if (failure.number == kErrUnloadedWhileLoading) {
        ui::SetWaitCursor(false);
        ui::DoEvents();
        return;
    }
    ShowErrBox(failure.number, failure.description);
}

DocumentWindows* Documents() {
    return Service<DocumentWindows>::Get();
}

// The main window's "Import XML" tool, which needs an open bill.
void EnableImportXml(bool enabled) {
    toolbar::SetToolEnabled(QStringLiteral("mainImport"), QStringLiteral("tImportXML"), enabled);
}

WindowFailure OpenProject(const QString& path) {
    DocumentWindows* w = Documents();
    if (!w) {
        NotAvailable(QStringLiteral("bill window"));
        return {};
    }
    ui::DoEvents();
    // Every open bill closes first, the one of this path too: it opens afresh.
    for (int before = w->BillCount(); before > 0; before = w->BillCount()) {
        w->UnloadFirstBill();
        if (w->BillCount() >= before) break; // a window that refuses to go must not hold the program here
    }
    ui::DoEvents();
    if (WindowFailure f = w->AddBill(path); f.number != 0) return f;
    CurrentBillPath = path;
    ui::DoEvents();
    WaitSeconds(1);
    ClearNewItemDefaults();
    w->UnloadLibrary();
    if (WindowFailure f = w->ShowBill(path); f.number != 0) return f;
    // Only a bill that opened is offered again (recent files, the start dialog's folder).
    Remember(path);
    RecordFolder(QStringLiteral("billpath"), path);
    EnableImportXml(w->BillCount() > 0);
    return {};
}

WindowFailure OpenDescLibrary(const QString& path) {
    DocumentWindows* w = Documents();
    if (path.contains(QLatin1String("steel"))) {
        if (!w) {
            NotAvailable(QStringLiteral("steel-factor window"));
            return {};
        }
        return w->ShowSteel();
    }
    if (!w) {
        NotAvailable(QStringLiteral("description library window"));
        return {};
    }
    CurrentDescLibPath = path;
    Remember(path);
    RecordFolder(QStringLiteral("desclibpath"), path);
    if (w->BillCount() > 0) w->UnloadFirstBill();
    return w->ShowLibrary(path);
}

WindowFailure OpenTemplate(const QString& path) {
    DocumentWindows* w = Documents();
    if (!w) {
        NotAvailable(QStringLiteral("printer template editor"));
        return {};
    }
    FeedbackWindows* feedback = Service<FeedbackWindows>::Get();
    // One load that cannot be broken off: its window offers no Abort.
    if (feedback)
        feedback->ShowProgress(QStringLiteral("Fetching your printer template. Please wait"), 50, nullptr);
    CurrentTemplatePath = path;
    Remember(path);
    RecordFolder(QStringLiteral("templatepath"), path);
    const WindowFailure loaded = w->LoadTemplateEditor(path);
    if (feedback) feedback->UnloadProgress();
    if (loaded.number != 0) return loaded;
    return w->ShowTemplateEditor();
}

WindowFailure OpenResLibrary(const QString& path) {
    DocumentWindows* w = Documents();
    if (!w) {
        NotAvailable(QStringLiteral("resource library editor"));
        return {};
    }
    Remember(path);
    SaveSetting(settings::keys::PriceBook, path);
    RecordFolder(QStringLiteral("reslibpath"), path);
    return w->ShowResLibrary(path);
}

} // namespace

void OpenDocument(const QString& path) {
    ui::WaitCursor busy;
    if (!FileExists(path)) {
        ui::MsgBox(QStringLiteral("File no longer exists"), ui::vbExclamation + ui::vbOKOnly,
                   QStringLiteral("Dunvary"));
        return;
    }
    const QString kind = path.right(4);
    WindowFailure failure;
    if (kind == QLatin1String(".dvp"))
        failure = OpenProject(path);
    else if (kind == QLatin1String(".dvl"))
        failure = OpenDescLibrary(path);
    else if (kind == QLatin1String(".dvt"))
        failure = OpenTemplate(path);
    else if (kind == QLatin1String(".dvr"))
        failure = OpenResLibrary(path);
    if (failure.number != 0) Stopped(failure);
}
