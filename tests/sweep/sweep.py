#!/usr/bin/env python3
"""Bad-input sweep of one program, generated from its dialogue cases.

  sweep.py <kind> <program> <cases folder> [--sanitized]

Every case folder under <cases folder> (the layout of run_case.py) is laid
out once in a scratch folder (input files copied, `generate` run), and then
run again with one thing spoilt:

  cut     the answers cut short before each of their lines in turn. The run
          must end with status 2 and a line on standard error that names the
          console input, its console a leading part of the whole case's
          console. A run that ends before it
          asks for the missing line (a fatal message, the escape answer at the
          first question, a routine that gave up) ends exactly as the whole
          case does: same status, same console; that is accepted too.
  devfull every output file of a case that ends with status 0, one at a
          time, made /dev/full: the answer that names it is replaced by
          /dev/full, or, where the program builds the name itself (a prefix,
          a fixed name), the name is made a link to /dev/full. The run must
          end with status 2 and a line on standard error that names the file,
          or, where a message is laid down for the file that cannot be
          written (mottler's CSV file), with status 1 and that message; and
          with no " written ok." line for that file.
  counts  the counts in input headers (GSF node and vertex counts, IID
          counts, UCN value counts, trackscribe's column count) set to 0, -1,
          2147483647 and values beyond 32 bits. The run must end with a
          message: status 1 with a message on the console, or status 2 with a
          line on standard error (or status 0 where the count is valid), and
          the laid-down message where there is one.

No run may end by a signal, a sanitizer report, a time-out or the memory
limit: runs have at most MEMORY_LIMIT bytes of address space (with
--sanitized, whose shadow memory needs far more address space, the
sanitizer's own RSS limit is set instead).
"""
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import run_case  # noqa: E402  (the dialogue-case runner: its case layout)

RUN_TIMEOUT = 120
MEMORY_LIMIT = 2 << 30
SANITIZER_RSS_LIMIT_MB = 2048
SANITIZER_SIGNS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:", "Sanitizer:")


class Case:
    """A case laid out once; each run gets a fresh copy of the layout."""

    def __init__(self, case_dir, sweep_scratch):
        self.name = os.path.basename(case_dir)
        self.dir = case_dir
        self.layout = tempfile.mkdtemp(prefix=f"{self.name}-", dir=sweep_scratch)
        generated = tempfile.mkdtemp(prefix=f"{self.name}-expected-", dir=sweep_scratch)
        run_case.copy_inputs(case_dir, self.layout)
        generator = os.path.join(case_dir, "generate")
        if os.path.exists(generator):
            subprocess.run([generator, self.layout, generated], cwd=self.layout, check=True)
        self.expected = {}
        for relative, path in run_case.expected_files(os.path.join(case_dir, "expected"), generated).items():
            with open(path, "rb") as handle:
                self.expected[relative] = handle.read()
        self.status = int(self.expected.get("status", b"0").decode().strip() or "0")
        self.console = self.expected.get("console", b"")
        answers = os.path.join(case_dir, "answers")
        self.has_answers = os.path.exists(answers)
        self.answers = []
        if self.has_answers:
            with open(answers, "rb") as handle:
                self.answers = handle.read().splitlines(keepends=True)

    def output_files(self):
        """The files the whole case writes, with what they must hold."""
        return {name: data for name, data in self.expected.items()
                if name not in run_case.EXPECTED_SPECIAL}

    def input_files(self):
        names = []
        for root, _, files in os.walk(self.layout):
            for name in files:
                names.append(os.path.relpath(os.path.join(root, name), self.layout))
        return sorted(names)

    def read_input(self, name):
        with open(os.path.join(self.layout, name), "rb") as handle:
            return handle.read()


