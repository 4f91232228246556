#include "TestSupport.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test programs live below tests/, away from the reader of older databases in bin/.
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER") && !testsupport::BinaryDir().isEmpty())
        qputenv("DV_MDB_READER", QFile::encodeName(testsupport::BinaryDir() + "/bin/dunvary-mdbread"));
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Dunvary");
    // No dialog ever waits for a person: a question no script expected fails the running test with its text.
    ui::SetUnattended(true);
    // Installed as the program installs them; unattended, they answer nothing a script did not.
    ui::InstallDialogs();
    ui::SetFailureHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    return RUN_ALL_TESTS();
}
