#include "report/PdfPipe.h"

#include "pdf/PdfFormat.h"
#include "pdf/PdfShell.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {
// Steps are handed over this many at a time, a dozen pages or so: each handing over wakes the thread, which
// costs the run more than the thread's work on a page of rules and cells saves it.
constexpr size_t kBatch = 4096;
// A batch's first room, enough for most batches of a report's steps.
constexpr size_t kFirstRoom = kBatch * 48;

// The head byte: the kind in the low bits, then whether a cell's width and height follow, whether its text is
// in UTF-16, and its alignment (kAlignFollows: the alignment follows as a whole number).
constexpr unsigned kKindBits = 0x07;
constexpr unsigned kSized = 0x08;
constexpr unsigned kWide = 0x10;
constexpr unsigned kAlignShift = 5;
constexpr int kAlignFollows = 7;

template <class T> char* Put(char* at, T value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

// The most bytes a text takes: its count and two bytes a character.
size_t TextRoom(QStringView text) {
    return sizeof(quint32) + 2 * size_t(text.size());
}

bool SameBits(double a, double b) {
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

} // namespace

PdfPipe::PdfPipe(std::unique_ptr<korPDF> writer)
    : writer_(std::move(writer)), worker_([this](Batch& batch) { SetAll(batch); }) {}

// What was handed over and not yet set is dropped.
PdfPipe::~PdfPipe() {
    worker_.Stop();
}

bool PdfPipe::Cell(QStringView text, double x, double top, double width, double height, int align) {
    return AddCell(Kind::Cell, align, {x, top}, width, height, text);
}

bool PdfPipe::CentredCell(QStringView text, double centre, double shift, double top, double width,
                          double height) {
    return AddCell(Kind::CentredCell, 0, {centre, shift, top}, width, height, text);
}

void PdfPipe::Line(double x1, double y1, double x2, double y2) {
    AddPlain(Kind::Line, {x1, y1, x2, y2});
}

void PdfPipe::Font(const QString& name, int size, int style) {
    AddPlain(Kind::Font, {}, name, size, style);
}

void PdfPipe::Image(const QString& path, double x, double top, double width, double height) {
    AddPlain(Kind::Image, {x, top, width, height}, path);
}

void PdfPipe::NextPage() {
    AddPlain(Kind::NextPage, {});
}

void PdfPipe::Close() {
    AddPlain(Kind::Close, {});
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

char* PdfPipe::Room(size_t n) {
    Batch& b = filling_;
    if (b.used + n > b.room) {
        const size_t room = std::max({kFirstRoom, b.room * 2, b.used + n});
        std::unique_ptr<char[]> bytes(new char[room]);
        if (b.used > 0) std::memcpy(bytes.get(), b.bytes.get(), b.used);
        b.bytes = std::move(bytes);
        b.room = room;
    }
    return b.bytes.get() + b.used;
}

void PdfPipe::Added(char* end) {
    filling_.used = size_t(end - filling_.bytes.get());
    ++filling_.steps;
    // Where no thread can be had, each step is set at once.
    if (worker_.Threaded() && filling_.steps < kBatch) return;
    HandOver();
    SayHeld();
    worker_.Check();
}

// Texts other than a cell's (a font's name, a picture's path) in UTF-16.
char* PdfPipe::PutText(char* at, QStringView text) {
    at = Put(at, quint32(text.size()));
    std::memcpy(at, text.utf16(), 2 * size_t(text.size()));
    return at + 2 * text.size();
}

bool PdfPipe::AddCell(Kind kind, int align, std::initializer_list<double> at, double width, double height,
                      QStringView text) {
    const bool sized = !sized_ || !SameBits(width, width_) || !SameBits(height, height_);
    const bool alignFollows = align < 0 || align >= kAlignFollows;
    char* head = Room(1 + sizeof(qint32) + sizeof(double) * (at.size() + 2) + TextRoom(text));
    char* p = head + 1;
    if (alignFollows) p = Put(p, qint32(align));
    for (double d : at)
        p = Put(p, d);
    if (sized) {
        p = Put(Put(p, width), height);
        sized_ = true;
        width_ = width;
        height_ = height;
    }
    p = Put(p, quint32(text.size()));
    const bool winAnsi = pdf::ToWinAnsiIfFits(text, p);
    if (winAnsi) {
        p += text.size();
    } else {
        std::memcpy(p, text.utf16(), 2 * size_t(text.size()));
        p += 2 * text.size();
    }
    *head = char(unsigned(kind) | (sized ? kSized : 0) | (winAnsi ? 0 : kWide) |
                 unsigned(alignFollows ? kAlignFollows : align) << kAlignShift);
    Added(p);
    return winAnsi;
}

void PdfPipe::AddPlain(Kind kind, std::initializer_list<double> numbers, QStringView text, qint32 size,
                       qint32 style) {
    const bool font = kind == Kind::Font, image = kind == Kind::Image;
    char* head = Room(1 + 2 * sizeof(qint32) + sizeof(double) * numbers.size() + TextRoom(text));
    *head = char(kind);
    char* p = head + 1;
    if (font) p = Put(Put(p, size), style);
    for (double d : numbers)
        p = Put(p, d);
    if (font || image) p = PutText(p, text);
    Added(p);
}

void PdfPipe::HandOver() {
    if (filling_.steps == 0) return;
    // A spare's room is kept; the first step written makes room where there is none.
    Batch next = worker_.Spare();
    next.used = 0;
    next.steps = 0;
    worker_.HandOver(std::exchange(filling_, std::move(next)));
    sized_ = false;
}

// Reads a batch's steps in the order they were written.
struct PdfPipe::Reader {
    const char* at;

    template <class T> T Get() {
        T value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    QString Wide() {
        const quint32 n = Get<quint32>();
        QString text(qsizetype(n), Qt::Uninitialized);
        std::memcpy(text.data(), at, 2 * size_t(n));
        at += 2 * size_t(n);
        return text;
    }
    QByteArrayView Bytes() {
        const quint32 n = Get<quint32>();
        const QByteArrayView text(at, qsizetype(n));
        at += n;
        return text;
    }
};

// `width` and `height`: the size the batch's cells last gave.
void PdfPipe::SetNext(Reader& r, double& width, double& height) {
    const unsigned head = quint8(*r.at++);
    korPDF& w = *writer_;
    switch (Kind(head & kKindBits)) {
    case Kind::Cell:
    case Kind::CentredCell: {
        const bool centred = Kind(head & kKindBits) == Kind::CentredCell;
        const int alignField = int(head >> kAlignShift);
        const int align = alignField == kAlignFollows ? r.Get<qint32>() : alignField;
        // A cell: x, top; a centred one: its centre, shift and top.
        double x = r.Get<double>();
        const double shift = centred ? r.Get<double>() : 0;
        const double top = r.Get<double>();
        if (head & kSized) {
            width = r.Get<double>();
            height = r.Get<double>();
        }
        // A text in the standard fonts' bytes is set as it lies in the batch; a text in other characters is
        // given a copy of its own, as the writer may keep a line it has shaped.
        const bool wide = head & kWide;
        const QString unicode = wide ? r.Wide() : QString();
        const QByteArrayView ansi = wide ? QByteArrayView() : r.Bytes();
        if (centred) {
            const int points = w.CurrentFontPoints();
            const double textWidth = (wide ? w.PDFGetStringWidth(unicode, QString(), points)
                                           : w.PDFGetWinAnsiWidth(ansi, points)) /
                                     w.PDFScaleFactor();
            x = x - textWidth / 2 + shift;
            w.PDFSetAlignement(1);
        } else {
            w.PDFSetAlignement(align);
        }
        if (wide)
            w.PDFCell(unicode, x, top, width, height);
        else
            w.PDFCellWinAnsi(ansi, x, top, width, height);
        break;
    }
    case Kind::Line: {
        const double x1 = r.Get<double>(), y1 = r.Get<double>(), x2 = r.Get<double>(), y2 = r.Get<double>();
        w.PDFDrawLine(x1, y1, x2, y2);
        break;
    }
    case Kind::Font: {
        const qint32 size = r.Get<qint32>(), style = r.Get<qint32>();
        w.PDFSetFont(r.Wide(), size, style);
        break;
    }
    case Kind::Image: {
        const double x = r.Get<double>(), top = r.Get<double>(), width = r.Get<double>(),
                     height = r.Get<double>();
        w.PDFImage(r.Wide(), x, top, width, height);
        break;
    }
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
    Reader r{batch.bytes.get()};
    double width = 0, height = 0;
    for (size_t i = 0; i < batch.steps; ++i)
        SetNext(r, width, height);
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
