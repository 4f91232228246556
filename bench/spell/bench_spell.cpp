// The spell check's two costs: loading a word list of 100,000 words into the index, against the floor of
// reading the same file and cutting it into lines; and the walk over descriptions of growing length, against
// the floor of cutting the same text into words, per character (flat: the walk is linear in the text). Each
// takes turns with its floor for seven rounds; the medians are printed and the medians of the rounds' ratios.
// Usage: bench_spell [words, default 100000]
#include "platform/vb/Vb.h"
#include "support/BenchSupport.h"
#include "tools/FindReplace.h"
#include "tools/SpellCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

QStringList MakeWords(int count) {
    QRandomGenerator random(7);
    QStringList words;
    words.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString w;
        const int length = 3 + random.bounded(9);
        for (int c = 0; c < length; ++c)
            w += QChar(u'a' + random.bounded(26));
        words << w;
    }
    return words;
}

// The floor of a load: the file read, decoded and cut into its lines.
qsizetype ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) bench::Die("cannot read " + path);
    return vb::FromAnsi(file.readAll()).split(QStringLiteral("\r\n")).size();
}

// The floor of a walk: the text cut into its words.
qsizetype CutWords(const QString& text) {
    qsizetype words = 0;
    for (qsizetype position = 0; position <= text.size();) {
        qsizetype divider = position + 1;
        const qsizetype end = std::min(getNextWordDivider(text, divider), text.size());
        words += end > position;
        position = std::max(end, position) + 1;
    }
    return words;
}

// The milliseconds of one run of `f`.
template <typename F> double Timed(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return bench::Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dictionary.txt"));
    const QStringList words = MakeWords(count);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) bench::Die("cannot write " + path);
        file.write(vb::ToAnsi(words.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    qsizetype sink = 0;
    clsWordTree index;
    const bench::Timings load = bench::Alternate(
        bench::kMinRounds, [&] { return Timed([&] { sink += LoadWords(index, path); }); },
        [&] { return Timed([&] { sink += ReadLines(path); }); });
    std::printf("load of %d words: median %.1f ms (fastest %.1f); floor (read and cut into lines) %.1f ms "
                "(fastest %.1f); ratio %.2f\n",
                count, bench::Median(load.program), bench::Fastest(load.program), bench::Median(load.floor),
                bench::Fastest(load.floor), load.Ratio());
    bench::PrintCpu("load", load);

    SpellSession session;
    LoadWords(session.WordIndex, path);
    std::printf("\n%12s %14s %14s %14s %14s %8s\n", "characters", "walk ns/char", "fastest", "floor ns/char",
                "fastest", "ratio");
    double worst = 0;
    for (int n : {1000, 10000, 100000}) {
        QString text;
        for (int i = 0; text.size() < n; ++i)
            text += words[i % words.size()] + (i % 7 == 6 ? QStringLiteral("; ") : QStringLiteral(" "));
        const bench::Timings walk = bench::Alternate(
            bench::kMinRounds,
            [&] {
                return Timed([&] {
                    session.Text1 = text;
                    session.SelStart = session.SelLength = 0;
                    sink += session.CheckFromPosition(0);
                });
            },
            [&] { return Timed([&] { sink += CutWords(text); }); });
        const double perChar = 1e6 / double(text.size());
        std::printf("%12lld %14.1f %14.1f %14.1f %14.1f %8.2f\n", static_cast<long long>(text.size()),
                    bench::Median(walk.program) * perChar, bench::Fastest(walk.program) * perChar,
                    bench::Median(walk.floor) * perChar, bench::Fastest(walk.floor) * perChar, walk.Ratio());
        bench::PrintCpu("walk", walk);
        worst = std::max(worst, walk.Ratio());
    }
    std::printf("\n%d alternating rounds each; the largest ratio of the load and the walks:\nratio %.3g\n",
                bench::kMinRounds, std::max(worst, load.Ratio()));
    return sink == 42 ? 1 : 0;
}
