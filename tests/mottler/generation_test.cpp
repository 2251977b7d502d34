// The generator's published values, and the generation's results (field
// files and console) byte for byte the same whatever the number of threads,
// the block size and whether the source index is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "console.h"
#include "deviates.h"
#include "generation_options.h"
#include "kernels.h"
#include "random.h"
#include "runend.h"
#include "setup.h"
#include "units.h"

namespace {

using mottler::MottlerSetup;

// The first word is kept within 1 to 2147483562 and the second within 1 to 2147483398; in these
// rows a seed above a limit has that limit subtracted. So 2147483562 stays as it is for s1 but
// becomes 2147483562 - 2147483398 = 164 for s2, and the largest 32-bit seed, 2147483647, gives 85
// and 249.
TEST(Generator, SeedWordsAreBroughtIntoRange) {
    struct Row {
        std::int32_t seed, s1, s2;
    };
    const Row rows[] = {{324853, 324853, 324853},       {2147483398, 2147483398, 2147483398},
                        {2147483399, 2147483399, 1},     {2147483562, 2147483562, 164},
                        {2147483563, 1, 165},            {2147483647, 85, 249}};
    for (const Row& row : rows) {
        mottler::seed_random(row.seed, row.seed);
        EXPECT_EQ(mottler::random_state().s1, row.s1) << row.seed;
        EXPECT_EQ(mottler::random_state().s2, row.s2) << row.seed;
    }
}

TEST(Generator, PublishedUniformNumbersAndStates) {
    mottler::seed_random(324853, 324853);
    EXPECT_EQ(mottler::uniform_random(), 0.8974374832036822);
    EXPECT_EQ(mottler::random_state().s1, 113766564);
    EXPECT_EQ(mottler::random_state().s2, 334017882);
    EXPECT_EQ(mottler::uniform_random(), 0.607408526181114);
    EXPECT_EQ(mottler::uniform_random(), 0.06797508279694325);

    // z = 2147482884: the difference of the states wraps below 1.
    mottler::seed_random(1, 1);
    // From 1 and 1 the states step to 40014 and 40692. Their difference, -678, is raised by
    // 2147483562 to give 2147482884, which keeps the scaled number between 0 and 1.
    EXPECT_EQ(mottler::uniform_random(), 2147482884.0 * 4.65661305739176E-10);
    EXPECT_EQ(mottler::random_state().s1, 40014);
    EXPECT_EQ(mottler::random_state().s2, 40692);

    // The seed is first reduced to 85 and 249. One step then gives 85 * 40014 = 3401190 and 249 *
    // 40692 = 10132308, both still within range, so nothing is taken off the products.
    mottler::seed_random(2147483647, 2147483647);
    EXPECT_EQ(mottler::uniform_random(), 0.9968655783373722);
    EXPECT_EQ(mottler::random_state().s1, 3401190);
    EXPECT_EQ(mottler::random_state().s2, 10132308);
}

TEST(Generator, FirstDeviateAndTwoUniformNumbersEach) {
    mottler::seed_random(324853, 324853);
    // The value is sqrt(-2 ln u1) * cos(2 pi u2) for the first two uniform numbers of this seed,
    // 0.89743748 and 0.60740853. It is given to ten decimals, hence a tolerance of half a unit in
    // the last one instead of an exact comparison.
    EXPECT_NEAR(mottler::random_normal(), -0.3632338770, 5e-11);
    // The deviate took the first two uniform numbers: the next is the third.
    EXPECT_EQ(mottler::uniform_random(), 0.06797508279694325);
}

TEST(Generator, AdvancingByStepsMatchesTakingThem) {
    for (const std::int32_t seed : {324853, 1, 2147483647}) {
        mottler::seed_random(seed, seed);
        const mottler::RandomState start = mottler::random_state();
        std::uint64_t taken = 0;
        // The step counts must rise: the loop below draws only the numbers still missing since the
        // last count, while each jump starts again from the first state. A count of 0 checks that
        // no step leaves the state as it was.
        for (const std::uint64_t steps : {0ull, 1ull, 2ull, 999ull, 1000000ull}) {
            while (taken < steps) {
                mottler::uniform_random();
                ++taken;
            }
            const mottler::RandomState jumped = mottler::advance(start, steps);
            EXPECT_EQ(jumped.s1, mottler::random_state().s1) << seed << " " << steps;
            EXPECT_EQ(jumped.s2, mottler::random_state().s2) << seed << " " << steps;
        }
    }
}

TEST(Generator, LanesDrawnSideBySideGiveTheDeviatesOfOneByOne) {
    // States at the ends of their ranges, where the steps' products are
    // largest and smallest, and ordinary ones; as many lanes as fill a
    // group of them, fewer and more.
    const mottler::RandomState states[] = {{1, 1},        {2147483562, 2147483398}, {85, 249},     {2147483562, 1},
                                           {1, 2147483398}, {324853, 324853},       {53668, 52774}, {53667, 52773},
                                           {123456789, 987654321}};
    // The widest case takes all nine states, so a larger width needs more entries in the table
    // above.
    for (const std::size_t width : {1u, 3u, 8u, 9u}) {
        for (const std::size_t rows : {1u, 7u, 37u}) {
            const std::span<const mottler::RandomState> lanes(states, width);
            // Two spare columns end every row. They keep their -1.0 unless a group of lanes is
            // written past the width asked for.
            const std::size_t stride = width + 2;
            std::vector<double> out(rows * stride, -1.0);
            mottler::random_normals(lanes, rows, out.data(), stride);
            for (std::size_t k = 0; k < width; ++k) {
                mottler::RandomState state = lanes[k];
                for (std::size_t r = 0; r < rows; ++r) {
                    const double expected = mottler::random_normal(state);
                    // Row r holds the deviate number r of each lane. The bytes are compared
                    // because == would take 0.0 and -0.0 for equal, and the results must agree to
                    // the last bit.
                    ASSERT_EQ(std::memcmp(&out[r * stride + k], &expected, sizeof expected), 0)
                        << "width " << width << ", rows " << rows << ", lane " << k << ", row " << r;
                }
            }
            for (std::size_t r = 0; r < rows; ++r)
                EXPECT_TRUE(out[r * stride + width] == -1.0 && out[r * stride + width + 1] == -1.0)
                    << "written beyond the lanes in row " << r;
        }
    }
}

// The reference draws one realisation after another, all sources for the first and then all for
// the next, but stores the realisations of one source side by side. Deviate i of realisation k is
// therefore number k * sources + i in the sequence and lies at i * stride + k. With 997 sources
// and blocks of 3, a block takes 2991 deviates, or 5982 uniform numbers.
TEST(Deviates, BlocksFilledInPartsOnThreadsAsOneThreadDrawsThem) {
    // Source counts that the parts do not divide, blocks of one, of fewer
    // realisations than a group of lanes, of a number that is no multiple of
    // eight and of more than one part's lanes; and enough deviates to be
    // shared out.
    struct Row {
        std::size_t sources;
        int nb;
        std::size_t stride;
        unsigned threads;
    };
    const Row rows[] = {{40003, 1, 8, 3},  {7001, 5, 8, 4},    {3001, 11, 16, 8},
                        {150, 300, 304, 8}, {997, 3, 8, 8},     {14400, 40, 40, 15}};
    for (const Row& row : rows) {
        const std::string what = std::to_string(row.sources) + " sources, blocks of " + std::to_string(row.nb) +
                                 ", " + std::to_string(row.threads) + " threads";
        MottlerSetup setup;
        setup.source.xs.assign(row.sources, 0.0);
        setup.source.ys.assign(row.sources, 0.0);
        setup.source.area.assign(row.sources, 1.0);
        mottler::WorkerPool pool(row.threads);
        const std::size_t size = row.sources * row.stride;
        mottler::seed_random(97531, 97531);
        // Columns from nb up to the stride stay zero here, and the whole array is compared, so
        // fill_block has to write zeros into that padding as well.
        std::vector<double> expected(size, 0.0);
        // The second block starts from the state the first one left, so it also shows that filling
        // a block moves the shared state on correctly.
        for (int block = 0; block < 2; ++block) {
            const mottler::RandomState start = mottler::random_state();
            for (std::size_t k = 0; k < static_cast<std::size_t>(row.nb); ++k)
                for (std::size_t i = 0; i < row.sources; ++i) expected[i * row.stride + k] = mottler::random_normal();
            const mottler::RandomState after = mottler::random_state();
            // Drawn again on the pool from the block's first state, into an
            // array whose every value is to be overwritten.
            mottler::set_random_state(start);
            mottler::Values iid;
            iid.allocate(size);
            // NaN equals neither a deviate nor the zero padding, so an element that was left out
            // shows up as a mismatch.
            std::fill(iid.data(), iid.data() + size, std::numeric_limits<double>::quiet_NaN());
            mottler::fill_block(setup, iid, row.stride, row.nb, pool);
            const auto mismatch =
                std::mismatch(expected.begin(), expected.end(), iid.data(),
                              [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
            // The offset of the first difference is split by the stride: offset 19 with a stride
            // of 8 is row 2, column 3, that is source 2 of realisation 3, both counted from 0.
            EXPECT_EQ(mismatch.first, expected.end())
                << what << ", block " << block + 1 << ": first difference at row "
                << (mismatch.first - expected.begin()) / static_cast<std::ptrdiff_t>(row.stride) << ", column "
                << (mismatch.first - expected.begin()) % static_cast<std::ptrdiff_t>(row.stride);
            // The state must end where drawing one by one ends, however the parts were shared out;
            // otherwise the next block would repeat or skip numbers.
            EXPECT_EQ(mottler::random_state().s1, after.s1) << what;
            EXPECT_EQ(mottler::random_state().s2, after.s2) << what;
        }
    }
}

// --- The same results however the work is shared.

std::filesystem::path scratch_folder() {
    // The folder is made on the first call and kept for the whole process. The random number in
    // its name keeps test processes that run at the same time out of each other's files.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("mottler-generation-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Reads in binary mode so that line ends and the bytes of the unformatted file come back
// unchanged. A file that cannot be opened gives an empty string.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    int status = 0;
    std::string console, csv, binary;
};

// Runs the generation on a copy of the set-up, with both field files, and
// gathers everything it wrote.
Outcome generate(MottlerSetup setup, int block_size, const mottler::GenerationOptions& options) {
    const auto csv = scratch_folder() / "field.csv";
    const auto binary = scratch_folder() / "field.bin";
    setup.block_size = block_size;
    setup.csv_name = csv.string();
    setup.csv_unit = util::nextunit();
    EXPECT_TRUE(util::open_unit(setup.csv_unit, setup.csv_name, util::Access::write, util::Form::formatted));
    setup.binary_name = binary.string();
    setup.binary_unit = util::nextunit();
    EXPECT_TRUE(
        util::open_unit(setup.binary_unit, setup.binary_name, util::Access::write, util::Form::unformatted));
    Outcome outcome;
    // Text still buffered from earlier would otherwise land in this run's capture. The flush after
    // the run is needed for the same reason: what is still in the buffer when the capture ends
    // would be missing from the outcome.
    util::console_flush();
    testing::internal::CaptureStdout();
    try {
        mottler::run_generation(setup, options);
    } catch (const util::RunEnd& end) {
        outcome.status = end.status;
    }
    // The files are closed before they are read, so that nothing written is still held in a
    // buffer. This is done after a run that ended early too.
    util::close_files();
    util::console_flush();
    outcome.console = testing::internal::GetCapturedStdout();
    outcome.csv = contents(csv);
    outcome.binary = contents(binary);
    return outcome;
}

// Sources on a jittered grid, some exactly on it so that offsets meet the
// reach exactly; targets at random and on source points; conditioning
// points, one of them at a target.
MottlerSetup field_case(char function, std::int32_t targets) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    MottlerSetup s;
    for (int i = 0; i < 400; ++i) {
        const double x = 10.0 * (i % 20), y = 10.0 * (i / 20);
        const bool exact = i % 3 == 0;
        s.source.xs.push_back(exact ? x : x + 2.0 * unit(random));
        s.source.ys.push_back(exact ? y : y + 2.0 * unit(random));
        s.source.area.push_back(0.5 + unit(random));
    }
    for (std::int32_t j = 0; j < targets; ++j) {
        // Every fifth target lies on the diagonal at (0, 0), (50, 50), (100, 100) or (150, 150).
        // The sources there have the numbers 0, 105, 210 and 315, all divisible by 3 and so not
        // jittered, which makes the offset exactly zero.
        const bool on_grid = j % 5 == 0;
        s.target.xt.push_back(on_grid ? 10.0 * (j % 20) : 200.0 * unit(random) - 5.0);
        s.target.yt.push_back(on_grid ? 10.0 * (j % 20) : 200.0 * unit(random) - 5.0);
        s.target.m.push_back(1.0 + 10.0 * unit(random));
        s.target.var.push_back(0.5 + unit(random));
        s.target.aa.push_back(j % 7 == 0 ? 10.0 : 20.0 + 30.0 * unit(random));
        s.target.anis.push_back(j % 7 == 0 ? 1.0 : 0.6 + 1.4 * unit(random));
        // Every fourth bearing is exactly 0, 90 or 180 degrees; the others run from -270 to 450,
        // so some are negative and some exceed a full turn.
        s.target.bearing.push_back(j % 4 == 0 ? 90.0 * (j % 3) : 720.0 * unit(random) - 270.0);
    }
    const double cx[] = {s.target.xt[0], 50.0, 120.0, 190.0, 75.5};
    const double cy[] = {s.target.yt[0], 60.0, 10.0, 180.0, 120.25};
    for (int l = 0; l < 5; ++l) {
        s.conditioning.xc.push_back(cx[l]);
        s.conditioning.yc.push_back(cy[l]);
        s.conditioning.c.push_back(2.0 + l);
        s.conditioning.d.push_back(0.0);
    }
    s.function = function;
    s.power = 1.5;
    // The cutoff is about 132.55 for 'x', 11.51 for 'g' and 1 for the other functions.
    s.cutoff = function == 'x' ? std::log(1.0e-5) * std::log(1.0e-5) : function == 'g' ? -std::log(1.0e-5) : 1.0;
    s.realisations = 7;
    s.seed = 97531;
    return s;
}

void expect_same_results(const MottlerSetup& setup) {
    const int r = setup.realisations;
    // The plain computation: one thread, every source visited, one block.
    const Outcome plain = generate(setup, r, {.threads = 1, .use_index = false});
    ASSERT_EQ(plain.status, 0) << plain.console;
    // Eight bytes, then one double for each target and realisation: with 7 realisations and 4100
    // targets, 8 + 8 * 7 * 4100 = 229608. This keeps the comparisons below from passing on files
    // that are both empty or cut short.
    ASSERT_EQ(plain.binary.size(), 8u + 8u * static_cast<std::size_t>(r) * setup.target.size());
    // Seven realisations in blocks of 3 leave a last block of one, so a partly filled block is
    // covered too.
    for (const int block : {1, 3, r}) {
        // The console text is compared only between runs of the same block size, against this
        // one-thread run; the field files must match the plain run for every block size.
        const Outcome one = generate(setup, block, {.threads = 1, .use_index = true});
        for (const unsigned threads : {1u, 3u, 8u}) {
            for (const bool index : {false, true}) {
                const Outcome run = generate(setup, block, {.threads = threads, .use_index = index});
                const std::string what =
                    "block " + std::to_string(block) + ", " + std::to_string(threads) + " threads, index " +
                    (index ? "on" : "off");
                EXPECT_EQ(run.status, 0) << what;
                // Comparing inside EXPECT_TRUE keeps a failure from printing two whole field
                // files.
                EXPECT_TRUE(run.csv == plain.csv) << what;
                EXPECT_TRUE(run.binary == plain.binary) << what;
                EXPECT_EQ(run.console, one.console) << what;
            }
        }
    }
}

TEST(SharedWork, SameFieldsForEveryFunctionThreadCountAndBlockSize) {
    for (const char function : {'s', 'x', 'g', 'p'}) {
        SCOPED_TRACE(std::string("function ") + function);
        expect_same_results(field_case(function, 4100));
    }
}

TEST(SharedWork, SameFieldsWhicheverInstructionsTheInnermostLoopsUse) {
    for (const char function : {'s', 'x', 'p'}) {
        SCOPED_TRACE(std::string("function ") + function);
        // Enough realisations for sums over several groups at once.
        MottlerSetup setup = field_case(function, 1500);
        setup.realisations = 40;
        // The choice of instructions holds for later calls until it is changed, so the reference
        // run sets it explicitly and the last line of the test puts the widest set back for the
        // tests that follow.
        ASSERT_TRUE(mottler::use_instructions(mottler::Instructions::plain));
        const Outcome plain = generate(setup, setup.realisations, {.threads = 1, .use_index = false});
        ASSERT_EQ(plain.status, 0) << plain.console;
        for (const auto instructions : {mottler::Instructions::plain, mottler::Instructions::avx2,
                                        mottler::Instructions::avx512}) {
            if (!mottler::use_instructions(instructions)) continue;  // not on this processor
            // Blocks of 17 split the 40 realisations into 17, 17 and 6, so the innermost loops
            // also meet counts that are no multiple of eight.
            for (const int block : {1, 17, setup.realisations}) {
                const Outcome run = generate(setup, block, {.threads = 3, .use_index = true});
                const std::string what = "instructions " + std::to_string(static_cast<int>(instructions)) +
                                         ", block " + std::to_string(block);
                EXPECT_TRUE(run.csv == plain.csv) << what;
                EXPECT_TRUE(run.binary == plain.binary) << what;
            }
        }
    }
    mottler::use_instructions(mottler::widest_instructions());
}

TEST(SharedWork, SameFieldsFromSourcesOnAGridListedRowByRowAndInReverse) {
    // Listed row by row, the cells give their points in increasing order;
    // listed in reverse they do not.
    MottlerSetup grid = field_case('x', 700);
    for (std::size_t i = 0; i < grid.source.size(); ++i) {
        grid.source.xs[i] = 10.0 * static_cast<double>(i % 20);
        grid.source.ys[i] = 10.0 * static_cast<double>(i / 20);
    }
    expect_same_results(grid);
    // Both coordinates are reversed, so the points stay the same, but the areas keep their order
    // and now belong to other points. The fields may differ from those of the first listing; each
    // call compares only with its own plain run.
    std::reverse(grid.source.xs.begin(), grid.source.xs.end());
    std::reverse(grid.source.ys.begin(), grid.source.ys.end());
    expect_same_results(grid);
}

TEST(SharedWork, SameFieldsInTheLogDomainWithLimitsAndWithEverySourceInReach) {
    MottlerSetup log = field_case('x', 900);
    log.domain = 'l';
    // The logarithms exist because field_case gives means of at least 1 and conditioning values of
    // at least 2.
    for (double& m : log.target.m) m = std::log10(m);
    for (double& c : log.conditioning.c) c = std::log10(c);
    log.upper_limit = 9.0;
    log.lower_limit = 2.0;
    expect_same_results(log);

    MottlerSetup all = field_case('g', 900);
    // A cutoff this large leaves no source out, so the index has nothing to skip. Emptying the
    // conditioning points covers a run without them.
    all.cutoff = 1.0e30;
    all.conditioning = {};
    expect_same_results(all);
}

TEST(SharedWork, TooFarTargetEndsTheRunAsOneThreadWould) {
    MottlerSetup setup = field_case('s', 6000);
    // The sources end below x = 200 and the correlation lengths below 50, so no source comes near
    // this target.
    setup.target.xt[4320] = 5000.0;  // target 4321: out of reach of every source
    const Outcome plain = generate(setup, 3, {.threads = 1, .use_index = false});
    EXPECT_EQ(plain.status, 1);
    // Progress is shown up to 4000 and not 6000: the message has to follow the last count before
    // the faulty target, even when other threads are already working on later ones.
    EXPECT_NE(plain.console.find("   node :   2000   4000\n Target point 4321 is too far"), std::string::npos)
        << plain.console;
    // The first block never gets written, although 4320 good targets come before the faulty one:
    // the text file holds just its header, with all seven realisations named, and the binary file
    // stays empty.
    EXPECT_EQ(plain.csv, "node,sim1,sim2,sim3,sim4,sim5,sim6,sim7\n");
    EXPECT_EQ(plain.binary, "");
    for (const unsigned threads : {3u, 8u}) {
        const Outcome run = generate(setup, 3, {.threads = threads, .use_index = true});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.console, plain.console);
        EXPECT_EQ(run.csv, plain.csv);
        EXPECT_EQ(run.binary, plain.binary);
    }
}

}  // namespace
