#pragma once
// The run's PDF writer on a thread of its own: the run hands over its cells, rules, fonts and pages as it
// lays them out and goes on with the next rows while the writer sets them, in the order handed over. What the
// writer says meanwhile (a picture it refuses) is held and said on the run's thread when it next hands steps
// over or takes the writer back, each message once: the template's picture is placed on every page, and the
// writer refuses it on every page.

#include "pdf/korPDF.h"
#include "platform/os/Worker.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <unordered_set>

class PdfPipe {
public:
    // Where no thread can be had, each step is set at once on the caller's thread.
    explicit PdfPipe(std::unique_ptr<korPDF> writer);
    // What was handed over and not yet set is dropped with the writer.
    ~PdfPipe();
    PdfPipe(const PdfPipe&) = delete;
    PdfPipe& operator=(const PdfPipe&) = delete;

    // A cell at (x, top), its text aligned in it as `align` (the writer's alignment: 1 left, 2 right).
    // Answers whether the text is all in the standard fonts' characters (pdf::FitsWinAnsi).
    bool Cell(QStringView text, double x, double top, double width, double height, int align);
    // A left-aligned cell whose text is centred on `centre`, then moved by `shift`, in the writer's font at
    // that point. Answers as Cell.
    bool CentredCell(QStringView text, double centre, double shift, double top, double width, double height);
    void Line(double x1, double y1, double x2, double y2);
    void Font(const QString& name, int size, int style);
    void Image(const QString& path, double x, double top, double width, double height);
    // Ends the page and starts the next.
    void NextPage();
    // The last page is done: the writer writes the document's end and has it on the disk (PDFCloseDoc),
    // beside the caller's last work; the file goes in place when the caller ends the document.
    void Close();
    // Waits until the writer has set everything handed over, and says the messages it held.
    void Wait();
    // The writer, once waited for, for the caller's thread to use directly. What failed on the thread (an
    // exception out of the writer) is thrown here, or when steps are next handed over; the writer then
    // sets no more.
    korPDF& Writer();

private:
    enum class Kind : quint8 { Cell, CentredCell, Line, Font, Image, NextPage, Close };
    // The steps are handed over as bytes, one after the other, as small as they can be: the thread that sets
    // them reads what the run's thread wrote, most likely on another core. A step is a head byte (Head),
    // its numbers, then its text if it has one: the count of its characters, then the characters, in the
    // standard fonts' bytes where a cell's text is all in them, in UTF-16 otherwise.
    struct Batch {
        // Used up to `used`, the rest (to `room`) room for the next steps; left unset until written, so that
        // a batch costs only the pages its steps fill.
        std::unique_ptr<char[]> bytes;
        size_t room = 0;
        size_t used = 0;
        size_t steps = 0;
    };
    struct Held {
        QString text, topic;
        bool critical = true;
    };

    // Where `n` more bytes go.
    char* Room(size_t n);
    // The step that ends at `end` is written.
    void Added(char* end);
    char* PutText(char* at, QStringView text);
    bool AddCell(Kind kind, int align, std::initializer_list<double> at, double width, double height,
                 QStringView text);
    void AddPlain(Kind kind, std::initializer_list<double> numbers, QStringView text = {}, qint32 size = 0,
                  qint32 style = 0);
    void HandOver();
    struct Reader;
    void SetNext(Reader& r, double& width, double& height);
    void SetAll(const Batch& batch);
    void Hold(const QString& text, const QString& topic, bool critical);
    void SayHeld();

    std::unique_ptr<korPDF> writer_;
    Batch filling_; // steps not yet handed over
    // The size of the last cell of filling_ that gave one; each cell gives its size where it differs (every
    // batch's first cell gives it). Only the run's thread uses them.
    bool sized_ = false;
    double width_ = 0, height_ = 0;
    std::mutex heldMutex_;
    QList<Held> held_;                 // guarded by heldMutex_: the writer's thread adds to it
    std::unordered_set<QString> said_; // the messages said, as topic and text; only the run's thread reads it
    // Sets the batches handed over, in order, and keeps them for the next steps once set. Last, so that it
    // stops before the writer goes.
    os::Worker<Batch> worker_;
};
