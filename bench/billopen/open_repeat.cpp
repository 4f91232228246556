// Opens a generated bill in the bill window a given number of times, and nothing else after the bill is
// made, so that a profiler or a system-call trace sees the open alone. Not a benchmark: it prints no ratio.
// Usage: open_repeat [items, default 2000] [opens, default 20]

#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "measure/cDims.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int opens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), QStringLiteral(DV_SEED_CONFIG));
    const QString path = dir.filePath("big.dvp");
    billbench::MakeBill(path, items);
    colbills = std::make_shared<cBills>();
    coldims = std::make_shared<cDims>();

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < opens; ++i) {
        ::access("open-repeat-mark", F_OK); // where each open starts, in a system-call trace
        frmBill2* bill = colbills->Add(path);
        coldims->Add(path);
        if (!bill->Show()) billbench::Die("the bill did not open");
        QCoreApplication::processEvents();
        bill->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("%d opens of %d items: %.1f ms each\n", opens, items, double(t.elapsed()) / opens);
    return 0;
}
