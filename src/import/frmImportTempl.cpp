/*
 * Runs the window that turns one template of an older database into a new .dvt file. Show builds
 * the window on first use and Form_Load asks for the older database before the window is brought
 * to the front. ConvertTemplate then checks the selection, asks for the target, refuses a file in
 * use, converts, and opens the result. Each refusal or failure returns early and leaves the window
 * up for another try; success alone closes it.
 */
#include "import/frmImportTempl.h"

#include "core/OpenDocument.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "import/OlderTemplateConversion.h"
#include "platform/jet/Jet.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QListWidget>

namespace {

WindowInstance<frmImportTempl> g_importTemplWindow;

} // namespace

frmImportTempl& frmImportTempl::Show() {
    frmImportTempl& form = g_importTemplWindow.Get([] {
        auto* f = new frmImportTempl(MainWindow());
        f->Form_Load();
        return f;
    });
    form.BringToFront();
    return form;
}

frmImportTempl* frmImportTempl::Current() {
    return g_importTemplWindow.Current();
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
    g_importTemplWindow.Unload();
}

QString frmImportTempl::ChooseNewFile() {
    CommonDialog1.Filter = QStringLiteral("Dunvary Templates (*.dvt)|*.dvt|All Files (*.*)|*.*");
    // Cleared so that a name from an earlier use of the dialog cannot come back as this choice;
    // ConvertTemplate takes an empty name as cancelled.
    CommonDialog1.FileName.clear();
    CommonDialog1.InitDir.clear();
    CommonDialog1.DialogTitle.clear();
    // A name typed without the extension still makes a template that opens in the editor.
    CommonDialog1.ShowSaveDocument(QStringLiteral(".dvt"));
    return CommonDialog1.FileName;
}

void frmImportTempl::ConvertTemplate() {
    if (!EntryChosen()) return;
    const QString path = ChooseNewFile();
    if (path.isEmpty()) return;
    if (!Older()) {
        ui::MsgBox(QStringLiteral("No older template database is open."), ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    // A template open in the program (in the editor) is never replaced under it.
    if (jet::IsFileInUse(path)) {
        ui::MsgBox(FileOpenText(path), ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    if (!older::MayReplaceTemplate(path)) return;
    older::Outcome o;
    bool stopped = false;
    {
        // The guard lives for this block alone, so its stop state has to be copied into a local
        // before the block ends. The messages wait until after it.
        const Reading reading(this);
        o = older::ConvertTemplate(*Older(), SelectedName(), chkInchestoCm->isChecked(), path);
        // A stop counts only when the conversion also failed: if the template was finished anyway,
        // it is opened as usual.
        stopped = !o.ok && reading.Stopped();
    }
    if (stopped) {
        ConversionStopped(SelectedName());
        return;
    }
    if (!o.ok) {
        ui::MsgBox(o.description, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    OpenDocument(path);
    ui::SetWaitCursor(false);
    close();
}

void frmImportTempl_Show() {
    frmImportTempl::Show();
    ui::SetWaitCursor(false);
}
