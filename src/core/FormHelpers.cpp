/*
 * Helpers for placing, stacking and decorating windows, each taking the form and working on the
 * widget that really carries its frame. Positions are measured in pixels but stored as text in
 * twips, one setting for each of left, top, width and height. Changing window flags makes Qt hide
 * a window, so the functions that do it first check whether a change is needed or keep the state
 * to restore.
 */
#include "core/FormHelpers.h"

#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The widget that carries the window's frame: its sub-window when it is an MDI child.
QWidget* FrameOf(QWidget* form) {
    // Moving or resizing an MDI child's own widget would only shift it inside its sub-window, so
    // the sub-window is used instead.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) return sub;
    return form;
}

int Twips(int pixels) {
    return pixels * vb::kTwipsPerPixel;
}

int Pixels(double twips) {
    // Rounds to the nearest pixel, so a stored whole-pixel value comes back unchanged.
    return static_cast<int>(std::lround(twips / vb::kTwipsPerPixel));
}

struct Position {
    const char* key;
    int twips;
};

std::array<Position, 4> PositionOf(QWidget* form) {
    const QWidget* f = FrameOf(form);
    // x and y include the window frame while width and height leave it out, which matches what
    // move and resize expect in SetPosition.
    return {{{"Left", Twips(f->x())},
             {"Top", Twips(f->y())},
             {"Width", Twips(f->width())},
             {"Height", Twips(f->height())}}};
}

// Sets one of the four; the others stay.
void SetPosition(QWidget* form, const QString& key, double twips) {
    QWidget* f = FrameOf(form);
    // Left and top may be negative, as on a screen left of the main one; only sizes are held at 0
    // or more.
    const int px = Pixels(twips);
    if (key == u"Left")
        f->move(px, f->y());
    else if (key == u"Top")
        f->move(f->x(), px);
    else if (key == u"Width")
        f->resize(std::max(0, px), f->height());
    else if (key == u"Height")
        f->resize(f->width(), std::max(0, px));
}

// Re-applies window flags: Qt hides a window whose flags change, so it is shown again where it was.
void SetFlagsKeepingPlace(QWidget* f, Qt::WindowFlags flags) {
    // Both are read before the flags change, because setWindowFlags hides the window and may move
    // it.
    const bool visible = f->isVisible();
    const QRect geometry = f->geometry();
    f->setWindowFlags(flags);
    f->setGeometry(geometry);
    if (visible) f->show();
}

// The property holds the flags from before the title bar was hidden; while it is valid, the bar
// counts as hidden.
const char* const kSavedFlags = "dvTitleBarFlags";

} // namespace

void SaveFormPosition(QWidget* form) {
    const QWidget* f = FrameOf(form);
    // A minimised or maximised size is not the one to come back to, so the last normal position
    // stays stored.
    if (f->isMinimized() || f->isMaximized()) return;
    for (const Position& p : PositionOf(form))
        SaveSetting(form->objectName(), QString::fromLatin1(p.key), QString::number(p.twips));
}

void RestoreFormPosition(QWidget* form) {
    for (const Position& p : PositionOf(form)) {
        const QString key = QString::fromLatin1(p.key);
        // The present value is the default, so a key never saved leaves that side unchanged. Text
        // that is not a number is skipped on its own, and the other three still apply.
        const QString text = GetSetting(form->objectName(), key, QString::number(p.twips));
        int err = 0;
        const double twips = vb::CDblFormatted(text, &err);
        if (err == 0) SetPosition(form, key, twips);
    }
}

// The keys carry no form name, so one store holds the position of a single window.
void SaveFormPositionToOptions(const jet::RecordsetPtr& store, QWidget* form) {
    for (const Position& p : PositionOf(form))
        SetInfoValue(store, QString::fromLatin1(p.key), QString::number(p.twips));
}

void CenterForm(QWidget* form) {
    QWidget* f = FrameOf(form);
    // Centred on what owns it: an MDI child in its area, a dialog over its window, others on the screen.
    QRect owner;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f); sub && sub->mdiArea())
        owner = sub->mdiArea()->viewport()->rect();
    else if (f->isWindow() && f->parentWidget() && f->parentWidget()->window()->isVisible())
        owner = f->parentWidget()->window()->frameGeometry();
    else if (const QScreen* screen = f->screen())
        owner = screen->availableGeometry();
    // With no owner area to centre in, the window stays where it is.
    if (owner.isEmpty()) return;
    // An owner at x 100 and 1000 wide with a window 400 wide gives 100 + (1000 - 400) / 2 = 400.
    QPoint topLeft(owner.x() + (owner.width() - f->width()) / 2,
                   owner.y() + (owner.height() - f->height()) / 2);
    // A window of its own stays whole on its screen.
    if (f->isWindow())
        if (const QScreen* screen = f->screen()) {
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow. A window larger than the screen thus lands at the left or
            // top edge, with its title bar in reach.
            const QRect avail = screen->availableGeometry();
            topLeft.setX(
                std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - f->width())));
            topLeft.setY(
                std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() - f->height())));
        }
    f->move(topLeft);
}

