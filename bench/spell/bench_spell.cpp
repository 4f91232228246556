// The spell check's two costs: loading a word list of 100,000 words into the index, against the floor of
// reading the same file and cutting it into lines; and the walk over descriptions of growing length, against
// the floor of cutting the same text into words, per character (flat: the walk is linear in the text).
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

template <typename F> double BestOf(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(bench::Since(t));
    }
    return *std::min_element(ms.begin(), ms.end());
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
    const double floorMs = BestOf(5, [&] { sink += ReadLines(path); });
    const double loadMs = BestOf(5, [&] { sink += LoadWords(index, path); });
    std::printf("load of %d words: %.1f ms; floor (read and cut into lines) %.1f ms; ratio %.2f\n", count,
                loadMs, floorMs, loadMs / floorMs);

    SpellSession session;
    LoadWords(session.WordIndex, path);
    std::printf("\n%12s %14s %14s %8s\n", "characters", "walk ns/char", "floor ns/char", "ratio");
    for (int n : {1000, 10000, 100000}) {
        QString text;
        for (int i = 0; text.size() < n; ++i)
            text += words[i % words.size()] + (i % 7 == 6 ? QStringLiteral("; ") : QStringLiteral(" "));
        const double walk = BestOf(5, [&] {
            session.Text1 = text;
            session.SelStart = session.SelLength = 0;
            sink += session.CheckFromPosition(0);
        });
        const double floor = BestOf(5, [&] { sink += CutWords(text); });
        std::printf("%12lld %14.1f %14.1f %8.2f\n", static_cast<long long>(text.size()),
                    walk * 1e6 / text.size(), floor * 1e6 / text.size(), walk / floor);
    }
    return sink == 42 ? 1 : 0;
}
