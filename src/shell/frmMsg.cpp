#include "shell/frmMsg.h"

#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"
#include "shell/Twips.h"

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
WindowInstance<frmMsg> g_msgWindow;
} // namespace

frmMsg& frmMsg::Instance() {
    return g_msgWindow.Get([] {
        auto* form = new frmMsg;
        form->Form_Load();
        return form;
    });
}

bool frmMsg::IsLoaded() {
    return g_msgWindow.Loaded();
}

void frmMsg::Unload() {
    g_msgWindow.Unload();
}

frmMsg::frmMsg() {
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QStringLiteral("Message"));
    // Fixed single border without a control box: the only way out is the operation's own end.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsRect(0, 0, 3405, 1740).size());

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    PlaceTwips(lblMsg, 75, 60, 3255, 675);

    cmdAbort = new QPushButton(QStringLiteral("Abort"), this);
    cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    cmdAbort->setAutoDefault(false);
    PlaceTwips(cmdAbort, 1680, 810, 1575, 435);
    connect(cmdAbort, &QPushButton::clicked, this, &frmMsg::cmdAbort_Click);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    PlaceTwips(ProgressBar1, 45, 1395, 3315, 255);
}

void frmMsg::Form_Load() {
    CenterForm(this);
}

void frmMsg::cmdAbort_Click() {
    AbortRequested = true;
}

void ShowProgressWindow(const QString& message, int percent) {
    frmMsg& f = frmMsg::Instance();
    f.lblMsg->setText(message);
    f.ProgressBar1->setValue(percent);
    f.show();
    f.raise();
    f.activateWindow();
    ui::DoEvents();
}

void UnloadProgressWindow() {
    frmMsg::Unload();
}
