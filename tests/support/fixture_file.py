"""The last step of every fixture generator: write the fixture, or with
--check report whether the committed file is what the generator writes
(CTest runs the check, so a fixture never drifts from its script)."""

import os
import sys


def write_or_check(path, text):
    if "--check" in sys.argv[1:]:
        with open(path) as f:
            same = f.read() == text
        print("fixture matches its script" if same else os.path.basename(path) + " differs from its script")
        return 0 if same else 1
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return 0
