#!/usr/bin/env python3
"""Writes binary result files of a one-layer model for tests and benchmarks.

A file is a byte stream of blocks, little-endian, without record markers. Each
block is a 52-byte header

    time step, stress period            32-bit integers
    period time, total time             64-bit reals
    text                                16 characters, blank-padded
    number of cells, 1, layer number    32-bit integers

followed by one 64-bit real per cell.

    import make_result_blocks as rb
    rb.write_file("run.1", [rb.block([1.5, 20.0, -2.5]), rb.block([0.5, 3.0, -7.0], kstp=2)])
"""
import array
import struct
import sys

HEADER = struct.Struct("<iidd16siii")
assert HEADER.size == 52


def header(ncell, kstp=1, kper=1, pertim=1.0, totim=1.0, text="TEMPERATURE", layer=1):
    """The 52 header bytes of a block of `ncell` values."""
    label = text.encode("ascii").ljust(16)[:16]
    return HEADER.pack(kstp, kper, pertim, totim, label, ncell, 1, layer)


def values_bytes(values):
    """The values as little-endian 64-bit reals."""
    data = array.array("d", values)
    if sys.byteorder == "big":
        data.byteswap()
    return data.tobytes()


def block(values, ncell=None, **fields):
    """One block: the header (its cell count is len(values) unless `ncell`
    says otherwise, which makes a block whose count and values disagree) and
    the values."""
    count = len(values) if ncell is None else ncell
    return header(count, **fields) + values_bytes(values)


def write_file(path, blocks):
    """Writes the blocks (each bytes) one after the other into the file."""
    with open(path, "wb") as handle:
        for data in blocks:
            handle.write(data)
