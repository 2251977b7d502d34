// Point files, read once, large ones on several threads: the points, their
// order and the line numbers of messages are those of reading the file line
// by line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console.h"
#include "pointfile.h"
#include "runend.h"
#include "setup.h"
#include "units.h"

namespace {

using mottler::MottlerSetup;

std::filesystem::path scratch_file(const std::string& name) {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("mottler-pointfile-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder / name;
}

// A target file of about a MiB: plain lines with blank lines, tabs and
// commas, line ends with carriage returns, lines longer than the 1000
// columns that count, and now and then a number that only the slow path
// reads (more digits than the fast path takes); the last line has no line
// end. `expected` gets each point's seven values as strtod reads them.
std::string large_target_file(std::vector<std::vector<double>>& expected, int faulty_line = 0) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0.5, 1000.0);
    std::string text = "x y mean var aa anis bearing\n";
    int line = 1;
    for (int point = 0; point < 20000; ++point) {
        if (point % 997 == 3) {
            text += (point % 2 ? "   \n" : "\r\n");
            ++line;
        }
        std::vector<std::string> words;
        for (int item = 0; item < 7; ++item) {
            char word[40];
            std::snprintf(word, sizeof word, "%.17g", item == 6 ? uniform(random) * 0.36 - 180.0 : uniform(random));
            words.push_back(word);
        }
        if (point % 1777 == 5) words[2] = "9007199254740993.25";  // beyond the fast path
        ++line;
        if (line == faulty_line) words[3] = "-1";  // a variance that is refused
        std::vector<double> values;
        for (const std::string& word : words) values.push_back(std::strtod(word.c_str(), nullptr));
        expected.push_back(values);
        std::string record = words[0];
        for (int item = 1; item < 7; ++item) record += (point % 5 == 1 ? ",\t" : " ") + words[item];
        if (point % 3001 == 7) record += std::string(1200, ' ') + "and words past column 1000";
        text += record;
        if (point + 1 < 20000) text += (point % 4 == 2 ? "\r\n" : "\n");
    }
    return text;
}

struct Reading {
    int status = -1;
    std::string console;
    MottlerSetup setup;
};

// The file is written first, or, `through_a_pipe`, fed through a named pipe
// while it is read (a file that can only be read from its start to its end).
Reading read_point_file(mottler::PointKind kind, const std::string& text, bool through_a_pipe = false) {
    const auto path = scratch_file(through_a_pipe ? "points.pipe" : "points.dat");
    std::thread feeder;
    if (through_a_pipe) {
        std::filesystem::remove(path);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        feeder = std::thread([&] { std::ofstream(path, std::ios::binary) << text; });
    } else {
        std::ofstream(path, std::ios::binary) << text;
    }
    Reading reading;
    const int unit = util::nextunit();
    EXPECT_TRUE(util::open_unit(unit, path.string(), util::Access::read, util::Form::formatted));
    util::console_flush();
    testing::internal::CaptureStdout();
    try {
        mottler::read_point_file(kind, unit, path.string(), reading.setup);
        reading.status = 0;
    } catch (const util::RunEnd& end) {
        reading.status = end.status;
    }
    util::close_files();
    if (feeder.joinable()) feeder.join();
    util::console_flush();
    reading.console = testing::internal::GetCapturedStdout();
    return reading;
}

TEST(LargePointFile, ReadsEveryPointAsTheLineByLineReadingDoes) {
    for (const bool through_a_pipe : {false, true}) {
        std::vector<std::vector<double>> expected;
        const Reading reading =
            read_point_file(mottler::PointKind::target, large_target_file(expected), through_a_pipe);
        ASSERT_EQ(reading.status, 0) << reading.console;
        EXPECT_NE(reading.console.find(" - data for 20000 points read from file "), std::string::npos);
        const mottler::TargetPoints& t = reading.setup.target;
        ASSERT_EQ(t.size(), expected.size());
        for (std::size_t j = 0; j < expected.size(); ++j) {
            // Bearings are kept as 90 minus the bearing read.
            const double got[] = {t.xt[j], t.yt[j], t.m[j], t.var[j], t.aa[j], t.anis[j], t.bearing[j]};
            for (std::size_t item = 0; item < 7; ++item)
                ASSERT_EQ(got[item], item == 6 ? 90.0 - expected[j][item] : expected[j][item])
                    << "point " << j + 1 << " item " << item + 1 << (through_a_pipe ? " (pipe)" : "");
        }
    }
}

TEST(LargePointFile, ReportsTheFirstFaultyLineByItsNumberInTheFile) {
    for (const int line : {2, 9000, 20020, -9000}) {
        // A negative line: the file is fed through a pipe.
        std::vector<std::vector<double>> expected;
        const Reading reading =
            read_point_file(mottler::PointKind::target, large_target_file(expected, std::abs(line)), line < 0);
        EXPECT_EQ(reading.status, 1) << line;
        const std::string message = " Variance must be greater than zero at line " + std::to_string(std::abs(line));
        EXPECT_NE(reading.console.find(message + " "), std::string::npos)
            << reading.console;
    }
}

