#pragma once
// "Import Printer Template": lists the printer templates of an older Ptemps.mdb and converts the selected one
// into a new printer template file (ConvertTemplate), then closes.

#include "import/OlderImportWindow.h"

class QCheckBox;

class frmImportTempl : public OlderImportWindow {
    Q_OBJECT
public:
    // The window, loaded (its open dialog and listing run) on first use, shown modeless.
    static frmImportTempl& Show();
    static frmImportTempl* Current();

    QCheckBox* chkInchestoCm = nullptr;

    // Connects to the older template database at that path and lists its templates.
    void ListTemplates(const QString& strFileName) { ListOlder(strFileName); }
    // cmdConvert_Click.
    void ConvertTemplate();

protected:
    void Convert() override { ConvertTemplate(); }
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmImportTempl(QWidget* parent);
    void Form_Load();
    // The save dialog; the chosen path, or empty when cancelled.
    QString ChooseNewFile();
};

// tImportTempl: frmImportTempl made visible, then the pointer reset.
void frmImportTempl_Show();
