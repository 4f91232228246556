#pragma once
// The About box: the program's icon, title, version, maker, disclaimer and its three folders, with "OK" and
// "System Info...". Shown modally by the command "tAbout"; each showing is loaded afresh.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Loaded (Form_Load runs), not shown; centred on its owner, the main window.
    explicit frmAbout(QWidget* owner = nullptr);
    // The command "tAbout": a new About box shown modally, discarded when it closes.
    static void ShowModal(QWidget* owner);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblContact = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QLineEdit* txtConfigPath = nullptr;
    QLineEdit* txtDocsPath = nullptr;
    QLineEdit* txtAppPath = nullptr;

    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Starts the system information program, found through the registry; says that it is unavailable when
    // it is not found or does not start.
    void StartSysInfo();
    // Reads one registry value as text into KeyVal; true on success. There is no registry here: always
    // false, with KeyVal emptied.
    bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

private:
    void Form_Load();
};

constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
