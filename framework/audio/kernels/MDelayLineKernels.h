#pragma once

// The kernels of the reverbs' delay lines. Call them through their pointers
// (<family>Ptr).
//
// MDelayLines_FourLineStep_Float: samples [0, n) of one step of a network of
// four feedback lines whose samples, as read, lie contiguous from s0..s3. k
// holds twelve coefficients: the output's o0..o3, the input's a0..a3 and the
// feedback's g0..g3 (the loop gain times the matrix scale). First the output
// (added to out when accumulate is non-zero):
//   out[i] (+)= (o0 s0[i] + o1 s1[i]) + (o2 s2[i] + o3 s3[i]),
// then the new line inputs d0..d3, through the sparse matrix (dense zero)
//   d0 = (g2 v2 + g1 v1) + a0 x        d1 = (-(g3 v3) - g0 v0) + a1 x
//   d2 = (-(g3 v3) + g0 v0) + a2 x     d3 = (g1 v1 - g2 v2) + a3 x
// or the dense one (t_j = g_j v_j)
//   d0 = (t1 - (t0 + t2 + t3)) + a0 x  d1 = (t2 - (t0 + t1 + t3)) + a1 x
//   d2 = (t3 - (t0 + t1 + t2)) + a2 x  d3 = (t0 - (t1 + t2 + t3)) + a3 x
// with v_j = s_j[i] and x = in[i]. Every build computes these products and
// sums in this order, unfused, so all builds give the same bits. out, d0..d3
// and the inputs must not overlap; n <= 0 writes nothing.
//
// MDelayLines_FourLineRing_Float: the four-line step of `blocks` networks
// over the same n samples of in and out, one network after the other in one
// call (a ring of them runs each of its chunks this way): for b = 0, 1, ...,
// blocks - 1 in turn, MDelayLines_FourLineStep_Float with the new line
// inputs at d[4b] .. d[4b + 3], the samples read from s[4b] .. s[4b + 3] and
// the twelve coefficients at k[b], the first network adding to out when
// accumulate is non-zero and every later one adding: the same bits as those
// calls. Then every pointer of d and s moves on by n (they are the cursors
// of the next chunk). Each network has read all of its n samples before the
// next writes, so a network's new inputs may go where an earlier one's
// samples were read (a ring's lines feeding the block before); within one
// network the step's rule holds. blocks <= 0 or n <= 0 touches nothing.
//
// MDelayLines_CubicVibrato_Float: n samples through a vibrato line, a ring
// of `length` samples (a power of two) written at writeIndex (below length):
// for each j, x = in[j], then out[j] is the 4-point cubic (Catmull-Rom) read
// of MDelayInterpolated::Get at positions[j] + offset with the ring as it
// stands, then x is stored at the write index, which advances (modulo
// length). With a = positions[j] + offset, k = trunc(a), t = float(a - k),
// i = write index + length + k and p0..p3 the samples at i - 1 .. i + 2
// (masked by length - 1):
//   c1 = 0.5 (p2 - p0), c2 = ((p0 - 2.5 p1) + 2 p2) - 0.5 p3,
//   c3 = 0.5 (p3 - p0) + 1.5 (p1 - p2), out = ((c3 t + c2) t + c1) t + p1.
// out may be in. The caller advances its write index by n afterwards. Every
// build gives the same bits: a wide build stores a run of inputs before it
// reads their outputs only where no read of the run can reach a sample the
// run stores (every a in [run + 1, length - 2)), and reads sample by sample
// otherwise.
//
// MDelayLines_Stretch_Float: stretches (oldLength < newLength) or squeezes
// the first oldLength samples of p to newLength samples in place by linear
// interpolation, the first and last samples staying first and last: with
// m = newLength - 1, inverse = 1 / m and span = oldLength - 1 (doubles), the
// new sample i is, from the old samples,
//   a = (i * span) * inverse, k = trunc(a), lower = p[k],
//   float(lower + (p[k + 1] - lower) * (a - k))
// in double precision, each step rounded on its own (nothing fused), so
// every build gives the same bits. A squeeze runs in ascending order (its
// reads lie ahead of its writes), a stretch in descending order (its reads
// lie behind); a wide build reads all inputs of a group of outputs before
// it stores the group, which keeps that. Nothing happens for newLength < 2,
// equal lengths or oldLength <= 0; a single sample fills the new length. p
// holds max(oldLength, newLength) samples; the reads stay in the first
// oldLength.
//
// MDelayLines_TapSum_Float: the taps of a multi-tap line, a ring of
// `length` samples whose oldest sample is at `position` (the newest n just
// written), summed into out: tap k reads the n samples from index
// (position - delays[k] - n) modulo length on (wrapping), and for every i
//   out[i] = ((ring_0[i] g0 + ring_1[i] g1) + ring_2[i] g2) + ...
// in that order, each product and sum rounded on its own (nothing fused),
// so every build gives the same bits. taps is at most MDelayLines_TapLimit
// (further taps are not read); taps <= 0, length <= 0 or a null ring give
// zeros. out must not overlap the ring.
//
// MDelayLines_CombSeries_Float: n samples through a series of combs, stage
// k a ring of lengths[k] samples at rings[k] whose oldest sample is at
// positions[k], with feedback a_k = feedbacks[k] and output gain c_k =
// gains[k] (the first stage's output gain is firstGain instead). For each
// sample, with d_k the oldest sample of ring k:
//   t = a_0 d_0, ring 0 takes x + t, v = t firstGain;
//   for k >= 1: u = a_k d_k + v, ring k takes u, v = u c_k;
//   out = v,
// and every position advances by one (modulo its length); positions hold
// the oldest samples' indices afterwards. Nothing fused, so every build
// gives the same bits. Every length is at least 1, stages at most
// MDelayLines_TapLimit (further stages are not run), positions within their
// rings; stages <= 0 gives zeros. out may be in; no ring overlaps another,
// in or out.
//
// No state, no allocation; any thread.