class Outcome:
    def __init__(self, status, stdout, stderr, problem):
        self.status, self.stdout, self.stderr, self.problem = status, stdout, stderr, problem


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def run_program(program, case, stdin, sanitized, changed=None, links=()):
    """Runs the program on a fresh copy of the case, with `changed` input files
    (name -> bytes) written over the copies and `links` made links to /dev/full."""
    scratch = tempfile.mkdtemp(prefix="run-", dir=os.path.dirname(case.layout))
    try:
        shutil.copytree(case.layout, scratch, symlinks=True, dirs_exist_ok=True)
        for name, data in (changed or {}).items():
            with open(os.path.join(scratch, name), "wb") as handle:
                handle.write(data)
        for name in links:
            path = os.path.join(scratch, name)
            if os.path.lexists(path):
                os.remove(path)
            os.symlink("/dev/full", path)
        env = dict(os.environ)
        if sanitized:
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""),
                                                         f"hard_rss_limit_mb={SANITIZER_RSS_LIMIT_MB}"]))
        try:
            result = subprocess.run([program], cwd=scratch, input=stdin, capture_output=True,
                                    timeout=RUN_TIMEOUT, env=env,
                                    preexec_fn=None if sanitized else limit_memory)
        except subprocess.TimeoutExpired:
            return Outcome(None, b"", b"", f"no end within {RUN_TIMEOUT} s")
        problem = None
        if result.returncode < 0:
            problem = f"ended by signal {-result.returncode}"
        elif any(sign.encode() in result.stderr for sign in SANITIZER_SIGNS):
            problem = "sanitizer report"
        elif b"Cannot allocate" in result.stderr + result.stdout and not sanitized:
            # Within the address-space limit a refused allocation is the
            # program's own clear message, not a crash; it is shown in the
            # log all the same, since a small file should not need so much.
            print(f"    note: memory refused under the {MEMORY_LIMIT >> 20} MiB limit")
        return Outcome(result.returncode, result.stdout, result.stderr, problem)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def last_line(text):
    lines = [line for line in text.decode("utf-8", "replace").splitlines() if line.strip()]
    return lines[-1].strip() if lines else ""


# --- cut: the console input ends at each question in turn.

def sweep_cut(program, case, sanitized, report):
    if not case.has_answers:
        return
    for cut in range(len(case.answers)):
        stdin = b"".join(case.answers[:cut])
        outcome = run_program(program, case, stdin, sanitized)
        label = f"{case.name}: answers cut before line {cut + 1}"
        if outcome.problem:
            report.fail(label, outcome.problem, outcome)
        elif outcome.status == case.status and outcome.stdout == case.console:
            report.ok(f"{label}: ends before it asks (status {outcome.status})")
        elif outcome.status == 2:
            if b"console" not in outcome.stderr.lower():
                report.fail(label, "status 2 without a line on standard error about the console input", outcome)
            elif not case.console.startswith(outcome.stdout):
                report.fail(label, "the console is not a leading part of the whole case's console", outcome)
            else:
                report.ok()
        else:
            report.fail(label, f"status {outcome.status}, not 2", outcome)


# --- devfull: each output file on a full disk.

def file_name_of_answer(line):
    text = line.decode("utf-8", "replace").strip()
    if len(text) >= 2 and text[0] == text[-1] and text[0] in "'\"":
        text = text[1:-1].strip()
    return text


# Programs whose answers are read by the free-format reader.
FREE_FORMAT_ANSWERS = {"heatsheaf", "rowsheaf"}


def sweep_devfull(program, case, sanitized, report):
    if case.status != 0 or not case.has_answers:
        return
    for name, data in sorted(case.output_files().items()):
        if not data:
            continue  # nothing to write: a full disk makes no difference
        answered = [k for k, line in enumerate(case.answers) if file_name_of_answer(line) == name]
        if answered:
            answers = list(case.answers)
            # A name read by the free-format reader is quoted: a slash would
            # end the read.
            quoted = os.path.basename(program) in FREE_FORMAT_ANSWERS
            answers[answered[-1]] = b"'/dev/full'\n" if quoted else b"/dev/full\n"
            shown, links, how = "/dev/full", (), "named /dev/full"
        else:
            answers, shown, links, how = case.answers, name, (name,), "a link to /dev/full"
        outcome = run_program(program, case, b"".join(answers), sanitized, links=links)
        label = f"{case.name}: output file {name} {how}"
        confirmed = f"{shown} written ok.".encode()
        laid_down = f" Cannot write to file {shown}.".encode()
        if outcome.problem:
            report.fail(label, outcome.problem, outcome)
        elif any(confirmed in line for line in outcome.stdout.splitlines()):
            report.fail(label, f"the console confirms {shown} as written", outcome)
        elif outcome.status == 1 and laid_down in outcome.stdout.splitlines():
            report.ok()
        elif outcome.status != 2:
            report.fail(label, f"status {outcome.status}, not 2", outcome)
        elif shown.encode() not in outcome.stderr:
            report.fail(label, f"standard error does not name {shown}", outcome)
        else:
            report.ok()


