#!/usr/bin/env python3
"""Reads every data file of the dialogue cases' expected outputs with the
reader that a user would take for it.

  readback.py csv <cases folder>     (Python's csv module; any Python 3)
  readback.py vtk <cases folder>     (VTK's legacy reader; Debian's python3-vtk9)

The expected files of a case are those in its expected/ folder and those its
`generate` writes there (run in a scratch folder, as run_case.py does); a file
that is also an input of the case, kept unchanged by the run, is no data file.

csv: every CSV file is read with the csv module, and each row must be one
line of the file. What is more depends on who made the rows:
  mottler, probesort  a header row, then data rows; every row holds the same
                      number of fields (a reader lines the values up under the
                      header's names), every field of a data row is a number
                      that float() reads, and a finite one;
  heatsheaf           data rows only, each of the same number of fields: numbers
                      as above, the last field empty (the closing comma);
  rowsheaf            the lines of the users' files, copied as they are: their
                      fields are whatever those files hold, so only the one row
                      a line is checked.
The files of runs that end early hold what was written before the end (a
header alone, nothing, or whole lines): they are checked as they are.
mottler's binary field files (named *.bin) are no CSV files; cellweave's DISV
files are read by MODFLOW 6, not by either reader here.

vtk: every VTK file is read with vtkPolyDataReader. The reader must report no
error and no warning (it warns where it clamps a value); it must find as many
points and lines as the file declares, every point as its text reads, and
every SCALARS array of the file under its own name, of its own type, with
one value a cell, each as its text reads.
"""
import csv
import io
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SPECIAL_EXPECTED = {"console", "status", "stderr", "absent"}
CASE_FILES = {"answers", "expected", "generate", "file_size_limit", "README.md"}


def expected_files(case_dir, scratch_root):
    """{name: bytes} of the files a case expects its program to leave."""
    files = {}
    folders = [os.path.join(case_dir, "expected")]
    if os.path.exists(os.path.join(case_dir, "generate")):
        scratch = tempfile.mkdtemp(dir=scratch_root)
        generated = tempfile.mkdtemp(dir=scratch_root)
        subprocess.run([os.path.join(case_dir, "generate"), scratch, generated], check=True,
                       stdout=subprocess.DEVNULL)
        folders.append(generated)
    inputs = set(os.listdir(case_dir)) - CASE_FILES
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for root, _, names in os.walk(folder):
            for name in names:
                relative = os.path.relpath(os.path.join(root, name), folder)
                if relative in SPECIAL_EXPECTED or relative in inputs:
                    continue
                with open(os.path.join(root, name), "rb") as handle:
                    files[relative] = handle.read()
    return files


def cases(cases_root, programs):
    for program in programs:
        folder = os.path.join(cases_root, program)
        if not os.path.isdir(folder):
            continue
        for case in sorted(os.listdir(folder)):
            case_dir = os.path.join(folder, case)
            if os.path.isdir(case_dir):
                yield program, case, case_dir


# --- CSV.

def is_number(field):
    try:
        return math.isfinite(float(field))
    except ValueError:
        return False


def check_csv(program, data, fault):
    text = data.decode("ascii")
    lines = text.split("\n")
    if lines[-1] != "":
        fault("the last line has no line end")
    reader = csv.reader(io.StringIO(text, newline=""))
    rows = []
    for row in reader:
        if reader.line_num != len(rows) + 1:
            fault(f"row {len(rows) + 1} runs over lines {len(rows) + 1} to {reader.line_num}")
            return
        rows.append(row)
    if program == "rowsheaf":
        return
    header = program in ("mottler", "probesort")
    data_rows = rows[1:] if header else rows
    widths = {len(row) for row in rows}
    if len(widths) > 1:
        fault(f"rows of {sorted(widths)} fields")
    for number, row in enumerate(data_rows, start=2 if header else 1):
        numbers = row
        if program == "heatsheaf":
            if row[-1:] != [""]:
                fault(f"row {number} does not end with the closing comma")
            numbers = row[:-1]
        for column, field in enumerate(numbers, start=1):
            if not is_number(field):
                fault(f"row {number}, field {column}: float() does not take {field!r} for a finite number")
                return


