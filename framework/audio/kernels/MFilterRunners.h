#pragma once

// The filter runners: the inner loops that push samples through MFilter
// sections. Call them through their kernel pointers (<family>Ptr).
//
// A section computes y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2 (the feedback
// coefficients already carry their sign), always in double precision, also
// for float samples; the recursive state lives in the caller's MFilterState
// (and, for a fused pair, in the pair's two MFilterState records) and is kept
// in double between blocks.
//
//   MFilterProcessSamplesDouble / Float   one section over a block; in and
//        out may be the same array. Samples are taken two at a time, the
//        second output straight from the old state.
//   MFilterProcessSamplesBlock4           the block entry of the cascades:
//        whole blocks of four (the count is a multiple of 4, which debug
//        builds assert; a remainder is left alone), in and out separate or
//        the same; nothing outside out is written, not even before in. In
//        the portable build the double runner's recursion.
//   MFilterProcessSamplesFloatLines       one section over several separate
//        float lines in place, line j with the state *states[j]: to the bit
//        what MFilterProcessSamplesFloat gives each line in turn (the wide
//        builds run four lines side by side, one per lane, with the same
//        operations). The lines must not overlap.
//   MFilterProcessSamplesFloatLinesSeries   two sections in series over
//        several separate float lines in place: to the bit what
//        MFilterProcessSamplesFloatLines gives with first and firstStates,
//        then with second and secondStates (the wide builds pass the first
//        section's float outputs to the second in registers).
//   MFilterProcessSamplesFloatWithSaturation   one section whose stored output
//        history is pulled towards a soft curve by amount (0 plain, 1 fully);
//        the written output is the linear result.
//   MFilterOrder1ProcessSamples           y = gain x + feedback s, s = y; returns
//        the new state for the caller to keep. Not clamped.
//   MFilterOrder4Initialize               fuses two sections into one
//        fourth-order section (the products of numerators and denominators).
//   MFilterOrder4ProcessSamplesBlock4     a fused section over whole blocks of
//        four in place (the count as for MFilterProcessSamplesBlock4).
//   MFilterUpdateArrays / MFilterOrder4UpdateArrays   the block matrices with
//        which a wide build computes four outputs at once: row r, column j is
//        the contribution of the r-th known value to y[n + j]. The portable
//        runners never read them.
//   MFilterMultiProcessSamples[Double][_Pointers]   a serial cascade, section
//        k with state k (or *sections[k] with *states[k]); with the pairing
//        request and the first section's pairable byte set, consecutive
//        sections (0, 1), (2, 3), ... run fused. A section count of 0 or less
//        copies in to out when they differ. The two records of a fused pair
//        hold the fused section's history, not the sections' own: a pair
//        whose records are read in the other layout than the one they were
//        written in (pairing asked or not, the pairable byte changed) starts
//        from silence. The layout is told by the records themselves: those of
//        two separate sections are chained (the second's last inputs are the
//        first's last outputs), a fused history never is (a coincidence is
//        moved by one unit in the last place of its oldest input), so every
//        channel, and every set of sections an owner swaps over the same
//        records, is served. Not told: the odd last section of a pairing
//        cascade, whose partner's record is not part of the call, so a
//        section count that turns it into half of a pair or back reads its
//        record as it stands (owners that change the count reset the states).
//
// The wide builds (kernels/wide/MFilterRunners_Wide.cpp) run blocks of four
// outputs per step from the block matrices, rebuilt through their kernel
// pointers before the first block when `changed` / `arraysStale` is set or
// the matrices are missing (a call shorter than 8 samples runs sample steps
// and leaves them alone); their per-sample steps, the tails of the cascades
// and their calls under 8 samples among them, are fused multiply-adds.
//
// Every section output and every stored output history is clamped to
// [-100000, 100000] (a not-a-number output becomes +100000), in single,
// paired and fused runs alike, so an unstable or runaway section never makes
// its output or its memories infinite. Stored memories below 1e-30 in
// magnitude are written back as zero, so a section left on silence decays to
// exact zeros instead of running on subnormal numbers between blocks.
//
// Re-entrant, no locks, no allocation, except that the first fused run of a
// pair makes the pair's MFilterOrder4 (MFilter::InitializeFilterOrder4-
// Optimization): owners on the audio thread make that first call in set-up.
// A cascade with pairing writes into its sections, so it must not run
// concurrently with another use of the same sections.

#include "filters/MFilter.h"
#include "kernels/MKernelDispatch.h"

// The output bound of the runners.
inline constexpr double MFilterRunnerLimit = 100000.0;

