#include "fieldcalc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "console.h"
#include "deviates.h"
#include "num2char.h"
#include "numform.h"
#include "textfield.h"
#include "writmess.h"
#include "kernels.h"

namespace mottler {

namespace {

// pi in single precision, widened, over 180: degrees to radians. The fields
// depend on this exact factor.
constexpr double degrees = static_cast<double>(3.14159265358979323846f) / 180.0;

Shape shape_of(const MottlerSetup& setup, std::size_t j) {
    const TargetPoints& t = setup.target;
    Shape s;
    const double theta = t.bearing[j] * degrees;
    s.cs = std::cos(theta);
    s.sn = std::sin(theta);
    s.ia = 1.0 / t.aa[j];
    s.ib = 1.0 / (t.aa[j] / t.anis[j]);
    s.ia2 = s.ia * s.ia;
    s.ib2 = s.ib * s.ib;
    s.cutoff = setup.cutoff;
    s.power = setup.power;
    return s;
}

// The averaging function's value at a point from what its reach tests gave
// (reach_values): false when the point is out of reach. The exponential, the
// power and their like are taken only for points within reach.
template <char F>
inline bool function_value(const Shape& s, double reach_value, bool passes, double& dtemp) {
    if (!passes) return false;
    if constexpr (F == 's') {
        dtemp = reach_value;
    } else if constexpr (F == 'x') {
        dtemp = std::exp(-std::sqrt(reach_value));
    } else if constexpr (F == 'g') {
        dtemp = std::exp(-reach_value);
    } else {
        dtemp = 1.0 - std::pow(reach_value, s.power);
        if (dtemp < 0.0) return false;
    }
    return true;
}

bool finite(double value) { return std::isfinite(value); }

// Magnitudes within which no product of the tests overflows or underflows,
// so that the reach below holds with room to spare.
bool moderate(double value) { return value >= 1.0e-100 && value <= 1.0e100; }

// At least `size` elements in `values`.
template <typename T>
void make_room(std::vector<T>& values, std::size_t size) {
    if (values.size() < size) values.resize(std::max(size, 2 * values.size()));
}

// The region within reach of a target, with room to spare: the ellipse
// (u / along)^2 + (v / across)^2 <= 1 in the target's rotated frame, which
// holds every offset that the exact tests can accept.
struct Reach {
    // Coefficients of a dx^2 + 2 b dx dy + c dy^2 <= 1 and p q = a c - b^2.
    double a, b, c, pq;
    double hx, hy;  // half-extents along x and y
    double pad;     // added to every edge of a box or band
};

// A uniform grid of cells over the source points. It only narrows the
// candidates of a target: every candidate still goes through the exact
// tests, in increasing source number, so the sums are formed as without it.
class SourceIndex {
public:
    SourceIndex(const MottlerSetup& setup, bool wanted) {
        const SourcePoints& s = setup.source;
        const std::size_t count = s.size();
        const char f = setup.function;
        if (!wanted || count == 0 || count > 0xffffffffu) return;
        // With a cut-off this large everything is within reach.
        if ((f == 'x' || f == 'g') && !(finite(setup.cutoff) && setup.cutoff < 1.0e30)) return;
        double min_x = s.xs[0], max_x = s.xs[0], min_y = s.ys[0], max_y = s.ys[0];
        for (std::size_t i = 0; i < count; ++i) {
            if (!finite(s.xs[i]) || !finite(s.ys[i]) || std::fabs(s.xs[i]) > 1.0e50 || std::fabs(s.ys[i]) > 1.0e50)
                return;  // such a point may be within reach of anything
            min_x = std::min(min_x, s.xs[i]);
            max_x = std::max(max_x, s.xs[i]);
            min_y = std::min(min_y, s.ys[i]);
            max_y = std::max(max_y, s.ys[i]);
        }
        x0_ = min_x;
        y0_ = min_y;
        scale_ = std::max({std::fabs(min_x), std::fabs(max_x), std::fabs(min_y), std::fabs(max_y)});
        const double w = max_x - min_x;
        const double h = max_y - min_y;
        const double extent = std::max(w, h);
        const double n = static_cast<double>(count);
        if (extent > 0.0) {
            // About one point a cell.
            cell_ = (w > 0.0 && h > 0.0) ? std::sqrt(w * h / n) : extent / n;
            cell_ = std::max(cell_, extent / 4096.0);
            inverse_ = 1.0 / cell_;
            nx_ = std::min<std::size_t>(static_cast<std::size_t>(w * inverse_) + 1, 4097);
            ny_ = std::min<std::size_t>(static_cast<std::size_t>(h * inverse_) + 1, 4097);
        }
        start_.assign(nx_ * ny_ + 1, 0);
        std::vector<std::size_t> cell_of(count);
        for (std::size_t i = 0; i < count; ++i) {
            cell_of[i] = cell_at(column(s.xs[i]), row(s.ys[i]));
            ++start_[cell_of[i] + 1];
        }
        for (std::size_t c = 0; c < nx_ * ny_; ++c) start_[c + 1] += start_[c];
        members_.resize(count);
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < count; ++i) members_[fill[cell_of[i]]++] = static_cast<std::uint32_t>(i);
        // Sources listed row by row, as a grid usually is, come out of the
        // cells in increasing number: then the candidates need no sorting.
        in_order_ = std::is_sorted(members_.begin(), members_.end());
        usable_ = true;
    }

