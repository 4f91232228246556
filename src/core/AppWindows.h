#pragma once
// How start-up, document opening and long runs reach the windows of later subsystems: the main window, the
// splash and the project manager (StartupWindows); the progress and warnings windows (FeedbackWindows); the
// document windows with the bill and dimension collections and the rate build-up (DocumentWindows). The
// program installs one implementation of each at start-up (Service<…>::Install, app/Program.cpp); tests
// install fakes. Without one, start-up passes over the step, a run shows no progress and no warnings, and
// OpenDocument says plainly that the window is not available.

#include "core/Service.h"
#include "platform/jet/Jet.h"
#include "platform/os/RunStop.h"

#include <QString>

class QWidget;

// What a window reports when opening it failed (number 364: it unloaded itself while loading).
struct WindowFailure {
    int number = 0;
    QString description;
};

// The item a rate build-up window opens on: its document, the kind of document ("bill" or "library"), and
// the item's ItemID, description and unit.
struct BuildRateItem {
    jet::ConnectionPtr conData;
    QString ID;
    QString strRateType;
    QString strItemDesc;
    QString strItemUnits;
    qint32 lngBillId = 0;
};

class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    virtual void LoadMainWindow() = 0;       // frmMain loaded, not shown: its load handler runs
    virtual void ShowSplash() = 0;           // frmSplash loaded and shown modeless, owned by frmMain
    virtual void ShowMainWindow() = 0;       // frmMain shown (it maximised itself when it loaded)
    virtual void UnloadSplash() = 0;         // nothing when the splash has gone already
    virtual void ShowProjectManager() = 0;   // frmProjMngr made visible
    virtual void UnloadProjectManager() = 0; // frmProjMngr closed; nothing when it is not open
};

class FeedbackWindows {
public:
    virtual ~FeedbackWindows() = default;
    // The progress window frmMsg: visible, on top, events pumped; then unloaded. Its Abort is shown only for
    // a run that hands its stop (`stop` not null), and requests that stop; work that cannot be stopped
    // passes none.
    virtual void ShowProgress(const QString& message, int percent, const os::RunStop* stop) = 0;
    virtual void UnloadProgress() = 0;
    // The warnings window frmWarnings: a line appended to its list; shown modally, returning when it closed
    // with the user's answer (Cancel: the run must not go on); the same with its Cancel button hidden.
    enum class WarningsAnswer { Close, Cancel };
    virtual void AddWarningLine(const QString& line) = 0;
    virtual WarningsAnswer ShowWarnings() = 0;
    virtual void ShowWarningsWithoutCancel() = 0;
};

class DocumentWindows {
public:
    virtual ~DocumentWindows() = default;

    // ---- open bill windows (colbills, coldims) ----
    virtual void CreateCollections() = 0; // colbills (a cBills), then coldims (a cDims), both empty
    virtual int BillCount() = 0;          // colbills.Count
    virtual void UnloadFirstBill() = 0;   // unloads colbills.Item(1)
    virtual WindowFailure AddBill(const QString& path) = 0; // colbills.Add(path), then coldims.Add(path)
    // Makes the bill window keyed by `path` visible, pumps events once, shows colbills.Item(1) (not modal)
    // and brings it to the top.
    virtual WindowFailure ShowBill(const QString& path) = 0;

    // ---- other document windows ----
    virtual void UnloadLibrary() = 0;                           // frmLibrary
    virtual WindowFailure ShowLibrary(const QString& path) = 0; // frmLibrary.ID = path; made visible
    virtual WindowFailure ShowSteel() = 0;                      // frmSteel made visible
    // A new frmPtemplate2 loaded (its load reads CurrentTemplatePath and opens the template), not shown yet;
    // then that window shown, not modal.
    virtual WindowFailure LoadTemplateEditor(const QString& path) = 0;
    virtual WindowFailure ShowTemplateEditor() = 0;
    // A new frmResLibrary with strLibName = path, shown modally; returns when the user closed it.
    virtual WindowFailure ShowResLibrary(const QString& path) = 0;

    // A new rate build-up window (frmBuildRate) on the item: loaded, its set-up run, not shown. Null when no
    // build-up window is available, or when its set-up found no price book (`refused` set; no window is
    // left).
    virtual QWidget* NewBuildRate(const BuildRateItem& item, bool& refused) = 0;
};
