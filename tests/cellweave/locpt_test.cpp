/*
 * Checks cellweave's point-in-path test in two layers. A table of points and paths goes through
 * locpt, and the two results of each call are compared with the expected ones. The edge predicate
 * edge_is_anticlockwise is then compared with the sign of std::atan2, first on every pair from a
 * list of special values and then on random pairs across the exponent range of a double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <numbers>
#include <vector>

#include "cellweave.h"

namespace {

struct Point {
    double x, y;
};

// In the table l is 1 for a point inside, -1 outside and 0 on the path. m is the number of turns
// the path makes around the point, positive when anticlockwise, and 0 whenever l is not 1.
struct LocptCase {
    const char* what;
    Point p;
    std::vector<Point> path;
    int l, m;
};

// GoogleTest finds this overload by argument type and shows the case's description in place of the
// raw bytes of the struct.
void PrintTo(const LocptCase& c, std::ostream* os) { *os << c.what; }

class Locpt : public testing::TestWithParam<LocptCase> {};

TEST_P(Locpt, PlacesThePoint) {
    const LocptCase& c = GetParam();
    std::vector<double> x, y;
    for (const Point& q : c.path) {
        x.push_back(q.x);
        y.push_back(q.y);
    }
    // No case expects 99, so a result that locpt leaves unset fails the comparison.
    int l = 99, m = 99;
    cellweave::locpt(c.p.x, c.p.y, x.data(), y.data(), static_cast<int>(x.size()), l, m);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(m, c.m);
}

// The square around (5, 5); "closed" repeats the first corner at the end.
const std::vector<Point> clockwise{{0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}};
// The first corner is not repeated, so the edge from (10, 10) back to (0, 10) is implied; one case
// puts its point on that edge.
const std::vector<Point> anticlockwise{{0, 10}, {0, 0}, {10, 0}, {10, 10}};

// Corner 0 is at the top, (50, 90), and the others follow anticlockwise. Taking every second
// corner turns 144 degrees per edge, and five edges make 720 degrees: two turns around the centre,
// but one around a point within a tip.
std::vector<Point> star() {  // the pentagram 1, 3, 5, 2, 4 of a regular pentagon
    std::vector<Point> corners, path;
    for (int i = 0; i < 5; ++i) {
        const double a = (90.0 + 72.0 * i) * std::numbers::pi / 180.0;
        corners.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
    }
    for (int i : {0, 2, 4, 1, 3}) path.push_back(corners[i]);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Locpt,
    testing::Values(
        LocptCase{"clockwise square, closed", {5, 5}, clockwise, 1, -1},
        LocptCase{"anticlockwise square, open", {5, 5}, anticlockwise, 1, 1},
        LocptCase{"point near a corner", {0.001, 9.999}, clockwise, 1, -1},
        LocptCase{"outside", {15, 5}, clockwise, -1, 0},
        LocptCase{"outside, level with an edge", {20, 10}, clockwise, -1, 0},
        LocptCase{"on the first vertex", {0, 10}, clockwise, 0, 0},
        LocptCase{"on a later vertex", {10, 0}, clockwise, 0, 0},
        LocptCase{"on an edge", {10, 5}, clockwise, 0, 0},
        LocptCase{"on the closing edge of an open path", {5, 10}, anticlockwise, 0, 0},
        LocptCase{"on the closing edge of a closed path", {0, 5}, clockwise, 0, 0},
        LocptCase{"one point", {5, 5}, {{0, 0}}, -1, 0},
        LocptCase{"one point and its repeat", {5, 5}, {{0, 0}, {0, 0}}, -1, 0},
        LocptCase{"two points: no turn", {5, 5}, {{0, 10}, {10, 10}, {0, 10}}, -1, 0},
        LocptCase{"square run twice", {5, 5},
                  {{0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1, -2},
        LocptCase{"centre of a pentagram", {50, 50}, star(), 1, 2},
        LocptCase{"inside one point of a pentagram", {50, 85}, star(), 1, 1}));

// The winding test reads the sign of atan2 (cross, dot) without always
// calling it; it must agree with atan2 everywhere, the corners of IEEE
// arithmetic included.
TEST(EdgeWinding, AgreesWithTheSignOfAtan2) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The sign of zero matters here: atan2(0.0, -1.0) is pi, while atan2(-0.0, -1.0) is -pi. So
    // does underflow: atan2(tiny, 1e300) rounds to 0, so a positive cross alone does not settle
    // the answer. With a NaN the comparison is false.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 1e-300, -1e-300, tiny, -tiny, 1e300, -1e300,
                             1e-20, 3.5, -2.25, inf, -inf, nan, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min()};
    for (double cross : values)
        for (double dot : values)
            EXPECT_EQ(cellweave::edge_is_anticlockwise(cross, dot), std::atan2(cross, dot) > 0.0)
                << "atan2(" << cross << ", " << dot << ")";
    // The fixed seed gives the engine the same sequence in each run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // The exponents reach from the subnormal range to the largest; as the mantissa is at most 1 in
    // size, ldexp cannot overflow.
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    for (int n = 0; n < 200000; ++n) {
        const double cross = std::ldexp(mantissa(random), exponent(random));
        const double dot = std::ldexp(mantissa(random), exponent(random));
        // ASSERT stops at the first disagreement, where EXPECT could print up to 200000 of them.
        ASSERT_EQ(cellweave::edge_is_anticlockwise(cross, dot), std::atan2(cross, dot) > 0.0)
            << "atan2(" << cross << ", " << dot << ")";
    }
}

}  // namespace