    bool usable() const { return usable_; }
    double scale() const { return scale_; }

    // The source points of every cell that the reach of the target at
    // (x, y) touches, in increasing number, into `candidates` (made larger
    // when they do not fit); returns their count. `marks` has one bit per
    // source point, all clear, and is left so.
    std::size_t collect(double x, double y, const Reach& reach, std::vector<std::uint64_t>& marks,
                        std::vector<std::uint32_t>& candidates) const {
        std::size_t count = 0;
        const std::size_t r0 = row(y - reach.hy - reach.pad), r1 = row(y + reach.hy + reach.pad);
        std::size_t first_word = std::numeric_limits<std::size_t>::max(), last_word = 0;
        std::size_t marked = 0;
        // Row boundaries are where the rounded cell position changes; the
        // bands are widened well beyond that rounding.
        const double band_pad = cell_ * 1.0e-6 + reach.pad;
        for (std::size_t r = r0; r <= r1; ++r) {
            double d0 = -reach.hy, d1 = reach.hy;
            if (r > 0 && ny_ > 1) d0 = std::max(d0, y0_ + static_cast<double>(r) * cell_ - y - band_pad);
            if (r + 1 < ny_) d1 = std::min(d1, y0_ + static_cast<double>(r + 1) * cell_ - y + band_pad);
            if (d0 > d1) continue;
            double left, right;
            band_extent(reach, d0, d1, left, right);
            const std::size_t c0 = column(x + left - reach.pad), c1 = column(x + right + reach.pad);
            const std::size_t begin = start_[cell_at(c0, r)];
            const std::size_t end = start_[cell_at(c1, r) + 1];
            if (in_order_) {
                // Rows and their cells are visited in increasing order, and
                // so are their members.
                make_room(candidates, count + (end - begin));
                std::copy(members_.begin() + static_cast<std::ptrdiff_t>(begin),
                          members_.begin() + static_cast<std::ptrdiff_t>(end), candidates.begin() + static_cast<std::ptrdiff_t>(count));
                count += end - begin;
                continue;
            }
            marked += end - begin;
            for (std::size_t m = begin; m < end; ++m) {
                const std::size_t word = members_[m] >> 6;
                marks[word] |= std::uint64_t{1} << (members_[m] & 63);
                first_word = std::min(first_word, word);
                last_word = std::max(last_word, word);
            }
        }
        make_room(candidates, marked);
        std::uint32_t* const out = candidates.data();
        for (std::size_t word = first_word; word <= last_word && first_word <= last_word; ++word) {
            std::uint64_t bits = marks[word];
            if (bits == 0) continue;
            marks[word] = 0;
            do {
                out[count++] =
                    static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
                bits &= bits - 1;
            } while (bits != 0);
        }
        return count;
    }

private:
    // The least and largest dx of the reach over dy in [d0, d1]. The right
    // edge (-b dy + sqrt(a - pq dy^2)) / a is concave in dy, so its largest
    // value is at the ellipse's rightmost point when that lies in the band,
    // else at an end of the band; the left edge likewise.
    static void band_extent(const Reach& e, double d0, double d1, double& left, double& right) {
        auto root = [&](double dy) { return std::sqrt(std::max(0.0, e.a - e.pq * dy * dy)); };
        const double r0 = root(d0), r1 = root(d1);
        const double at_right = -e.b * e.hx / e.c;  // dy of the rightmost point; the leftmost is at -at_right
        right = (at_right >= d0 && at_right <= d1) ? e.hx : std::max((-e.b * d0 + r0) / e.a, (-e.b * d1 + r1) / e.a);
        left = (-at_right >= d0 && -at_right <= d1) ? -e.hx : std::min((-e.b * d0 - r0) / e.a, (-e.b * d1 - r1) / e.a);
    }

