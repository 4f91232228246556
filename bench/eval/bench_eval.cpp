// Evaluations per second of typical timesing texts, the evaluator's load when big bills are checked, beside
// muParser parsing and evaluating the same texts on every call (its functions and operators named as ours:
// sqr, factorial, a trailing %). The two take turns for at least seven rounds, each text evaluated the same
// number of times by both, back to back; the medians decide. Prints each text's rate and how many times
// faster than muParser the evaluator is, then the cost per character of long texts (the evaluator is linear
// in the length of a text), and last the evaluator's time over muParser's, on the clock and in processor
// time. Usage: bench_eval [muParser's evaluations of each text in a round, default 5000] [rounds, default 7]
#include "calc/Lib1.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <muParser.h>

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
constexpr size_t kCount = sizeof kTexts / sizeof kTexts[0];
constexpr int kOwnRepeats = 40;

double MuFactorial(double n) {
    return Factorial(n);
}
double MuPercent(double x) {
    return x / 100;
}

// muParser with our names; each call sets the text again, so that it is parsed every time as ours is.
struct Peer {
    Peer() {
        parser.DefineFun("sqr", static_cast<double (*)(double)>(std::sqrt));
        parser.DefineFun("factorial", MuFactorial);
        parser.DefinePostfixOprt("%", MuPercent);
    }
    double Evaluate(const std::string& text) {
        parser.SetExpr(text);
        return parser.Eval();
    }
    mu::Parser parser;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    Peer peer;
    std::vector<QString> texts;
    std::vector<std::string> peerTexts;
    for (const char* t : kTexts) {
        texts.push_back(QString::fromLatin1(t));
        peerTexts.emplace_back(t);
        const double ours = EvaluateExpression(texts.back()), theirs = peer.Evaluate(peerTexts.back());
        if (std::abs(ours - theirs) > 1e-9 * std::max(1.0, std::abs(ours)))
            bench::Die(QStringLiteral("%1: %2 here, %3 by muParser").arg(t).arg(ours).arg(theirs));
    }

    // Per text and per round: the evaluator's and muParser's milliseconds for `reps` evaluations.
    std::vector<std::vector<double>> ours(kCount), theirs(kCount);
    double sink = 0;
    // The evaluator runs each text kOwnRepeats times as often, so that both sides' timings last about as long
    // and a busy machine interrupts them alike; its time, on the clock and in processor time, is scaled back
    // to `reps` evaluations.
    auto timeOurs = [&](size_t i) {
        const bench::Stopwatch t;
        for (int r = 0; r < reps * kOwnRepeats; ++r)
            sink += EvaluateExpression(texts[i]);
        const bench::Lap took = t.Elapsed();
        return bench::Lap{took.wall / kOwnRepeats, took.cpu / kOwnRepeats};
    };
    auto timePeer = [&](size_t i) {
        const bench::Stopwatch t;
        for (int r = 0; r < reps; ++r)
            sink += peer.Evaluate(peerTexts[i]);
        return t.Elapsed();
    };
    // Each text is timed on both sides back to back, in turns at going first, so that a busy spell of the
    // machine weighs on both alike; a round's time is the sum over the texts.
    bench::Timings all;
    for (int round = 0; round < rounds; ++round) {
        bench::Lap mine, peers;
        for (size_t i = 0; i < kCount; ++i) {
            bench::Lap ourLap, peerLap;
            if (round % 2 == 1) peerLap = timePeer(i);
            ourLap = timeOurs(i);
            if (round % 2 == 0) peerLap = timePeer(i);
            ours[i].push_back(ourLap.wall);
            theirs[i].push_back(peerLap.wall);
            mine += ourLap;
            peers += peerLap;
        }
        all.program.push_back(mine.wall);
        all.floor.push_back(peers.wall);
        all.programCpu.push_back(mine.cpu);
        all.floorCpu.push_back(peers.cpu);
    }

    std::printf("%-60s %13s %8s\n", "text", "evals/s", "x muP");
    for (size_t i = 0; i < kCount; ++i)
        std::printf("%-60s %13.0f %8.1f\n", kTexts[i], reps / (bench::Median(ours[i]) / 1e3),
                    bench::Median(theirs[i]) / bench::Median(ours[i]));
    std::printf("%-60s %13.0f\n", "all texts", reps * double(kCount) / (bench::Median(all.program) / 1e3));

    // Cost per character stays flat as texts grow: the evaluator is linear in the length of the text.
    std::printf("\n%-60s %13s\n", "long texts", "ns/char");
    for (int terms : {100, 1000, 5000}) {
        for (const char* unit : {"+1.5", "*(1+2)"}) {
            QString text = QStringLiteral("1");
            for (int i = 0; i < terms; ++i)
                text += QString::fromLatin1(unit);
            long long n = 0;
            QElapsedTimer t;
            t.start();
            while (t.nsecsElapsed() < qint64(2e8)) {
                sink += EvaluateExpression(text);
                ++n;
            }
            const double nsPerChar = t.nsecsElapsed() / double(n) / text.size();
            std::printf("%-60s %13.1f\n", qPrintable(QStringLiteral("%1 terms of %2").arg(terms).arg(unit)),
                        nsPerChar);
        }
    }
    std::printf("\n");
    char extra[128];
    std::snprintf(extra, sizeof extra, "times faster than muParser %.1f\n", 1 / all.Ratio());
    bench::PrintRatio(all, "the evaluator, every text", "muParser, every text", 1.0 / 60, extra);
    return sink == 42 ? 1 : bench::TargetExit();
}