# --- VTK.

def declared_layout(text):
    """The points, the number of lines, and each SCALARS array (name, type,
    values as text) that the file's text holds."""
    lines = text.split("\n")
    at = next(k for k, line in enumerate(lines) if line.startswith("POINTS "))
    n_points = int(lines[at].split()[1])
    points = [tuple(float(v) for v in line.split()) for line in lines[at + 1:at + 1 + n_points]]
    at += 1 + n_points
    n_lines = int(lines[at].split()[1])
    at += 1 + n_lines
    arrays = []
    while at < len(lines) and lines[at]:
        words = lines[at].split()
        if words[0] == "SCALARS":
            values = lines[at + 2:at + 2 + n_lines]
            arrays.append((words[1], words[2], [v.strip() for v in values]))
            at += 2 + n_lines
        else:
            at += 1
    return points, n_lines, arrays


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def check_vtk(path, fault):
    import vtk

    # Every error and warning of the reader lands here instead of on the terminal.
    messages = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(messages)
    vtk.vtkLogger.SetStderrVerbosity(vtk.vtkLogger.VERBOSITY_OFF)
    reader = vtk.vtkPolyDataReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.Update()
    said = " ".join(messages.GetOutput().split())
    if reader.GetErrorCode() != 0 or said:
        fault(f"the reader reports error code {reader.GetErrorCode()}: {said[:300]}")
    output = reader.GetOutput()
    with open(path) as handle:
        points, n_lines, arrays = declared_layout(handle.read())
    if output.GetNumberOfPoints() != len(points) or output.GetNumberOfCells() != n_lines:
        fault(f"{output.GetNumberOfPoints()} points and {output.GetNumberOfCells()} cells, "
              f"the file declares {len(points)} and {n_lines}")
        return
    for k, point in enumerate(points):
        if output.GetPoint(k) != point:
            fault(f"point {k} reads as {output.GetPoint(k)}, its text as {point}")
            return
    cell_data = output.GetCellData()
    if cell_data.GetNumberOfArrays() != len(arrays):
        fault(f"{cell_data.GetNumberOfArrays()} cell arrays, the file has {len(arrays)} SCALARS")
    for name, kind, values in arrays:
        array = cell_data.GetArray(name)
        wanted_class = {"int": "vtkIntArray", "float": "vtkFloatArray"}[kind]
        if array is None or array.GetName() != name or array.GetClassName() != wanted_class:
            fault(f"no {wanted_class} named {name!r}")
            continue
        if array.GetNumberOfTuples() != n_lines:
            fault(f"array {name} holds {array.GetNumberOfTuples()} values for {n_lines} cells")
            continue
        for k, value in enumerate(values):
            wanted = int(value) if kind == "int" else single(float(value))
            if array.GetValue(k) != wanted:
                fault(f"array {name}, cell {k}: reads as {array.GetValue(k)!r}, its text as {value!r}")
                break


def main(argv):
    if len(argv) != 3 or argv[1] not in ("csv", "vtk"):
        print(__doc__)
        return 2
    kind, cases_root = argv[1], argv[2]
    programs = ["mottler", "heatsheaf", "probesort", "rowsheaf"] if kind == "csv" else ["trackscribe"]
    problems = []
    read = 0
    scratch_root = tempfile.mkdtemp(prefix="readback-")
    try:
        for program, case, case_dir in cases(cases_root, programs):
            for name, data in sorted(expected_files(case_dir, scratch_root).items()):
                def fault(text, where=f"{program}/{case}/{name}"):
                    problems.append(f"{where}: {text}")

                if kind == "csv" and not (program == "mottler" and name.lower().endswith(".bin")):
                    check_csv(program, data, fault)
                    read += 1
                elif kind == "vtk" and name.endswith(".vtk"):
                    path = os.path.join(scratch_root, "read.vtk")
                    with open(path, "wb") as handle:
                        handle.write(data)
                    check_vtk(path, fault)
                    read += 1
    finally:
        shutil.rmtree(scratch_root, ignore_errors=True)
    print(f"{read} {kind.upper()} files read back, {len(problems)} problems")
    for problem in problems[:60]:
        print("  " + problem)
    return 1 if problems or read == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
