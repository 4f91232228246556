#pragma once
// "Import Version4 Lib": lists the description libraries of an older Libs.mdb and converts the selected one
// into a new description library file (ConvertLibrary). It stays open for further conversions.

#include "import/OlderImportWindow.h"

class frmImportLib : public OlderImportWindow {
    Q_OBJECT
public:
    // The window, loaded (its open dialog and listing run) on first use, shown modeless.
    static frmImportLib& Show();
    static frmImportLib* Current();

    // Connects to the older database at that path and lists its libraries.
    void ListProjects(const QString& strFileName) { ListOlder(strFileName); }
    // cmdConvert_Click.
    void ConvertLibrary();

protected:
    void Convert() override { ConvertLibrary(); }
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmImportLib(QWidget* parent);
    void Form_Load();
    // The save dialog; the chosen path, or empty when cancelled.
    QString ChooseNewFile();
    // The rows converted into a new library at `path` with the progress window up.
    older::Outcome ConvertWithProgress(const mdb::Table& rows, const QString& path);
};

// tImportLib: frmImportLib made visible, then the pointer reset.
void frmImportLib_Show();
