"""numpy with the loops that every x86-64 processor here runs.

numpy picks its loops for sin, tan, exp, power and their kin by the processor
it runs on, and its AVX-512 loops round some results differently in the last
bit from its AVX2 loops and the C library's. A fixture written from such
results would then depend on the machine that writes or checks it, so the
AVX-512 loops are switched off before numpy loads. On a processor without
them there is nothing to switch off, which numpy would warn of on every run.

Import it instead of numpy, before anything else imports numpy:

    from portable_numpy import np

A script that loaded numpy before (and imports a generator as a library)
keeps the loops numpy chose then.
"""

import os
import sys
import warnings

if "numpy" not in sys.modules:
    os.environ["NPY_DISABLE_CPU_FEATURES"] = (
        "AVX512F AVX512CD AVX512_KNL AVX512_KNM AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL AVX512_SPR")
with warnings.catch_warnings():
    warnings.filterwarnings("ignore", message="During parsing environment variable", category=RuntimeWarning)
    import numpy as np  # noqa: E402

__all__ = ["np"]
