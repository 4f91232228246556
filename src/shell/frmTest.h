#pragma once
// The developers' test window "Form1": one button for each facility to try on its own (the open dialog, the
// progress display in the main window's status band, creating a table and adding columns in the sample
// project, a grouped join, the documents folder). It works on a connection of its own to the sample
// project, never on the open bill's. One instance, shown modeless by the command "tTest".

#include "platform/jet/Jet.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/ui/UnloadingWindow.h"

#include <QWidget>

class QProgressBar;
class QPushButton;
namespace bars {
class ActiveBar;
}

class frmTest : public ui::UnloadingWindow<QWidget> {
    Q_OBJECT
public:
    // The window, loaded when it was not; `bar` and `progress` are the main window's menu and toolbar
    // control and its progress bar (either may be null: the progress test then has nothing to show in).
    static frmTest& Instance(bars::ActiveBar* bar, QProgressBar* progress);
    static bool IsLoaded();
    // The command "tTest": the window made visible.
    static void ShowTest(bars::ActiveBar* bar, QProgressBar* progress);
    static void Unload();

    QPushButton* Command1 = nullptr;    // "Test DB Compression"
    QPushButton* Command2 = nullptr;    // "Test Progress Bar"
    QPushButton* cmdSetCon = nullptr;   // "Create Table"
    QPushButton* cmdAddField = nullptr; // "Add Field"
    QPushButton* cmdRelate = nullptr;   // "Relate"
    QPushButton* cmdMyDocs = nullptr;   // "My Documents"
    ui::CommonDialog CommonDialog1;
    // The window's connection to the sample project.
    jet::ConnectionPtr conTest;
    // The pause between the progress test's steps.
    double ProgressStepSeconds = 0.5;

    // The sample project: the program folder's "Sample Projects/Test 01.dvp".
    static QString SampleProjectPath();

    void Command1_Click();
    void Command2_Click();
    void cmdSetCon_Click();
    void cmdAddField_Click();
    void cmdRelate_Click();
    void cmdMyDocs_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmTest(bars::ActiveBar* bar, QProgressBar* progress);
    void Form_Unload() override;
    void SetStatus(const QString& text);
    void OpenSample();

    bars::ActiveBar* bar_;
    QProgressBar* progress_;
};
