#pragma once
// Work handed from one thread (the owner) to a thread of its own, which deals with the items one at a time
// in the order they were handed over while the owner goes on with the next. What the work throws is kept and
// thrown on the owner's thread when it next checks or waits; the worker then deals with nothing more. The
// items it is done with are kept for the owner to fill again, so that their memory is not given up and taken
// anew for every item. Where no thread can be had, each item is dealt with at once as it is handed over, on
// the owner's thread. Only the owner calls the worker.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace os {

template <class Item> class Worker {
public:
    using Work = std::function<void(Item&)>;

    // `work` deals with one item on the worker's thread (by default an item is a job that is called).
    // `most`: the most items handed over and not yet done; the owner waits for room beyond it.
    explicit Worker(
        Work work = [](Item& job) { job(); }, size_t most = std::numeric_limits<size_t>::max())
        : work_(std::move(work)), most_(most > 0 ? most : 1) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }
    // As Stop.
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool Threaded() const { return thread_.joinable(); }

    // Hands `item` over, once there is room for it; after a failure, or once stopped, the item is dropped.
    void HandOver(Item item) {
        std::unique_lock lock(mutex_);
        if (stopped_ || failed_) return;
        if (!thread_.joinable()) {
            lock.unlock();
            Deal(item);
            return;
        }
        done_.wait(lock, [this] { return HasRoom(); });
        queue_.push_back(std::move(item));
        lock.unlock();
        wake_.notify_one();
    }

    // Throws what the work has thrown so far, once, without waiting for the rest.
    void Check() {
        std::unique_lock lock(mutex_);
        Rethrow(lock);
    }

    // An item the work is done with, for the owner to fill again, or a new one; waits first for room for
    // one more item.
    Item Spare() {
        std::unique_lock lock(mutex_);
        if (thread_.joinable()) done_.wait(lock, [this] { return stopped_ || HasRoom(); });
        if (spares_.empty()) return Item{};
        Item spare = std::move(spares_.back());
        spares_.pop_back();
        return spare;
    }

    // Waits until every item handed over is done, without throwing: what the work threw is kept for the
    // next Check or Wait.
    void Settle() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    // Waits until every item handed over is done, and throws what the work threw.
    void Wait() {
        Settle();
        std::unique_lock lock(mutex_);
        Rethrow(lock);
    }

    // The work's answer is no longer wanted: drops the items not yet begun, waits for the one in hand (the
    // owner may first have made it end early) and ends the thread. A failure not yet thrown is forgotten, and
    // what is handed over later is dropped.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
            queue_.clear();
            failure_ = nullptr;
        }
        if (!thread_.joinable()) return;
        wake_.notify_one();
        thread_.join();
    }

private:
    bool HasRoom() const { return queue_.size() + (busy_ ? 1 : 0) < most_; }

    // Deals with one item; what the work throws is kept, and nothing more is dealt with after it.
    void Deal(Item& item) {
        std::exception_ptr failure;
        try {
            work_(item);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        if (failure && !stopped_) {
            failed_ = true;
            failure_ = failure;
        }
        KeepSpare(item);
    }

    // Keeps a dealt item for the owner to fill again. Short of memory it is dropped: the owner then makes a
    // new one, whereas a shortage thrown out of the worker's thread would end the program.
    void KeepSpare(Item& item) {
        try {
            spares_.push_back(std::move(item));
        } catch (const std::bad_alloc&) {
        }
    }

    void Rethrow(std::unique_lock<std::mutex>& lock) {
        std::exception_ptr failure = std::exchange(failure_, nullptr);
        lock.unlock();
        if (failure) std::rethrow_exception(failure);
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
            if (stopped_) return;
            Item item = std::move(queue_.front());
            queue_.pop_front();
            if (failed_) {
                KeepSpare(item);
                done_.notify_all();
                continue;
            }
            busy_ = true;
            lock.unlock();
            Deal(item);
            lock.lock();
            busy_ = false;
            done_.notify_all();
        }
    }

    Work work_;
    const size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_, done_; // the worker waits on wake_, the owner on done_
    // Guarded by mutex_:
    std::deque<Item> queue_; // handed over, not yet begun
    std::vector<Item> spares_;
    bool busy_ = false, stopped_ = false, failed_ = false;
    std::exception_ptr failure_; // not yet thrown
    std::thread thread_;         // last: the thread starts once the rest is made
};

} // namespace os
