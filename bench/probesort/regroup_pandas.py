"""The baseline: the same regrouping done the straightforward way with pandas.

    regroup_pandas.py <base> <first index> <second index> <prefix> <factor>

Reads <base>.<i> for every index of the range that exists, takes the times of
the first file found (multiplied by the factor) and the observation names of
the last one, and writes <prefix><name>.csv for each observation: "time" and
one column "real<i>" per realisation whose value at the first time is below
1.0E+30. Values are written with 11 significant digits.
"""
import sys

import pandas as pd

base, first, second, prefix, factor = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], float(sys.argv[5])

frames = {}
for index in range(first, second + 1):
    try:
        frames[index] = pd.read_csv(f"{base}.{index}")
    except FileNotFoundError:
        continue
if not frames:
    sys.exit("No files found.")

first_frame = next(iter(frames.values()))
times = first_frame.iloc[:, 0].to_numpy() * factor
names = list(frames[max(frames)].columns[1:])

for column, name in enumerate(names, start=1):
    table = {"time": times}
    for index, frame in frames.items():
        values = frame.iloc[:, column].to_numpy()
        if values[0] < 1.0e30:
            table[f"real{index}"] = values
    pd.DataFrame(table).to_csv(f"{prefix}{name}.csv", index=False, float_format="%.11G")
