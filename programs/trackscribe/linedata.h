// The line segments that trackscribe reads and the data columns that go with them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace trackscribe {

// Fixed capacities: data columns, and segment slots (the slot count is tested
// before each record is read, so one slot fewer is ever filled).
inline constexpr int MAXDAT = 20;
inline constexpr int MAXLINE = 5000;

inline constexpr std::size_t column_name_length = 20;

enum class ColumnKind { integer, real };

struct DataColumn {
    std::string name = std::string(column_name_length, ' ');  // header word, cut to 20
    ColumnKind kind = ColumnKind::real;
};

// One straight segment: its start and end points, then one value per data
// column, held in single precision whatever the column's kind.
struct Segment {
    std::array<double, 3> start{};
    std::array<double, 3> end{};
    std::array<float, MAXDAT> data{};
};

}  // namespace trackscribe
