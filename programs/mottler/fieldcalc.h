// The computing heart of the generation: every realisation of the field at
// every target point, as a moving average of the source points' deviates,
// conditioned, taken back from the log domain and bounded by the limits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "setup.h"
#include "workers.h"

namespace mottler {

// An array of values that are not set when it is created: every element is
// written before it is read, so its pages are first touched by the threads
// that write them.
class Values {
public:
    void allocate(std::size_t size) {
        values_.reset();  // before the new array is made, not after
        size_ = 0;
        values_.reset(new double[size]);
        size_ = size;
    }
    double* data() { return values_.get(); }
    const double* data() const { return values_.get(); }
    std::size_t size() const { return size_; }
    double& operator[](std::size_t k) { return values_[k]; }
    double operator[](std::size_t k) const { return values_[k]; }

private:
    std::unique_ptr<double[]> values_;
    std::size_t size_ = 0;
};

// The work arrays of the generation.
struct WorkArrays {
    // Row length of `iid`: the block size rounded up, so that the loop over
    // the realisations of a block runs over whole groups of values.
    std::size_t stride = 0;
    // Row i: the deviates of source point i, one per realisation of the
    // block, then zeros up to the row's end.
    Values iid;
    // The field, realisation after realisation: field[r * T + j] for target j.
    Values field;
};

// What becomes of each target's values once the last block has computed
// them: a line of text, made on any worker, written in target order.
class TargetLines {
public:
    virtual ~TargetLines() = default;
    // Appends the lines of targets first .. last - 1 to `out`; `worker` is
    // the calling worker's number, for scratch space of its own.
    virtual void append(std::size_t first, std::size_t last, unsigned worker, std::string& out) = 0;
    // Writes lines in target order, one call at a time (on any worker).
    virtual void write(std::string_view lines) = 0;
    // The run ends before the closing sequence: the lines written so far
    // are taken back.
    virtual void withdraw() = 0;
};

// What becomes of the field's values once they are final: told in order,
// one call at a time (on any worker), how far each block has come.
class FinalValues {
public:
    virtual ~FinalValues() = default;
    // The values of realisations r0 .. r0 + nb - 1 are final for targets
    // 0 .. targets - 1.
    virtual void reached(std::size_t r0, std::size_t nb, std::size_t targets) = 0;
    // Whether a thread of its own is busy with them while the block loop
    // runs: the loop then leaves it a core.
    virtual bool has_thread() const = 0;
};

// Allocates the work arrays for the set-up; a failure ends the run with the
// fatal message for memory.
void allocate_work_arrays(const MottlerSetup& setup, WorkArrays& work);

// The block loop: for each block its console line, its deviates, then every
// target point, computed on the pool's threads, with the progress counts on
// the console exactly as one thread would write them. A target with no
// source point within reach, or one whose values are not all finite, ends the
// run with its fatal message.
// `use_index` false visits every source point for every target (the plain
// computation, which gives the same values). With `lines`, each target's line
// is made and written during the last block; `final_values` learns how far
// the values are final.
void run_block_loop(const MottlerSetup& setup, WorkArrays& work, WorkerPool& pool, bool use_index = true,
                    TargetLines* lines = nullptr, FinalValues* final_values = nullptr);

}  // namespace mottler
