#include "shell/frmMsg.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"
#include "shell/Twips.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {
QPointer<frmMsg> g_instance;
} // namespace

frmMsg& frmMsg::Instance() {
    if (!g_instance) {
        g_instance = new frmMsg;
        g_instance->Form_Load();
    }
    return *g_instance;
}

bool frmMsg::IsLoaded() {
    return !g_instance.isNull();
}

void frmMsg::Unload() {
    if (!g_instance) return;
    frmMsg* form = g_instance;
    g_instance = nullptr;
    form->setObjectName(QString());
    form->hide();
    form->deleteLater();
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
