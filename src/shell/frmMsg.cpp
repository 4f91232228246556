/*
 * Keeps one shared progress window and lets a long operation drive it through two free functions.
 * ShowProgressWindow loads the window on first use, hands it the run's stop, updates text and bar,
 * and pumps events so that painting and a click on Abort get through while the operation holds the
 * thread. The message label fits its text to its width at every paint, and UnloadProgressWindow
 * discards the window at the end.
 */
#include "shell/frmMsg.h"

#include "core/FormHelpers.h"
#include "core/WindowInstance.h"
#include "platform/ui/Ui.h"
#include "shell/Twips.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace {

WindowInstance<frmMsg> g_msgWindow;

constexpr qreal kSmallestMessagePoints = 7;

// The message label: its text in one line across the label, as FitProgressLine sets it, however long the
// text its users give it.
class ProgressMessageLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting: the fit is worked out at each paint from the current width,
    // while text() keeps the full, unshortened message.
    void paintEvent(QPaintEvent*) override {
        const QRect room = contentsRect();
        const ProgressLine line = FitProgressLine(text(), font(), room.width());
        QPainter painter(this);
        painter.setFont(line.font);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(room, int(alignment()) | Qt::TextSingleLine, line.text);
    }
};

} // namespace

// Steps the font down a quarter point at a time, then elides whatever still does not fit. From
// 9.75 points that is at most 11 steps, ending at exactly 7. A font sized in pixels reports -1
// points, so it is not shrunk, only elided.
ProgressLine FitProgressLine(const QString& message, const QFont& font, int width) {
    ProgressLine line{font, message};
    auto tooWide = [&] { return QFontMetricsF(line.font).horizontalAdvance(message) > width; };
    while (tooWide() && line.font.pointSizeF() - 0.25 >= kSmallestMessagePoints)
        line.font.setPointSizeF(line.font.pointSizeF() - 0.25);
    line.text = QFontMetricsF(line.font).elidedText(message, Qt::ElideMiddle, width);
    return line;
}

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

    lblMsg = new ProgressMessageLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    QFont messageFont(QStringLiteral("MS Sans Serif"));
    messageFont.setPointSizeF(9.75);
    lblMsg->setFont(messageFont);
    lblMsg->setAlignment(Qt::AlignCenter);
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

void frmMsg::SetStop(const os::RunStop* stop) {
    // The window keeps its own copy, so the caller's pointer is not used after this call.
    if (stop)
        stop_ = *stop;
    else
        stop_.reset();
    cmdAbort->setVisible(stop != nullptr);
}

void frmMsg::cmdAbort_Click() {
    if (stop_) stop_->Request();
}

void ShowProgressWindow(const QString& message, int percent, const os::RunStop* stop) {
    frmMsg& f = frmMsg::Instance();
    // Set on every call, so a null stop also hides the Abort button that an earlier run left
    // visible.
    f.SetStop(stop);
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
