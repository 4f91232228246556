/*
 * Turns the dp calls, which name a document by a small integer, into method calls on the
 * PrintDocument behind it. dpStartDoc puts a new document into a map under a free handle, the
 * drawing and setting calls look it up there through WithDoc, and dpEndDoc takes it out and passes
 * it to the installed handler or to the preview window. The map, the handler and the last handle
 * given are kept for the whole process, so documents can be open side by side, each with its own
 * state.
 */
#include "platform/print/PrintEngine.h"

#include "platform/print/PreviewWindow.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <map>

namespace {

constexpr int kMaxHandle = 32767; // handles are 16-bit

std::map<int, std::shared_ptr<print::PrintDocument>>& Documents() {
    static std::map<int, std::shared_ptr<print::PrintDocument>> documents;
    return documents;
}

print::EndDocHandler& Handler() {
    static print::EndDocHandler handler;
    return handler;
}

int NextHandle() {
    // Kept between calls, so a freed handle is not given again until the numbers have gone round,
    // and a stale one is likelier to meet -1 than another document.
    static int last = 0;
    auto& docs = Documents();
    for (int tries = 0; tries < kMaxHandle; ++tries) {
        // Steps through 1 to 32767 and never gives 0: after 5 comes 6, and 32767 % 32767 + 1 is 1
        // again.
        last = last % kMaxHandle + 1;
        if (!docs.count(last)) return last;
    }
    return -2;
}

// Runs f on the document behind doc; -1 when there is none.
template <typename F> int WithDoc(int doc, F&& f) {
    print::PrintDocument* d = print::OpenDocument(doc);
    if (!d) return -1;
    return f(*d);
}

} // namespace

int dpStartDoc(int owner, const QString& title, const QString& output, int mode, int paper, int landscape,
               int flags, int options) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    if (paper != print::kPaperA4) return -1;
    const int handle = NextHandle();
    if (handle <= 0) return handle;
    print::StartOptions start{owner, title, output, mode, paper, landscape != 0, flags, options};
    Documents()[handle] = std::make_shared<print::PrintDocument>(start);
    return handle;
}

int dpSetEMailOptions(int doc, const QString& to, const QString& cc, const QString& bcc, const QString& from,
                      const QString& subject, const QString& body, int flag1, int flag2) {
    return WithDoc(doc, [&](print::PrintDocument& d) {
        d.SetMailOptions({to, cc, bcc, from, subject, body, flag1, flag2});
        return 0;
    });
}

int dpAddGraphic(int doc, const QString& path) {
    return WithDoc(doc, [&](print::PrintDocument& d) { return d.AddPicture(path); });
}

int dpDrawGraphic(int doc, int id, double x1, double y1, double x2, double y2) {
    // -1 stands both for a handle with no document and for an id that names no picture.
    return WithDoc(doc, [&](print::PrintDocument& d) { return d.DrawPicture(id, x1, y1, x2, y2) ? 0 : -1; });
}

int dpFont(int doc, int style, double size, int fourth, const QString& name) {
    return WithDoc(doc, [&](print::PrintDocument& d) {
        d.SetFont({name, size, style, fourth});
        return 0;
    });
}

int dpText(int doc, double x, double y, int align, const QString& text) {
    return WithDoc(doc, [&](print::PrintDocument& d) {
        d.AddText(x, y, align, text);
        return 0;
    });
}

int dpLine(int doc, double x1, double y1, double x2, double y2, double width, int last) {
    return WithDoc(doc, [&](print::PrintDocument& d) {
        d.AddLine(x1, y1, x2, y2, width, last);
        return 0;
    });
}

int dpWrapText(int doc, double x1, double y, double x2, double bottom, double pitch, const QString& text) {
    return WithDoc(doc,
                   [&](print::PrintDocument& d) { return d.AddWrappedText(x1, y, x2, bottom, pitch, text); });
}

int dpWrapCount(int doc) {
    return WithDoc(doc, [&](print::PrintDocument& d) { return d.LastWrapCount(); });
}

int dpNewPage(int doc, int paper, int landscape, int option) {
    return WithDoc(doc, [&](print::PrintDocument& d) {
        // Unlike dpStartDoc, this refuses no paper code but passes it on to the page.
        d.NewPage(paper, landscape != 0, option);
        return 0;
    });
}

int dpSetAttachExt(int doc, const QString& ext) {
    return WithDoc(doc, [&](print::PrintDocument& d) {
        d.SetAttachExt(ext);
        return 0;
    });
}

int dpEndDoc(int doc, int mode) {
    auto& docs = Documents();
    auto it = docs.find(doc);
    if (it == docs.end()) return -1;
    // The document is taken out of the map before anything receives it, so its handle is already
    // free while the handler runs, and a second dpEndDoc on it returns -1.
    std::shared_ptr<print::PrintDocument> d = std::move(it->second);
    docs.erase(it);
    // An installed handler gets every document whatever its mode; without one, a document that is
    // not previewed is released on return.
    if (Handler()) {
        Handler()(std::move(d), mode);
    } else if (mode == print::kEndDocPreview && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        print::ShowPreview(std::move(d));
    }
    return 0;
}

namespace print {

// The map keeps ownership: the pointer is borrowed and must not be used after dpEndDoc on this
// handle.
PrintDocument* OpenDocument(int handle) {
    auto& docs = Documents();
    auto it = docs.find(handle);
    return it == docs.end() ? nullptr : it->second.get();
}

EndDocHandler SetEndDocHandler(EndDocHandler handler) {
    EndDocHandler before = std::move(Handler());
    Handler() = std::move(handler);
    return before;
}

} // namespace print
