// Runs mottler's banner and set-up dialogue and then, instead of the
// generation, writes everything the dialogue hands over, so that dialogue
// cases can check the hand-over itself.
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "dialogue.h"
#include "runend.h"
#include "setup.h"

namespace {

// Seventeen significant digits tell any two doubles apart, so a value that differs only in its
// last bit still shows; in exchange 0.1 prints as 0.10000000000000001. The longest such text, with
// sign, point and exponent, has 24 characters and fits the buffer.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// An empty array gives a line holding just its name, so the line is there whatever the length.
void array_line(const char* name, const std::vector<double>& values) {
    std::string line = name;
    for (double value : values) {
        line += ' ';
        line += number(value);
    }
    util::console_line(line);
}

// Unit 0 stands for no file, and the name is then left out. Otherwise the quotes make blanks at
// the ends of the name visible: csv, out.csv and 11 give csv 'out.csv' unit 11.
std::string file_line(const char* what, const std::string& name, int unit) {
    return std::string(what) + " " + (unit == 0 ? std::string("none") : "'" + name + "' unit " + std::to_string(unit));
}

void dump(const mottler::MottlerSetup& s) {
    util::console_line();
    util::console_line("=== hand-over");
    util::console_line("S " + std::to_string(s.source.size()));
    array_line("xs", s.source.xs);
    array_line("ys", s.source.ys);
    array_line("area", s.source.area);
    util::console_line("T " + std::to_string(s.target.size()));
    array_line("xt", s.target.xt);
    array_line("yt", s.target.yt);
    array_line("m", s.target.m);
    array_line("var", s.target.var);
    array_line("aa", s.target.aa);
    array_line("anis", s.target.anis);
    array_line("bearing", s.target.bearing);
    util::console_line("K " + std::to_string(s.conditioning.size()));
    array_line("xc", s.conditioning.xc);
    array_line("yc", s.conditioning.yc);
    array_line("c", s.conditioning.c);
    util::console_line("d elements " + std::to_string(s.conditioning.d.size()));
    std::string iid = file_line("iid", s.iid_name, s.iid_unit);
    // Form and counts describe an opened file, so they are added only when there is a unit.
    if (s.iid_unit != 0)
        iid += std::string(" form ") + (s.iid_form == mottler::IidForm::binary ? "binary" : "text") +
               " realisations " + std::to_string(s.iid_realisations) + " points " + std::to_string(s.iid_points);
    util::console_line(iid);
    util::console_line(std::string("domain ") + s.domain);
    util::console_line(std::string("function ") + s.function + (s.function == 'p' ? " POWER " + number(s.power) : ""));
    util::console_line("upper " + number(s.upper_limit) + " lower " + number(s.lower_limit));
    util::console_line("R " + std::to_string(s.realisations));
    util::console_line(file_line("csv", s.csv_name, s.csv_unit));
    util::console_line(file_line("binary", s.binary_name, s.binary_unit));
    util::console_line("C " + number(s.cutoff));
    util::console_line("B " + std::to_string(s.block_size));
    // The seed line depends on the same unit: a seed is shown only when no iid file was given.
    util::console_line(s.iid_unit == 0 ? "seed " + std::to_string(s.seed) : std::string("seed not asked"));
}

// The dialogue fills setup in place, and dump is reached only when it returns; if it leaves by an
// exception, no partly filled hand-over is printed.
void program_body() {
    mottler::write_banner();
    mottler::MottlerSetup setup;
    mottler::run_dialogue(setup);
    dump(setup);
}

}  // namespace

int main() { return util::run_program(program_body); }
