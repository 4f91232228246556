#pragma once
// "Import Version 4": the child window of the main window that lists the projects of an older Projects.mdb
// and converts the selected one into a new project file (ConvertBill). The new file is registered with the
// registries of bill and dimension windows, without loading a window, for as long as this window is open.

#include "import/OlderBillConversion.h"
#include "import/OlderImportWindow.h"

#include <QStringList>

class QLabel;
class QMdiSubWindow;

class frmImportV4 : public OlderImportWindow {
    Q_OBJECT
public:
    // The window, loaded (its open dialog and listing run) on first use, shown in the main window's MDI area.
    static frmImportV4& Show();
    static frmImportV4* Current();

    QLabel* Label1 = nullptr;

    // Connects to the older database at that path and lists its projects.
    void ListProjects(const QString& strFileName) { ListOlder(strFileName); }
    // cmdConvert_Click.
    void ConvertBill();
    // The paths this window registered (its conversions of this session).
    const QStringList& Registered() const { return registered_; }
    // The file chosen last in the save dialog, remembered for the rest of the program's run.
    static QString LastChosenFile();

protected:
    void Convert() override { ConvertBill(); }
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmImportV4();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    // The save dialog; the chosen path, or empty when cancelled.
    QString ChooseNewFile();
    // Reads the item rows of project `name` through once (to count them); false, said, when they cannot be
    // read or the user stopped the read.
    bool ReadItems(const QString& name, older::ProjectItems* items);
    // Whether a bill window is registered under the path (the path exactly, or the same file).
    static bool IsRegistered(const QString& path);
    void Register(const QString& path);
    void Unregister(const QString& path);

    QStringList registered_;
    QMdiSubWindow* subWindow_ = nullptr;
};

// tImport&Bill: frmImportV4 made visible, then the pointer reset.
void frmImportV4_Show();