namespace {

// Escape that no control of the window used (a grid drops its edit with it) presses the Cancel button.
class EscapeCancels : public QObject {
public:
    EscapeCancels(QWidget* form, QAbstractButton* cancel) : QObject(form), form_(form), cancel_(cancel) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Key presses reach the form itself only after the focused child ignored them, so the
        // filter watches the form alone.
        if (watched == form_ && e->type() == QEvent::KeyPress && cancel_) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                cancel_->click();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* form_;
    // Turns null when the button is destroyed before the form, and Escape is then passed on.
    QPointer<QAbstractButton> cancel_;
};

} // namespace

void CancelOnEscape(QWidget* form, QAbstractButton* cancel) {
    // The form is the filter's parent and deletes it.
    form->installEventFilter(new EscapeCancels(form, cancel));
}

// -1 puts the window on top and any other value takes it down. The result is 0 for an MDI child,
// which cannot be top-most by itself, and otherwise 1.
int SetTopMost(QWidget* form, int onTop) {
    QWidget* f = FrameOf(form);
    if (!f->isWindow()) return 0;
    const bool want = onTop == -1;
    // Flags are re-applied only on a real change, since that hides and shows the window again.
    if (f->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != want)
        SetFlagsKeepingPlace(f, f->windowFlags().setFlag(Qt::WindowStaysOnTopHint, want));
    return 1;
}

QWidget* StayOnTopWindow() {
    const auto staysOnTop = [](const QWidget* w) {
        return w && w->isWindow() && w->isVisible() && !w->isMinimized() &&
               w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    // The active window takes precedence when several stay on top.
    if (QWidget* active = QApplication::activeWindow(); staysOnTop(active)) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (staysOnTop(w)) return w;
    return nullptr;
}

void KeepAboveOwner(QWidget* window, QWidget* owner) {
    if (!window || !owner || window == owner) return;
    Qt::WindowFlags flags = window->windowFlags();
    // Without the Window flag, setParent would embed the widget inside the owner instead of
    // leaving it a window.
    if (!(flags & Qt::Window)) flags |= Qt::Window;
    // A window under a top-most owner must be top-most too, or it could open behind it.
    if (owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) flags |= Qt::WindowStaysOnTopHint;
    // setParent hides the window, so it is skipped when parent and flags already fit; after a
    // change the caller has to show it.
    if (window->parentWidget() != owner->window() || window->windowFlags() != flags)
        window->setParent(owner->window(), flags);
}

bool ShowHelp(const QString& helpFile, QWidget*, int) {
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) return false;
    return os::OpenWithDesktop(helpFile);
}

void ShowTitleBar(QWidget* form, bool show) {
    QWidget* f = FrameOf(form);
    if (show) {
        // The caption travels in the Tag property, where hiding put it, so other code must not
        // overwrite Tag in between.
        const QString caption = form->property("Tag").toString();
        form->setWindowTitle(caption);
        if (f != form) f->setWindowTitle(caption);
        const QVariant saved = form->property(kSavedFlags);
        if (!saved.isValid()) return;
        auto flags = Qt::WindowFlags::fromInt(saved.toInt());
        // Without a caption there is no title bar to bring back.
        if (caption.isEmpty()) flags |= Qt::FramelessWindowHint;
        SetFlagsKeepingPlace(f, flags);
        // Clearing the property lets the next hide save the flags afresh.
        form->setProperty(kSavedFlags, QVariant());
        return;
    }
    // A second hide would otherwise store the empty title and the frameless flags as the ones to
    // restore.
    if (form->property(kSavedFlags).isValid()) return; // hidden already
    form->setProperty("Tag", form->windowTitle());
    form->setProperty(kSavedFlags, static_cast<int>(f->windowFlags().toInt()));
    form->setWindowTitle(QString());
    if (f != form) f->setWindowTitle(QString());
    SetFlagsKeepingPlace(f, f->windowFlags() | Qt::FramelessWindowHint);
}

bool IsFormLoaded(const QString& formName) {
    // allWidgets needs a QApplication; under a plain core application no form can be loaded.
    if (formName.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QWidget* w : widgets)
        if (w->objectName() == formName) return true;
    return false;
}

int NextToolID(const QList<int>& toolIds) {
    if (toolIds.isEmpty()) return 1;
    // One above the highest, so 3, 7 and 5 give 8; gaps are not reused.
    return *std::max_element(toolIds.begin(), toolIds.end()) + 1;
}
