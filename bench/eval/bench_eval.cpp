// Evaluations per second of typical timesing texts, the evaluator's load when big bills are checked.
// Usage: bench_eval [seconds per text, default 0.5]
#include "calc/Lib1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kTexts[] = {
    "1",
    "2",
    "2*3",
    "12.5",
    "2*3+1",
    "(4.5-0.2)*2",
    "sqr(2)",
    "3*(2+4)",
    "2 * 3.65 + 1.2",
    "4*2.4*0.5",
    "(12.45+3.6-0.215)*2",
    "200+10%",
    "2*(3.2+4.1)+2*(1.2+0.9)-4*0.45",
    "factorial(4)/2",
    "((1.2+3.4)*(5.6-0.7))/2+sin(0)",
    "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1",
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    double sink = 0;
    long long total = 0;
    qint64 totalNs = 0;
    std::printf("%-60s %15s\n", "text", "evals/s");
    for (const char* t : kTexts) {
        const QString text = QString::fromLatin1(t);
        long long n = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.nsecsElapsed() < qint64(seconds * 1e9)) {
            for (int i = 0; i < 1000; ++i)
                sink += EvaluateExpression(text);
            n += 1000;
        }
        const qint64 ns = timer.nsecsElapsed();
        total += n;
        totalNs += ns;
        std::printf("%-60s %15.0f\n", t, n / (ns / 1e9));
    }
    std::printf("%-60s %15.0f\n", "all texts", total / (totalNs / 1e9));

    // Cost per character stays flat as texts grow: the evaluator is linear in the length of the text.
    std::printf("\n%-60s %15s\n", "long texts", "ns/char");
    for (int terms : {100, 1000, 5000}) {
        for (const char* unit : {"+1.5", "*(1+2)"}) {
            QString text = QStringLiteral("1");
            for (int i = 0; i < terms; ++i)
                text += QString::fromLatin1(unit);
            QElapsedTimer timer;
            timer.start();
            long long n = 0;
            while (timer.nsecsElapsed() < qint64(seconds * 1e9)) {
                sink += EvaluateExpression(text);
                ++n;
            }
            const double nsPerChar = timer.nsecsElapsed() / double(n) / text.size();
            std::printf("%-60s %15.1f\n", qPrintable(QStringLiteral("%1 terms of %2").arg(terms).arg(unit)),
                        nsPerChar);
        }
    }
    return sink == 42 ? 1 : 0;
}