TEST(LargePointFile, ConditioningAndSourceFilesTooWithTheirOwnChecks) {
    // 60,000 conditioning points: every value, and the distances' array.
    std::string conditioning = "x y value\n", source = "x y area\n";
    for (int k = 0; k < 60000; ++k) {
        conditioning += std::to_string(k) + " " + std::to_string(k % 977) + ".25 -" + std::to_string(k % 13) + "\n";
        // The area of the source point on line 45,002 is refused.
        source += std::to_string(k) + ".5 " + std::to_string(k % 977) + " " + (k == 45000 ? "0" : "2.5") + "\n";
    }
    const Reading read = read_point_file(mottler::PointKind::conditioning, conditioning);
    ASSERT_EQ(read.status, 0) << read.console;
    const mottler::ConditioningPoints& c = read.setup.conditioning;
    ASSERT_EQ(c.size(), 60000u);
    EXPECT_EQ(c.d.size(), 60000u);
    for (std::size_t k = 0; k < c.size(); ++k) {
        ASSERT_EQ(c.xc[k], static_cast<double>(k)) << k;
        ASSERT_EQ(c.yc[k], static_cast<double>(k % 977) + 0.25) << k;
        ASSERT_EQ(c.c[k], -static_cast<double>(k % 13)) << k;
    }
    const Reading refused = read_point_file(mottler::PointKind::source, source);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.console.find(" Area must be greater than zero at line 45002 "), std::string::npos)
        << refused.console;
}

// Values that read as NaN or infinite: refused with the check's message where
// the check refuses them, else as a line that cannot be read. Each file is
// read small, and again behind 30,000 good lines, where the lines are
// parsed on several threads.
TEST(PointFile, ValuesThatAreNotFiniteArePassedByNoCheck) {
    const struct {
        mottler::PointKind kind;
        std::string header, line, message;
    } rows[] = {
        {mottler::PointKind::source, "x y area", "nan nan 1", " Error encountered in reading line "},
        {mottler::PointKind::source, "x y area", "1 2 1e400", " Error encountered in reading line "},
        {mottler::PointKind::source, "x y area", "1 2 -inf", " Area must be greater than zero at line "},
        {mottler::PointKind::source, "x y area", "1 2 nan", " Area must be greater than zero at line "},
        {mottler::PointKind::target, "x y mean var aa anis bearing", "1 2 nan 1 20 1 0", " Error encountered in reading line "},
        {mottler::PointKind::target, "x y mean var aa anis bearing", "1 2 0 Infinity 20 1 0", " Error encountered in reading line "},
        {mottler::PointKind::target, "x y mean var aa anis bearing", "1 2 0 NaN 20 1 0", " Variance must be greater than zero at line "},
        {mottler::PointKind::target, "x y mean var aa anis bearing", "1 2 0 1 1e999 1 0", " Error encountered in reading line "},
        {mottler::PointKind::target, "x y mean var aa anis bearing", "1 2 0 1 20 inf 0", " Error encountered in reading line "},
        {mottler::PointKind::target, "x y mean var aa anis bearing", "1 2 0 1 20 1 inf", " Bearing must not be less than -360 degrees"},
        {mottler::PointKind::conditioning, "x y value", "1 -1e309 0", " Error encountered in reading line "},
        {mottler::PointKind::conditioning, "x y value", "1 2 nan", " Error encountered in reading line "},
    };
    for (const auto& row : rows) {
        const std::string good = row.kind == mottler::PointKind::target ? "1 1 1 1 1 1 1\n" : "1 1 1\n";
        for (const int before : {1, 30000}) {
            std::string text = row.header + "\n";
            for (int k = 1; k < before; ++k) text += good;
            text += row.line + "\n" + good;
            const Reading reading = read_point_file(row.kind, text);
            EXPECT_EQ(reading.status, 1) << row.line;
            EXPECT_NE(reading.console.find(row.message), std::string::npos) << row.line << ":" << reading.console;
            EXPECT_NE(reading.console.find("line " + std::to_string(before + 1) + " of file "), std::string::npos)
                << row.line << " after " << before << " lines:" << reading.console;
        }
    }
}

// A data line without a line end is held no further than its first 1000
// columns, which are all that count.
TEST(PointFile, ALineWithoutALineEndCostsNoMoreMemoryThanItsColumnsThatCount) {
    const auto path = scratch_file("zeros.dat");
    std::ofstream(path, std::ios::binary) << "x y area\n1 2 3\n";
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + (std::uintmax_t{256} << 20));
    const auto peak_kib = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peak_kib();
    const int unit = util::nextunit();
    ASSERT_TRUE(util::open_unit(unit, path.string(), util::Access::read, util::Form::formatted));
    util::console_flush();
    testing::internal::CaptureStdout();
    int status = 0;
    try {
        MottlerSetup setup;
        mottler::read_point_file(mottler::PointKind::source, unit, "zeros.dat", setup);
    } catch (const util::RunEnd& end) {
        status = end.status;
    }
    util::close_files();
    util::console_flush();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(console.find(" Insufficient items on line 3 of file zeros.dat."), std::string::npos) << console;
    EXPECT_LT(peak_kib() - before, 64 * 1024) << "KiB more at the peak";
}

}  // namespace
