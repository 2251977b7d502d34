#include "workers.h"

#include <algorithm>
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
                  const std::function<bool(std::size_t)>& consume, bool caller_produces) {
    if (chunks == 0) return;
    caller_produces = caller_produces || pool.size() == 1;
    window = std::max<std::size_t>(window, 1);
    std::mutex mutex;
    std::condition_variable main_wait;     // the calling thread: a chunk is produced
    std::condition_variable worker_wait;   // the workers: the window moved on
    std::vector<char> produced(chunks, 0);
    std::size_t next = 0;      // the next chunk to start
    std::size_t consumed = 0;  // chunks consumed
    bool stop = false;

    auto may_start = [&] { return !stop && next < chunks && next < consumed + window; };

    pool.run([&](unsigned worker) {
        std::unique_lock<std::mutex> lock(mutex);
        if (worker != 0) {
            for (;;) {
                worker_wait.wait(lock, [&] { return stop || next >= chunks || may_start(); });
                if (!may_start()) return;
                const std::size_t chunk = next++;
                lock.unlock();
                try {
                    produce(chunk, worker);
                } catch (...) {
                    lock.lock();
                    stop = true;
                    worker_wait.notify_all();
                    main_wait.notify_one();
                    throw;
                }
                lock.lock();
                produced[chunk] = 1;
                main_wait.notify_one();
            }
        }
        // The calling thread consumes in order, and produces while it waits.
        try {
            while (consumed < chunks && !stop) {
                if (produced[consumed]) {
                    const std::size_t chunk = consumed;
                    lock.unlock();
                    const bool go_on = consume(chunk);
                    lock.lock();
                    ++consumed;
                    if (!go_on) stop = true;
                    worker_wait.notify_all();
                } else if (caller_produces && may_start()) {
                    const std::size_t chunk = next++;
                    lock.unlock();
                    produce(chunk, 0);
                    lock.lock();
                    produced[chunk] = 1;
                } else {
                    main_wait.wait(lock);
                }
            }
        } catch (...) {
            if (!lock.owns_lock()) lock.lock();
            stop = true;
            worker_wait.notify_all();
            throw;
        }
        stop = true;
        worker_wait.notify_all();
    });
}

unsigned all_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace mottler