    // Members of a row's cells are contiguous: the cells c0 .. c1 of row r
    // hold the members from start_[cell(c0, r)] to start_[cell(c1, r) + 1].
    std::size_t cell_at(std::size_t c, std::size_t r) const { return r * nx_ + c; }

    // Rounding is monotonic, so a coordinate at least as large as another
    // never falls in a lower cell; clamping keeps that.
    std::size_t column(double x) const { return clamp((x - x0_) * inverse_, nx_); }
    std::size_t row(double y) const { return clamp((y - y0_) * inverse_, ny_); }
    static std::size_t clamp(double position, std::size_t cells) {
        if (!(position > 0.0)) return 0;
        if (position >= static_cast<double>(cells - 1)) return cells - 1;
        return static_cast<std::size_t>(position);
    }

    bool usable_ = false;
    bool in_order_ = false;
    double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0, inverse_ = 0.0, scale_ = 0.0;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::size_t> start_;
    std::vector<std::uint32_t> members_;
};

// What became of a target's computation: a target out of reach of every
// source point, or one whose values are not all finite (from finite inputs
// whose products or quotients overflow), ends the run.
enum class TargetOutcome : std::uint8_t { computed, too_far, not_finite };

// What one worker needs for its targets, on cache lines of its own.
struct alignas(64) Scratch {
    std::vector<double> block_sum;
    std::vector<double> tile;  // a chunk's values, realisation by realisation
    std::vector<double> d;  // the conditioning points' distances
    std::vector<std::uint64_t> marks;
    std::vector<std::uint32_t> candidates;
    std::vector<double> reach;         // the candidates' reach values
    std::vector<std::uint8_t> within;  // and whether their reach tests pass
    std::vector<Weight> weights;
};

// The lines of one chunk of targets, on cache lines of its own: a worker
// changes the text's length with every character it adds.
struct alignas(64) ChunkLines {
    std::string text;
};

// One block of realisations, r0 .. r0 + nb - 1.
struct Block {
    std::size_t r0;
    std::size_t nb;
};

class Generation {
public:
    Generation(const MottlerSetup& setup, WorkArrays& work, bool use_index)
        : setup_(setup), work_(work), index_(setup, use_index) {}

    void prepare(Scratch& scratch) const {
        scratch.block_sum.assign(work_.stride, 0.0);
        scratch.d.assign(setup_.conditioning.size(), 0.0);
        if (index_.usable()) scratch.marks.assign((setup_.source.size() + 63) / 64, 0);
        // Room for a few hundred candidates made here, so that the workers
        // seldom allocate; not much more, since every fresh page costs time.
        const std::size_t room = std::min<std::size_t>(setup_.source.size(), 512);
        scratch.candidates.resize(room);
        scratch.reach.resize(room);
        scratch.within.resize(room);
        scratch.weights.resize(room);
    }

