#pragma once
// The reader program's own peak memory for an older-file conversion, measured apart from the benchmark.

#include "platform/mdb/Mdb.h"
#include "platform/mdb/ReaderCommand.h"
#include "support/BenchSupport.h"
#include "support/SmallStarter.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace v4bench {

// The reader's run for a conversion of `older` (the list, then each of `tables`) made once more on its own,
// its commands read from a file in `dir`: its peak resident memory (MiB). Stops the benchmark when it fails.
inline double ReaderPeakMiB(bench::SmallStarter& starter, const QString& older, const QStringList& tables,
                            const QTemporaryDir& dir) {
    QByteArray commands = mdb::TablesCommand();
    for (const QString& table : tables)
        commands += mdb::TableCommand(table);
    const QString file = dir.filePath("reader-commands");
    if (QFile f(file); !f.open(QIODevice::WriteOnly) || f.write(commands) != commands.size())
        bench::Die("cannot write " + file);
    const double mib = starter.PeakMiB(mdb::ReaderPath(), {"serve", older}, file);
    if (mib < 0) bench::Die("the reader program failed on " + older);
    return mib;
}

} // namespace v4bench
