#include "report/PdfPipe.h"

#include "pdf/PdfShell.h"

#include <utility>

namespace {
// Steps are handed over this many at a time, a dozen pages or so: each handing over wakes the thread, which
// costs the run more than the thread's work on a page of rules and cells saves it.
constexpr size_t kBatch = 4096;
} // namespace

PdfPipe::PdfPipe(std::unique_ptr<korPDF> writer)
    : writer_(std::move(writer)), worker_([this](Batch& batch) { SetAll(batch); }) {
    filling_.steps.reserve(kBatch);
}

// What was handed over and not yet set is dropped.
PdfPipe::~PdfPipe() {
    worker_.Stop();
}

void PdfPipe::Cell(const QString& text, bool winAnsi, double x, double top, double width, double height,
                   int align) {
    Add({Kind::Cell, align, winAnsi, x, top, width, height}, text);
}

void PdfPipe::CentredCell(const QString& text, bool winAnsi, double centre, double shift, double top,
                          double width, double height) {
    Add({Kind::CentredCell, 0, winAnsi, centre, top, width, height, shift}, text);
}

void PdfPipe::Line(double x1, double y1, double x2, double y2) {
    Add({Kind::Line, 0, 0, x1, y1, x2, y2});
}

void PdfPipe::Font(const QString& name, int size, int style) {
    Add({Kind::Font, size, style}, name);
}

void PdfPipe::Image(const QString& path, double x, double top, double width, double height) {
    Add({Kind::Image, 0, 0, x, top, width, height}, path);
}

void PdfPipe::NextPage() {
    Add({Kind::NextPage});
}

void PdfPipe::Close() {
    Add({Kind::Close});
    HandOver();
}

void PdfPipe::Wait() {
    HandOver();
    worker_.Settle();
    SayHeld();
}

korPDF& PdfPipe::Writer() {
    Wait();
    worker_.Check();
    return *writer_;
}

void PdfPipe::Add(Step step, QStringView text) {
    step.from = qsizetype(filling_.chars.size());
    step.size = text.size();
    filling_.chars.insert(filling_.chars.end(), text.utf16(), text.utf16() + text.size());
    filling_.steps.push_back(step);
    // Where no thread can be had, each step is set at once.
    if (worker_.Threaded() && filling_.steps.size() < kBatch) return;
    HandOver();
    SayHeld();
    worker_.Check();
}

void PdfPipe::HandOver() {
    if (filling_.steps.empty()) return;
    Batch next = worker_.Spare();
    next.steps.clear();
    next.chars.clear();
    next.steps.reserve(kBatch);
    worker_.HandOver(std::exchange(filling_, std::move(next)));
}

// The step's text. A cell's text in the standard fonts' characters is only read while it is set, and is lent
// in place; any other text the writer may keep (a font's name, a picture's path, a line it has shaped), so it
// is given a copy of its own.
QString PdfPipe::TextOf(const Batch& batch, const Step& step) {
    const QStringView text(batch.chars.data() + step.from, step.size);
    const bool cell = step.kind == Kind::Cell || step.kind == Kind::CentredCell;
    if (cell && step.style)
        return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), text.size());
    return text.toString();
}

void PdfPipe::Set(const Batch& batch, const Step& s) {
    const QString text = TextOf(batch, s);
    korPDF& w = *writer_;
    switch (s.kind) {
    case Kind::Cell:
        w.PDFSetAlignement(s.whole);
        w.PDFCell(text, s.a, s.b, s.c, s.d);
        break;
    case Kind::CentredCell: {
        const double width = w.PDFGetStringWidth(text, QString(), w.CurrentFontPoints()) / w.PDFScaleFactor();
        w.PDFSetAlignement(1);
        w.PDFCell(text, s.a - width / 2 + s.e, s.b, s.c, s.d);
        break;
    }
    case Kind::Line:
        w.PDFDrawLine(s.a, s.b, s.c, s.d);
        break;
    case Kind::Font:
        w.PDFSetFont(text, s.whole, s.style);
        break;
    case Kind::Image:
        w.PDFImage(text, s.a, s.b, s.c, s.d);
        break;
    case Kind::NextPage:
        w.PDFEndPage();
        w.PDFNewPage();
        break;
    case Kind::Close:
        w.PDFCloseDoc();
        break;
    }
}

// What fails here fails the run, on its own thread (the worker passes it on); the writer's state is then
// unknown, so it sets nothing more.
void PdfPipe::SetAll(const Batch& batch) {
    // The writer's messages wait for the run's thread, which alone shows windows: held while the batch is
    // set, on whichever thread sets it.
    struct Keeping {
        pdf::MessageKeeper before;
        ~Keeping() { pdf::KeepMessagesOnThisThread(std::move(before)); }
    } keeping{pdf::KeepMessagesOnThisThread(
        [this](const QString& text, const QString& topic, bool critical) { Hold(text, topic, critical); })};
    for (const Step& step : batch.steps)
        Set(batch, step);
}

void PdfPipe::Hold(const QString& text, const QString& topic, bool critical) {
    const std::lock_guard hold(heldMutex_);
    held_.append({text, topic, critical});
}

void PdfPipe::SayHeld() {
    QList<Held> held;
    {
        const std::lock_guard hold(heldMutex_);
        if (held_.isEmpty()) return;
        held.swap(held_);
    }
    for (const Held& m : held) {
        const QString key = m.topic + u'\n' + m.text;
        if (said_.contains(key)) continue;
        said_.insert(key);
        pdf::ShowMessage(m.text, m.topic, m.critical);
    }
}
