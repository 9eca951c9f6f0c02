#!/usr/bin/env python3
"""The renaming that makes the second wide build from the first's objects,
on a table of names of the kinds GCC and clang write: each renamed name
must be the expected one, and where it is mangled it must demangle to the
old name's reading with the suffix changed (c++filt is the reference).
Exit status 0 when every case holds."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "..", "framework", "audio", "kernels", "wide"))
import copy_wide_build  # noqa: E402

CASES = [
    # A family routine, plain and mangled.
    ("MArray_Add_Float_AVX2", "MArray_Add_Float_AVX512"),
    ("_Z21MArray_Add_Float_AVX2PfPKfi", "_Z23MArray_Add_Float_AVX512PfPKfi"),
    # A local copy of a plain name keeps its dot suffix.
    ("MArray_Add_Float_AVX2.cold", "MArray_Add_Float_AVX512.cold"),
    # The build's namespace inside a template argument.
    ("_ZN10MWide_AVX26MVec8F4LoadEPKf", "_ZN12MWide_AVX5126MVec8F4LoadEPKf"),
    # clang's unnamed local type "$_16": its digits are not a length.
    ("_ZZ36MArray_MultiplyArrays2Dst_Float_AVX2PfS_PKfS1_iENK4$_16clIN10MWide_AVX26MVec4FES5_EEDaT_T0_",
     "_ZZ38MArray_MultiplyArrays2Dst_Float_AVX512PfS_PKfS1_iENK4$_16clIN12MWide_AVX5126MVec4FES5_EEDaT_T0_"),
    # A literal template argument (Li16E) is left as it is.
    ("_Z4TileILi16EEvPf", "_Z4TileILi16EEvPf"),
    # Names of the other build, or without the suffix, are left alone.
    ("MArray_Add_Float_Default", "MArray_Add_Float_Default"),
    ("_Z21MArray_Add_Float_AVX3PfPKfi", "_Z21MArray_Add_Float_AVX3PfPKfi"),
]


def main():
    failures = 0
    mangled = [(a, b) for a, b in CASES if a.startswith("_Z")]
    readings = copy_wide_build.demangle([x for a, b in mangled for x in (a, b)])
    readable = {name: readings[k] for k, name in enumerate(x for a, b in mangled for x in (a, b))}
    for old, expected in CASES:
        got = copy_wide_build.rename(old, "_AVX2", "_AVX512")
        if got != expected:
            print(f"{old}: renamed to {got}, expected {expected}")
            failures += 1
        elif old.startswith("_Z") and readable[expected] != readable[old].replace("_AVX2", "_AVX512"):
            print(f"{old}: {expected} reads {readable[expected]}")
            failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} names renamed as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
