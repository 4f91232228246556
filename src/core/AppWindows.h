#pragma once
// How start-up and document opening reach the windows of later subsystems: the main window, the splash,
// the project manager, the bill and dimension windows with their collections, the description library,
// steel-factor, template editor and resource library windows, and the progress window. The application
// installs the hooks before it calls Main; tests install fakes. A hook left empty stands for a window that
// is not built yet: start-up passes over it, and OpenDocument says plainly that the window is not
// available.

#include "platform/jet/Jet.h"

#include <QString>
#include <functional>

class QWidget;

namespace bars {
class ActiveBar;
}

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

struct AppWindows {
    // ---- start-up ----
    std::function<void()> CreateCollections;    // colbills (a cBills), then coldims (a cDims), both empty
    std::function<void()> LoadMainWindow;       // frmMain loaded, not shown: its load handler runs
    std::function<void()> ShowSplash;           // frmSplash loaded and shown modeless, owned by frmMain
    std::function<void()> ShowMainWindow;       // frmMain shown (it maximised itself when it loaded)
    std::function<void()> UnloadSplash;         // nothing when the splash has gone already
    std::function<void()> ShowProjectManager;   // frmProjMngr made visible
    std::function<void()> UnloadProjectManager; // frmProjMngr closed; nothing when it is not open
    // The main window's menu and toolbar control ActiveBar21 (null while the main window is not loaded).
    std::function<bars::ActiveBar*()> ActiveBar21;

    // ---- open bill windows (colbills, coldims) ----
    std::function<int()> BillCount;                            // colbills.Count
    std::function<void()> UnloadFirstBill;                     // unloads colbills.Item(1)
    std::function<WindowFailure(const QString& path)> AddBill; // colbills.Add(path), then coldims.Add(path)
    // Makes the bill window keyed by `path` visible, pumps events once, shows colbills.Item(1) (not modal)
    // and brings it to the top.
    std::function<WindowFailure(const QString& path)> ShowBill;
    std::function<void(bool enabled)> EnableImportXml; // tool "tImportXML" of band "mainImport"

    // ---- other document windows ----
    std::function<void()> UnloadLibrary;                           // frmLibrary
    std::function<WindowFailure(const QString& path)> ShowLibrary; // frmLibrary.ID = path; made visible
    std::function<WindowFailure()> ShowSteel;                      // frmSteel made visible
    // A new frmPtemplate2 loaded (its load reads CurrentTemplatePath and opens the template), not shown yet;
    // then that window shown, not modal.
    std::function<WindowFailure(const QString& path)> LoadTemplateEditor;
    std::function<WindowFailure()> ShowTemplateEditor;
    // A new frmResLibrary with strLibName = path, shown modally; returns when the user closed it.
    std::function<WindowFailure(const QString& path)> ShowResLibrary;

    // ---- the rate build-up ----
    // A new rate build-up window (frmBuildRate) on the item: loaded, its set-up run, not shown. When
    // AbortRequested is set on return it must not be shown: the caller deletes it.
    std::function<QWidget*(const BuildRateItem& item)> NewBuildRate;

    // ---- the warnings window frmWarnings ----
    std::function<void(const QString& line)> AddWarningLine; // appends a line to its list
    // Shows it modally; returns when it closed: its Cancel sets AbortRequested, its Close does not.
    std::function<void()> ShowWarnings;
    // The same with its Cancel button hidden: the user can only close it.
    std::function<void()> ShowWarningsWithoutCancel;

    // ---- the progress window frmMsg ----
    std::function<void(const QString& message, int percent)> ShowProgress; // visible, on top, events pumped
    std::function<void()> UnloadProgress;
};

// The installed hooks (all empty until the application or a test sets them).
AppWindows& AppWindowHooks();
// Installs a whole set (an empty AppWindows removes them all).
void SetAppWindowHooks(const AppWindows& hooks);
