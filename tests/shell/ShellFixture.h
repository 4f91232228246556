#pragma once
// A main window built under a temporary settings store, with every question scripted by the test.

#include "FakeServices.h"
#include "TestSupport.h"
#include "core/ActiveBarToolbar.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/MainCommandWindows.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

struct ProgramEnded {
    int code;
};

struct ShellFixture : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::ThrowingProgramEnding<ProgramEnded> ending;
    testsupport::Installed<ProgramEnding> endingInstalled{&ending};
    // The commands reach the main window's toolbar and the bill's windows as in the program.
    ActiveBarToolbar toolbar;
    testsupport::Installed<MainToolbar> toolbarInstalled{&toolbar};
    MainCommandWindows commandWindows;
    testsupport::Installed<CommandWindows> commandWindowsInstalled{&commandWindows};
    std::unique_ptr<frmMain> main;

    ShellFixture() {
        settings::SetStoreFolder(dir.file("settings"));
        ConfigFolder = dir.path() + "/";
        CurrentDescLibPath.clear();
        ClassificationColumn.clear();
        MRUList.fill(QString()); // a recent file of an earlier test would show as a tool of its own
        testsupport::RemoveAppWindows();
        // The update check at load reads a version page that announces nothing.
        QDir(dir.path()).mkpath("page");
        QFile page(dir.file("page/dunvary.html"));
        if (page.open(QIODevice::WriteOnly)) page.write("0,no news\n");
        page.close();
        SaveSetting("Defaults", "updateurl", QUrl::fromLocalFile(dir.file("page/dunvary.html")).toString());
    }
    ~ShellFixture() override {
        main.reset();
        testsupport::RemoveAppWindows();
        settings::SetStoreFolder({});
        ConfigFolder.clear();
        CurrentDescLibPath.clear();
    }

    frmMain& Load() {
        main = std::make_unique<frmMain>();
        main->LayoutFolder = dir.path();
        return *main;
    }
    bars::ActiveBar& Bar() { return *main->ActiveBar21; }

    // A stand-in child window of the given name inside the frame.
    QPointer<QWidget> AddChild(const QString& name) {
        auto* w = new QWidget;
        w->setObjectName(name);
        main->MdiArea()->addSubWindow(w)->show();
        return w;
    }

    static QStringList Keys(const bars::Band* band) {
        QStringList keys;
        for (int i = 0; i < band->Count(); ++i)
            keys << band->Tools(i)->Name();
        return keys;
    }
};
