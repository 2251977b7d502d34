#!/usr/bin/env python3
"""mottler under an affinity mask of two processors starts no more threads
than it may use, and writes the same bytes as on every processor:
    affinity.py <mottler>
The run has no binary file, whose writer would be a thread of its own, so all
its threads are workers, the main thread among them. The threads are counted
in /proc while the program runs; the run on every processor must show more
than two, or the count would prove nothing."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
ANSWERS = "s.dat\nt.dat\n\n\nn\nx\n\n\n20\nfield.csv\n\n\n\n7\n"


def write_points(folder):
    with open(os.path.join(folder, "s.dat"), "w") as handle:
        handle.write("x y area\n")
        for k in range(3600):
            handle.write(f"{(k % 60) * 10} {(k // 60) * 10} 100\n")
    with open(os.path.join(folder, "t.dat"), "w") as handle:
        handle.write("x y mean var aa anis bearing\n")
        for k in range(6000):
            handle.write(f"{5 + (k % 100) * 6} {5 + (k // 100) * 10} 1 1 80 1.5 {k % 180}\n")


def run(mottler, folder, processors):
    """The run's console output, its field file and the most threads seen."""
    def restrict():
        if processors is not None:
            os.sched_setaffinity(0, processors)

    process = subprocess.Popen([mottler], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               preexec_fn=restrict)
    process.stdin.write(ANSWERS.encode())
    process.stdin.close()
    tasks = f"/proc/{process.pid}/task"
    most = 0
    while process.poll() is None:
        try:
            most = max(most, len(os.listdir(tasks)))
        except OSError:
            pass
        time.sleep(0.0005)
    console = process.stdout.read()
    process.stdout.close()
    if process.returncode != 0:
        sys.exit(f"mottler ended with status {process.returncode}:\n{console.decode(errors='replace')}")
    with open(os.path.join(folder, "field.csv"), "rb") as handle:
        return console, handle.read(), most


def main(mottler):
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < 3:
        print(f"only {len(allowed)} processors here: a mask of two would not restrict the program")
        return SKIPPED
    folder = tempfile.mkdtemp(prefix="affinity-")
    try:
        write_points(folder)
        console_all, field_all, threads_all = run(mottler, folder, None)
        console_two, field_two, threads_two = run(mottler, folder, set(allowed[:2]))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"threads seen: {threads_all} on {len(allowed)} processors, {threads_two} on two")
    failures = []
    if threads_all <= 2:
        failures.append("the run on every processor showed no more than two threads: the count proves nothing")
    if threads_two > 2:
        failures.append(f"{threads_two} threads under a mask of two processors")
    if console_two != console_all:
        failures.append("the console output differs")
    if field_two != field_all:
        failures.append("the field file differs")
    for failure in failures:
        print(f"--- {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: affinity.py <mottler>")
    sys.exit(main(os.path.abspath(sys.argv[1])))
