#include "workers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

#include "processors.h"

namespace mottler {

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned w = 1; w < threads; ++w) {
        try {
            threads_.emplace_back([this, w] { serve(w); });
        } catch (const std::system_error&) {
            break;  // fewer threads share the work
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::serve(unsigned worker) {
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return closing_ || generation_ != seen; });
        if (closing_) return;
        seen = generation_;
        const std::function<void(unsigned)>* job = job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)(worker);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        if (--running_ == 0) finished_.notify_all();
    }
}

void WorkerPool::run(const std::function<void(unsigned)>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        running_ = static_cast<unsigned>(threads_.size());
        error_ = nullptr;
        ++generation_;
    }
    start_.notify_all();
    std::exception_ptr error;
    try {
        job(0);
    } catch (...) {
        error = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return running_ == 0; });
    job_ = nullptr;
    if (!error) error = error_;
    if (error) std::rethrow_exception(error);
}

void run_in_order(WorkerPool& pool, std::size_t chunks, std::size_t window,
                  const std::function<void(std::size_t, unsigned)>& produce,
                  const std::function<bool(std::size_t)>& consume, unsigned workers) {
    if (chunks == 0) return;
    workers = workers == 0 ? pool.size() : std::min(workers, pool.size());
    window = std::max<std::size_t>(window, 1);
    // Chunks are claimed from one counter and handed over through flags, so
    // that a chunk costs a few atomic operations and no lock. A thread sleeps
    // (futex) only when the window keeps it from the chunk it claimed.
    std::atomic<std::size_t> next{0};  // the next chunk to claim
    std::unique_ptr<std::atomic<std::uint32_t>[]> produced(new std::atomic<std::uint32_t>[chunks]());
    std::atomic<bool> consuming{false};  // a thread is consuming
    std::atomic<std::size_t> done{0};    // the next chunk to consume
    std::atomic<std::size_t> consumed{0};  // published for the window; `all_consumed` on a stop
    std::atomic<bool> stop{false};
    constexpr std::size_t all_consumed = std::numeric_limits<std::size_t>::max() / 2;
    // The window moves on in steps, so that the threads are not all woken
    // for every chunk consumed.
    const std::size_t step = std::max<std::size_t>(1, window / 4);

    auto halt = [&] {
        stop.store(true);
        consumed.store(all_consumed);
        consumed.notify_all();
    };
    // Consumes what is ready, in order, unless another thread is at it. A
    // chunk made ready while that thread lets go is seen by one of the two:
    // it looks again after letting go, and every operation here is in the
    // single order of sequentially consistent ones.
    auto consume_ready = [&] {
        while (!consuming.exchange(true)) {
            std::size_t d = done.load();
            std::size_t published = consumed.load();
            while (d < chunks && !stop.load() && produced[d].load()) {
                const bool go_on = consume(d);
                ++d;
                if (!go_on) {
                    done.store(d);
                    halt();
                    return;
                }
                if (d - published >= step || d == chunks) {
                    published = d;
                    consumed.store(d);
                    consumed.notify_all();
                }
            }
            done.store(d);
            consuming.store(false);
            if (d >= chunks || stop.load() || !produced[d].load()) return;
        }
    };

    pool.run([&](unsigned worker) {
        if (worker >= workers) return;
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed)) return;
                const std::size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
                if (chunk >= chunks) return;
                for (std::size_t seen = consumed.load(std::memory_order_acquire); chunk >= seen + window;
                     seen = consumed.load(std::memory_order_acquire))
                    consumed.wait(seen, std::memory_order_acquire);
                if (stop.load(std::memory_order_relaxed)) return;
                produce(chunk, worker);
                produced[chunk].store(1);
                consume_ready();
            }
        } catch (...) {
            halt();
            throw;
        }
    });
}

WorkerPool& program_pool() {
    static WorkerPool& pool = *new WorkerPool(util::usable_processors());
    return pool;
}

}  // namespace mottler
