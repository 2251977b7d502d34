// probesort: the observation files of a series of model runs, one file per
// realisation, regrouped into one CSV file per observation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace probesort {

inline constexpr std::size_t answer_length = 256;
inline constexpr std::size_t prefix_length = 20;
inline constexpr std::size_t name_length = 30;
// Length of the first line of the first file found that is still accepted.
inline constexpr std::size_t MAXLEN = 20000;
// Every value starts as fill_value; a realisation is written for an
// observation only when its value at the first time is below threshold.
inline constexpr double fill_value = 1.1E+300;
inline constexpr double threshold = 1.0E+30;

struct Answers {
    std::string file_base = std::string(answer_length, ' ');
    std::int32_t first_index = 0;
    std::int32_t second_index = 0;
    std::string file_prefix = std::string(prefix_length, ' ');
    double time_factor = 1.0;
};

struct Observations {
    std::int32_t first_index = 0;
    std::size_t index_count = 0;  // second index - first index + 1
    std::size_t NCOL = 0;
    std::size_t NTIME = 0;
    std::vector<std::string> obs_name;  // NCOL fields of name_length characters
    std::vector<double> obs_time;       // NTIME times of the first file found
    // NTIME x NCOL x index_count values; one record's values (all columns of
    // one time of one file) stand side by side, so that a record is read
    // straight into its place.
    std::unique_ptr<double[]> obs_value;

    double* record(std::size_t t, std::size_t k) { return &obs_value[(k * NTIME + t) * NCOL]; }
    double value(std::size_t t, std::size_t j, std::size_t k) const {
        return obs_value[(k * NTIME + t) * NCOL + j];
    }
};

// The five questions. False when the user gave the escape answer at the first.
bool ask(Answers& answers);

// Reads every file of the index range (the not-found and read-ok lines, the
// empty line after them and every fatal data message included).
Observations read_series(const Answers& answers);

// Refuses a run in which an observation's name cannot name an output file in
// the prefix's folder (empty, "." or "..", or holding a path separator), or
// in which two observations would write the same output file.
void check_output_names(const Observations& obs, std::string_view file_prefix);

// Writes one CSV file per observation, each confirmed once it is closed.
void write_series(const Observations& obs, std::string_view file_prefix);

std::string output_name(std::string_view file_prefix, std::string_view obs_name);

}  // namespace probesort
