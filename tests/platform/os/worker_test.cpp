#include "platform/os/Worker.h"
#include "platform/os/WriteTarget.h"

#include "TestSupport.h"

#include <QFile>
#include <QSaveFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Jobs = os::Worker<std::function<void()>>;

// Opens a gate from another thread a little later: an owner that waits for the gated work finds it done, and
// one that goes on without waiting gets ahead of it.
std::thread OpenLater(std::promise<void>& gate) {
    return std::thread([&gate] {
        std::this_thread::sleep_for(100ms);
        gate.set_value();
    });
}

} // namespace

// The first batch is held back until the rest are queued behind it, so that a worker taking them in any
// other order shows it. The batches go back to the owner with their memory.
TEST(OsWorker, BatchesAreDealtWithInTheOrderHandedOverOnAThreadOfTheirOwn) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<int> order;
    std::set<const int*> blocks;
    std::set<std::thread::id> threads;
    os::Worker<std::vector<int>> worker([&](std::vector<int>& batch) {
        if (batch.front() == 1) opened.wait();
        order.insert(order.end(), batch.begin(), batch.end());
        blocks.insert(batch.data());
        threads.insert(std::this_thread::get_id());
    });
    ASSERT_TRUE(worker.Threaded());
    for (int i = 1; i <= 7; i += 2)
        worker.HandOver({i, i + 1});
    gate.set_value();
    worker.Wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    const std::vector<int> spare = worker.Spare();
    EXPECT_TRUE(blocks.count(spare.data())) << "a spare batch is one dealt with, its memory kept";
}

// With room for one batch, the owner's next spare is the batch it handed over last, once it is done: the
// owner fills one block while the worker deals with the other.
TEST(OsWorker, WithRoomForOneASpareWaitsForTheBatchInHand) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<char> dealt;
    os::Worker<std::vector<char>> worker(
        [&](std::vector<char>& bytes) {
            opened.wait();
            dealt.insert(dealt.end(), bytes.begin(), bytes.end());
        },
        1);
    std::vector<char> bytes(4096, 'a');
    const char* block = bytes.data();
    worker.HandOver(std::move(bytes));
    std::thread opener = OpenLater(gate);
    const std::vector<char> spare = worker.Spare();
    opener.join();
    EXPECT_EQ(dealt.size(), 4096u) << "the spare was given while its batch was in hand";
    EXPECT_EQ(spare.data(), block);
}

// Wait, called while the worker is in the middle of an item (taken from the queue, not yet done), returns
// only once that item is done, and so does Settle.
TEST(OsWorker, WaitReturnsOnlyOnceTheItemInHandIsDone) {
    for (const bool settle : {false, true}) {
        SCOPED_TRACE(settle ? "Settle" : "Wait");
        std::promise<void> begun, gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::atomic<bool> done{false};
        Jobs worker;
        ASSERT_TRUE(worker.Threaded());
        worker.HandOver([&] {
            begun.set_value();
            opened.wait();
            done = true;
        });
        begun.get_future().wait(); // the item is in hand, the queue empty
        std::thread opener = OpenLater(gate);
        if (settle)
            worker.Settle();
        else
            worker.Wait();
        EXPECT_TRUE(done) << "returned while the item was still in hand";
        opener.join();
    }
}

// What the work throws reaches the owner's thread once, when it waits or checks; the batches after it are
// not dealt with, and those handed over later are dropped.
TEST(OsWorker, AFailureOnTheWorkerIsThrownOnTheOwnersThreadOnce) {
    for (const bool atWait : {true, false}) {
        SCOPED_TRACE(atWait ? "thrown at the wait" : "thrown at the check");
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::vector<int> dealt;
        os::Worker<int> worker([&](int& n) {
            if (n == 1) opened.wait();
            if (n == 2) throw std::runtime_error("disk gone");
            dealt.push_back(n);
        });
        for (int n = 1; n <= 3; ++n)
            worker.HandOver(n);
        EXPECT_NO_THROW(worker.Check()); // nothing has failed yet
        gate.set_value();
        const auto fails = [&](auto&& call) {
            try {
                call();
            } catch (const std::runtime_error& e) {
                return std::string(e.what());
            }
            return std::string("nothing thrown");
        };
        if (atWait) {
            EXPECT_EQ(fails([&] { worker.Wait(); }), "disk gone");
        } else {
            worker.Settle(); // waits without throwing
            EXPECT_EQ(fails([&] { worker.Check(); }), "disk gone");
        }
        worker.HandOver(4);
        EXPECT_NO_THROW(worker.Wait());
        EXPECT_EQ(dealt, std::vector<int>{1});
    }
}

