"""The CSV lines of per-cell maxima that heatsheaf is expected to write,
computed here independently of the program: one line per index, however many
cells: the index in three columns (wider when it needs more), then for each
value a comma and the value in the form 1PG14.7 (an exponent of three digits
behind its E), and a closing comma."""
import math


def g14_7(value):
    """1PG14.7 of a finite value."""
    if value == 0:
        return "  0.000000    "
    exponent = int(f"{value:.6e}".split("e")[1]) + 1  # of the value rounded to 7 digits
    if 0 <= exponent <= 7:
        # F10.0 still writes the decimal point.
        return f"{value:#10.{7 - exponent}f}    "
    mantissa, power = f"{abs(value):.7e}".split("e")
    power = int(power)
    sign = "+" if power >= 0 else "-"
    # Three exponent digits keep their E, the field then one wider for a negative value.
    tail = f"E{sign}{abs(power):02d}"
    text = ("-" if value < 0 else "") + mantissa + tail
    assert len(text) <= 15 and math.isfinite(value)
    return text.rjust(14)


def csv_lines(index, maxima):
    return f"{index:3d}" + "".join("," + g14_7(v) for v in maxima) + ",\n"


def maxima(blocks, cells):
    """Strict maxima over the blocks, starting from -2.0E300 (a NaN never wins)."""
    result = [-2.0e300] * cells
    for values in blocks:
        for i, value in enumerate(values):
            if value > result[i]:
                result[i] = value
    return result
