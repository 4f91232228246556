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
// The most threads the painting is given: each costs address space, and painting needs few.
constexpr int kMostPoolThreads = 8;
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

// Starts the threads of the toolkit's pool now, as many as it would use and there is room for, and keeps
// them: each job is held until all are handed over, so that each needs a thread of its own. How many were
// started; none when one could not be: the pool would count that one as busy for ever and wait for it at the
// end.
int StartPoolThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int most = qMin(pool->maxThreadCount(), kMostPoolThreads);
    pool->setStackSize(kPoolStackBytes);
    pool->setExpiryTimeout(-1); // an ended thread would be started anew when next needed
    // Shared with the jobs, which may run after this has returned.
    const auto go = std::make_shared<QSemaphore>();
    threadsNotCreated = 0;
    passOn = qInstallMessageHandler(CountThreadsNotCreated);
    int started = 0;
    for (; started < most && HasRoom(2 * size_t(kPoolStackBytes)); ++started)
        pool->start([go] { go->acquire(); });
    qInstallMessageHandler(passOn);
    go->release(started);
    if (started > 0) pool->setMaxThreadCount(started);
    return threadsNotCreated > 0 ? 0 : started;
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
