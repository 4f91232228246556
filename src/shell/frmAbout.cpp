/*
 * Builds and shows a modal box with the program's name, version and folders. The constructor
 * creates and places the controls at fixed positions given in twips, then Form_Load fills in the
 * texts. Opening the system information program is tried through registry lookups and ends in a
 * message if nothing could be started.
 */
#include "shell/frmAbout.h"

#include "core/RecentFiles.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"
#include "shell/SplashPictures.h"
#include "shell/Twips.h"
#include "shell/frmSplash.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

// The parent owns the label, so callers keep the pointer without deleting it. Text starts at the
// top left and wraps inside the given box.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    PlaceTwips(l, left, top, width, height);
    return l;
}

// An etched line: grey over white.
void AddEtchedLine(QWidget* parent, int left, int top, int width) {
    auto* grey = new QFrame(parent);
    grey->setObjectName(QStringLiteral("Line1"));
    grey->setStyleSheet(QStringLiteral("background-color: #808080"));
    // The thickness is in pixels, not twips, so the line stays thin. With top = 2400 the grey row
    // is at pixel 160 and the white one covers 161 and 162.
    grey->setGeometry(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width), 1);
    auto* white = new QFrame(parent);
    white->setObjectName(QStringLiteral("Line1"));
    white->setStyleSheet(QStringLiteral("background-color: #ffffff"));
    white->setGeometry(grey->x(), grey->y() + 1, grey->width(), 2);
}

// Adds a caption and its text box in one row and returns the box for Form_Load to fill. The
// caption sits 30 twips (2 pixels) lower than the box, so that its smaller text lines up with the
// text inside.
QLineEdit* AddPathRow(QWidget* parent, const QString& caption, const char* name, int top) {
    auto* l = new QLabel(caption, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    PlaceTwips(l, 120, top + 30, 1470, 285);
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    PlaceTwips(t, 1590, top, 4335, 315);
    return t;
}

} // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    // A fixed dialog border without minimise or maximise buttons, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // 6000 x 5880 twips is 400 x 392 pixels at 15 twips a pixel.
    setFixedSize(TwipsRect(0, 0, 6000, 5880).size());

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    PlaceTwips(picIcon, 240, 240, 480, 480);
    // The label must be placed before this, since its width sets the icon's size: 480 twips give
    // 32 pixels.
    picIcon->setPixmap(ProgramIconPixmap(picIcon->width()));

    lblTitle = MakeLabel(this, "lblTitle", 1050, 240, 4725, 480);
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = MakeLabel(this, "lblVersion", 1050, 780, 4725, 285);
    lblAddress = MakeLabel(this, "lblAddress", 1050, 1200, 2550, 1050);
    lblContact = MakeLabel(this, "lblContact", 3690, 1200, 2250, 1050);

    AddEtchedLine(this, 90, 2400, 5820);

    lblDisclaimer = MakeLabel(this, "lblDisclaimer", 255, 2625, 3870, 1575);
    QFont small = lblDisclaimer->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    lblDisclaimer->setFont(small);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 4260, 2625, 1500, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Push buttons in a QDialog are auto-default, so this one would take over the Enter key when
    // focused. Turning that off leaves Enter with OK.
    cmdSysInfo->setAutoDefault(false);
    PlaceTwips(cmdSysInfo, 4260, 3075, 1500, 375);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    txtConfigPath = AddPathRow(this, QStringLiteral("Config Path"), "txtConfigPath", 4440);
    txtDocsPath = AddPathRow(this, QStringLiteral("Documents Path"), "txtDocsPath", 4890);
    txtAppPath = AddPathRow(this, QStringLiteral("Application Path"), "txtAppPath", 5340);

    // Comes last because it writes into controls created above.
    Form_Load();
}

// The folders and the version are read once, at this moment; a box that is already open does not
// follow later changes.
void frmAbout::Form_Load() {
    txtConfigPath->setText(ConfigFolder);
    txtDocsPath->setText(DataFolder);
    txtAppPath->setText(QDir::cleanPath(ProgramFolder()));
    lblVersion->setText(AboutVersionLine(VersionNumber));
    lblTitle->setText(QStringLiteral("Dunvary for ") + os::PlatformName());
    setWindowTitle(os::AppTitle());
    lblAddress->setText(QStringLiteral("Dunvary\nMeasurement, bills of\nquantities and estimating"));
    lblContact->setText(QStringLiteral("Support and updates:\nHelp menu, Check for updates"));
    lblDisclaimer->setText(DisclaimerText());
}

// The box lives on the stack: exec() blocks until it closes, and leaving the function destroys it
// with its controls. It must therefore not be set to delete itself on close.
void frmAbout::ShowModal(QWidget* owner) {
    frmAbout box(owner);
    box.exec();
}

void frmAbout::cmdOK_Click() {
    accept();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    QString path;
    // The two lookups yield different things. The first value is used as the program's full path,
    // while the second is a folder, to which the file name is added and whose result counts only
    // if that file exists.
    bool found = GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                             QStringLiteral("PATH"), path);
    if (!found &&
        GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                    QStringLiteral("MSINFO"), path)) {
        path += QStringLiteral("/MSINFO32.EXE");
        found = FileExists(path);
    }
    // A program that was found but failed to start falls through to the same message as one that
    // was not found. As GetKeyValue answers false to both lookups, found stays false and the
    // message is shown.
    if (found && QProcess::startDetached(path, {})) return;
    ui::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), ui::vbOKOnly,
               os::AppTitle());
}

// Emptying KeyVal first means that a caller never sees text left from an earlier lookup.
bool frmAbout::GetKeyValue(quint32, const QString&, const QString&, QString& KeyVal) {
    KeyVal.clear();
    return false;
}
