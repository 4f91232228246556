#include "import/frmImportLib.h"

#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"

#include <QCloseEvent>
#include <QListWidget>

namespace {

WindowInstance<frmImportLib> g_instance;

} // namespace

frmImportLib& frmImportLib::Show() {
    frmImportLib& form = g_instance.Get([] {
        auto* f = new frmImportLib(MainWindow());
        f->Form_Load();
        return f;
    });
    form.BringToFront();
    return form;
}

frmImportLib* frmImportLib::Current() {
    return g_instance.Current();
}

frmImportLib::frmImportLib(QWidget* parent)
    : OlderImportWindow(QStringLiteral("frmImportLib"), QStringLiteral("Import Version4 Lib"),
                        QStringLiteral("slib-"), parent) {
    SetListPointSize(12);
    LayOutFixed(5000, 4800, 3700);
}

void frmImportLib::Form_Load() {
    LoadOlderDatabase(QStringLiteral("Dunvary Libraries (Libs.mdb)|Libs.mdb|All Files (*.*)|*.*"));
}

void frmImportLib::closeEvent(QCloseEvent* event) {
    event->accept();
    g_instance.Unload();
}

void frmImportLib::ConvertLibrary() {
    ui::MsgBox(QStringLiteral("Converting a version 4 library is not available yet."), ui::vbInformation);
}

void frmImportLib_Show() {
    frmImportLib::Show();
    ui::SetWaitCursor(false);
}
