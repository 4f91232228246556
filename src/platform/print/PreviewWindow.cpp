/*
 * Shows one page of a document at a time as a pixmap in a label inside a scroll area. The page and
 * the zoom are the whole state: ShowPage and SetZoom change them and call Refresh, which draws the
 * page again and brings the label and the buttons into line. In the fitting zooms a resize of the
 * viewport also leads to Refresh, by way of eventFilter. The document is shared and never changed
 * here, and it must have at least one page. Printing and mailing work from the document, not from
 * the picture shown.
 */
#include "platform/print/PreviewWindow.h"

#include "platform/print/PageRenderer.h"
#include "platform/print/PreviewMail.h"
#include "platform/ui/StandardIcons.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace print {

namespace {

constexpr int kPageMargin = 16; // pixels of grey around the page

struct ZoomChoice {
    const char* text;
    double zoom;
};
// The zoom travels as the box item's data. Values above 0 are factors of the real size; the two
// negative constants ask ScreenDpi to fit the page to the window.
constexpr ZoomChoice kZoomChoices[] = {
    {"Whole page", PreviewWindow::kWholePage},
    {"Page width", PreviewWindow::kPageWidth},
    {"50%", 0.5},
    {"75%", 0.75},
    {"100%", 1.0},
    {"150%", 1.5},
    {"200%", 2.0},
};

} // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<const PrintDocument> doc, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)) {
    setWindowTitle(doc_->Title().isEmpty() ? QString("Preview") : doc_->Title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    // Makes the label, the zoom box and the actions that Refresh uses, so it has to run before the
    // first Refresh.
    BuildToolBar(bar);
    layout->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignCenter);
    pageView_ = new QLabel;
    pageView_->setFrameShape(QFrame::Box);
    pageView_->setLineWidth(1);
    scroll_->setWidget(pageView_);
    // The label keeps the size Refresh gives it instead of being stretched to the viewport.
    scroll_->setWidgetResizable(false);
    layout->addWidget(scroll_, 1);
    // The viewport is watched rather than the window, because its size is the room ScreenDpi
    // measures.
    scroll_->viewport()->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        resize(free.width() * 3 / 4, free.height() * 9 / 10);
    } else {
        resize(900, 1000);
    }
    Refresh();
}

void PreviewWindow::BuildToolBar(QToolBar* bar) {
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    first_ = bar->addAction(ui::StandardIcon(QStyle::SP_MediaSkipBackward), "First", this,
                            &PreviewWindow::FirstPage);
    first_->setShortcut(Qt::CTRL | Qt::Key_Home);
    previous_ = bar->addAction(ui::StandardIcon(QStyle::SP_MediaSeekBackward), "Previous", this,
                               &PreviewWindow::PreviousPage);
    previous_->setShortcut(Qt::Key_PageUp);
    next_ =
        bar->addAction(ui::StandardIcon(QStyle::SP_MediaSeekForward), "Next", this, &PreviewWindow::NextPage);
    next_->setShortcut(Qt::Key_PageDown);
    last_ =
        bar->addAction(ui::StandardIcon(QStyle::SP_MediaSkipForward), "Last", this, &PreviewWindow::LastPage);
    last_->setShortcut(Qt::CTRL | Qt::Key_End);
    pageLabel_ = new QLabel(bar);
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(pageLabel_);
    bar->addSeparator();

    zoomBox_ = new QComboBox(bar);
    for (const ZoomChoice& c : kZoomChoices)
        zoomBox_->addItem(c.text, c.zoom);
    // activated comes only from a choice by the user, so the setCurrentIndex in SetZoom does not
    // call back into SetZoom.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toDouble()); });
    bar->addWidget(zoomBox_);
    bar->addSeparator();

    QAction* print = bar->addAction("Print", this, &PreviewWindow::Print);
    print->setShortcut(QKeySequence::Print);
    bar->addAction("E-mail", this, &PreviewWindow::Email);
    QAction* close = bar->addAction("Close", this, &QWidget::close);
    close->setShortcut(Qt::Key_Escape);
}

QString PreviewWindow::PageText() const {
    return QString("Page %1 of %2").arg(page_ + 1).arg(doc_->PageCount());
}

// The size is in device pixels: on a screen with ratio 2 the pixmap is twice as wide as it
// appears.
QPixmap PreviewWindow::ShownPage() const {
    return pageView_->pixmap();
}