#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_DELAY_LINE_KERNELS(X)                                                                                    \
    X(MDelayLines_FourLineStep_Float, void,                                                                            \
      (float* out, float* d0, float* d1, float* d2, float* d3, const float* s0, const float* s1, const float* s2,     \
       const float* s3, const float* in, const float* k, int n, char dense, char accumulate),                          \
      (out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n, dense, accumulate))                                             \
    X(MDelayLines_FourLineRing_Float, void,                                                                            \
      (float* out, const float* in, float** d, const float** s, const float* const* k, int blocks, int n, char dense, \
       char accumulate),                                                                                               \
      (out, in, d, s, k, blocks, n, dense, accumulate))                                                                \
    X(MDelayLines_CubicVibrato_Float, void,                                                                            \
      (float* out, const float* in, float* ring, int length, int writeIndex, const double* positions, double offset,  \
       int n),                                                                                                         \
      (out, in, ring, length, writeIndex, positions, offset, n))                                                       \
    X(MDelayLines_Stretch_Float, void, (float* p, int oldLength, int newLength), (p, oldLength, newLength))        \
    X(MDelayLines_TapSum_Float, void,                                                                                  \
      (float* out, const float* ring, int length, int position, const int* delays, const float* gains, int taps,      \
       int n),                                                                                                         \
      (out, ring, length, position, delays, gains, taps, n))                                                           \
    X(MDelayLines_CombSeries_Float, void,                                                                              \
      (float* out, const float* in, float* const* rings, const int* lengths, int* positions, const float* feedbacks, \
       const float* gains, int stages, float firstGain, int n),                                                        \
      (out, in, rings, lengths, positions, feedbacks, gains, stages, firstGain, n))
// clang-format on

// The most taps or stages the tap sum and the comb series take.
inline constexpr int MDelayLines_TapLimit = 64;

DRIFT_DELAY_LINE_KERNELS(DRIFT_KERNEL_DECLARE)
