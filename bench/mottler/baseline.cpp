// The plain sequential generation that mottler's benchmark measures it
// against: one thread, every source point visited for every target, the
// loops exactly as the computation is laid down, each CSV value written
// through its form on its own. It takes its settings as arguments instead
// of the dialogue and writes the same field files:
//
//   mottler_baseline <source> <target> <s|x|g> <realisations> <block size>
//                    <threshold> <seed> <csv file> <binary file>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "defn.h"
#include "numform.h"
#include "textfield.h"
#include "units.h"
#include "words.h"

namespace {

// Point files: the header, then one point a non-blank line.
std::vector<std::vector<double>> read_points(const char* name, int items) {
    // One vector per column, so point p of item c sits at columns[c - 1][p] and the vectors grow
    // together.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(items));
    const int unit = util::nextunit();
    if (!util::open_unit(unit, name, util::Access::read, util::Form::formatted)) {
        std::fprintf(stderr, "cannot open %s\n", name);
        std::exit(2);
    }
    util::line_buffer = util::field("", util::line_buffer_length);
    util::read_field(unit, util::line_buffer);
    while (util::read_field(unit, util::line_buffer) == util::ReadOutcome::done) {
        if (util::is_blank(util::line_buffer)) continue;
        int ifail = 0;
        // Neither linesplit nor char2double is handed the line, so they depend on
        // util::line_buffer still holding this record. Items count from 1, the columns from 0.
        util::linesplit(ifail, items);
        for (int item = 1; item <= items && ifail == 0; ++item)
            columns[static_cast<std::size_t>(item - 1)].push_back(util::char2double(ifail, item));
        if (ifail != 0) {
            std::fprintf(stderr, "bad line in %s\n", name);
            std::exit(2);
        }
    }
    util::close_unit(unit);
    return columns;
}

// Both states advance on every draw, so any extra or missing call to uniform_random shifts all
// later values.
std::int32_t s1 = 1, s2 = 1;

// Combines two multiplicative generators. Splitting each product by quotient and remainder keeps
// it within 32 bits: 40014 * 53668 + 12211 = 2147483563, the first modulus. From states 1 and 1
// the new ones are 40014 and 40692, their difference -678 wraps to 2147482884, and the result is
// about 0.9999997.
double uniform_random() {
    std::int32_t k = s1 / 53668;
    s1 = 40014 * (s1 - 53668 * k) - 12211 * k;
    if (s1 < 0) s1 += 2147483563;
    k = s2 / 52774;
    s2 = 40692 * (s2 - 52774 * k) - 3791 * k;
    if (s2 < 0) s2 += 2147483399;
    std::int32_t z = s1 - s2;
    // With both states inside their ranges z is at least 1, so the result is never 0 and
    // random_normal can take its logarithm.
    if (z < 1) z += 2147483562;
    return static_cast<double>(z) * 4.65661305739176E-10;
}

// Box-Muller, keeping only the cosine value, so each normal costs two uniforms. Separate
// statements fix which draw is u1. The angle factor differs from 2 pi in its eighth digit, and a
// closer value would change the output.
double random_normal() {
    const double u1 = uniform_random();
    const double u2 = uniform_random();
    const double l = std::log(u1);
    const double r = std::sqrt(-(l + l));
    return r * std::cos(u2 * 6.2831854820251465);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: mottler_baseline source target s|x|g R B threshold seed csv binary\n");
        return 2;
    }
    const auto source = read_points(argv[1], 3);
    const auto target = read_points(argv[2], 7);
    const char function = argv[3][0];
    const int R = std::atoi(argv[4]);
    int B = std::atoi(argv[5]);
    if (B > R) B = R;
    const double threshold = std::atof(argv[6]);
    const int seed = std::atoi(argv[7]);

    const std::vector<double>&xs = source[0], &ys = source[1], &area = source[2];
    const std::vector<double>&xt = target[0], &yt = target[1], &m = target[2], &var = target[3], &aa = target[4],
                              &anis = target[5];
    std::vector<double> bearing = target[6];
    // Turns a clockwise-from-north bearing into a counterclockwise angle from the x axis: 90
    // becomes 0, and 0 becomes 90.
    for (double& b : bearing) b = 90.0 - b;
    const std::size_t S = xs.size(), T = xt.size();

    // C limits the squared scaled distance for x and the same sum for g, so that weights below the
    // threshold are skipped. A threshold of 0.01 gives about 21.2 for x and 4.6 for g. Zero has no
    // finite logarithm, hence the huge limit.
    double C = 1.0;
    if (threshold == 0.0) {
        C = 1.0e+30;
    } else if (function == 'x') {
        C = (-std::log(threshold)) * (-std::log(threshold));
    } else if (function == 'g') {
        C = -std::log(threshold);
    }