    // Target j for the block, its values into out[k * out_stride] for the
    // block's realisations k; what stops the run, if anything.
    TargetOutcome compute(std::size_t j, const Block& block, Scratch& scratch, double* out,
                          std::size_t out_stride) const {
        switch (setup_.function) {
            case 'x': return compute_as<'x'>(j, block, scratch, out, out_stride);
            case 'g': return compute_as<'g'>(j, block, scratch, out, out_stride);
            case 'p': return compute_as<'p'>(j, block, scratch, out, out_stride);
            default: return compute_as<'s'>(j, block, scratch, out, out_stride);
        }
    }

private:
    // The reach of target j, widened far beyond any rounding of the tests;
    // false when the shape is too extreme for it to be trusted.
    bool reach_of(const Shape& s, std::size_t j, Reach& reach) const {
        const TargetPoints& t = setup_.target;
        if (!finite(t.xt[j]) || !finite(t.yt[j]) || std::fabs(t.xt[j]) > 1.0e50 || std::fabs(t.yt[j]) > 1.0e50)
            return false;
        if (!moderate(s.ia) || !moderate(s.ib) || !moderate(s.ia2) || !moderate(s.ib2)) return false;
        double along = t.aa[j];
        double across = t.aa[j] / t.anis[j];
        switch (setup_.function) {
            case 'x':
            case 'g': {
                // a + q <= C; a and q are at least 0.
                const double root = std::sqrt(std::max(s.cutoff, 0.0));
                along *= root;
                across *= root;
                break;
            }
            case 'p':
                // Only the box |u| <= aa, |v| <= aa / anis is sure: a tiny
                // power leaves 1 - h^power at 0 beyond h = 1. The ellipse
                // through its corners holds it.
                along *= std::sqrt(2.0);
                across *= std::sqrt(2.0);
                break;
            default: break;  // spherical: h <= 1
        }
        along = along * (1.0 + 1.0e-6) + 1.0e-30;
        across = across * (1.0 + 1.0e-6) + 1.0e-30;
        if (!(along <= 1.0e50 && across <= 1.0e50)) return false;
        const double p = 1.0 / (along * along), q = 1.0 / (across * across);
        reach.a = s.cs * s.cs * p + s.sn * s.sn * q;
        reach.b = s.cs * s.sn * (p - q);
        reach.c = s.sn * s.sn * p + s.cs * s.cs * q;
        reach.pq = p * q;
        reach.hx = std::sqrt(reach.c / reach.pq);
        reach.hy = std::sqrt(reach.a / reach.pq);
        reach.pad = 1.0e-6 * (reach.hx + reach.hy) +
                    1.0e-9 * (std::fabs(t.xt[j]) + std::fabs(t.yt[j]) + index_.scale()) + 1.0e-100;
        return finite(reach.hx) && finite(reach.hy) && reach.a > 0.0 && reach.c > 0.0 && reach.pq > 0.0 &&
               finite(reach.pq);
    }

