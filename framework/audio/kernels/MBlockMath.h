#pragma once

// Library functions over arrays, written so that the compiler can evaluate
// many elements in one pass: no call and no branch per element, the
// polynomials in plain multiplications and additions (the project builds
// without contraction into fused multiply-adds, so every build rounds
// alike). Each element follows its own rule; no element depends on its
// neighbours.
//
// Accuracy, against the correctly rounded result of the same precision:
// - MBlockSin (double): within 1 ulp for |x| < 1.5e6, a Cody-Waite
//   reduction by pi / 2 in three parts and the classic minimax kernels of
//   sine and cosine on [-pi / 4, pi / 4] with the reduction's tail.
// - MBlockLogF, MBlockExpF (float): evaluated in double precision and
//   rounded once to float, so within 1 ulp (the double value is within
//   about 1e-13 relative of the exact one).
// Elements outside those ranges (zeros, negatives, infinities and NaN for
// the logarithm; |x| >= 1.5e6 and non-finite for the sine; |x| >= 88 and
// NaN for the exponential) are handed to the C library, so the
// special values come out exactly as std::sin, std::log and std::exp give
// them.
//
// out and in may be the same array; a count of 0 or less writes nothing.
// Called on any thread; nothing is allocated.

// out[i] = sin(in[i]), through the block sine's kernel family
// (MArray_Sin_Double): the same bits from each of its builds.
void MBlockSin(double* out, const double* in, int count);
// out[i] = ln(in[i]).
void MBlockLogF(float* out, const float* in, int count);
// out[i] = e^in[i].
void MBlockExpF(float* out, const float* in, int count);