# --- counts: header counts set to values that the arrays cannot follow.

TEXT_COUNTS = ["0", "-1", "2147483647", "2147483648", "-2147483649", "4294967296", "99999999999999999999"]
BINARY_COUNTS = [0, -1, 2147483647, -2147483648, 1 << 30]


def replace_first_value(line, value):
    """The line with its first free-format value replaced."""
    match = re.match(rb"([ \t,]*)([^ \t,\r\n]+)", line)
    if not match:
        return None
    return line[:match.start(2)] + value.encode() + line[match.end(2):]


def gsf_count_lines(data):
    """Indexes of the node-count and vertex-count lines of a GSF file."""
    lines = data.splitlines(keepends=True)
    k = 0
    while k < len(lines) and lines[k].lstrip().startswith(b"#"):
        k += 1
    if k >= len(lines) or not lines[k].strip().lower().startswith(b"unstructured"):
        return lines, []
    found = []
    for j in range(k + 1, len(lines)):
        if lines[j].strip():
            found.append(j)
            if len(found) == 2:
                break
    return lines, found


def cellweave_mutations(case):
    if b" - reading file" not in case.console:
        return  # the case ends before the GSF file is read
    for name in case.input_files():
        lines, found = gsf_count_lines(case.read_input(name))
        if len(found) < 2 or not all(re.match(rb"[ \t,]*[+-]?\d+([ \t,\r\n]|$)", lines[k]) for k in found):
            continue  # no counts stand there (the case spoils the records themselves)
        for which, index in zip(("node", "vertex"), found):
            for value in TEXT_COUNTS:
                changed = list(lines)
                changed[index] = replace_first_value(lines[index], value)
                expect = None
                if value in ("0", "-1"):
                    expect = b"Number of nodes and vertices must be positive."
                yield f"{name} {which} count {value}", {name: b"".join(changed)}, case.answers, expect
        return  # one GSF file a case is enough


def int32_header_values(data):
    return struct.unpack_from("<ii", data) if len(data) >= 8 else None


def is_ucn_file(data):
    return len(data) >= 52 and struct.unpack_from("<i", data, 48)[0] == 1


def heatsheaf_mutations(case):
    for name in case.input_files():
        data = case.read_input(name)
        if not is_ucn_file(data):
            continue
        for value in BINARY_COUNTS:
            changed = bytearray(data)
            struct.pack_into("<i", changed, 40, value)
            yield f"{name} value count {value}", {name: bytes(changed)}, case.answers, None
        return  # the first UCN file of the series


def mottler_mutations(case):
    named = {file_name_of_answer(line) for line in case.answers}
    for name in case.input_files():
        if name not in named:
            continue
        data = case.read_input(name)
        if name.lower().endswith(".bin"):
            if int32_header_values(data) is None:
                continue
            for which, offset in (("realisation", 0), ("point", 4)):
                for value in BINARY_COUNTS:
                    changed = bytearray(data)
                    struct.pack_into("<i", changed, offset, value)
                    yield f"{name} {which} count {value}", {name: bytes(changed)}, case.answers, None
            continue
        first = data.split(b"\n", 1)[0].split()
        if len(first) < 2 or not all(re.fullmatch(rb"[+-]?\d+", word) for word in first[:2]):
            continue  # a point file, whose first line is its header
        lines = data.splitlines(keepends=True)
        for which in (0, 1):
            for value in TEXT_COUNTS:
                words = lines[0].split()
                words[which] = value.encode()
                changed = [b" ".join(words) + b"\n"] + lines[1:]
                label = ("realisation", "point")[which]
                yield f"{name} {label} count {value}", {name: b"".join(changed)}, case.answers, None


