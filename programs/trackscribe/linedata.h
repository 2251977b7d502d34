// The line segments that trackscribe reads and the data columns that go with
// them, and the reader of the line data file.
#pragma once

#include <array>
#include <string>
#include <string_view>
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

// A fatal data message: an empty line before it, none after; the run ends
// (status 1).
[[noreturn]] void fatal(std::string_view text);

// Reads the header line of the line data file on `unit` into line_buffer and,
// when there are data columns, finds the words that name them (word_begin,
// word_end). `name` is the file's name for the messages.
void read_header(int unit, const std::string& name, int ndata);

// The segment records after the header, read in free format up to the end of
// the file; a record cut short by the end is not counted. Too many records or
// a value that cannot be read ends the run with its message.
std::vector<Segment> read_segments(int unit, const std::string& name, int ndata);

}  // namespace trackscribe
