#pragma once

// The start-up calls of the signal-processing kit that the module entry
// makes. This build has no such kit: processor-specific code is chosen by the
// kernel dispatchers themselves, so only the denormal modes carry meaning.
// What callers rely on is that after ippSetDenormAreZeros(1) and
// ippSetFlushToZero(1, ...) denormal inputs and results are treated as zero on
// the calling thread (the modes are per thread; other threads keep theirs).
//
// Every call returns 0 for success; a processor without these modes returns a
// negative status and changes nothing. Any thread may call.

extern "C" {

// Selects the kit's processor-specific code; nothing to select here.
int ippInit(void);

// value != 0: denormal inputs are read as zero (DAZ); 0 switches that off.
int ippSetDenormAreZeros(int value);

// value != 0: denormal results are written as zero (FTZ); 0 switches that off.
// When underflowMask is given it receives 1 when underflow exceptions were
// masked before the call, else 0.
int ippSetFlushToZero(int value, unsigned int* underflowMask);

}
