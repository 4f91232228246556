#pragma once
// The preview window that dpEndDoc(doc, 4) opens: the document's pages one at a time, paged through and
// zoomed, with Print (the printer dialog), E-mail (PreviewMail.h) and Close.

#include "platform/print/PrintDocument.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;

namespace print {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Zoom choices besides a factor of the paper's real size.
    static constexpr double kWholePage = -1;
    static constexpr double kPageWidth = -2;

    explicit PreviewWindow(std::shared_ptr<const PrintDocument> doc, QWidget* parent = nullptr);

    const PrintDocument& Document() const { return *doc_; }
    int CurrentPage() const { return page_; } // from 0
    QString PageText() const;                 // "Page 2 of 5"
    double Zoom() const { return zoom_; }
    // The page as shown, at the current zoom.
    QPixmap ShownPage() const;

public slots:
    void ShowPage(int index);
    void FirstPage() { ShowPage(0); }
    void PreviousPage() { ShowPage(page_ - 1); }
    void NextPage() { ShowPage(page_ + 1); }
    void LastPage() { ShowPage(doc_->PageCount() - 1); }
    void SetZoom(double zoom);
    void Print();
    void Email();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar(QToolBar* bar);
    double ScreenDpi() const; // dots per inch at which the current page is drawn
    void Refresh();

    std::shared_ptr<const PrintDocument> doc_;
    int page_ = 0;
    double zoom_ = kWholePage;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
};

// Opens a preview window of its own for the document; it deletes itself when closed.
PreviewWindow* ShowPreview(std::shared_ptr<const PrintDocument> doc);

} // namespace print