def trackscribe_mutations(case):
    for k, line in enumerate(case.answers):
        if re.fullmatch(rb"\s*[+-]?\d+\s*", line):
            for value in TEXT_COUNTS:
                answers = list(case.answers)
                answers[k] = value.encode() + b"\n"
                expect = b" Increase MAXDAT and re-compile program." if value == "2147483647" else None
                yield f"column count answer {value}", {}, answers, expect
            return  # the first number answered is the column count


COUNT_MUTATIONS = {
    "cellweave": cellweave_mutations,
    "heatsheaf": heatsheaf_mutations,
    "mottler": mottler_mutations,
    "trackscribe": trackscribe_mutations,
}


def sweep_counts(program, case, sanitized, report):
    mutations = COUNT_MUTATIONS.get(os.path.basename(program))
    if mutations is None:
        return
    for label, changed, answers, expect in mutations(case):
        outcome = run_program(program, case, b"".join(answers), sanitized, changed=changed)
        label = f"{case.name}: {label}"
        if outcome.problem:
            report.fail(label, outcome.problem, outcome)
        elif outcome.status == 2 and not outcome.stderr.strip():
            report.fail(label, "status 2 without a line on standard error", outcome)
        elif outcome.status == 1 and not last_line(outcome.stdout):
            report.fail(label, "status 1 without a message", outcome)
        elif outcome.status not in (0, 1, 2):
            report.fail(label, f"status {outcome.status}", outcome)
        elif expect is not None and expect not in outcome.stdout:
            report.fail(label, f"the message {expect.decode()!r} is missing", outcome)
        else:
            where = outcome.stderr if outcome.status == 2 else outcome.stdout
            report.ok(f"{label}: status {outcome.status}, {last_line(where)}")


SWEEPS = {"cut": sweep_cut, "devfull": sweep_devfull, "counts": sweep_counts}


class Report:
    def __init__(self):
        self.runs = 0
        self.failures = 0

    def ok(self, note=None):
        self.runs += 1
        if note:
            print(f"    {note}")

    def fail(self, label, what, outcome):
        self.runs += 1
        self.failures += 1
        print(f"--- {label}: {what}")
        if outcome.status is not None:
            print(f"    status {outcome.status}")
        for title, text in (("console", outcome.stdout), ("standard error", outcome.stderr)):
            if text:
                lines = text.decode("utf-8", "replace").splitlines()
                print(f"    {title} (last lines):")
                for line in lines[-8:]:
                    print(f"      {line}")


def main(argv):
    args = [arg for arg in argv[1:] if not arg.startswith("--")]
    sanitized = "--sanitized" in argv
    if len(args) != 3 or args[0] not in SWEEPS:
        print("usage: sweep.py cut|devfull|counts <program> <cases folder> [--sanitized]")
        return 2
    kind, program, cases = args[0], os.path.abspath(args[1]), os.path.abspath(args[2])
    report = Report()
    scratch = tempfile.mkdtemp(prefix=f"sweep-{kind}-")
    try:
        for entry in sorted(os.listdir(cases)):
            case_dir = os.path.join(cases, entry)
            if not os.path.isdir(case_dir):
                continue
            started = time.monotonic()
            case = Case(case_dir, scratch)
            SWEEPS[kind](program, case, sanitized, report)
            shutil.rmtree(case.layout, ignore_errors=True)
            seconds = time.monotonic() - started
            if seconds > 5:
                print(f"    {case.name}: {seconds:.0f} s")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{os.path.basename(program)} {kind}: {report.runs} runs, {report.failures} failed")
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
