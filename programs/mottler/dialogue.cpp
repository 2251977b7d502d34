/*
 * Fills the set-up by asking numbered questions one at a time, with run_dialogue holding the
 * number of the current question and moving it forwards or back. The question functions write
 * their result into the shared MottlerSetup and return false, or a named outcome, for the escape
 * answer. They undo nothing themselves: run_dialogue undoes what the question it returns to had
 * done, such as points read, a file opened or logarithms taken. Each later question can therefore
 * rely on the earlier answers being complete and current, as the cut-off relies on the function
 * and the block size on the number of realisations.
 */
#include "dialogue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "defn.h"
#include "files.h"
#include "freeread.h"
#include "keyread.h"
#include "num2char.h"
#include "pointfile.h"
#include "runend.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "writmess.h"

namespace mottler {

namespace {

constexpr std::size_t name_answer_length = 256;
// This length bounds the whole answer to question 6, so a power must fit into it together with its
// "p(" and ")".
constexpr std::size_t function_answer_length = 20;
constexpr std::size_t number_answer_length = 30;

// The questions, in the order they are asked.
enum Question {
    // Numbering starts at 1 so that the values agree with the question numbers used in the
    // comments below. The order here is for reading; the actual steps, with their jumps, are set
    // in run_dialogue.
    ask_source = 1,
    ask_target,
    ask_conditioning,
    ask_iid,
    ask_domain,
    ask_function,
    ask_upper,
    ask_lower,
    ask_realisations,
    ask_csv,
    ask_binary,
    ask_threshold,
    ask_block,
    ask_seed,
    dialogue_done
};

// Writes the prompt without ending the line, then reads an answer of the given length.
std::string prompt_answer(std::string_view prompt, std::size_t length) {
    util::console_write(prompt);
    return util::read_answer(length);
}

// A real answer converted by a2d; false when it is not a number. One that
// reads as infinite or NaN ('inf', 'nan', '1e400') is no number to compute
// with either, and is asked again as any answer that cannot be read.
bool real_answer(std::string_view answer, double& value) {
    // Two tests are needed: ifail catches text that does not convert, isfinite catches text that
    // converts to infinity or NaN. Callers use the value only when the result is true.
    int ifail = 0;
    util::a2d(ifail, answer, value);
    return ifail == 0 && std::isfinite(value);
}

// Questions 1 to 4: the escape test on the left-adjusted answer, an input
// file that must exist.
util::FileQuestion input_question(std::string_view prompt, bool blank_is_none,
                                  util::FormChoice form = util::FormChoice::formatted) {
    // With blank_is_none false, as for the source and target files, a file has to be named; the
    // conditioning and IID questions pass true. The form is formatted unless the caller leaves it
    // to the file's suffix, as the IID question does.
    return {.prompt = prompt,
            .access = util::Access::read,
            .form = form,
            .answer_length = name_answer_length,
            .name_length = name_answer_length,
            .blank_is_none = blank_is_none,
            .retry_end = ". Try again.",
            .cannot_open = {" Cannot open file ", ". Try again."}};
}

// Questions 10 and 11: the escape answer is an unadjusted "E " or "e " at
// the start; a blank answer names no file.
util::FileQuestion output_question(std::string_view prompt, util::Form form) {
    // The caller fixes the form of an output file, so unlike the IID file its suffix plays no part
    // in the choice.
    return {.prompt = prompt,
            .access = util::Access::write,
            .form = form == util::Form::unformatted ? util::FormChoice::unformatted : util::FormChoice::formatted,
            .answer_length = name_answer_length,
            .name_length = name_answer_length,
            .escape = util::EscapeTest::letter_first,
            .blank_is_none = true,
            .retry_end = ". Try again.",
            .cannot_open = {" Cannot write to file ", ". Try again."}};
}

// Questions 1 to 3. False after the escape answer; true once the file is
// read (or, for the conditioning file, answered blank).
bool point_file_question(PointKind kind, std::string_view prompt, MottlerSetup& setup) {
    std::string name;
    int unit = 0;
    // Only the conditioning file may be left out, so blank_is_none follows from the kind of point
    // file.
    switch (util::ask_file(input_question(prompt, kind == PointKind::conditioning), name, unit)) {
        case util::FileAnswer::escape:
            return false;
        case util::FileAnswer::opened:
            read_point_file(kind, unit, name, setup);
            return true;
        default:
            // No file was named: the set-up keeps its empty conditioning points, and the
            // generation then uses the targets' own means and variances.
            util::console_line();
            return true;
    }
}

// Question 4. False after the escape answer.
bool iid_question(MottlerSetup& setup) {
    std::string name;
    int unit = 0;
    const util::FileAnswer answer =
        util::ask_file(input_question(" Enter name of IID file (\".bin\" if binary, <Enter> if none): ", true,
                                      util::FormChoice::by_suffix),
                       name, unit);
    if (answer == util::FileAnswer::escape) return false;
    if (answer != util::FileAnswer::opened) {
        // Unit 0 is the mark for "no IID file" throughout: fill_block then draws from the
        // generator, question 9 has no upper bound and the seed is asked for.
        setup.iid_name.clear();
        setup.iid_unit = 0;
        util::console_line();
        return true;
    }
    // The form is taken from the unit as it was opened, not worked out again from the name, so the
    // header and the later reads of deviates agree with the way the file was opened.
    const IidForm form = util::unit_form(unit) == util::Form::unformatted ? IidForm::binary : IidForm::text;
    setup.iid_name = name;
    setup.iid_unit = unit;
    setup.iid_form = form;
    std::int32_t realisations = 0;
    std::int32_t points = 0;
    bool read_ok = false;
    if (form == IidForm::binary) {
        // The header holds the number of realisations first and the number of points second. The
        // unit is left just after it, where fill_block goes on to read the deviates, so nothing
        // else may be read from the unit in between.
        read_ok = util::read_int32(unit, realisations) == util::ReadOutcome::done &&
                  util::read_int32(unit, points) == util::ReadOutcome::done;
    } else {
        read_ok = util::free_read(unit, {realisations, points}) == util::ReadOutcome::done;
    }
    if (!read_ok) util::fatal_end(" Error reading header to file " + name + ".");
    // Both sides are widened to signed 64 bits: compared as unsigned, a negative count in the
    // header would turn into a huge one and pass.
    if (static_cast<std::int64_t>(points) < static_cast<std::int64_t>(setup.source.size()))
        util::fatal_end(" The number of source points for which IIDs are provided in file " + name +
                        " is less than the number of source points previously provided to this program.");
    // Kept for question 9, which refuses more realisations than the file provides.
    setup.iid_realisations = realisations;
    setup.iid_points = points;
    util::console_line();
    return true;
}

// The means and conditioning values as the point files gave them, kept so
// that a step back over the domain question restores them exactly.
struct ReadValues {
    // Target means and conditioning values, in the order of their points; log_transform fills
    // them, so they mean something only while the domain is 'l'.
    std::vector<double> m, c;
};

// Replaces the target means and conditioning values by their base-10 logarithms in place; the
// generation raises 10 to the result to come back. It must run once for each reading of the
// points, since a second run would take logarithms of logarithms.
void log_transform(MottlerSetup& setup, ReadValues& read) {
    // The copies come before the loops, which overwrite the values.
    read.m = setup.target.m;
    read.c = setup.conditioning.c;
    for (double& m : setup.target.m) {
        // Written as a negated test so that a NaN is refused as well as zero and negative values;
        // log10 then gets only positive numbers.
        if (!(m > 0.0)) util::fatal_end(" The mean value supplied for at least one target point is zero or negative.");
        m = std::log10(m);
    }
    for (double& c : setup.conditioning.c) {
        if (!(c > 0.0)) util::fatal_end(" The value supplied for at least one conditioning point is zero or negative.");
        c = std::log10(c);
    }
}

// Question 5. False after the escape answer.
bool domain_question(MottlerSetup& setup, ReadValues& read) {
    for (;;) {
        // Just the first character counts. Anything other than n, l or e, in either case, has the
        // question asked again without a message.
        std::string answer = prompt_answer(" Express stochasticity in natural or log domain? [n/l]: ", 1);
        if (util::is_blank(answer)) continue;
        util::casetrans(answer, "lo");
        if (answer[0] == 'e') return false;
        if (answer[0] == 'n') {
            setup.domain = 'n';
            return true;
        }
        if (answer[0] == 'l') {
            // The domain is set to 'l' only after the transform, so it also tells run_dialogue
            // that there are original values to restore.
            log_transform(setup, read);
            setup.domain = 'l';
            return true;
        }
    }
}

// The power form "p(<value>)" after the leading "p": the value, or false
// when the form is broken.
bool power_value(std::string_view after_p, double& value) {
    // Worked through for "p( 1.5 )": after_p is "( 1.5 )", dropping the bracket and adjusting
    // gives "1.5 )", and blanking the last nonblank character, which must be ")", leaves "1.5".
    // Blanks are thus allowed around the number and before the bracket.
    std::string rest = util::left_adjusted(after_p);
    if (rest[0] != '(') return false;
    rest = util::left_adjusted(util::columns(rest, 2, rest.size()));
    const std::size_t last = util::last_nonblank(rest);
    if (last == 0 || rest[last - 1] != ')') return false;
    rest[last - 1] = ' ';
    // "p()" gets this far with nothing between the brackets and is refused here instead of being
    // converted as an empty number.
    if (util::is_blank(rest)) return false;
    return real_answer(util::field(rest, function_answer_length), value);
}

// Question 6. False after the escape answer.
bool function_question(MottlerSetup& setup) {
    for (;;) {
        std::string answer = prompt_answer(
            " Is moving ave spherical, exponential, gaussian or power? [s/x/g/p(..)]: ", function_answer_length);
        if (util::is_blank(answer)) continue;
        util::casetrans(answer, "lo");
        // The letter e is the escape here too, which is why the exponential function is chosen
        // with x.
        if (util::same_text(answer, "e")) return false;
        util::left_adjust(answer);
        if (util::same_text(answer, "s") || util::same_text(answer, "x") || util::same_text(answer, "g")) {
            setup.function = answer[0];
            return true;
        }
        // The other functions need their letter alone, but p must be followed by a bracketed
        // value. "power" gets past this line and then fails in power_value for want of "(", so it
        // is asked again.
        if (answer[0] != 'p') continue;
        double power = 0.0;
        if (!power_value(util::columns(answer, 2, answer.size()), power)) continue;
        // A number that reads well but is zero or negative gets a message; a broken form above is
        // asked again in silence.
        if (!(power > 0.0)) {
            util::console_line(" Power must be positive. Try again.");
            continue;
        }
        setup.function = 'p';
        setup.power = power;
        return true;
    }
}

// Questions 7 and 8. False after the escape answer.
bool limit_question(std::string_view prompt, double blank_value, double& limit) {
    for (;;) {
        std::string answer = prompt_answer(prompt, number_answer_length);
        if (util::is_blank(answer)) {
            // No limit is stored as an ordinary number, 1.0e+300 or -1.0e+300 from run_dialogue,
            // so the generation compares every value with both limits and needs no special case.
            limit = blank_value;
            return true;
        }
        util::left_adjust(answer);
        if (util::is_letter_escape(answer)) return false;
        double value = 0.0;
        if (!real_answer(answer, value)) continue;
        limit = value;
        return true;
    }
}

// Question 9. False after the escape answer.
bool realisations_question(MottlerSetup& setup) {
    for (;;) {
        std::int32_t value = 0;
        if (util::ask_int_key(" How many realizations do you wish to generate? ", value) == util::KeyAnswer::escape) {
            // The escape is passed on by the return value, so the shared flag is cleared here and
            // does not stay set for later questions.
            util::escape_flag = 0;
            return false;
        }
        if (value < 1) {
            util::console_line(" Must be greater than zero. Try again.");
            continue;
        }
        // fill_block reads one realisation after another from the file, so a larger number would
        // run into its end partway through the generation.
        if (setup.iid_unit != 0 && value > setup.iid_realisations) {
            util::console_line();
            util::console_line(" Too many realizations.");
            util::console_line(" IIDs provided for only " + util::number_text(setup.iid_realisations) +
                               " realizations in file " + setup.iid_name + ".");
            util::console_line();
            continue;
        }
        setup.realisations = value;
        return true;
    }
}

// Question 10. False after the escape answer.
bool csv_question(MottlerSetup& setup) {
    std::string name;
    int unit = 0;
    const util::FileAnswer answer = util::ask_file(
        output_question(" Enter name for csv output file (<Enter> if none): ", util::Form::formatted), name, unit);
    if (answer == util::FileAnswer::escape) return false;
    const bool opened = answer == util::FileAnswer::opened;
    // Name and unit are set together on both paths, so a file from an earlier pass through this
    // question leaves nothing behind. On escape they stay as they were.
    setup.csv_name = opened ? name : std::string();
    setup.csv_unit = opened ? unit : 0;
    return true;
}

// Outcome of question 11.
enum class BinaryAnswer { escape, no_output, done };

// The three outcomes are needed because the escape and the lack of any output file both lead back
// to question 10, but only the escape leaves a CSV file to delete.
BinaryAnswer binary_question(MottlerSetup& setup) {
    std::string name;
    int unit = 0;
    const util::FileAnswer answer = util::ask_file(
        output_question(" Enter name for binary output file (<Enter> if none): ", util::Form::unformatted), name,
        unit);
    if (answer == util::FileAnswer::escape) return BinaryAnswer::escape;
    const bool opened = answer == util::FileAnswer::opened;
    setup.binary_name = opened ? name : std::string();
    setup.binary_unit = opened ? unit : 0;
    // Either output may be left out, but not both. Unit 0 in csv_unit is question 10's answer that
    // no CSV file is wanted.
    if (!opened && setup.csv_unit == 0) {
        util::console_line();
        util::console_line(" This program requires an output file. Try again.");
        util::console_line();
        return BinaryAnswer::no_output;
    }
    util::console_line();
    util::console_line(" Enter values for following efficiency-determining variables.");
    return BinaryAnswer::done;
}

// The cut-off value C from the accepted threshold and the function's letter.
double cutoff_value(double threshold, char function) {
    // The cut-off is compared with the reach value, not with the function's value, so the
    // threshold is put through the function's inverse: exp(-sqrt(r)) for x and exp(-r) for g. For
    // 1.0E-5, -log gives about 11.51, so g gets 11.51 and x its square, about 132.5. The other
    // functions end at 1. A threshold of 0 gives 1.0e+30, which SourceIndex takes to mean that
    // everything is within reach.
    if (threshold == 0.0) return 1.0e+30;
    const double minus_log = -std::log(threshold);
    if (function == 'x') return minus_log * minus_log;
    if (function == 'g') return minus_log;
    return 1.0;
}

// Question 12. False after the escape answer.
bool threshold_question(MottlerSetup& setup) {
    for (;;) {
        const std::string answer =
            prompt_answer("    Summation factor cutoff threshold (<Enter> if 1.0E-5): ", number_answer_length);
        // Set inside the loop, so every new attempt starts from the default that a blank answer
        // accepts.
        double threshold = 1.0e-5;
        if (!util::is_blank(answer)) {
            if (util::is_letter_escape(answer)) return false;
            if (!real_answer(answer, threshold)) continue;
            // Zero is allowed and asks for no cut-off.
            if (!(threshold >= 0.0)) {
                util::console_line("    Must not be negative. Try again.");
                continue;
            }
        }
        // Depends on the letter from question 6. Going back to change that letter leads through
        // this question again, so the two stay in step.
        setup.cutoff = cutoff_value(threshold, setup.function);
        return true;
    }
}

// Question 13. False after the escape answer.
bool block_question(MottlerSetup& setup) {
    for (;;) {
        const std::string answer =
            prompt_answer("    Array processing block size (<Enter> if 5): ", number_answer_length);
        std::int32_t block = 5;
        if (!util::is_blank(answer)) {
            if (util::same_text(answer, "e") || util::same_text(answer, "E")) return false;
            int ifail = 0;
            util::a2i(ifail, answer, block);
            if (ifail != 0) continue;
            if (block < 1) {
                util::console_line("    Must be one or greater. Try again.");
                continue;
            }
        }
        // A block larger than the run would only widen the work array with columns that no
        // realisation uses. With 3 realisations, the default of 5 becomes 3.
        setup.block_size = block > setup.realisations ? setup.realisations : block;
        return true;
    }
}

// Question 14. False after the escape answer.
bool seed_question(MottlerSetup& setup) {
    for (;;) {
        std::string answer =
            prompt_answer(" Enter integer seed for random number generator [324853]: ", number_answer_length);
        // The same number as shown in the prompt; the two must be changed together.
        std::int32_t seed = 324853;
        if (!util::is_blank(answer)) {
            util::left_adjust(answer);
            if (util::is_letter_escape(answer)) return false;
            int ifail = 0;
            util::a2i(ifail, answer, seed);
            if (ifail != 0) continue;
            if (seed < 1) {
                util::console_line(" Must be greater than zero. Try again.");
                continue;
            }
        }
        setup.seed = seed;
        return true;
    }
}

// Assigning a newly made object empties every array of the points at once, so the repeated
// question starts from no points.
template <typename Points>
void release(Points& points) {
    points = Points{};
}

// A step back from a question that an output file's answer opened: the file
// goes, since nothing has been written to it.
void delete_output(int& unit, std::string& name) {
    // The second argument has the file deleted on closing, and the unit and name are then reset so
    // that the set-up no longer refers to it. With unit 0 there is no file and only the reset is
    // done.
    if (unit != 0) util::close_unit(unit, true);
    unit = 0;
    name.clear();
}

}  // namespace

void write_banner() {
    util::set_amessage(
        " Program MOTTLER generates stochastic fields for an arbitrary "
        "2D model using an averaging function whose specifications can vary throughout "
        "the model domain. Source points and target points can be different.");
    util::write_message({.leadspace = "yes", .endspace = "yes"});
}

// An accepted answer leads to the next question and an escape to the one before, after undoing
// that one's effect. The exceptions are the limits that do not fit together, the missing output
// file and the seed, which is skipped when an IID file is used. A new question needs its place in
// both directions and its own undoing in the branch that steps back over it.
void run_dialogue(MottlerSetup& setup) {
    ReadValues read;
    int question = ask_source;
    while (question != dialogue_done) {
        switch (question) {
            case ask_source:
                // There is no question to go back to, so the escape ends the run here; end_run
                // does not return.
                if (!point_file_question(PointKind::source, " Enter name of 2D source point file: ", setup))
                    util::end_run(util::status_ok);
                question = ask_target;
                break;
            case ask_target:
                if (point_file_question(PointKind::target, " Enter name of 2D target point file: ", setup)) {
                    question = ask_conditioning;
                } else {
                    // The source file is about to be asked for again, so its points are dropped
                    // first.
                    release(setup.source);
                    util::console_line();
                    question = ask_source;
                }
                break;
            case ask_conditioning:
                if (point_file_question(PointKind::conditioning,
                                        " Enter name of 2D conditioning point file (<Enter> if none): ", setup)) {
                    question = ask_iid;
                } else {
                    util::console_line();
                    release(setup.target);
                    question = ask_target;
                }
                break;
            case ask_iid:
                if (iid_question(setup)) {
                    question = ask_domain;
                } else {
                    util::console_line();
                    release(setup.conditioning);
                    question = ask_conditioning;
                }
                break;
            case ask_domain:
                if (domain_question(setup, read)) {
                    question = ask_function;
                } else {
                    util::console_line();
                    // An input file is closed without the delete argument and so is kept, unlike
                    // the output files below. Resetting the unit matters as much as closing it,
                    // since later questions and fill_block take a nonzero unit to mean an open IID
                    // file.
                    if (setup.iid_unit != 0) util::close_unit(setup.iid_unit);
                    setup.iid_unit = 0;
                    setup.iid_name.clear();
                    question = ask_iid;
                }
                break;
            case ask_function:
                if (function_question(setup)) {
                    question = ask_upper;
                } else {
                    util::console_line();
                    // Without this the next answer of l would take logarithms twice: a mean of 100
                    // is stored as 2, and a second pass would make it about 0.301. In the natural
                    // domain nothing was changed, and the copies may be empty or left from an
                    // earlier pass, so they must not be used.
                    if (setup.domain == 'l') {
                        setup.target.m = read.m;
                        setup.conditioning.c = read.c;
                    }
                    setup.domain = 'n';
                    question = ask_domain;
                }
                break;
            case ask_upper:
                if (limit_question(" Enter upper limit for generated fields (<Enter> if no limit): ", 1.0e+300,
                                   setup.upper_limit)) {
                    question = ask_lower;
                } else {
                    util::console_line();
                    question = ask_function;
                }
                break;
            case ask_lower:
                if (!limit_question(" Enter lower limit for generated fields (<Enter> if no limit): ", -1.0e+300,
                                    setup.lower_limit)) {
                    util::console_line();
                    question = ask_upper;
                } else if (!(setup.lower_limit < setup.upper_limit)) {
                    util::console_line();
                    util::console_line(" Upper limit must be greater than lower limit. Try again.");
                    util::console_line();
                    question = ask_upper;
                } else {
                    util::console_line();
                    question = ask_realisations;
                }
                break;
            case ask_realisations:
                if (realisations_question(setup)) {
                    question = ask_csv;
                } else {
                    util::console_line();
                    question = ask_lower;
                }
                break;
            case ask_csv:
                if (csv_question(setup)) {
                    question = ask_binary;
                } else {
                    util::console_line();
                    question = ask_realisations;
                }
                break;
            case ask_binary:
                switch (binary_question(setup)) {
                    case BinaryAnswer::done: question = ask_threshold; break;
                    case BinaryAnswer::no_output: question = ask_csv; break;
                    case BinaryAnswer::escape:
                        util::console_line();
                        // Question 10 will open a file afresh, so the one it opened before is
                        // closed and deleted first; if none was named, delete_output has nothing
                        // to remove.
                        delete_output(setup.csv_unit, setup.csv_name);
                        question = ask_csv;
                        break;
                }
                break;
            case ask_threshold:
                if (threshold_question(setup)) {
                    question = ask_block;
                } else {
                    util::console_line();
                    // Only the binary file goes: the CSV file belongs to question 10, which is not
                    // being asked again.
                    delete_output(setup.binary_unit, setup.binary_name);
                    question = ask_binary;
                }
                break;
            case ask_block:
                if (block_question(setup)) {
                    // Deviates read from a file make no use of the generator, so the seed is asked
                    // for only when there is no IID file.
                    if (setup.iid_unit != 0) {
                        question = dialogue_done;
                    } else {
                        util::console_line();
                        question = ask_seed;
                    }
                } else {
                    util::console_line();
                    question = ask_threshold;
                }
                break;
            case ask_seed:
                question = seed_question(setup) ? dialogue_done : ask_block;
                if (question == ask_block) util::console_line();
                break;
            default: question = dialogue_done; break;
        }
    }
}

}  // namespace mottler
