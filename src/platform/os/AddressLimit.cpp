#include "platform/os/AddressLimit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <sys/mman.h>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace os {
namespace {

constexpr size_t kMegabyte = size_t(1) << 20;
// The painting's work needs little stack: its buffers are a few kilobytes.
constexpr uint kPoolStackBytes = 512 << 10;
// A thread that was started runs at once; this only bounds the wait on a machine that is very busy.
constexpr int kStartWaitMs = 10000;
// The application object: the display's connection and the thread that reads it, the fonts (measured: 18 MB
// on an X display, 4 MB off screen).
constexpr size_t kRoomForApplication = 32 * kMegabyte;
// The start's windows besides their images (measured: about 4 MB), and their images: the splash's, the main
// window's and what painting them takes, each at most the screen's size (measured: 20 MB on a 1600 by 1000
// screen in all).
constexpr size_t kRoomForWindows = 8 * kMegabyte;
constexpr size_t kScreenImages = 4;

// The toolkit says a thread it could not create in a warning and goes on as if it ran; the warnings are
// counted while the pool's threads start.
std::atomic<int> threadsNotCreated{0};
QtMessageHandler passOn = nullptr;

void CountThreadsNotCreated(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) ++threadsNotCreated;
    if (passOn) passOn(type, context, message);
}

void KeepOneHeap() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

// Starts every thread of the toolkit's pool now and keeps them, each held until all have come, so that each
// job needs a thread of its own; how many ran.
int StartPoolThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setStackSize(kPoolStackBytes);
    pool->setExpiryTimeout(-1); // an ended thread would be started anew when next needed
    // Shared with the jobs: one that was slow to start may run after this has returned.
    struct Gate {
        QSemaphore arrived;
        QSemaphore go;
    };
    const auto gate = std::make_shared<Gate>();
    threadsNotCreated = 0;
    passOn = qInstallMessageHandler(CountThreadsNotCreated);
    for (int i = 0; i < threads; ++i)
        pool->start([gate] {
            gate->arrived.release();
            gate->go.acquire();
        });
    qInstallMessageHandler(passOn);
    const int created = threads - threadsNotCreated;
    const int ran = gate->arrived.tryAcquire(created, kStartWaitMs) ? created : gate->arrived.available();
    gate->go.release(threads);
    return ran;
}

} // namespace

bool AddressSpaceLimited() {
    rlimit bounds{};
    return getrlimit(RLIMIT_AS, &bounds) == 0 && bounds.rlim_cur != RLIM_INFINITY;
}

bool HasRoom(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}

bool FitToAddressLimit() {
    if (!AddressSpaceLimited()) return true;
    KeepOneHeap();
    return StartPoolThreads() > 0 && HasRoom(kRoomForApplication);
}

bool HasRoomToStart() {
    if (!AddressSpaceLimited()) return true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize();
    const size_t image = size_t(qMax(size.width(), 0)) * size_t(qMax(size.height(), 0)) * 4;
    return HasRoom(kRoomForWindows + kScreenImages * image);
}

} // namespace os
