#!/usr/bin/env python3
"""Checks the objects of the wide kernel builds (arguments: object lists,
';'-separated as CMake writes them) for what must never be in them:

- a global or weak symbol outside the build's namespace (MWide_AVX2 or
  MWide_AVX512) other than a family routine or group mark with the build's
  suffix: an inline function or template instance of a shared header
  compiled for AVX2, which the linker could keep for a portable caller;
- a static initialiser (it would run on every processor while loading);
- a 512-bit register, or a BMI2 instruction (level 8 does not promise
  BMI2);
- in the kernel families' objects (not the test families' probe), a
  gather instruction: the emulator the CI runs the level-8 checks on
  mis-executes vpgatherdd, and the families and the drivers load
  contiguously and shuffle instead.
Exits 1 with the findings."""

import re
import subprocess
import sys

BMI2 = re.compile(r"\s(shlx|shrx|sarx|rorx|bzhi|pdep|pext|mulx)\s")
GATHER = re.compile(r"\sv(p?gather[dq][dq]|gather[dq]p[sd])\s")


def build_of(path):
    return "_AVX512" if "AVX512" in path else "_AVX2"


def check(path):
    suffix = build_of(path)
    namespace = "MWide" + suffix
    problems = []
    symbols = subprocess.run(["nm", "--defined-only", "-P", path], capture_output=True, text=True, check=True)
    names = []
    for line in symbols.stdout.splitlines():
        fields = line.split()
        # Global and weak definitions (uppercase), unique and weak ones.
        if len(fields) >= 2 and (fields[1].isupper() or fields[1] in "uvw"):
            names.append(fields[0])
    demangled = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True)
    for mangled, readable in zip(names, demangled.stdout.splitlines()):
        if namespace in mangled:
            continue
        routine = readable.split("(")[0]
        if routine.endswith(suffix):
            continue
        # The type descriptions of function types that clang's UBSan emits
        # for its indirect-call checks (_ZTIF..., _ZTSF...) are data, the
        # same in every build: no code a portable caller could run.
        if re.match(r"_ZT[IS]F", mangled):
            continue
        # The reference to the C++ personality routine that clang emits beside
        # an object's exception tables (DW.ref.__gxx_personality_v0) is data
        # too: a pointer to the one runtime routine.
        if mangled.startswith("DW.ref."):
            continue
        problems.append(f"{path}: {readable} is outside {namespace}")
    # The sections by name. A sanitizer's module constructor, the compiler's
    # own, sits in a prioritised .init_array.NNNNN; a static initialiser of
    # the source in .init_array itself.
    headers = subprocess.run(["objdump", "-h", path], capture_output=True, text=True, check=True).stdout
    sections = {fields[1] for fields in (line.split() for line in headers.splitlines())
                if len(fields) > 1 and fields[0].isdigit()}
    for section in (".init_array", ".ctors"):
        if section in sections:
            problems.append(f"{path}: a static initialiser ({section})")
    code = subprocess.run(["objdump", "-d", "--no-show-raw-insn", path], capture_output=True, text=True,
                          check=True).stdout
    if "%zmm" in code:
        problems.append(f"{path}: a 512-bit register")
    for line in code.splitlines():
        if BMI2.search(line):
            problems.append(f"{path}: a BMI2 instruction: {line.strip()}")
            break
    if "audio_kernels_" in path:
        for line in code.splitlines():
            if GATHER.search(line):
                problems.append(f"{path}: a gather instruction: {line.strip()}")
                break
    return problems


def main():
    paths = [p for argument in sys.argv[1:] for p in argument.split(";") if p]
    if not paths:
        print("no objects given")
        return 1
    problems = [problem for path in paths for problem in check(path)]
    for problem in problems:
        print(problem)
    print(f"{len(paths)} wide objects checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