    template <char F>
    TargetOutcome compute_as(std::size_t j, const Block& block, Scratch& scratch, double* out,
                             std::size_t out_stride) const {
        const SourcePoints& src = setup_.source;
        const TargetPoints& t = setup_.target;
        const Shape s = shape_of(setup_, j);
        const double xt = t.xt[j], yt = t.yt[j];
        const double* const xs = src.xs.data();
        const double* const ys = src.ys.data();
        const double* const area = src.area.data();

        // The candidates: those of the index, or every source point.
        Candidates candidates{xs, ys, nullptr, src.size()};
        Reach reach;
        if (index_.usable() && reach_of(s, j, reach)) {
            candidates.count = index_.collect(xt, yt, reach, scratch.marks, scratch.candidates);
            candidates.candidates = scratch.candidates.data();
        }
        const std::size_t looked_at = candidates.count;
        make_room(scratch.weights, looked_at);
        make_room(scratch.reach, looked_at);
        make_room(scratch.within, looked_at);
        const double* const reach_value = scratch.reach.data();
        const std::uint8_t* const passes = scratch.within.data();
        reach_values(F, s, xt, yt, candidates, scratch.reach.data(), scratch.within.data());

        // The source points within reach, in increasing number, with their
        // weights.
        Weight* const weights = scratch.weights.data();
        std::size_t within = 0;
        for (std::size_t n = 0; n < looked_at; ++n) {
            const std::size_t i = candidates.candidates ? candidates.candidates[n] : n;
            if constexpr (F == 's') {
                // Without a branch: a point out of reach is written over by
                // the next.
                weights[within] = {i, reach_value[n] * area[i]};
                within += passes[n];
            } else {
                double dtemp;
                if (!function_value<F>(s, reach_value[n], passes[n] != 0, dtemp)) continue;
                weights[within++] = {i, dtemp * area[i]};
            }
        }

        // The block's sums and the sum of the weights' squares, both in the
        // weights' order.
        double* const block_sum = scratch.block_sum.data();
        const double w2 =
            weighted_sums(block_sum, work_.iid.data(), work_.stride, weights, within, (block.nb + group - 1) / group);
        if (w2 == 0.0) return TargetOutcome::too_far;

        double mean = t.m[j];
        double variance = t.var[j];
        const ConditioningPoints& cond = setup_.conditioning;
        if (cond.size() > 0) {
            // The same reach tests for the conditioning points, the sources'
            // results being no longer needed.
            make_room(scratch.reach, cond.size());
            make_room(scratch.within, cond.size());
            reach_values(F, s, xt, yt, Candidates{cond.xc.data(), cond.yc.data(), nullptr, cond.size()},
                         scratch.reach.data(), scratch.within.data());
            double* const d = scratch.d.data();
            std::size_t count = 0;
            double largest = 0.0;
            for (std::size_t l = 0; l < cond.size(); ++l) {
                d[l] = 1.0e+30;
                double dtemp;
                if (!function_value<F>(s, scratch.reach[l], scratch.within[l] != 0, dtemp)) continue;
                ++count;
                if (count == 1 || dtemp > largest) largest = dtemp;
                if (dtemp <= 1.0e-30) dtemp = 1.0e-30;
                d[l] = (1.0 - dtemp) / dtemp;
            }
            if (count > 0) {
                double g_sum = 0.0, h_sum = 0.0;
                for (std::size_t l = 0; l < cond.size(); ++l) {
                    const double g = d[l] <= 0.0 ? 1.0e+30 : 1.0 / d[l];
                    g_sum = g_sum + g;
                    h_sum = h_sum + (cond.c[l] - t.m[j]) * g;
                }
                mean = t.m[j] + h_sum / g_sum;
                variance = t.var[j] * (1.0 - largest);
            }
        }

        const double factor = std::sqrt(variance / w2);
        const bool log_domain = setup_.domain != 'n';
        const double upper = setup_.upper_limit, lower = setup_.lower_limit;
        bool all_finite = true;
        for (std::size_t k = 0; k < block.nb; ++k) {
            const double z = factor * block_sum[k] + mean;
            double value = log_domain ? std::pow(10.0, z) : z;
            if (value > upper) value = upper;
            if (value < lower) value = lower;
            all_finite = all_finite && std::isfinite(value);
            out[k * out_stride] = value;
        }
        return all_finite ? TargetOutcome::computed : TargetOutcome::not_finite;
    }

    const MottlerSetup& setup_;
    WorkArrays& work_;
    SourceIndex index_;
};

// The progress counts of one block, written as the targets are taken in order.
class Progress {
public:
    explicit Progress(std::size_t targets) : targets_(targets) {}

    void start() {
        util::console_write("   node :");
        util::console_flush();
        count_ = 0;
    }

    // The progress step taken before target j (from 1) is computed.
    void step(std::size_t j) {
        if (j % 2000 != 0) return;
        static const util::Format counter("(i7)");
        util::write_formatted_open(util::console_output_unit, counter, {static_cast<std::int32_t>(j)});
        if (++count_ == 9) {
            util::console_line();
            util::console_write("         ");
            count_ = 0;
        }
        if (j == targets_) util::console_line();
        util::console_flush();
    }

private:
    std::size_t targets_;
    int count_ = 0;
};

}  // namespace

void allocate_work_arrays(const MottlerSetup& setup, WorkArrays& work) {
    const std::size_t sources = setup.source.size();
    const std::size_t targets = setup.target.size();
    const auto block = static_cast<std::size_t>(setup.block_size);
    const auto realisations = static_cast<std::size_t>(setup.realisations);
    try {
        work.stride = (block + group - 1) / group * group;
        work.iid.allocate(sources * work.stride);
        work.field.allocate(targets * realisations);
    } catch (const std::bad_alloc&) {
        util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    } catch (const std::length_error&) {
        util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    }
}