// clang-format off
#define DRIFT_FILTER_RUNNER_KERNELS(X)                                                                                 \
    X(MFilterProcessSamplesDouble, void,                                                                               \
      (MFilter& filter, MFilterState& state, const double* in, double* out, int count),                              \
      (filter, state, in, out, count))                                                                                 \
    X(MFilterProcessSamplesBlock4, void,                                                                               \
      (MFilter& filter, MFilterState& state, double* in, double* out, int count),                                    \
      (filter, state, in, out, count))                                                                                 \
    X(MFilterProcessSamplesFloat, void,                                                                                \
      (MFilter& filter, MFilterState& state, const float* in, float* out, int count),                                \
      (filter, state, in, out, count))                                                                                 \
    X(MFilterProcessSamplesFloatLines, void,                                                                           \
      (MFilter& filter, MFilterState* const* states, float* const* lines, int lineCount, int count),                 \
      (filter, states, lines, lineCount, count))                                                                       \
    X(MFilterProcessSamplesFloatLinesSeries, void,                                                                     \
      (MFilter& first, MFilter& second, MFilterState* const* firstStates, MFilterState* const* secondStates,          \
       float* const* lines, int lineCount, int count),                                                                 \
      (first, second, firstStates, secondStates, lines, lineCount, count))                                             \
    X(MFilterProcessSamplesFloatWithSaturation, void,                                                                  \
      (MFilter& filter, MFilterState& state, const float* in, float* out, int count, double amount),                 \
      (filter, state, in, out, count, amount))                                                                         \
    X(MFilterOrder1ProcessSamples, double,                                                                             \
      (float* out, const float* in, int count, double gain, double feedback, double state),                          \
      (out, in, count, gain, feedback, state))                                                                         \
    X(MFilterOrder4ProcessSamplesBlock4, void,                                                                         \
      (MFilterOrder4& filter, MFilterOrder4State& state, double* data, int count),                                   \
      (filter, state, data, count))                                                                                    \
    X(MFilterOrder4Initialize, void,                                                                                   \
      (MFilterOrder4& fused, const MFilter& first, const MFilter& second),                                           \
      (fused, first, second))                                                                                          \
    X(MFilterUpdateArrays, void, (MFilter& filter), (filter))                                                          \
    X(MFilterOrder4UpdateArrays, void, (MFilterOrder4& fused), (fused))                                               \
    X(MFilterMultiProcessSamples, void,                                                                                \
      (MFilter* sections, MFilterState* states, int sectionCount, const float* in, float* out, int count,           \
       char pairing),                                                                                                  \
      (sections, states, sectionCount, in, out, count, pairing))                                                       \
    X(MFilterMultiProcessSamples_Pointers, void,                                                                       \
      (MFilter** sections, MFilterState** states, int sectionCount, const float* in, float* out, int count,         \
       char pairing),                                                                                                  \
      (sections, states, sectionCount, in, out, count, pairing))                                                       \
    X(MFilterMultiProcessSamplesDouble, void,                                                                          \
      (MFilter* sections, MFilterState* states, int sectionCount, const double* in, double* out, int count,         \
       char pairing),                                                                                                  \
      (sections, states, sectionCount, in, out, count, pairing))                                                       \
    X(MFilterMultiProcessSamplesDouble_Pointers, void,                                                                 \
      (MFilter** sections, MFilterState** states, int sectionCount, const double* in, double* out, int count,       \
       char pairing),                                                                                                  \
      (sections, states, sectionCount, in, out, count, pairing))
// clang-format on

DRIFT_FILTER_RUNNER_KERNELS(DRIFT_KERNEL_DECLARE)

// The one-sample-at-a-time cascades of the portable build, used by the
// cascades above for blocks under 8 samples and for the last count mod 4
// samples; no pointer of their own. More than four sections run in groups of
// at most four (in the float forms the signal between groups is rounded to
// float); a sample count or section count below 1 does nothing, not even a
// copy.
void MFilterMultiProcessSamples_NoVec(MFilter* sections, MFilterState* states, int sectionCount, const float* in,
                                      float* out, int count, char pairing);
void MFilterMultiProcessSamples_NoVec_Pointers(MFilter** sections, MFilterState** states, int sectionCount,
                                               const float* in, float* out, int count, char pairing);
void MFilterMultiProcessSamples_NoVecDouble(MFilter* sections, MFilterState* states, int sectionCount, const double* in,
                                            double* out, int count, char pairing);
void MFilterMultiProcessSamples_NoVecDouble_Pointers(MFilter** sections, MFilterState** states, int sectionCount,
                                                     const double* in, double* out, int count, char pairing);

// The soft curve of the saturating runner's feedback history: an odd sixth-
// order fit of tanh below 2.65 in magnitude, a slowly rising line above.
double MFilterSaturationCurve(double y);
