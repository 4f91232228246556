#pragma once
// A temporary data folder the program works in as it would in a user's: its own settings store and its own
// copy of the seed configuration database, opened as the configuration connection.

#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testsupport {

// For its scope, the data folder is `dir` and the configuration folder dir/Config (made when missing); the
// folders before come back after.
class DataFoldersAt {
public:
    explicit DataFoldersAt(const QString& dir) : data_(DataFolder), config_(ConfigFolder) {
        DataFolder = dir + "/";
        ConfigFolder = DataFolder + "Config/";
        QDir().mkpath(ConfigFolder);
    }
    ~DataFoldersAt() {
        DataFolder = data_;
        ConfigFolder = config_;
    }
    DataFoldersAt(const DataFoldersAt&) = delete;
    DataFoldersAt& operator=(const DataFoldersAt&) = delete;

private:
    QString data_, config_;
};

// Points the program at `dir` (numbers with "." and ","), its configuration a writable copy of the seed in
// dir/Config.
inline void UseProjectFolder(const QString& dir) {
    vb::SetNumberSeparators('.', ',');
    settings::SetStoreFolder(dir);
    DataFolder = dir + "/";
    QDir(dir).mkpath("Config");
    ConfigFolder = dir + "/Config/";
    ConfigDbName = "config.dvc";
    const QString config = ConfigFolder + ConfigDbName;
    ASSERT_TRUE(QFile::copy(SeedConfig(), config)) << "no seed at " << SeedConfig().toStdString();
    QFile(config).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(OpenConnection(ConfigConnection, config, QString()), 0);
}

// Closes what the program held open in the folder and forgets the settings store and number separators.
inline void LeaveProjectFolder() {
    if (ConfigConnection) ConfigConnection->Close();
    ConfigConnection.reset();
    UnitsRecordset.reset();
    BillOptionsRecordset.reset();
    RsTemp1.reset();
    BillConnection.reset();
    settings::SetStoreFolder(QString());
    vb::ResetNumberSeparators();
}

} // namespace testsupport
