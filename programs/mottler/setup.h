// What the set-up dialogue hands to the generation: the points of the three
// point files and every answer, with the files the answers opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mottler {

// Source points: the points that carry the deviates, each with its area.
struct SourcePoints {
    std::vector<double> xs, ys, area;
    std::size_t size() const { return xs.size(); }
};

// Target points: where the field is generated. `bearing` holds 90 minus the
// bearing of the file, counter-clockwise from +x in degrees. In the log
// domain `m` holds the decimal logarithms of the file's means.
struct TargetPoints {
    std::vector<double> xt, yt, m, var, aa, anis, bearing;
    std::size_t size() const { return xt.size(); }
};

// Conditioning points (none when no file is named). In the log domain `c`
// holds the decimal logarithms of the file's values. `d` has one element per
// point and no values: the generation keeps its distances there.
struct ConditioningPoints {
    std::vector<double> xc, yc, c, d;
    std::size_t size() const { return xc.size(); }
};

enum class IidForm { text, binary };

struct MottlerSetup {
    SourcePoints source;              // S = source.size() >= 1
    TargetPoints target;              // T = target.size() >= 1
    ConditioningPoints conditioning;  // K = conditioning.size(), 0 without a file

    // IID file: open on iid_unit (0 when none is named), positioned after its
    // two counts. iid_points >= S; iid_realisations >= R.
    std::string iid_name;  // as answered, trailing blanks removed; empty when none
    int iid_unit = 0;
    IidForm iid_form = IidForm::text;
    std::int32_t iid_realisations = 0;
    std::int32_t iid_points = 0;

    char domain = 'n';    // 'n' natural, 'l' log
    char function = 's';  // 's' spherical, 'x' exponential, 'g' gaussian, 'p' power
    double power = 0.0;   // POWER: the exponent of the power function (> 0), set for 'p' only

    double upper_limit = 1.0e+300;
    double lower_limit = -1.0e+300;  // lower_limit < upper_limit

    std::int32_t realisations = 0;  // R >= 1

    // Output files, open for writing (created empty); at least one is named.
    std::string csv_name;  // empty and unit 0 when none
    int csv_unit = 0;
    std::string binary_name;  // empty and unit 0 when none
    int binary_unit = 0;

    double cutoff = 0.0;           // C, derived from the summation factor cutoff threshold
    std::int32_t block_size = 5;   // B: 1 <= B <= R
    std::int32_t seed = 324853;    // >= 1; asked only without an IID file
};

}  // namespace mottler
