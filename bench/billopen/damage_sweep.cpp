// A sweep of seeded damages for comparing two builds' checks of a file by hand: a bill of `items` items made
// by the program's creator, compacted once, then `damages` copies of it each damaged once at a place drawn
// from `seed` (a page lost, a cell pointer, a byte, a leaf page emptied, in turn). Each copy is checked as
// the open checks it (the check started, the copy made, the verdict asked), with the match aside, and whole
// on the connection; one line a copy gives SQLite's own full check and the three verdicts with their words,
// then the counts. Two builds' outputs for the same arguments are compared line for line: the verdicts must
// agree; the words of a check that runs beside its quick check may name either finding first.
// The sound copy is checked first, each way. With a file's path for `items`, a copy of that file is swept.
// Usage: damage_sweep [items or a file, default 2000] [damages, default 500] [seed, default 20261218]
//                     [configuration database, default the build's seed]

#include "DamageSupport.h"
#include "platform/jet/Jet.h"
#include "platform/jet/SoundCheck.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>

namespace {

enum class Way { AsOpened, Aside, Whole };

jet::Soundness Check(const QString& path, Way way) {
    auto con = jet::Connection::Create();
    if (con->Open(path) != 0) return {jet::Soundness::Damaged, "open: " + con->LastError().description};
    jet::Soundness found;
    if (way == Way::AsOpened) {
        jet::SoundnessCheck check(con);
        const QString copy = path + ".copy";
        QFile::remove(copy);
        jet::Error err;
        jet::CompactInto(con, copy, &err, jet::NewFileFlush::Later);
        found = check.Result();
        QFile::remove(copy);
    } else if (way == Way::Aside) {
        found = jet::SoundnessCheck(con, 0, 0).Result();
    } else {
        found = jet::CheckSoundness(con, std::numeric_limits<qint64>::max());
    }
    con->Close();
    return found;
}

const char* VerdictName(jet::Soundness::Verdict v) {
    return v == jet::Soundness::Sound ? "sound" : v == jet::Soundness::Damaged ? "damaged" : "unfinished";
}

QByteArray Damaged(damagefx::RandomDamage& damage, int kind) {
    return kind == 0   ? damage.Page()
           : kind == 1 ? damage.CellPointer()
           : kind == 2 ? damage.Byte()
                       : damage.EmptiedLeaf();
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int damages = argc > 2 ? std::max(0, std::atoi(argv[2])) : 500;
    const unsigned seed = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 20261218u;
    const QString config = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), config);
    const QString path = dir.filePath("sweep.dvp");
    if (QFile::exists(given)) {
        if (!QFile::copy(given, path)) billbench::Die("copy " + given);
    } else {
        billbench::MakeBill(path, items);
    }
    {
        auto con = jet::Connection::Create();
        jet::Error err;
        if (con->Open(path) != 0 || jet::CompactInto(con, path + ".c", &err) != 0) billbench::Die("compact");
        con->Close();
        QFile::remove(path);
        QFile::rename(path + ".c", path);
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) billbench::Die("read the bill");
    const QByteArray sound = in.readAll();
    in.close();

    static const char* const kKinds[] = {"page", "cell pointer", "byte", "leaf emptied"};
    for (const Way way : {Way::AsOpened, Way::Aside, Way::Whole})
        if (const jet::Soundness found = Check(path, way); found.verdict != jet::Soundness::Sound)
            billbench::Die(QString("the sound copy is not found sound: ") + VerdictName(found.verdict) + " " +
                           found.words);
    std::mt19937 random(seed);
    std::map<std::string, int> counts;
    for (int n = 0; n < damages; ++n) {
        const int kind = n % 4;
        damagefx::RandomDamage damage(sound, random);
        const QByteArray bytes = Damaged(damage, kind);
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
                billbench::Die("write a damaged copy");
        }
        const bool sqliteRefuses = damagefx::IntegrityCheck(path) != "ok";
        std::string line =
            std::to_string(n) + " " + kKinds[kind] + ": sqlite " + (sqliteRefuses ? "refuses" : "passes");
        for (const Way way : {Way::AsOpened, Way::Aside, Way::Whole}) {
            const jet::Soundness found = Check(path, way);
            // The first line of the words: the rest lists further faults of the same damage.
            line += std::string(" | ") + VerdictName(found.verdict) + " " +
                    found.words.section('\n', 0, 0).toStdString();
            ++counts[std::string(way == Way::AsOpened ? "as opened"
                                 : way == Way::Aside  ? "aside"
                                                      : "whole") +
                     ", sqlite " + (sqliteRefuses ? "refuses" : "passes") + ": " +
                     VerdictName(found.verdict)];
        }
        std::printf("%s\n", line.c_str());
    }
    for (const auto& [what, count] : counts)
        std::printf("%s: %d\n", what.c_str(), count);
    return 0;
}