    s1 = seed;
    s2 = seed;
    std::vector<double> iid(S * static_cast<std::size_t>(B));
    std::vector<double> field(T * static_cast<std::size_t>(R));
    std::vector<double> block_sum(static_cast<std::size_t>(B));

    for (int r0 = 0; r0 < R; r0 += B) {
        // The last block may be short: R = 10 and B = 4 give 4, 4 and 2. The stride in iid stays
        // B.
        const int nb = std::min(B, R - r0);
        // Realisations are the outer loop here, so the draws fall in the same order whatever the
        // block size.
        for (int k = 0; k < nb; ++k)
            for (std::size_t i = 0; i < S; ++i) iid[i * B + k] = random_normal();
        for (std::size_t j = 0; j < T; ++j) {
            const double theta = bearing[j] * 0.017453293005625408;
            const double cs = std::cos(theta), sn = std::sin(theta);
            const double ia = 1.0 / aa[j], ib = 1.0 / (aa[j] / anis[j]);
            const double ia2 = ia * ia, ib2 = ib * ib;
            for (int k = 0; k < B; ++k) block_sum[k] = 0.0;
            double W2 = 0.0;
            for (std::size_t i = 0; i < S; ++i) {
                const double dx = xs[i] - xt[j], dy = ys[i] - yt[j];
                // Rotates the offset onto the target's own axes, with u along the bearing and v
                // across it.
                const double u = cs * dx + sn * dy;
                const double v = dy * cs - dx * sn;
                double DTEMP;
                if (function == 'x' || function == 'g') {
                    const double a = (u * ia2) * u, q = (v * ib2) * v;
                    if (a > C || q > C || a + q > C) continue;
                    DTEMP = function == 'x' ? std::exp(-std::sqrt(a + q)) : std::exp(-(a + q));
                } else {
                    const double hu = std::fabs(u * ia), hv = std::fabs(v * ib);
                    // Passes over points outside the enclosing box before the square root is
                    // taken.
                    if (hu > 1.0 || hv > 1.0) continue;
                    const double d2 = hu * hu + hv * hv;
                    const double h = std::sqrt(d2);
                    if (h > 1.0) continue;
                    DTEMP = (1.0 - 1.5 * h) + (d2 * h) * 0.5;
                    if (DTEMP < 0.0) continue;
                }
                const double w = DTEMP * area[i];
                for (int k = 0; k < nb; ++k) block_sum[k] = block_sum[k] + iid[i * B + k] * w;
                // A sum of independent unit normals times w has variance W2, which the scaling
                // after this loop relies on.
                W2 = W2 + w * w;
            }
            if (W2 == 0.0) {
                std::fprintf(stderr, "target %zu out of reach\n", j + 1);
                return 1;
            }
            // Rescales to variance var and mean m: var = 4 and W2 = 16 give a factor of 0.5.
            for (int k = 0; k < nb; ++k)
                field[j * R + r0 + k] = std::sqrt(var[j] / W2) * block_sum[k] + m[j];
        }
    }

    const util::Format form("(1PG16.9)");
    const int csv = util::nextunit();
    util::open_unit(csv, argv[8], util::Access::write, util::Form::formatted);
    std::string line = "node";
    for (int r = 1; r <= R; ++r) line += ",sim" + std::to_string(r);
    util::write_record(csv, line);
    std::string text(30, ' ');
    for (std::size_t j = 0; j < T; ++j) {
        line = std::to_string(j + 1);
        for (int r = 0; r < R; ++r) {
            util::write_internal(text, form, {field[j * R + r]});
            line += ',';
            line += util::trim_right(text);
        }
        util::write_record(csv, line);
    }
    util::close_unit(csv);

    const int binary = util::nextunit();
    util::open_unit(binary, argv[9], util::Access::write, util::Form::unformatted);
    util::write_int32(binary, R);
    util::write_int32(binary, static_cast<std::int32_t>(T));
    // The file runs realisation by realisation while field runs target by target, so values are
    // picked R apart: for R = 2 and T = 3, elements 0, 2, 4, then 1, 3, 5.
    for (int r = 0; r < R; ++r)
        for (std::size_t j = 0; j < T; ++j) util::write_float64s(binary, &field[j * R + r], 1);
    return util::close_unit(binary) ? 0 : 2;
}
