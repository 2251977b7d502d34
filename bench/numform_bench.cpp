// Throughput of the number-forms engine for the suite's busiest forms,
// (1PG16.9) and (G0.11), against snprintf writing the same values with the
// same number of significant digits, in the same run; and of one value
// appended as a data file's column (mottler's CSV values).
//
//   numform_bench [values]      (default 1000000)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "numform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The best of a few runs, in seconds; `sink` keeps the work from being dropped.
template <typename Body>
double best_of(int runs, Body body) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

std::size_t sink = 0;

// Field values as the programs meet them: mostly moderate magnitudes of both
// signs (the fixed form), some very small or large ones (the exponent form).
std::vector<double> make_values(std::size_t n) {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> v(n);
    for (auto& x : v) {
        const double exponent = (rng() % 10 == 0) ? unit(rng) * 80.0 - 40.0 : unit(rng) * 8.0 - 3.0;
        x = std::pow(10.0, exponent) * (rng() & 1 ? -1.0 : 1.0);
    }
    return v;
}

struct Figures {
    double engine_single;  // one write_internal per value
    double engine_line;    // whole lines of values
    double engine_column;  // one append_edited_value per value, as a data file writes it
    double reference;      // one snprintf per value
};

Figures measure(const std::vector<double>& values, const char* form, const char* line_form,
                const char* printf_form) {
    const util::Format one(form);
    const util::Format line(line_form);
    const util::Format column(form, util::Overflow::widen);
    const double n = static_cast<double>(values.size());
    Figures f{};
    f.engine_single = n / best_of(3, [&] {
        std::string text(30, ' ');
        for (double x : values) {
            util::write_internal(text, one, {x});
            sink += static_cast<unsigned char>(text[5]);
        }
    });
    f.engine_line = n / best_of(3, [&] {
        std::string out;
        const std::span<const double> all(values);
        for (std::size_t k = 0; k < all.size(); k += 10000) {
            out.clear();
            util::format_append(out, line, {all.subspan(k, std::min<std::size_t>(10000, all.size() - k))});
            sink += out.size();
        }
    });
    f.engine_column = n / best_of(3, [&] {
        std::string out;
        for (std::size_t k = 0; k < values.size(); ++k) {
            // A line of ten values, each behind its comma.
            if (k % 10 == 0) {
                sink += out.size();
                out.clear();
            }
            out += ',';
            util::append_edited_value(out, column, values[k]);
        }
        sink += out.size();
    });
    f.reference = n / best_of(3, [&] {
        char buf[64];
        for (double x : values) {
            const int len = std::snprintf(buf, sizeof buf, printf_form, x);
            sink += static_cast<std::size_t>(len) + static_cast<unsigned char>(buf[5]);
        }
    });
    return f;
}

void report(const char* form, const char* printf_form, const Figures& f) {
    std::printf("%-10s engine, one value per internal write: %12.0f values/s  (%.2f x snprintf)\n", form,
                f.engine_single, f.engine_single / f.reference);
    std::printf("%-10s engine, lines of 10000 values:        %12.0f values/s  (%.2f x snprintf)\n", form,
                f.engine_line, f.engine_line / f.reference);
    std::printf("%-10s engine, one value as a data file column: %9.0f values/s  (%.2f x snprintf)\n", form,
                f.engine_column, f.engine_column / f.reference);
    std::printf("%-10s snprintf(\"%s\"):%*s%12.0f values/s\n", form, printf_form,
                static_cast<int>(25 - std::strlen(printf_form)), "", f.reference);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::vector<double> values = make_values(n);
    std::printf("%zu values, best of 3 runs each\n", n);
    // The same significant digits: 9 for 1PG16.9 (10 in its exponent form),
    // 11 for G0.11; '#' keeps the trailing zeros, as the forms do.
    const Figures g16 = measure(values, "(1PG16.9)", "(10000(1PG16.9))", "%#16.9G");
    report("1PG16.9", "%#16.9G", g16);
    const Figures g0 = measure(values, "(G0.11)", "(10000(G0.11,','))", "%#.11G");
    report("G0.11", "%#.11G", g0);
    return sink == 42 ? 1 : 0;
}
