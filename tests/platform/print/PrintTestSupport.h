#pragma once
// Shared by the print engine's tests: unattended questions, a captured end of document, a small picture.

#include "platform/print/PrintEngine.h"
#include "platform/ui/Ui.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace printtest {

// Questions nobody scripted fail the test; documents that dpEndDoc ends are kept here, not previewed.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetUnattended(true);
        ui::SetFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        before_ = print::SetEndDocHandler([this](std::shared_ptr<print::PrintDocument> d, int mode) {
            ended = std::move(d);
            endMode = mode;
        });
    }
    void TearDown() override {
        print::SetEndDocHandler(before_);
        ui::SetFailureHandler({});
        ui::SetUnattended(false);
    }
    int StartA4(bool landscape = false, const QString& title = "Test Document") {
        return dpStartDoc(0, title, "", 1, print::kPaperA4, landscape ? 1 : 0, -1, 140);
    }

    std::shared_ptr<print::PrintDocument> ended;
    int endMode = -1;

private:
    print::EndDocHandler before_;
};

// A 40 x 20 picture, red, written as PNG at path.
inline bool WritePicture(const QString& path) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path, "PNG");
}

// The words of a description long enough to wrap over several lines of a 6.6 cm column.
inline QString LongDescription() {
    return "Excavate trench for foundations not exceeding 1.00 m deep, commencing at reduced level, "
           "including earthwork support, keeping excavations free of water, levelling and compacting "
           "bottoms, backfilling with selected excavated material and disposing of the surplus off site";
}

// The plain greedy wrap of one paragraph, each line tried measured whole: what WrapLines must give, however
// few texts it measures to get there.
inline QStringList GreedyLines(const QString& text, const print::PrintFont& font, double width) {
    const int n = static_cast<int>(text.size());
    auto skip = [&](int i, bool blanks) {
        while (i < n && (text[i] == ' ') == blanks)
            ++i;
        return i;
    };
    // Measured in the measuring units, as WrapLines compares, so that a text exactly as wide as the line fits.
    const QFontMetricsF metrics = print::MeasureMetrics(font);
    const double limit = print::CmToMeasure(width);
    QStringList lines;
    int start = 0;
    do {
        auto fits = [&](int end) { return metrics.horizontalAdvance(text.mid(start, end - start)) <= limit; };
        int lineEnd = skip(skip(start, true), false);
        int nextStart;
        if (fits(lineEnd)) {
            nextStart = skip(lineEnd, true);
            while (nextStart < n) {
                const int wordEnd = skip(nextStart, false);
                if (!fits(wordEnd)) break;
                lineEnd = wordEnd;
                nextStart = skip(wordEnd, true);
            }
        } else {
            const int wordEnd = lineEnd;
            lineEnd = start + 1;
            while (lineEnd < wordEnd && fits(lineEnd + 1))
                ++lineEnd;
            nextStart = lineEnd < wordEnd ? lineEnd : skip(lineEnd, true);
        }
        QString line = text.mid(start, lineEnd - start);
        while (line.endsWith(' '))
            line.chop(1);
        lines << line;
        start = nextStart;
    } while (start < n);
    return lines;
}

} // namespace printtest
