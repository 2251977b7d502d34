#!/usr/bin/python3
"""An independent calculation of mottler's field files, for expected files.

Written from the laid-down behaviour alone, one realisation and one target at
a time, with no code of the program: it reads the point files (and an IID
file), draws the deviates, forms the moving averages and writes the CSV and
binary field files. On standard output it writes what the generation shows
on the console after the dialogue (block lines, progress counts, closing
lines); a target out of reach of every source, or one with a value that is
not finite, ends it with status 1 and the fatal message on standard error,
the console text up to that point written.

  reference.py --source s.dat --target t.dat [--conditioning c.dat]
               [--iid file] [--domain n|l] [--function s|x|g|p] [--power P]
               [--upper U] [--lower L] --realisations R [--block B]
               [--threshold c] [--seed N] [--csv out.csv] [--binary out.bin]
"""
import argparse
import math
import re
import struct
import sys

SEPARATORS = re.compile(r"[ \t,]+")


def items(line):
    return [item for item in SEPARATORS.split(line.strip(" \t,")) if item]


def read_points(name, count):
    """Data lines of a point file: the first `count` items of every non-blank line after the header."""
    with open(name) as handle:
        lines = handle.read().split("\n")[1:]
    points = []
    for line in lines:
        if line.strip(" ") == "":
            continue
        points.append([float(item) for item in items(line)[:count]])
    return [list(column) for column in zip(*points)]


class Generator:
    def __init__(self, seed):
        self.s1 = seed - 2147483562 if seed >= 2147483563 else seed
        self.s2 = seed - 2147483398 if seed >= 2147483399 else seed

    def uniform(self):
        k = self.s1 // 53668
        self.s1 = 40014 * (self.s1 - 53668 * k) - 12211 * k
        if self.s1 < 0:
            self.s1 += 2147483563
        k = self.s2 // 52774
        self.s2 = 40692 * (self.s2 - 52774 * k) - 3791 * k
        if self.s2 < 0:
            self.s2 += 2147483399
        z = self.s1 - self.s2
        if z < 1:
            z += 2147483562
        return z * 4.65661305739176E-10

    def normal(self):
        u1 = self.uniform()
        u2 = self.uniform()
        log = math.log(u1)
        r = math.sqrt(-(log + log))
        return r * math.cos(u2 * (SINGLE_PI + SINGLE_PI))


SINGLE_PI = struct.unpack("<f", struct.pack("<f", math.pi))[0]


class Fatal(Exception):
    pass


class TextIid:
    """Free-format reads: each read starts on a new line and passes over the rest of its last line."""

    def __init__(self, name):
        with open(name) as handle:
            self.lines = handle.read().split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        self.name = name
        self.position = 0
        self.read(2, int)

    def read(self, count, kind=float):
        values = []
        while len(values) < count:
            if self.position >= len(self.lines):
                raise Fatal(f" Premature end encountered to file {self.name}.")
            words = items(self.lines[self.position])
            self.position += 1
            for word in words[:count - len(values)]:
                try:
                    values.append(kind(word))
                except ValueError:
                    raise Fatal(f" Error encountered in reading file {self.name}.")
        return values


class BinaryIid:
    def __init__(self, name):
        with open(name, "rb") as handle:
            self.data = handle.read()
        self.name = name
        self.position = 8

    def read(self, count):
        end = self.position + 8 * count
        if end > len(self.data):
            raise Fatal(f" Premature end encountered to file {self.name}.")
        values = list(struct.unpack(f"<{count}d", self.data[self.position:end]))
        self.position = end
        return values


def g16_9(value):
    """The form 1PG16.9."""
    if value == 0:
        return "0.00000000".rjust(12) + "    "
    magnitude = abs(value)
    sign = "-" if value < 0 else ""
    e = int(("%.8e" % magnitude).split("e")[1]) + 1
    if 0 <= e <= 9:
        # F12.(9 - e); with no decimals the point still stands, last.
        fixed = "%.*f" % (9 - e, magnitude) + ("." if e == 9 else "")
        return (sign + fixed).rjust(12) + "    "
    mantissa, exponent = ("%.9e" % magnitude).split("e")
    x = int(exponent)
    # The CSV file is written in the widen mode: three exponent digits keep their E.
    tail = "E%+03d" % x
    return (sign + mantissa + tail).rjust(16)


