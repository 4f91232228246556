#pragma once
// The run's PDF writer on a thread of its own: the run hands over its cells, rules, fonts and pages as it
// lays them out and goes on with the next rows while the writer sets them, in the order handed over. What the
// writer says meanwhile (a picture it refuses) is held and said on the run's thread when it next hands steps
// over or takes the writer back, each message once: the template's picture is placed on every page, and the
// writer refuses it on every page.

#include "pdf/korPDF.h"
#include "platform/os/Worker.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class PdfPipe {
public:
    // Where no thread can be had, each step is set at once on the caller's thread.
    explicit PdfPipe(std::unique_ptr<korPDF> writer);
    // What was handed over and not yet set is dropped with the writer.
    ~PdfPipe();
    PdfPipe(const PdfPipe&) = delete;
    PdfPipe& operator=(const PdfPipe&) = delete;

    // A cell at (x, top), its text aligned in it as `align` (the writer's alignment: 1 left, 2 right).
    // `winAnsi`: the text is all in the standard fonts' characters (pdf::FitsWinAnsi), as the caller found.
    void Cell(const QString& text, bool winAnsi, double x, double top, double width, double height,
              int align);
    // A left-aligned cell whose text is centred on `centre`, then moved by `shift`, in the writer's font at
    // that point.
    void CentredCell(const QString& text, bool winAnsi, double centre, double shift, double top, double width,
                     double height);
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
    struct Step {
        Kind kind;
        int whole = 0; // Cell: alignment; Font: size
        int style = 0; // Font: style; a cell: its text is all in the standard fonts' characters
        double a = 0, b = 0, c = 0, d = 0, e = 0;
        qsizetype from = 0, size = 0; // the step's text in its batch's characters
    };
    struct Held {
        QString text, topic;
        bool critical = true;
    };
    // The texts are copied into one store of characters: a text held by a step until the thread had set it,
    // and freed after, would leave the run's heap without the blocks its next texts would reuse at once.
    struct Batch {
        std::vector<Step> steps;
        std::vector<char16_t> chars;
    };

    void Add(Step step, QStringView text = {});
    void HandOver();
    static QString TextOf(const Batch& batch, const Step& step);
    void Set(const Batch& batch, const Step& step);
    void SetAll(const Batch& batch);
    void Hold(const QString& text, const QString& topic, bool critical);
    void SayHeld();

    std::unique_ptr<korPDF> writer_;
    Batch filling_; // steps not yet handed over
    std::mutex heldMutex_;
    QList<Held> held_;   // guarded by heldMutex_: the writer's thread adds to it
    QSet<QString> said_; // the messages said, as topic and text; only the run's thread reads it
    // Sets the batches handed over, in order, and keeps them for the next steps once set. Last, so that it
    // stops before the writer goes.
    os::Worker<Batch> worker_;
};
