#pragma once
// Fakes of the interfaces the program installs at start-up, for tests that need a part of them: each does
// nothing (no windows, every opening succeeds without one) until a test overrides what it watches.
// Installed<I> installs an implementation for a scope and puts back the one before.

#include "bill/BillHost.h"
#include "core/AppWindows.h"
#include "core/ErrorReporting.h"

#include <QList>
#include <QObject>

namespace testsupport {

template <class Interface> class Installed {
public:
    explicit Installed(Interface* implementation) : before_(Service<Interface>::Install(implementation)) {}
    ~Installed() { Service<Interface>::Install(before_); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    Interface* before_;
};

// An ending of the program that throws Ended{exitCode} for the test to catch, in place of ending the test
// program.
template <class Ended> struct ThrowingProgramEnding : ProgramEnding {
    void End(int exitCode) override { throw Ended{exitCode}; }
};

// No start-up, feedback or document windows, as before the program installs them.
inline void RemoveAppWindows() {
    Service<StartupWindows>::Install(nullptr);
    Service<FeedbackWindows>::Install(nullptr);
    Service<DocumentWindows>::Install(nullptr);
}

struct FakeStartupWindows : StartupWindows {
    void LoadMainWindow() override {}
    void ShowSplash() override {}
    void ShowMainWindow() override {}
    void UnloadSplash() override {}
    void ShowProjectManager() override {}
    void UnloadProjectManager() override {}
};

struct FakeFeedbackWindows : FeedbackWindows {
    void ShowProgress(const QString&, int, const os::RunStop*) override {}
    void UnloadProgress() override {}
    void AddWarningLine(const QString&) override {}
    WarningsAnswer ShowWarnings() override { return WarningsAnswer::Close; }
    void ShowWarningsWithoutCancel() override {}
};

// Presses `buttons` (by their click slot) at each progress shown, as a user may while a long task runs, and
// counts the times; with `abort`, also the progress window's Abort, when it shows one.
struct PressesDuringProgress : FakeFeedbackWindows {
    QList<QObject*> buttons;
    bool abort = false;
    int shown = 0;
    void ShowProgress(const QString&, int, const os::RunStop* stop) override {
        ++shown;
        for (QObject* b : buttons)
            QMetaObject::invokeMethod(b, "click");
        if (abort && stop) stop->Request();
    }
};

// Keeps the warning lines and counts the times the list was shown.
struct RecordedWarnings : FakeFeedbackWindows {
    QStringList lines;
    int shown = 0;
    void AddWarningLine(const QString& line) override { lines << line; }
    WarningsAnswer ShowWarnings() override {
        ++shown;
        return WarningsAnswer::Close;
    }
};

struct FakeDocumentWindows : DocumentWindows {
    void CreateCollections() override {}
    int BillCount() override { return 0; }
    void UnloadFirstBill() override {}
    WindowFailure AddBill(const QString&) override { return {}; }
    WindowFailure ShowBill(const QString&) override { return {}; }
    void UnloadLibrary() override {}
    WindowFailure ShowLibrary(const QString&) override { return {}; }
    WindowFailure ShowSteel() override { return {}; }
    WindowFailure LoadTemplateEditor(const QString&) override { return {}; }
    WindowFailure ShowTemplateEditor() override { return {}; }
    WindowFailure ShowResLibrary(const QString&) override { return {}; }
    QWidget* NewBuildRate(const BuildRateItem&, bool&) override { return nullptr; }
};

// The real bill windows (colbills, coldims as the test made them); the other document windows do nothing.
struct BillDocumentWindows : FakeDocumentWindows {
    void CreateCollections() override { CreateBillCollection(); }
    int BillCount() override { return BillWindowCount(); }
    void UnloadFirstBill() override { UnloadFirstBillWindow(); }
    WindowFailure AddBill(const QString& path) override { return AddBillWindow(path); }
    WindowFailure ShowBill(const QString& path) override { return ShowBillWindow(path); }
};

} // namespace testsupport
