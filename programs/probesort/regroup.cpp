#include "regroup.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <span>
#include <unordered_map>

#include "utility.h"

namespace probesort {

namespace {

constexpr std::string_view illegal_input = " Illegal input  - try again.";

// Everything after the dialogue is a file of the series, so a read that fails
// for any reason other than the data is a condition without a message.
[[noreturn]] void cannot_read(const std::string& name) {
    util::end_run_condition("File " + name + " cannot be read.");
}

[[noreturn]] void no_data(const std::string& name) {
    util::fatal_end(" There is no data in file " + name + ".");
}

// The first file found fixes NCOL (from the commas of its first line) and
// NTIME (its non-blank lines after the first); the file is then rewound.
void count_first_file(Observations& obs, const std::string& name) {
    std::string_view record;
    util::ReadOutcome outcome = util::read_record(util::fixed_input_unit, record, MAXLEN);
    if (outcome == util::ReadOutcome::end) no_data(name);
    if (outcome == util::ReadOutcome::error) cannot_read(name);
    const std::string csv_line = util::field(record, MAXLEN);
    if (csv_line[MAXLEN - 1] != ' ')
        util::fatal_end(" File " + name + " is too wide. Increase MAXLEN and re-compile program.");
    const std::string_view used = util::trim_right(csv_line);
    std::size_t commas = static_cast<std::size_t>(std::count(used.begin(), used.end(), ','));
    if (!used.empty() && used.back() == ',') --commas;
    if (commas == 0) no_data(name);

    std::size_t lines = 0;
    while ((outcome = util::read_record(util::fixed_input_unit, record, MAXLEN)) == util::ReadOutcome::done)
        if (!util::is_blank(util::columns(record, 1, MAXLEN))) ++lines;
    if (outcome == util::ReadOutcome::error) cannot_read(name);
    if (lines == 0) no_data(name);
    if (!util::rewind_unit(util::fixed_input_unit)) cannot_read(name);
    obs.NCOL = commas;
    obs.NTIME = lines;
}

// obs_value covers the whole index range. Its size is checked before the
// product is formed, and a request the machine cannot meet ends the run with
// a line that says how much was asked for.
void create_arrays(Observations& obs, const std::string& name) {
    constexpr std::size_t most_values = std::numeric_limits<std::size_t>::max() / sizeof(double);
    const bool too_many = obs.NTIME > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
                          obs.NTIME > most_values / obs.NCOL ||
                          obs.index_count > most_values / (obs.NTIME * obs.NCOL);
    if (!too_many) obs.obs_value.reset(new (std::nothrow) double[obs.NTIME * obs.NCOL * obs.index_count]);
    if (!obs.obs_value)
        util::end_run_condition("Cannot allocate memory for the observation values: " +
                                std::to_string(obs.NTIME) + " times x " + std::to_string(obs.NCOL) +
                                " observations x " + std::to_string(obs.index_count) +
                                " indices (counted in file " + name + ").");
    std::fill_n(obs.obs_value.get(), obs.NTIME * obs.NCOL * obs.index_count, fill_value);
    obs.obs_name.assign(obs.NCOL, std::string(name_length, ' '));
    obs.obs_time.assign(obs.NTIME, 0.0);
}

void read_file(Observations& obs, const std::string& name, std::size_t k, bool first_found) {
    // The names become file names: a slash in one is kept, so that the name
    // is seen whole when it is checked, rather than cut there.
    std::string heading(name_length, ' ');
    const util::FreeItem header[] = {util::FreeItem::with_slashes(heading),
                                     util::FreeItem::with_slashes(std::span<std::string>(obs.obs_name))};
    if (util::free_read(util::fixed_input_unit, header) != util::ReadOutcome::done)
        util::fatal_end(" Error reading first line of file " + name + ".");
    double dropped_time = 0.0;
    for (std::size_t t = 0; t < obs.NTIME; ++t) {
        // The times of the first file are computed with; those of later files
        // are dropped. The values are kept as read: a NaN among them leaves
        // its realisation out.
        const util::FreeItem time =
            first_found ? util::FreeItem(obs.obs_time[t]) : util::FreeItem::with_non_finite(dropped_time);
        const util::FreeItem values = util::FreeItem::with_non_finite(std::span<double>(obs.record(t, k), obs.NCOL));
        if (util::free_read(util::fixed_input_unit, {time, values}) != util::ReadOutcome::done)
            util::fatal_end(" Error reading data for time number " + util::number_text(t + 1) + " from file " + name +
                            ".");
    }
}

// The times of the first file found, multiplied by the factor. Finite times
// and a finite factor can still give a product beyond the range of a double,
// which must not reach the output files as Infinity.
void scale_times(Observations& obs, double factor, const std::string& name) {
    for (std::size_t t = 0; t < obs.NTIME; ++t) {
        obs.obs_time[t] *= factor;
        if (!std::isfinite(obs.obs_time[t]))
            util::fatal_end(" Time number " + util::number_text(t + 1) + " from file " + name +
                            ", multiplied by the factor to apply to times, is too large to be written.");
    }
}

// Values are taken by position, so a later file must list the observations of
// the first file found in the same order under the same names.
void check_same_observations(const Observations& obs, const std::vector<std::string>& first_names,
                             const std::string& first_file, const std::string& name) {
    const auto differ = std::mismatch(obs.obs_name.begin(), obs.obs_name.end(), first_names.begin());
    if (differ.first == obs.obs_name.end()) return;
    const std::string column = util::number_text(differ.first - obs.obs_name.begin() + 1);
    util::fatal_end(" Observation column " + column + " of file " + name + " is named " +
                    std::string(util::trim_right(*differ.first)) + ", but in file " + first_file +
                    " it is named " + std::string(util::trim_right(*differ.second)) + ".");
}

// The values of one line: each formatted in its own record of (G0.11), the
// records then joined by commas. The line keeps its line end.
void append_values(std::string& line, const util::Format& g0, std::span<const double> values) {
    const std::size_t start = line.size();
    util::format_append(line, g0, {util::FormatArg(values)});
    std::replace(line.begin() + static_cast<std::ptrdiff_t>(start), line.end() - 1, '\n', ',');
}

// The fatal message for observation j when its name cannot give the name of
// an output file in the folder that the prefix leads to; empty when it can.
std::string unusable_name_message(std::size_t j, std::string_view obs_name) {
    const std::string observation = "Observation " + util::number_text(j + 1);
    const std::string_view name = util::trim_right(obs_name);
    const std::string cannot = ", which cannot name an output file.";
    constexpr char native_separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (name.empty()) return observation + " has an empty name" + cannot;
    // The open would cut the name at the byte, which is therefore not shown.
    if (name.find('\0') != std::string_view::npos)
        return observation + " has a name that holds a NUL byte" + cannot;
    const std::string named = observation + " is named " + std::string(name);
    if (name.find('/') != std::string_view::npos || name.find(native_separator) != std::string_view::npos)
        return named + ", which holds a path separator and cannot name an output file.";
    if (name == "." || name == "..") return named + cannot;
    return {};
}

[[noreturn]] void cannot_complete(const std::string& name) {
    util::end_run_condition("Output file " + name + " cannot be written completely: a write or close failed.");
}

}  // namespace

bool ask(Answers& answers) {
    int question = 1;
    while (question <= 5) {
        switch (question) {
            case 1:
            case 4: {
                // Names only: the base name of the series, the prefix of the outputs.
                std::string& target = question == 1 ? answers.file_base : answers.file_prefix;
                std::string name;
                int unused_unit = 0;
                const util::FileAnswer answer = util::ask_file(
                    {.prompt = question == 1 ? " Enter unindexed filename base of CSV files: "
                                             : " Enter prefix for output files (<Enter> if none): ",
                     .answer_length = answer_length,
                     .name_length = target.size(),
                     .name_kind = question == 1 ? "File name" : "Prefix",
                     .blank_is_none = question == 4,
                     .retry_end = "  - try again."},
                    name, unused_unit);
                if (answer == util::FileAnswer::escape) {
                    if (question == 1) return false;
                    question = 3;  // straight back, without an empty line
                    continue;
                }
                target = util::field(name, target.size());
                question = answer == util::FileAnswer::none ? 5 : question + 1;
                continue;
            }
            case 2:
            case 3: {
                std::int32_t value = 0;
                if (util::ask_int_key(question == 2 ? " Enter first index: " : " Enter second index: ", value,
                                      illegal_input) == util::KeyAnswer::escape) {
                    util::escape_flag = 0;
                    util::console_line();
                    --question;
                    continue;
                }
                if (question == 2) {
                    answers.first_index = value;
                    question = 3;
                } else if (value < answers.first_index) {
                    util::console_line();
                    util::console_line(" Second index must exceed first index. Try again.");
                    util::console_line();
                    question = 2;
                } else {
                    answers.second_index = value;
                    util::console_line();
                    question = 4;
                }
                continue;
            }
            default: {
                double value = 0.0;
                if (util::ask_double_key(" Enter factor to apply to times: ", value, illegal_input) ==
                    util::KeyAnswer::escape) {
                    util::escape_flag = 0;
                    util::console_line();
                    question = 4;
                    continue;
                }
                answers.time_factor = value;
                util::console_line();
                question = 6;
            }
        }
    }
    return true;
}

Observations read_series(const Answers& answers) {
    Observations obs;
    obs.first_index = answers.first_index;
    obs.index_count = static_cast<std::size_t>(static_cast<std::int64_t>(answers.second_index) -
                                               answers.first_index + 1);
    std::size_t files_found = 0;
    std::string first_file;
    std::vector<std::string> first_names;
    for (std::size_t k = 0; k < obs.index_count; ++k) {
        const auto index = static_cast<std::int32_t>(answers.first_index + static_cast<std::int64_t>(k));
        const std::string name = util::indexed_file_name(answers.file_base, index);
        if (!util::open_unit(util::fixed_input_unit, name, util::Access::read, util::Form::formatted)) {
            util::console_line(" *** file " + name + " not found ***");
            continue;
        }
        ++files_found;
        const bool first_found = files_found == 1;
        if (first_found) {
            count_first_file(obs, name);
            create_arrays(obs, name);
        }
        read_file(obs, name, k, first_found);
        if (first_found) {
            scale_times(obs, answers.time_factor, name);
            first_file = name;
            first_names = obs.obs_name;
        } else {
            check_same_observations(obs, first_names, first_file, name);
        }
        util::close_unit(util::fixed_input_unit);
        util::console_line(" - file " + name + " read ok.");
    }
    util::console_line();
    if (files_found == 0) util::fatal_end(" No files found. Execution ceases.");
    return obs;
}

std::string output_name(std::string_view file_prefix, std::string_view obs_name) {
    return std::string(util::trim_right(file_prefix)) + std::string(util::trim_right(obs_name)) + ".csv";
}

void check_output_names(const Observations& obs, std::string_view file_prefix) {
    std::unordered_map<std::string, std::size_t> owner;
    for (std::size_t j = 0; j < obs.NCOL; ++j) {
        const std::string unusable = unusable_name_message(j, obs.obs_name[j]);
        if (!unusable.empty()) util::fatal_end(" " + unusable);
        const std::string name = output_name(file_prefix, obs.obs_name[j]);
        // A link, or the very name, of a file read would be overwritten.
        if (util::file_is_input(name))
            util::fatal_end(" Cannot write to file " + name + ": it is one of the files read.");
        const auto [earlier, inserted] = owner.emplace(name, j);
        if (inserted) continue;
        // The names agree, since the file names do: the numbers tell the two apart.
        util::fatal_end(" Observations " + util::number_text(earlier->second + 1) + " and " +
                        util::number_text(j + 1) + " (named " +
                        std::string(util::trim_right(obs.obs_name[j])) + ") would both be written to file " +
                        name + ".");
    }
}

void write_series(const Observations& obs, std::string_view file_prefix) {
    static const util::Format g0("(G0.11)", util::Overflow::widen);
    std::vector<std::size_t> included;
    std::vector<double> values;
    std::string line;
    for (std::size_t j = 0; j < obs.NCOL; ++j) {
        const std::string name = output_name(file_prefix, obs.obs_name[j]);
        if (!util::open_unit(util::fixed_output_unit, name, util::Access::write, util::Form::formatted))
            util::fatal_end(" Cannot write to file " + name + ".");

        // Not-a-number fails the comparison too, and is left out.
        included.clear();
        for (std::size_t k = 0; k < obs.index_count; ++k)
            if (obs.value(0, j, k) < threshold) included.push_back(k);

        line = "time";
        for (std::size_t k : included)
            line += ",real" + util::number_text(obs.first_index + static_cast<std::int64_t>(k));
        if (!util::write_record(util::fixed_output_unit, line)) cannot_complete(name);

        values.resize(included.size() + 1);
        for (std::size_t t = 0; t < obs.NTIME; ++t) {
            values[0] = obs.obs_time[t];
            for (std::size_t n = 0; n < included.size(); ++n) values[n + 1] = obs.value(t, j, included[n]);
            line.clear();
            append_values(line, g0, values);
            if (!util::write_text(util::fixed_output_unit, line)) cannot_complete(name);
        }
        if (!util::close_unit(util::fixed_output_unit)) cannot_complete(name);
        util::console_line(" - file " + name + " written ok.");
    }
}

}  // namespace probesort