// Stopping drops what is not begun and waits for the batch in hand; what is handed over after is dropped.
// The batches dropped open the gate of the one in hand, so a stop that kept them would hold it until the
// timeout and then deal with them.
TEST(OsWorker, StopDropsWhatIsNotBegunAndWaitsForTheBatchInHand) {
    struct Opener {
        std::promise<void> gate;
        ~Opener() { gate.set_value(); }
    };
    auto opener = std::make_shared<Opener>();
    std::future<void> opened = opener->gate.get_future();
    std::promise<void> begun;
    std::vector<int> dealt;
    {
        Jobs worker;
        worker.HandOver([&] {
            begun.set_value();
            opened.wait_for(10s);
            dealt.push_back(1);
        });
        worker.HandOver([&dealt, opener] { dealt.push_back(2); });
        worker.HandOver([&dealt, opener] { dealt.push_back(3); });
        opener.reset();
        begun.get_future().wait();
        worker.Stop();
        EXPECT_EQ(dealt, std::vector<int>{1});
        worker.HandOver([&] { dealt.push_back(4); });
        worker.Wait();
    }
    EXPECT_EQ(dealt, std::vector<int>{1});
}

// A copy written and flushed on the worker is put in place by the owner only once the worker is done with
// it: put in place before, the file at the path would be the copy's first half.
TEST(OsWorker, ACopyWrittenOnTheWorkerIsPutInPlaceOnlyOnceFlushed) {
    testsupport::TempDir tmp;
    const QString path = tmp.file("report.pdf");
    ASSERT_TRUE(os::WriteWholeFile(path, "old"));
    const QByteArray half(64 << 10, 'x');
    QSaveFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    bool synced = false;
    Jobs worker;
    worker.HandOver([&] {
        copy.write(half);
        opened.wait();
        copy.write(half);
        synced = os::SyncToDisk(copy);
    });
    std::thread opener = OpenLater(gate);
    worker.Wait();
    const bool committed = os::CommitWhole(copy);
    opener.join();
    EXPECT_TRUE(synced);
    EXPECT_TRUE(committed);
    QFile placed(path);
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_EQ(placed.readAll(), half + half);
}

// An item the worker cannot keep for the owner, short of memory, is dropped on the worker's thread: the work
// goes on, and the owner is given a new item. Thrown out of the thread, the shortage would end the program.
TEST(OsWorker, AnItemThatCannotBeKeptShortOfMemoryIsDropped) {
    struct Batch {
        int n = 0;
        bool noRoom = false; // set by the work: moving it again then runs out of memory
        Batch() = default;
        explicit Batch(int n) : n(n) {}
        Batch(const Batch&) = default;
        Batch(Batch&& other) : n(other.n) {
            if (other.noRoom) throw std::bad_alloc();
        }
        Batch& operator=(Batch&&) = default;
    };
    std::vector<int> dealt;
    os::Worker<Batch> worker([&](Batch& b) {
        dealt.push_back(b.n);
        b.noRoom = true;
    });
    ASSERT_TRUE(worker.Threaded());
    for (int n = 1; n <= 3; ++n)
        worker.HandOver(Batch(n));
    EXPECT_NO_THROW(worker.Wait());
    EXPECT_EQ(dealt, (std::vector<int>{1, 2, 3}));
    const Batch spare = worker.Spare();
    EXPECT_EQ(spare.n, 0); // none was kept: a new one
}