void PreviewWindow::ShowPage(int index) {
    // Clamping lets the callers step past either end: of 5 pages, index 5 becomes 4 and -1 becomes
    // 0. If that is the page already shown, nothing is redrawn and the scroll position stays.
    const int bounded = qBound(0, index, doc_->PageCount() - 1);
    if (bounded == page_ && !pageView_->pixmap().isNull()) return;
    page_ = bounded;
    Refresh();
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::SetZoom(double zoom) {
    zoom_ = zoom;
    for (int i = 0; i < zoomBox_->count(); ++i)
        if (zoomBox_->itemData(i).toDouble() == zoom) zoomBox_->setCurrentIndex(i);
    Refresh();
}

// A factor is applied to the screen's resolution: 0.5 at 96 dpi gives 48. A fitting zoom divides
// the room by the paper's size in inches: for 800 by 1000 pixels and paper of 21 by 29.7 cm, the
// width allows 96.8 dpi and the height 85.5, so "Page width" takes 96.8 and "Whole page" the
// smaller 85.5.
double PreviewWindow::ScreenDpi() const {
    const double screenDpi = logicalDpiX();
    if (zoom_ > 0) return screenDpi * zoom_;
    const PrintPage& page = doc_->Pages()[page_];
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    const double byWidth = room.width() / (page.WidthCm() / 2.54);
    const double byHeight = room.height() / (page.HeightCm() / 2.54);
    const double fit = zoom_ == kPageWidth ? byWidth : qMin(byWidth, byHeight);
    // In a very small window the room less its margins can be zero or negative; the floor keeps
    // the image a real size.
    return qMax(fit, 10.0);
}

void PreviewWindow::Refresh() {
    // In the fitting zooms the room must not change with the page shown, so their scroll bars stay put.
    scroll_->setHorizontalScrollBarPolicy(zoom_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A bar that came and went would resize the viewport, and eventFilter would call Refresh
    // again. "Page width" keeps the vertical bar because the page may be taller than the window.
    scroll_->setVerticalScrollBarPolicy(zoom_ > 0             ? Qt::ScrollBarAsNeeded
                                        : zoom_ == kWholePage ? Qt::ScrollBarAlwaysOff
                                                              : Qt::ScrollBarAlwaysOn);
    const double ratio = devicePixelRatioF();
    // Drawn with the screen's real pixels and then marked with the ratio, so the page looks sharp
    // but keeps its size: at 96 dpi and ratio 2 it is drawn at 192 dpi and shown as large as at
    // 96.
    QPixmap pixmap = QPixmap::fromImage(RenderPageImage(*doc_, page_, ScreenDpi() * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pageView_->setPixmap(pixmap);
    // The scroll area does not size the label, so this must follow each new pixmap; the hint
    // includes the frame.
    pageView_->resize(pageView_->sizeHint());
    pageLabel_->setText(PageText());
    // With a single page both are true and all four buttons are off.
    const bool atFirst = page_ == 0, atLast = page_ == doc_->PageCount() - 1;
    first_->setEnabled(!atFirst);
    previous_->setEnabled(!atFirst);
    next_->setEnabled(!atLast);
    last_->setEnabled(!atLast);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms follow the room the page has.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0) Refresh();
    return QWidget::eventFilter(watched, event);
}

void PreviewWindow::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog is made, so that it opens with the document's paper and orientation.
    SetUpPrinter(printer, *doc_);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, doc_->PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted) return;
    // Both are 0 when the user asks for all pages, which PrintPages takes as the whole document.
    int from = printer.fromPage(), to = printer.toPage();
    // page_ counts from 0 and PrintPages from 1.
    if (printer.printRange() == QPrinter::CurrentPage) from = to = page_ + 1;
    if (!PrintPages(printer, *doc_, from, to))
        ui::MsgBox("The document could not be printed.", ui::vbOKOnly | ui::vbExclamation);
}

void PreviewWindow::Email() {
    // The result is not needed here, since MailDocument tells the user itself when no mail program
    // took the document.
    MailDocument(*doc_);
}

PreviewWindow* ShowPreview(std::shared_ptr<const PrintDocument> doc) {
    auto* window = new PreviewWindow(std::move(doc));
    // The window frees itself on closing, so the returned pointer is good only until then; its
    // share of the document goes with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace print
