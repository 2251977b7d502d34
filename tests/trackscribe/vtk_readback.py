#!/usr/bin/python3
"""Runs trackscribe on a few line data files and reads each VTK file it wrote
back with VTK's own legacy reader: the points, the lines with their two point
ids, and every cell scalar array (name and values) must agree with the input.

usage: vtk_readback.py <trackscribe executable>
"""
import decimal
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

import vtk

NAME_LENGTH = 20


def single(value):
    """The nearest single-precision value."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def rounded_half_away(value):
    return int(decimal.Decimal(value).to_integral_value(rounding=decimal.ROUND_HALF_UP))


class Scenario:
    """A line data file: its header words, kinds ('i' or 'r') and segments."""

    def __init__(self, title, names, kinds, segments):
        self.title = title
        self.names = names
        self.kinds = kinds
        self.segments = segments  # (x1, y1, z1, x2, y2, z2, value, ...)

    def line_data(self):
        header = " ".join(["xs", "ys", "zs", "xe", "ye", "ze"] + self.names)
        records = [" ".join(repr(v) for v in segment) for segment in self.segments]
        return header + "\n" + "\n".join(records) + "\n"

    def answers(self):
        return "\n".join(["lines.dat", str(len(self.names))] + self.kinds + ["out.vtk"]) + "\n"


def flow_paths(rng):
    segments = []
    for particle in range(1, 13):
        x, y, z, time = rng.uniform(2.0e5, 2.1e5), rng.uniform(6.1e6, 6.2e6), rng.uniform(-40, 5), 0.0
        for _ in range(rng.randint(1, 6)):
            nx, ny, nz = x + rng.uniform(-50, 50), y + rng.uniform(-50, 50), z + rng.uniform(-2, 2)
            time += rng.uniform(0.1, 400)
            segments.append((x, y, z, nx, ny, nz, float(particle), single(time)))
            x, y, z = nx, ny, nz
    return Scenario("flow paths", ["particle", "travel_time"], ["i", "r"], segments)


def no_columns(rng):
    segments = [tuple(rng.uniform(-1000, 1000) for _ in range(6)) for _ in range(5)]
    return Scenario("no data columns", [], [], segments)


def twenty_columns(rng):
    kinds = [rng.choice("ir") for _ in range(20)]
    names = ["column%02d" % (i + 1) for i in range(20)]
    names[4] = "a_header_word_longer_than_twenty_characters"
    segments = []
    for _ in range(40):
        values = []
        for kind in kinds:
            if kind == "i":
                values.append(single(rng.choice([rng.randint(-9999, 9999) + 0.5, rng.uniform(-1e6, 1e6)])))
            else:
                values.append(single(rng.choice([rng.uniform(-1, 1) * 10.0 ** rng.randint(-30, 30), 0.0])))
        segments.append(tuple(rng.uniform(-1e5, 1e5) for _ in range(6)) + tuple(values))
    return Scenario("twenty data columns", names, kinds, segments)


def wide_numbers(rng):
    # Numbers too wide for their fields are written whole, not as asterisks.
    segments = [(1.5e12, -123456789.25, 1.0e8, 0.0, -2.5e9, 99999999.99995, -2147483648.0, 1.0e30),
                (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2147483520.0, -3.4e38),
                (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2147483647.0, 1.0),
                (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 16777217.0, 1.0)]
    return Scenario("numbers wider than their fields", ["id", "value"], ["i", "r"], segments)


def many_segments(rng):
    segments = [(k * 0.5, -k * 0.25, float(k), k * 0.5 + 1, -k * 0.25, float(k + 2), k + 0.5)
                for k in range(1, 5000)]
    return Scenario("4999 segments", ["particle"], ["i"], segments)


def close(actual, expected, relative, absolute):
    return abs(actual - expected) <= max(absolute, relative * abs(expected))


def check(program, scenario, problems):
    def fault(text):
        problems.append("%s: %s" % (scenario.title, text))

    scratch = tempfile.mkdtemp(prefix="trackscribe-vtk-")
    try:
        with open(os.path.join(scratch, "lines.dat"), "w") as data:
            data.write(scenario.line_data())
        run = subprocess.run([program], cwd=scratch, input=scenario.answers().encode(),
                             capture_output=True, timeout=120)
        if run.returncode != 0 or b"written ok." not in run.stdout:
            fault("trackscribe ended with status %d:\n%s%s" % (
                run.returncode, run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace")))
            return
        reader = vtk.vtkPolyDataReader()
        reader.SetFileName(os.path.join(scratch, "out.vtk"))
        reader.ReadAllScalarsOn()
        reader.Update()
        if reader.GetErrorCode() != 0:
            fault("the VTK reader reports error code %d" % reader.GetErrorCode())
        output = reader.GetOutput()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    n = len(scenario.segments)
    if output.GetNumberOfPoints() != 2 * n:
        fault("%d points, expected %d" % (output.GetNumberOfPoints(), 2 * n))
        return
    if output.GetNumberOfLines() != n or output.GetNumberOfCells() != n:
        fault("%d lines in %d cells, expected %d" % (output.GetNumberOfLines(), output.GetNumberOfCells(), n))
        return
    for k, segment in enumerate(scenario.segments):
        cell = output.GetCell(k)
        ids = [cell.GetPointId(j) for j in range(cell.GetNumberOfPoints())]
        if cell.GetCellType() != vtk.VTK_LINE or ids != [2 * k, 2 * k + 1]:
            fault("cell %d has type %d and points %s" % (k, cell.GetCellType(), ids))
        for j, point_id in enumerate(ids[:2]):
            point = output.GetPoint(point_id)
            wanted = segment[3 * j:3 * j + 3]
            # Four decimals are written.
            if not all(close(a, b, 1e-15, 0.5e-4 + 1e-9) for a, b in zip(point, wanted)):
                fault("point %d is %s, expected %s" % (point_id, point, wanted))

    cell_data = output.GetCellData()
    if cell_data.GetNumberOfArrays() != len(scenario.names):
        fault("%d cell arrays, expected %d" % (cell_data.GetNumberOfArrays(), len(scenario.names)))
        return
    for i, (name, kind) in enumerate(zip(scenario.names, scenario.kinds)):
        array = cell_data.GetArray(i)
        wanted_class = "vtkIntArray" if kind == "i" else "vtkFloatArray"
        if array.GetName() != name[:NAME_LENGTH] or array.GetClassName() != wanted_class:
            fault("array %d is %s %r, expected %s %r" % (i, array.GetClassName(), array.GetName(),
                                                         wanted_class, name[:NAME_LENGTH]))
            continue
        if array.GetNumberOfTuples() != n or array.GetNumberOfComponents() != 1:
            fault("array %s holds %d tuples" % (name, array.GetNumberOfTuples()))
            continue
        for k, segment in enumerate(scenario.segments):
            # Integer columns are held as read, real columns in single precision.
            value = segment[6 + i] if kind == "i" else single(segment[6 + i])
            got = array.GetValue(k)
            if kind == "i":
                ok = got == rounded_half_away(value)
                wanted = rounded_half_away(value)
            else:
                # Seven significant digits at least are written, and read
                # back into single precision.
                ok = close(got, value, 5e-7 + 1.2e-7, 0.0)
                wanted = value
            if not ok:
                fault("array %s, cell %d: %r, expected %r" % (name, k, got, wanted))


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(argv[1])
    rng = random.Random(20240605)
    problems = []
    scenarios = [flow_paths(rng), no_columns(rng), twenty_columns(rng), wide_numbers(rng), many_segments(rng)]
    for scenario in scenarios:
        before = len(problems)
        check(program, scenario, problems)
        print("%-32s %d segments, %d data columns: %s" % (
            scenario.title, len(scenario.segments), len(scenario.names),
            "ok" if len(problems) == before else "FAILED"))
    for problem in problems[:50]:
        print("  " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
