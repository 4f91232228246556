/*
 * Builds and shows the start-up splash, a frameless dialog with pictures, product and version
 * labels and a legal notice. The constructor creates the controls and ends with Form_Load, which
 * fills in the texts and then places the labels by their final size. A typed character or a click
 * on the bare frame leads to Unload, while start-up code uses ShowSplash and UnloadSplash on the
 * one shared instance. The two version-line functions and the disclaimer are plain text builders
 * that need no window.
 */
#include "shell/frmSplash.h"

#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"
#include "shell/SplashPictures.h"
#include "shell/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

WindowInstance<frmSplash> g_splash;

const QColor kDarkBlue(0, 0, 192);

QLabel* StyledLabel(QWidget* parent, const char* name, double points, bool bold, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    // The pictures and labels do not close the splash; only the frame's bare background does.
    l->setAttribute(Qt::WA_NoMousePropagation);
    return l;
}

void SetTextColour(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// The fill has to be switched on as well: a child label does not paint its palette's window colour
// by itself.
void SetWhiteBackground(QLabel* l) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

// Sized to its text, at the given top; right-aligned labels keep their right edge at `edge` (twips).
void FitLeft(QLabel* l, int left, int top) {
    l->adjustSize();
    l->move(vb::TwipsToPixels(left), vb::TwipsToPixels(top));
}
// The label is sized first because its left edge is worked out from its new width: a longer text
// grows to the left and the right edge stays put.
void FitRight(QLabel* l, int right, int top) {
    l->adjustSize();
    l->move(vb::TwipsToPixels(right) - l->width(), vb::TwipsToPixels(top));
}

} // namespace

// A revision other than 0 marks a beta, and its number is not shown: version 7 with revision 2
// gives "BETA - Version 7", with revision 0 "Version 7".
QString SplashVersionLine(int versionNumber, int revision) {
    const QString line = AboutVersionLine(versionNumber);
    return revision != 0 ? QStringLiteral("BETA - ") + line : line;
}

QString AboutVersionLine(int versionNumber) {
    return QStringLiteral("Version ") + QString::number(versionNumber);
}

QString DisclaimerText() {
    return QStringLiteral("Dunvary is protected by copyright law and by international treaties.\r\n"
                          "Reproducing or distributing Dunvary, or any part of it, without permission may "
                          "lead to civil and criminal penalties.");
}

frmSplash::frmSplash(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSplash"));
    // A fixed border, no title bar or buttons; painted in the system's window colour.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(TwipsRect(0, 0, 7920, 4830).size());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    PlaceTwips(Frame1, 150, 60, 7665, 4755);
    // A QFrame has no click signal, so eventFilter watches its mouse events instead.
    Frame1->installEventFilter(this);

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    PlaceTwips(Image1, 120, 120, 3750, 975);
    Image1->setPixmap(DrawBanner(Image1->size()));
    Image1->setAttribute(Qt::WA_NoMousePropagation);

    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // Set from the right: 7665 - 2250 - 120 = 5295 twips, which leaves the same margin of 120 as
    // the banner has on the left.
    PlaceTwips(imgLogo, 7665 - 2250 - 120, 120, 2250, 1785);
    imgLogo->setPixmap(DrawLogo(imgLogo->size()));
    imgLogo->setAttribute(Qt::WA_NoMousePropagation);

    lblProductName = StyledLabel(Frame1, "lblProductName", 18, true, Qt::AlignLeft);
    SetTextColour(lblProductName, kDarkBlue);
    Version = StyledLabel(Frame1, "Version", 21.75, true, Qt::AlignLeft);
    SetTextColour(Version, kDarkBlue);
    Version->setText(QStringLiteral("For ") + os::PlatformName());
    lblPlatform = StyledLabel(Frame1, "lblPlatform", 15.75, true, Qt::AlignRight);
    lblVersion = StyledLabel(Frame1, "lblVersion", 12, true, Qt::AlignRight);
    for (QLabel* l : {lblProductName, Version, lblPlatform, lblVersion})
        SetWhiteBackground(l);

    lblWarning = StyledLabel(Frame1, "lblWarning", 8.25, false, Qt::AlignLeft);
    lblWarning->setWordWrap(true);
    // Replaces the vertical centring from StyledLabel, so the wrapped notice starts at the top of
    // its box.
    lblWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(lblWarning, 240, 3600, 7185, 1035);

    Form_Load();
}

void frmSplash::Form_Load() {
    lblProductName->setText(os::AppTitle());
    QFont f = lblProductName->font();
    // Takes the place of the 18 points set in the constructor, and must come before FitLeft, which
    // measures the label with its current font.
    f.setPointSize(20);
    lblProductName->setFont(f);
    lblPlatform->setText(os::PlatformRelease());
    lblVersion->setText(SplashVersionLine(VersionNumber, os::VersionRevision()));
    lblWarning->setText(DisclaimerText());

    FitLeft(lblProductName, 240, 1260);
    FitLeft(Version, 240, 2040);
    FitRight(lblPlatform, 7425, 2160);
    FitRight(lblVersion, 7425, 2760);

    ui::DoEvents();
    SetTextColour(lblWarning, QColor(255, 0, 0));
}

void frmSplash::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so without the
    // -1 the right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1)); // the fixed single border
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    if (event->text().isEmpty()) { // keys that type nothing do not count
        QDialog::keyPressEvent(event);
        return;
    }
    Form_KeyPress();
}

// Acts on the release of any mouse button over the frame and consumes it; all other events take
// the normal way.
bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        Frame1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSplash::Form_KeyPress() {
    Unload();
}

void frmSplash::Frame1_Click() {
    Unload();
}

// The shared instance must go through g_splash, so that LoadedSplash and ShowSplash no longer find
// it. A splash created directly with the constructor is not held there and discards itself below.
void frmSplash::Unload() {
    // Deleted later: it may be in its own event handler.
    if (g_splash.Is(this)) {
        g_splash.Unload();
        return;
    }
    setObjectName(QString());
    hide();
    deleteLater();
}

void ShowSplash(QWidget* owner) {
    // A splash already loaded is left as it is: it is not shown again, and the new owner is
    // ignored.
    if (g_splash.Loaded()) return;
    g_splash.Get([owner] { return new frmSplash(owner); }).show();
}

void UnloadSplash() {
    g_splash.Unload();
}

frmSplash* LoadedSplash() {
    return g_splash.Current();
}
