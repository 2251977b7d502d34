// A small set of worker threads that share the work of one step of the
// generation, and a way to hand chunks of that work out in parallel while
// their results are taken in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mottler {

class WorkerPool {
public:
    // `threads` counts the calling thread: threads - 1 threads are started
    // (fewer when the system refuses more; the work is then shared by fewer).
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Workers, the calling thread included.
    unsigned size() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Calls job(w) for w = 1 .. size() - 1 on the pool's threads and job(0)
    // on the calling thread; returns when every call has returned. The first
    // exception thrown by a call is thrown again here.
    void run(const std::function<void(unsigned)>& job);

private:
    void serve(unsigned worker);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable finished_;
    const std::function<void(unsigned)>* job_ = nullptr;
    std::size_t generation_ = 0;
    unsigned running_ = 0;
    bool closing_ = false;
    std::exception_ptr error_;
};

// Chunks 0 .. chunks - 1: produce(chunk, worker) runs on any worker, once per
// chunk, chunks being claimed in increasing order; consume(chunk) runs in
// increasing order, one chunk at a time, each chunk as soon as it and all
// before it are produced, on the worker that finds it so (whichever finished
// the last of them). No chunk is begun `window` or more chunks ahead of the
// next one to consume, which bounds what waits in memory. When consume
// returns false, no further chunk is consumed and those not yet begun are
// left undone. Only the first `workers` of the pool's workers take part (0:
// all; the calling thread included), which leaves cores to threads that are
// busy with other work meanwhile. Handing a chunk over takes no lock.
void run_in_order(WorkerPool& pool, std::size_t chunks, std::size_t window,
                  const std::function<void(std::size_t chunk, unsigned worker)>& produce,
                  const std::function<bool(std::size_t chunk)>& consume, unsigned workers = 0);

// A pool with a thread for every processor the process may use, made at its
// first use and kept to the end of the program: the system ends its threads
// all at once, which is quicker than joining them in turn.
WorkerPool& program_pool();

}  // namespace mottler
