"""The last step of every fixture generator: write the fixture, or with
--check report whether the committed file is what the generator writes
(CTest runs the check, so a fixture never drifts from its script).

The check compares numbers by value, not by their last printed digit: numpy
and its vector kernels may round the last bit differently from one processor
to the next, and that is no drift of the script."""

import math
import os
import re
import sys

_NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def _same(committed, generated):
    if committed == generated:
        return True
    a_numbers = _NUMBER.findall(committed)
    b_numbers = _NUMBER.findall(generated)
    if _NUMBER.sub("#", committed) != _NUMBER.sub("#", generated) or len(a_numbers) != len(b_numbers):
        return False
    for a, b in zip(a_numbers, b_numbers):
        if a != b and not math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-15):
            return False
    return True


def write_or_check(path, text):
    if "--check" in sys.argv[1:]:
        with open(path) as f:
            same = _same(f.read(), text)
        print("fixture matches its script" if same else os.path.basename(path) + " differs from its script")
        return 0 if same else 1
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return 0
