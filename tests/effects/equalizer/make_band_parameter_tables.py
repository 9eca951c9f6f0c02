#!/usr/bin/env python3
"""Writes the expected band parameter tables of the equalizers, transcribed
from their definitions (never from the C++ code): for a 6-band static
equalizer (the side-chain equalizer, version attribute 100100, shown to the
host) and a 7-band dynamic equalizer (version 0, not shown), one line per
registered parameter in registration order:

    section  name  short name  kind  minimum  maximum  default  version  automation  stored  host

kind is 1 for a continuous parameter, 3 for a list of choices and 4 for a
switch; a list spans the indices 0 .. n - 1 and a switch 0 .. 1, whose
default is the index or state. automation is "interpolated" or
"immediate". No band parameter is stored by the parameter store (the band
list stores the values), so stored is 0 throughout.

A band's groups are registered in table order:

    #  name                 kind  range                 default                 short name      version
    1  Enable               4     off/on                on                      Enable          V
    2  Frequency            1     log10 20..log10 20000 band k of n (below)     Frequency       V
    3  Gain                 1     -24..24 dB            0                       Gain            V
    4  Q                    1     0..1                  0.8746168546108438      Q               V
    5  Type                 3     the type names        0 ("Peak")              Type            V
    6  Harmonics            1     -1..1                 0                       Harmonics       V
    7  Harmonics semitones  1     1..48                 12                      Semitones       V
    -- the dynamic instance only:
    8  Dynamics             1     -24..24 dB            0                       Dynamics        V
    9  Attack               1     0..1 s                0                       Attack          V
    10 Release              1     0..10 s               0                       Release         V
    11 RMS Length           1     0..1 s                0.002                   RMS Length      max(V, 120000)
    12 Peak hold            1     0..1 s                0.002                   Peak hold       max(V, 120000)
    13 Threshold            1     0..1                  0                       Threshold       V
    14 Level gain           1     -24..24 dB            0                       Level gain      max(V, 120000)
    15 Link channels        1     0..1                  1                       Link channels   max(V, 120000)
    16 Detector delay       1     0..1 s                0                       Detector delay  max(V, 120000)
    17 Transient            1     0..1                  0                       Transient       max(V, 150000)

Frequency, Gain, Q and Dynamics follow host automation interpolated, all
others at once. Band k of n defaults to log10 20 + (log10 20000 - log10 20)
k / (n + 1), computed in that order in double precision. The static
instance offers the first ten filter types ("Peak" .. "Notch"), the dynamic
one fifteen. The section of band k is "EQ k" (no prefix).

Run with the system Python:
    /usr/bin/python3 tests/effects/equalizer/make_band_parameter_tables.py
With --check nothing is written: the exit status says whether the committed
files are what the script writes.
"""
import os
import sys

sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LOW = 1.3010299956639813  # log10 20
HIGH = 4.301029995663981  # log10 20000
DETECTOR = 120000
TRANSIENT = 150000

# name, kind, minimum, maximum, default (None: the band's frequency),
# short name, version floor, interpolated
ROWS = [
    ("Enable", 4, 0, 1, 1, "Enable", 0, False),
    ("Frequency", 1, LOW, HIGH, None, "Frequency", 0, True),
    ("Gain", 1, -24.0, 24.0, 0.0, "Gain", 0, True),
    ("Q", 1, 0.0, 1.0, 0.8746168546108438, "Q", 0, True),
    ("Type", 3, 0, None, 0, "Type", 0, False),
    ("Harmonics", 1, -1.0, 1.0, 0.0, "Harmonics", 0, False),
    ("Harmonics semitones", 1, 1.0, 48.0, 12.0, "Semitones", 0, False),
    ("Dynamics", 1, -24.0, 24.0, 0.0, "Dynamics", 0, True),
    ("Attack", 1, 0.0, 1.0, 0.0, "Attack", 0, False),
    ("Release", 1, 0.0, 10.0, 0.0, "Release", 0, False),
    ("RMS Length", 1, 0.0, 1.0, 0.002, "RMS Length", DETECTOR, False),
    ("Peak hold", 1, 0.0, 1.0, 0.002, "Peak hold", DETECTOR, False),
    ("Threshold", 1, 0.0, 1.0, 0.0, "Threshold", 0, False),
    ("Level gain", 1, -24.0, 24.0, 0.0, "Level gain", DETECTOR, False),
    ("Link channels", 1, 0.0, 1.0, 1.0, "Link channels", DETECTOR, False),
    ("Detector delay", 1, 0.0, 1.0, 0.0, "Detector delay", DETECTOR, False),
    ("Transient", 1, 0.0, 1.0, 0.0, "Transient", TRANSIENT, False),
]


def number(x):
    if isinstance(x, int):
        return str(x)
    return "%.17g" % x


def table(bands, rows, types, version, host):
    lines = ["section\tname\tshort\tkind\tminimum\tmaximum\tdefault\tversion\tautomation\tstored\thost"]
    for k in range(1, bands + 1):
        for name, kind, low, high, default, short, floor, interpolated in rows:
            if high is None:
                high = types - 1
            if default is None:
                default = LOW + (HIGH - LOW) * k / (bands + 1)
            lines.append("\t".join([
                "EQ %d" % k, "%s %d" % (name, k), short, str(kind), number(low), number(high), number(default),
                str(max(version, floor)), "interpolated" if interpolated else "immediate", "0", str(host)]))
    return "\n".join(lines) + "\n"


def main():
    status = 0
    status |= write_or_check(os.path.join(HERE, "fixtures", "band_parameters_static_6.tsv"),
                             table(6, ROWS[:7], 10, 100100, 1))
    status |= write_or_check(os.path.join(HERE, "fixtures", "band_parameters_dynamic_7.tsv"),
                             table(7, ROWS, 15, 0, 0))
    return status


if __name__ == "__main__":
    sys.exit(main())