void run_block_loop(const MottlerSetup& setup, WorkArrays& work, WorkerPool& pool, bool use_index,
                    TargetLines* lines, FinalValues* final_values) {
    const Generation generation(setup, work, use_index);
    const std::size_t targets = setup.target.size();
    const auto realisations = static_cast<std::size_t>(setup.realisations);
    const auto block_size = static_cast<std::size_t>(setup.block_size);

    // Chunks of targets small enough to share the work out evenly, and
    // their lines within a few hundred KiB.
    const std::size_t line_length = 24 + 17 * realisations;
    const std::size_t chunk = std::clamp<std::size_t>(
        std::min(targets / (pool.size() * 16), (std::size_t{256} << 10) / line_length), 1, 64);
    const std::size_t chunks = (targets + chunk - 1) / chunk;
    // Chunks begun ahead of the one written: their lines wait in memory.
    const std::size_t line_window = std::min(chunks, 4 * static_cast<std::size_t>(pool.size()));

    const unsigned workers = pool.size() - (final_values && final_values->has_thread() && pool.size() > 1 ? 1 : 0);
    std::vector<Scratch> scratch(workers);
    std::vector<ChunkLines> texts;
    try {
        for (Scratch& s : scratch) {
            generation.prepare(s);
            s.tile.resize(chunk * std::min(block_size, realisations));
        }
        if (lines) texts.resize(line_window);
    } catch (const std::bad_alloc&) {
        util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    }
    // The first target of each chunk that ends the run, or none, and why.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> stopped(chunks, none);
    std::vector<TargetOutcome> stop_reason(chunks, TargetOutcome::computed);

    Progress progress(targets);
    std::size_t b = 0;
    for (std::size_t r0 = 0; r0 < realisations;) {
        ++b;
        const std::size_t r1 = std::min(r0 + block_size, realisations);
        const Block block{r0, r1 - r0};
        // The last block completes each target's values: its line is made
        // at once and written in order while the other targets are computed.
        TargetLines* const block_lines = r1 == realisations ? lines : nullptr;
        const std::size_t window = block_lines ? line_window : chunks;
        util::console_line();
        util::console_line(" - undertaking spatial averaging for array block " + util::number_text(b) + "...");
        fill_block(setup, work.iid, work.stride, static_cast<int>(block.nb), pool);
        progress.start();

        std::size_t failed = none;
        TargetOutcome failure = TargetOutcome::computed;
        run_in_order(
            pool, chunks, window,
            [&](std::size_t c, unsigned worker) {
                // The chunk's values are gathered in a tile and then stored
                // in runs, one for each realisation, rather than one by one
                // a whole realisation apart.
                const std::size_t first = c * chunk, end = std::min(targets, first + chunk), count = end - first;
                std::vector<double>& tile = scratch[worker].tile;
                for (std::size_t j = first; j < end; ++j) {
                    const TargetOutcome outcome =
                        generation.compute(j, block, scratch[worker], tile.data() + (j - first), count);
                    if (outcome != TargetOutcome::computed) {
                        stopped[c] = j;
                        stop_reason[c] = outcome;
                        return;
                    }
                }
                for (std::size_t k = 0; k < block.nb; ++k)
                    std::copy_n(tile.data() + k * count, count, work.field.data() + (block.r0 + k) * targets + first);
                if (block_lines) {
                    std::string& text = texts[c % window].text;
                    text.clear();
                    block_lines->append(first, end, worker, text);
                }
            },
            [&](std::size_t c) {
                const std::size_t end = std::min(targets, (c + 1) * chunk);
                for (std::size_t j = c * chunk; j < end; ++j) {
                    progress.step(j + 1);
                    if (stopped[c] == j) {
                        failed = j;
                        failure = stop_reason[c];
                        return false;
                    }
                }
                if (block_lines) block_lines->write(texts[c % window].text);
                if (final_values) final_values->reached(block.r0, block.nb, end);
                return true;
            },
            workers);
        if (failed != none) {
            if (block_lines) block_lines->withdraw();
            if (failure == TargetOutcome::not_finite)
                util::fatal_end(" Field value at target point " + util::number_text(failed + 1) +
                                " is not a finite number: the values of this point, or of the points near it, are too "
                                "large or too small to compute with.");
            util::fatal_end(" Target point " + util::number_text(failed + 1) +
                            " is too far from all source points for spatial integration to take place. Increase source "
                            "point density or range of local averaging function.");
        }
        r0 = r1;
    }
}

}  // namespace mottler
