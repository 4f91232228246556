#include "import/frmImportTempl.h"

#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QListWidget>

namespace {

WindowInstance<frmImportTempl> g_instance;

} // namespace

frmImportTempl& frmImportTempl::Show() {
    frmImportTempl& form = g_instance.Get([] {
        auto* f = new frmImportTempl(MainWindow());
        f->Form_Load();
        return f;
    });
    form.BringToFront();
    return form;
}

frmImportTempl* frmImportTempl::Current() {
    return g_instance.Current();
}

frmImportTempl::frmImportTempl(QWidget* parent)
    : OlderImportWindow(QStringLiteral("frmImportTempl"), QStringLiteral("Import Printer Template"),
                        QString(), parent) {
    SetListPointSize(12);
    LayOutFixed(5000, 4800, 3300);
    chkInchestoCm = new QCheckBox(QStringLiteral("Convert inches to centimetres"), this);
    chkInchestoCm->setObjectName(QStringLiteral("chkInchestoCm"));
    chkInchestoCm->move(List->x(), List->geometry().bottom() + 10);
    chkInchestoCm->adjustSize();
}

void frmImportTempl::Form_Load() {
    LoadOlderDatabase(QStringLiteral("Dunvary Templates (Ptemps.mdb)|Ptemps.mdb|All Files (*.*)|*.*"));
}

void frmImportTempl::closeEvent(QCloseEvent* event) {
    event->accept();
    g_instance.Unload();
}

void frmImportTempl::ConvertTemplate() {
    ui::MsgBox(QStringLiteral("Converting a version 4 printer template is not available yet."),
               ui::vbInformation);
}

void frmImportTempl_Show() {
    frmImportTempl::Show();
    ui::SetWaitCursor(false);
}
