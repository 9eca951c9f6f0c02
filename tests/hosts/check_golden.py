#!/usr/bin/env python3
"""Runs a command and compares its standard output with a golden file.

    check_golden.py <golden> [--set NAME=VALUE]... -- <command> [<argument>]...

In the golden text every @NAME@ is replaced by VALUE first (values of the
build configuration, such as the vendor's addresses). With the environment
variable DRIFT_UPDATE_GOLDEN=1 the golden file is rewritten from the output
instead (placeholders are put back for the given values).
"""
import os
import subprocess
import sys


def main(argv):
    if "--" not in argv:
        sys.stderr.write(__doc__)
        return 2
    split = argv.index("--")
    options, command = argv[1:split], argv[split + 1:]
    golden = options[0]
    values = {}
    rest = options[1:]
    while rest:
        if rest[0] != "--set" or len(rest) < 2 or "=" not in rest[1]:
            sys.stderr.write(__doc__)
            return 2
        name, value = rest[1].split("=", 1)
        values[name] = value
        rest = rest[2:]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if run.returncode != 0:
        sys.stderr.write(run.stderr.decode("utf-8", "replace"))
        print(f"command failed with {run.returncode}")
        return 1
    output = run.stdout.decode("utf-8")
    if os.environ.get("DRIFT_UPDATE_GOLDEN") == "1":
        text = output
        for name, value in values.items():
            if value:
                text = text.replace(value, f"@{name}@")
        with open(golden, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        return 0
    with open(golden, encoding="utf-8") as f:
        expected = f.read()
    for name, value in values.items():
        expected = expected.replace(f"@{name}@", value)
    if output == expected:
        return 0
    import difflib
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), output.splitlines(True), "golden", "output"))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
