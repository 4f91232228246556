// Makes the spell checker's shipped word list: the words of a system word list (UTF-8, one a line) that are
// letters only and that the Windows-1252 code page can hold, written in that code page, each line ending in
// CR LF.
//   mkdictionary SOURCE TARGET

#include "platform/vb/Vb.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

bool Wanted(const QString& word) {
    if (word.isEmpty()) return false;
    for (const QChar c : word)
        if (!c.isLetter()) return false;
    return vb::FromAnsi(vb::ToAnsi(word)) == word;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdictionary SOURCE TARGET\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray out;
    int words = 0;
    for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!Wanted(word)) continue;
        out += vb::ToAnsi(word) + "\r\n";
        ++words;
    }
    QSaveFile target(QString::fromLocal8Bit(argv[2]));
    if (words == 0 || !target.open(QIODevice::WriteOnly) || target.write(out) != out.size() ||
        !target.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