def function_value(function, cutoff, power, cs, sn, ia, ib, ia2, ib2, dx, dy):
    """The averaging function's value, or None when out of reach."""
    u = cs * dx + sn * dy
    v = dy * cs - dx * sn
    if function in "xg":
        a = (u * ia2) * u
        q = (v * ib2) * v
        if a > cutoff or q > cutoff or a + q > cutoff:
            return None
        return math.exp(-math.sqrt(a + q)) if function == "x" else math.exp(-(a + q))
    hu = abs(u * ia)
    hv = abs(v * ib)
    if hu > 1 or hv > 1:
        return None
    if function == "s":
        d2 = hu * hu + hv * hv
        h = math.sqrt(d2)
        if h > 1:
            return None
        dtemp = (1 - 1.5 * h) + (d2 * h) * 0.5
    else:
        h = math.sqrt(hu * hu + hv * hv)
        dtemp = 1 - math.pow(h, power)
    return None if dtemp < 0 else dtemp


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--conditioning")
    parser.add_argument("--iid")
    parser.add_argument("--domain", default="n")
    parser.add_argument("--function", default="s")
    parser.add_argument("--power", type=float, default=0.0)
    parser.add_argument("--upper", type=float, default=1.0e300)
    parser.add_argument("--lower", type=float, default=-1.0e300)
    parser.add_argument("--realisations", type=int, required=True)
    parser.add_argument("--block", type=int, default=5)
    parser.add_argument("--threshold", type=float, default=1.0e-5)
    parser.add_argument("--seed", type=int, default=324853)
    parser.add_argument("--csv")
    parser.add_argument("--binary")
    a = parser.parse_args()

    xs, ys, area = read_points(a.source, 3)
    xt, yt, m, var, aa, anis, bearing = read_points(a.target, 7)
    bearing = [90 - b for b in bearing]
    xc, yc, c = read_points(a.conditioning, 3) if a.conditioning else ([], [], [])
    if a.domain != "n":
        m = [math.log10(value) for value in m]
        c = [math.log10(value) for value in c]
    if a.threshold == 0:
        cutoff = 1.0e30
    else:
        minus_log = -math.log(a.threshold)
        cutoff = {"x": minus_log * minus_log, "g": minus_log}.get(a.function, 1.0)
    S, T, K, R = len(xs), len(xt), len(xc), a.realisations
    B = min(a.block, R)

    iid_file = None
    if a.iid:
        iid_file = BinaryIid(a.iid) if a.iid.lower().endswith(".bin") else TextIid(a.iid)
    else:
        generator = Generator(a.seed)

    out = sys.stdout
    field = [[0.0] * T for _ in range(R)]
    try:
        deviates = []
        block = 0
        for r0 in range(0, R, B):
            block += 1
            nb = min(B, R - r0)
            out.write(f"\n - undertaking spatial averaging for array block {block}...\n")
            for _ in range(nb):
                deviates.append(iid_file.read(S) if iid_file else [generator.normal() for _ in range(S)])
            out.write("   node :")
            count = 0
            for j in range(T):
                if (j + 1) % 2000 == 0:
                    out.write("%7d" % (j + 1))
                    count += 1
                    if count == 9:
                        out.write("\n         ")
                        count = 0
                    if j + 1 == T:
                        out.write("\n")
                theta = bearing[j] * (SINGLE_PI / 180.0)
                cs, sn = math.cos(theta), math.sin(theta)
                ia = 1 / aa[j]
                ib = 1 / (aa[j] / anis[j])
                shape = (a.function, cutoff, a.power, cs, sn, ia, ib, ia * ia, ib * ib)
                weights = []
                w2 = 0.0
                for i in range(S):
                    dtemp = function_value(*shape, xs[i] - xt[j], ys[i] - yt[j])
                    if dtemp is not None:
                        w = dtemp * area[i]
                        weights.append((i, w))
                        w2 = w2 + w * w
                if w2 == 0:
                    raise Fatal(f" Target point {j + 1} is too far from all source points for spatial "
                                "integration to take place. Increase source point density or range of "
                                "local averaging function.")
                mean, variance = m[j], var[j]
                d = [1.0e30] * K
                within = 0
                largest = 0.0
                for l in range(K):
                    dtemp = function_value(*shape, xc[l] - xt[j], yc[l] - yt[j])
                    if dtemp is None:
                        continue
                    within += 1
                    if within == 1 or dtemp > largest:
                        largest = dtemp
                    if dtemp <= 1.0e-30:
                        dtemp = 1.0e-30
                    d[l] = (1 - dtemp) / dtemp
                if within > 0:
                    g_sum = h_sum = 0.0
                    for l in range(K):
                        g = 1.0e30 if d[l] <= 0 else 1 / d[l]
                        g_sum = g_sum + g
                        h_sum = h_sum + (c[l] - m[j]) * g
                    mean = m[j] + h_sum / g_sum
                    variance = var[j] * (1 - largest)
                factor = math.sqrt(variance / w2)
                for r in range(r0, r0 + nb):
                    total = 0.0
                    for i, w in weights:
                        total = total + deviates[r][i] * w
                    value = factor * total + mean
                    if a.domain != "n":
                        value = math.pow(10.0, value)
                    if value > a.upper:
                        value = a.upper
                    if value < a.lower:
                        value = a.lower
                    if not math.isfinite(value):
                        raise Fatal(f" Field value at target point {j + 1} is not a finite number: the values of "
                                    "this point, or of the points near it, are too large or too small to compute "
                                    "with.")
                    field[r][j] = value
    except Fatal as fatal:
        out.flush()
        sys.stderr.write(str(fatal) + "\n")
        return 1

    out.write("\n")
    if a.iid:
        out.write(f" - file {a.iid} read ok.\n")
    out.write("\n")
    if a.csv:
        with open(a.csv, "w", newline="\n") as handle:
            handle.write("node" + "".join(f",sim{r + 1}" for r in range(R)) + "\n")
            for j in range(T):
                handle.write(str(j + 1) + "".join("," + g16_9(field[r][j]).rstrip(" ") for r in range(R)) + "\n")
        out.write(f"\n - file {a.csv} written ok.\n")
    if a.binary:
        with open(a.binary, "wb") as handle:
            handle.write(struct.pack("<ii", R, T))
            for r in range(R):
                handle.write(struct.pack(f"<{T}d", *field[r]))
        out.write(f" - file {a.binary} written ok.\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
