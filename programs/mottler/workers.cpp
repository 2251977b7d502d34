#include "workers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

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
                  const std::function<bool(std::size_t)>& consume, bool caller_produces, unsigned workers) {
    if (chunks == 0) return;
    workers = workers == 0 ? pool.size() : std::min(workers, pool.size());
    caller_produces = caller_produces || workers == 1;
    window = std::max<std::size_t>(window, 1);
    // Chunks are claimed from one counter and handed over through flags, so
    // that a chunk costs a few atomic operations and no lock. A thread sleeps
    // (futex) only when it has to wait: the calling thread for the next chunk
    // to consume, a worker for the window to move on.
    std::atomic<std::size_t> next{0};  // the next chunk to claim
    std::unique_ptr<std::atomic<std::uint32_t>[]> produced(new std::atomic<std::uint32_t>[chunks]());
    std::atomic<std::uint32_t> productions{0};  // changes whenever a chunk is produced, or on a stop
    std::atomic<std::size_t> consumed{0};       // published for the workers; `all_consumed` on a stop
    std::atomic<bool> stop{false};
    constexpr std::size_t all_consumed = std::numeric_limits<std::size_t>::max() / 2;
    // The window moves on for the workers in steps, so that they are not all
    // woken for every chunk consumed.
    const std::size_t step = std::max<std::size_t>(1, window / 4);

    auto halt = [&] {
        stop.store(true);
        productions.fetch_add(1);
        productions.notify_all();
        consumed.store(all_consumed);
        consumed.notify_all();
    };
    auto finish = [&](std::size_t chunk) {
        produced[chunk].store(1, std::memory_order_release);
        productions.fetch_add(1, std::memory_order_release);
        productions.notify_one();
    };

    pool.run([&](unsigned worker) {
        if (worker >= workers) return;
        if (worker != 0) {
            for (;;) {
                if (stop.load(std::memory_order_relaxed)) return;
                const std::size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
                if (chunk >= chunks) return;
                for (std::size_t seen = consumed.load(std::memory_order_acquire); chunk >= seen + window;
                     seen = consumed.load(std::memory_order_acquire))
                    consumed.wait(seen, std::memory_order_acquire);
                if (stop.load(std::memory_order_relaxed)) return;
                try {
                    produce(chunk, worker);
                } catch (...) {
                    halt();
                    throw;
                }
                finish(chunk);
            }
        }
        // The calling thread consumes in order, and produces while it waits.
        try {
            std::size_t done = 0;
            while (done < chunks && !stop.load(std::memory_order_relaxed)) {
                const std::uint32_t seen = productions.load(std::memory_order_acquire);
                if (produced[done].load(std::memory_order_acquire)) {
                    const bool go_on = consume(done);
                    ++done;
                    if (!go_on) break;
                    if (done % step == 0 || done == chunks) {
                        consumed.store(done, std::memory_order_release);
                        consumed.notify_all();
                    }
                    continue;
                }
                std::size_t chunk = next.load(std::memory_order_relaxed);
                if (caller_produces && chunk < chunks && chunk < done + window &&
                    next.compare_exchange_strong(chunk, chunk + 1, std::memory_order_relaxed)) {
                    produce(chunk, 0);
                    finish(chunk);
                    continue;
                }
                // The calling thread has nothing else to do: it looks again
                // for a while before it sleeps, since waking takes long.
                for (int spin = 0; spin < 1000 && productions.load(std::memory_order_acquire) == seen; ++spin)
                    std::this_thread::yield();
                productions.wait(seen, std::memory_order_acquire);
            }
        } catch (...) {
            halt();
            throw;
        }
        halt();
    });
}

unsigned all_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

WorkerPool& program_pool() {
    static WorkerPool& pool = *new WorkerPool(all_cores());
    return pool;
}

}  // namespace mottler
