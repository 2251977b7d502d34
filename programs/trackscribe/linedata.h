// The line segments that trackscribe reads and the data columns that go with
// them, and the reader of the line data file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writmess.h"

namespace trackscribe {

// Fixed capacities: data columns, and segment slots (the slot count is tested
// before each record is read, so one slot fewer is ever filled).
inline constexpr int MAXDAT = 20;
inline constexpr int MAXLINE = 5000;

inline constexpr std::size_t column_name_length = 20;

// A fatal message of trackscribe has an empty line before it and none after.
inline constexpr util::MessageSpacing fatal_spacing = util::MessageSpacing::before;

enum class ColumnKind { integer, real };

struct DataColumn {
    std::string name = std::string(column_name_length, ' ');  // header word, cut to 20
    ColumnKind kind = ColumnKind::real;
};

// One straight segment: its start and end points, then one value per data
// column: an integer column's rounded to the nearest integer, halves away from
// zero, from the value exactly as read (a double holds every integer a VTK int
// array can), a real column's as its nearest single-precision value.
struct Segment {
    std::array<double, 3> start{};
    std::array<double, 3> end{};
    std::array<double, MAXDAT> data{};
};

// Reads the header line of the line data file on `unit` into line_buffer and,
// when there are data columns, finds the words that name them (word_begin,
// word_end). `name` is the file's name for the messages. Two columns whose
// names would be one once cut to 20 characters end the run with a message:
// a viewer would keep only one of their arrays.
void read_header(int unit, const std::string& name, int ndata);

// The whole header word that names data column `column` (from 0), once
// read_header has found it.
std::string_view header_word(int column);

// The segment records after the header, read in free format up to the end of
// the file; a record cut short by the end is not counted. Too many records, a
// value that cannot be read, and an integer column's value that a VTK int
// array cannot hold end the run with their messages.
std::vector<Segment> read_segments(int unit, const std::string& name, const std::vector<DataColumn>& columns);

}  // namespace trackscribe
