#!/usr/bin/env python3
"""Runs one dialogue case of a program and compares what it did, byte for byte.

A case is a folder:
  answers      the console input, one answer a line (absent: no input at all)
  generate     optional executable, run first in the scratch folder as
               `generate <scratch> <expected_out>`; it may write input files into
               the scratch folder and further expected files into expected_out
  file_size_limit
               optional: a number of bytes; no file the program writes may grow
               beyond it, and a write that would fails as on a full disk
  expected/    console  the exact bytes of standard output
               status   the exit status
               stderr   optional: the exact bytes of standard error
               absent   optional: names of files that must not exist after the run
               <file>   every other file: an output file that must hold these bytes
  any other file is an input file, copied into the scratch folder.

With --example the case is an example, run in the given output folder (emptied
first), where its inputs, its answers and the files it wrote are left: its
console output and those files are shown, and it passes when the program ends
with status 0 and each file of its expected/ folder was written with those bytes.
"""
import difflib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 540
SPECIAL = {"answers", "expected", "generate", "file_size_limit", "README.md"}
EXPECTED_SPECIAL = {"console", "status", "stderr", "absent"}


def copy_inputs(case_dir, scratch):
    for entry in os.listdir(case_dir):
        if entry in SPECIAL:
            continue
        source = os.path.join(case_dir, entry)
        target = os.path.join(scratch, entry)
        if os.path.isdir(source):
            shutil.copytree(source, target)
        else:
            shutil.copy2(source, target)


def expected_files(*folders):
    files = {}
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                files[os.path.relpath(path, folder)] = path
    return files


def show_difference(label, expected, actual):
    print(f"--- {label} differs")
    try:
        expected_text = expected.decode("utf-8").splitlines(keepends=True)
        actual_text = actual.decode("utf-8").splitlines(keepends=True)
    except UnicodeDecodeError:
        offset = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
                      min(len(expected), len(actual)))
        print(f"    binary: first difference at byte {offset}; "
              f"expected {len(expected)} bytes, got {len(actual)}")
        return
    diff = list(difflib.unified_diff(expected_text, actual_text, "expected", "actual", n=2))
    for line in diff[:120]:
        sys.stdout.write(line if line.endswith("\n") else line + "\\ (no line end)\n")
    if len(diff) > 120:
        print(f"    ... {len(diff) - 120} more diff lines")
    if expected_text and actual_text and expected_text != actual_text and not diff:
        print("    (line ends differ)")


def compare_output_files(files, folder):
    """Failures among the expected output files {relative name: path} in `folder`."""
    failures = 0
    for relative, path in sorted(files.items()):
        produced = os.path.join(folder, relative)
        if not os.path.exists(produced):
            print(f"--- output file {relative} was not written")
            failures += 1
            continue
        expected = open(path, "rb").read()
        actual = open(produced, "rb").read()
        if expected != actual:
            show_difference(relative, expected, actual)
            failures += 1
    return failures


def run(program, case_dir, scratch):
    stdin_bytes = b""
    answers = os.path.join(case_dir, "answers")
    if os.path.exists(answers):
        with open(answers, "rb") as handle:
            stdin_bytes = handle.read()
    limit_file = os.path.join(case_dir, "file_size_limit")
    limit = int(open(limit_file).read()) if os.path.exists(limit_file) else None

    def limit_file_size():
        # Ignored, the signal lets the write fail with an error instead.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    try:
        return subprocess.run([program], cwd=scratch, input=stdin_bytes, capture_output=True,
                              timeout=TIMEOUT_SECONDS, preexec_fn=limit_file_size if limit is not None else None)
    except subprocess.TimeoutExpired:
        print(f"--- the program did not end within {TIMEOUT_SECONDS} s")
        return None


def run_example(program, case_dir, output_dir):
    shutil.rmtree(output_dir, ignore_errors=True)
    os.makedirs(output_dir)
    copy_inputs(case_dir, output_dir)
    shutil.copy2(os.path.join(case_dir, "answers"), output_dir)
    before = set(os.listdir(output_dir))
    result = run(program, case_dir, output_dir)
    if result is None:
        return 1
    name = os.path.basename(program)
    print(f"===== {name}: console")
    sys.stdout.write(result.stdout.decode("utf-8", "replace"))
    if result.stderr:
        print(f"===== {name}: standard error")
        sys.stdout.write(result.stderr.decode("utf-8", "replace"))
    print(f"===== {name}: exit status {result.returncode}")
    for entry in sorted(set(os.listdir(output_dir)) - before):
        print(f"      wrote {entry} ({os.path.getsize(os.path.join(output_dir, entry))} bytes)")
    print(f"      in {output_dir}")
    failures = 0 if result.returncode == 0 else 1
    expected = expected_files(os.path.join(case_dir, "expected"))
    if not expected:
        print("--- the example has no expected files")
        failures += 1
    failures += compare_output_files(expected, output_dir)
    return 1 if failures else 0


def run_case(program, case_dir):
    scratch = tempfile.mkdtemp(prefix="case-")
    generated = tempfile.mkdtemp(prefix="case-expected-")
    failures = 0
    try:
        copy_inputs(case_dir, scratch)
        generator = os.path.join(case_dir, "generate")
        if os.path.exists(generator):
            subprocess.run([generator, scratch, generated], cwd=scratch, check=True)
        result = run(program, case_dir, scratch)
        if result is None:
            return 1
        expected_dir = os.path.join(case_dir, "expected")
        files = expected_files(expected_dir, generated)

        status_text = open(files["status"]).read().strip() if "status" in files else "0"
        if result.returncode != int(status_text):
            print(f"--- exit status: expected {status_text}, got {result.returncode}")
            failures += 1
        if "console" in files:
            expected = open(files["console"], "rb").read()
            if expected != result.stdout:
                show_difference("console", expected, result.stdout)
                failures += 1
        else:
            print("--- the case has no expected/console")
            failures += 1
        if "stderr" in files:
            expected = open(files["stderr"], "rb").read()
            if expected != result.stderr:
                show_difference("standard error", expected, result.stderr)
                failures += 1
        elif int(status_text) == 2 and not result.stderr.strip():
            print("--- status 2 without a line on standard error")
            failures += 1
        if "absent" in files:
            for name in open(files["absent"]).read().split():
                if os.path.lexists(os.path.join(scratch, name)):
                    print(f"--- file {name} exists but must not")
                    failures += 1
        outputs = {relative: path for relative, path in files.items() if relative not in EXPECTED_SPECIAL}
        failures += compare_output_files(outputs, scratch)
        if failures and result.stderr:
            print("--- standard error of the run:")
            sys.stdout.write(result.stderr.decode("utf-8", "replace"))
        return 1 if failures else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.rmtree(generated, ignore_errors=True)


def main(argv):
    if len(argv) == 5 and argv[1] == "--example":
        return run_example(os.path.abspath(argv[2]), os.path.abspath(argv[3]), os.path.abspath(argv[4]))
    if len(argv) != 3:
        print("usage: run_case.py <program> <case folder>\n"
              "       run_case.py --example <program> <example folder> <output folder>")
        return 2
    return run_case(os.path.abspath(argv[1]), os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
