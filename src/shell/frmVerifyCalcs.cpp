/*
 * Runs the bill-wide calculation check while its dialog is still loading and keeps the log in a
 * list. Load builds the form, opens its connection and then runs the check, whose lines arrive
 * through a callback; ShowCheck afterwards shows the result modally and owns the form until it
 * returns.
 */
#include "shell/frmVerifyCalcs.h"

#include "calc/mdlGlobalCheck.h"
#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"
#include "shell/Twips.h"

#include <QListWidget>
#include <QPushButton>

frmVerifyCalcs::frmVerifyCalcs(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmVerifyCalcs"));
    setWindowTitle(QStringLiteral("Dimension Calculation Check"));
    // CustomizeWindowHint drops the default title bar buttons, leaving only the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsRect(0, 0, 7650, 2430).size());

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    PlaceTwips(List1, 120, 120, 7335, 1425);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    PlaceTwips(cmdClose, 6240, 1800, 1215, 375);
    connect(cmdClose, &QPushButton::clicked, this, &frmVerifyCalcs::cmdClose_Click);
}

std::unique_ptr<frmVerifyCalcs> frmVerifyCalcs::Load(QWidget* owner) {
    // The constructor is private, so make_unique could not call it. When loading fails, the
    // pointer destroys the form on return.
    std::unique_ptr<frmVerifyCalcs> form(new frmVerifyCalcs(owner));
    if (!form->Form_Load()) return nullptr;
    return form;
}

// A failed connection ends loading before the check starts; LastDbResult keeps the error number
// although the text is cleared.
bool frmVerifyCalcs::Form_Load() {
    CenterForm(this);
    LastDbResult = OpenConnection(conVerify, CurrentBillPath, QString());
    if (LastDbResult != 0) {
        ui::MsgBox("Unable to connect to " + CurrentBillPath + " Please try again",
                   ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
        LastErrorText.clear();
        conVerify.reset();
        return false;
    }
    // The check itself works on the open project's shared connection; the list is its log.
    CheckCalculations(true, [this](const QString& line) { List1->addItem(line); });
    return true;
}

void frmVerifyCalcs::cmdClose_Click() {
    if (conVerify) conVerify->Close();
    // The null pointer tells ShowCheck that the connection is already closed.
    conVerify.reset();
    accept();
}

void frmVerifyCalcs::ShowCheck(QWidget* owner) {
    std::unique_ptr<frmVerifyCalcs> form = Load(owner);
    if (!form) return;
    form->exec();
    if (form->conVerify) form->conVerify->Close(); // closed by other means than "Close"
}
