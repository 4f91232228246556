#include "TestSupport.h"
#include "core/ErrorReporting.h"
#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The program's state as it starts: the globals, no error list window and the immediate ending, the settings
// store in the user's folder, the working folder, and no dialog that waits for a person (a question no script
// expected fails the running test with its text).
void ResetProgramState(const QString& workingFolder) {
    ResetGlobals();
    Service<ErrorListWindow>::Install(nullptr);
    Service<ProgramEnding>::Install(nullptr);
    settings::SetStoreFolder({});
    QDir::setCurrent(workingFolder);
    ui::SetPrompter(nullptr);
    ui::SetUnattended(true);
    ui::SetFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    ui::SetWaitCursor(false);
}

// Every test starts from that state, whatever the tests before it in this process left behind: the per-case
// CTest run hides such leftovers, a shuffled run of the whole program shows them.
class ProgramStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(folder_); }

private:
    const QString folder_ = QDir::currentPath();
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt warns on stderr, which some tests compare: a program run by hand gets the
    // build tree's own, as CTest gives it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && !testsupport::BinaryDir().isEmpty()) {
        const QString runtime = testsupport::BinaryDir() + "/test-runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    // The test programs live below tests/, away from the reader of older databases in bin/.
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER") && !testsupport::BinaryDir().isEmpty())
        qputenv("DV_MDB_READER", QFile::encodeName(testsupport::BinaryDir() + "/bin/dunvary-mdbread"));
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const testsupport::ApplicationMaker make = testsupport::ApplicationToMake();
    const std::unique_ptr<QApplication> app(make ? make(argc, argv) : new QApplication(argc, argv));
    os::KeepLibraryNumbersInCForm(); // as the program does
    QApplication::setApplicationName("Dunvary");
    // The real dialogs are installed as the program installs them; unattended, they answer nothing a script
    // did not.
    ui::InstallDialogs();
    ResetProgramState(QDir::currentPath());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateReset);
    return RUN_ALL_TESTS();
}
