#pragma once

// One IIR filter section (a biquad or a one-pole), its per-channel state and
// the fused fourth-order block that the cascade runners build from two
// consecutive sections.
//
// The layouts below are a contract with the filter runner kernels, which read
// and write these fields directly; their order must not change.
//
//   MFilter         gain, frequency, sampleRate, q           4 doubles
//                   b0, f1, b1, f2, b2                       5 doubles, this interleaved order
//                   changed                                  1 byte (set by every design, cleared by
//                                                            the runners' array rebuild)
//                   pairable                                 1 byte (lets runners fuse this section
//                                                            with the next; only a cascade's first
//                                                            section is consulted)
//                   type                                     int (MFilterType::Enum)
//                   cosOmega, alpha, omega                   3 doubles (kept for gain-only redesigns)
//                   arrayStorage                             room for 24 doubles at a 32-byte boundary
//                   arrays                                   pointer into arrayStorage, or null
//                   order4                                   owned MFilterOrder4, or null
//
//   MFilterState    y1, x1, y2, x2                           4 doubles (last output, last input,
//                                                            output and input before them)
//
//   MFilterOrder4   b0, b1, b2, b3, b4, a1, a2, a3, a4       9 doubles
//                   arraysStale                              1 byte
//                   matrixStorage                            room for 48 doubles at a 32-byte boundary
//                   matrix                                   pointer into matrixStorage, or null
//
//   MFilterOrder4State  x1, x2, x3, x4, y1, y2, y3, y4       8 doubles, newest first
//
// A section computes y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + f1 y[n-1] +
// f2 y[n-2]: f1 and f2 are the feedback coefficients already negated and
// normalised (f1 = -a1/a0, f2 = -a2/a0 of (b0 + b1/z + b2/z^2) / (a0 + a1/z +
// a2/z^2)), and every coefficient is divided by a0.

#include <cstdint>

#include "containers/MRelocation.h"

// The section types. Names holds the stored texts of types 0 to 11 (10 and
// 11 share "AllPass"); types 12 to 15 have no text.
struct MFilterType
{
    enum Enum : int
    {
        Peak = 0,              // peaking biquad
        PeakAnalog = 1,        // peaking biquad whose Nyquist gain follows the analog prototype
        LowShelf = 2,          // low-shelf biquad
        HighShelf = 3,         // high-shelf biquad
        LowPass = 4,           // 12 dB/oct low-pass biquad
        HighPass = 5,          // 12 dB/oct high-pass biquad
        LowPass6 = 6,          // one-pole low-pass
        HighPass6 = 7,         // one-pole high-pass
        BandPass = 8,          // band-pass biquad, 0 dB at the centre
        Notch = 9,             // notch biquad
        AllPass = 10,          // second-order all-pass
        AllPass6 = 11,         // first-order all-pass
        LowPass6Zero = 12,     // one-pole low-pass with an extra zero, unity DC gain
        HighPass6Zero = 13,    // exact complement of LowPass6Zero
        LowPass6Bilinear = 14, // one-pole low-pass by bilinear transform
        HighPass6Bilinear = 15 // exact complement of LowPass6Bilinear
    };

    static constexpr int Count = 16;
    static constexpr int NameCount = 12;
    static const char* const Names[NameCount];

    // Whether the design uses the gain (types 0 to 3).
    static constexpr bool HasGain(int type) { return type >= Peak && type <= HighShelf; }
    // Whether Q is shown as a percentage; no type is.
    static constexpr bool IsQPercentual(int) { return false; }
};

// The running state of one section for one channel; zero is silence.
struct MFilterState
{
    double y1 = 0.0;
    double x1 = 0.0;
    double y2 = 0.0;
    double x2 = 0.0;
};

// Two consecutive sections fused into one fourth-order direct-form section:
// y = b0 x + b1 x1 + b2 x2 + b3 x3 + b4 x4 + a1 y1 + a2 y2 + a3 y3 + a4 y4.
// Created zeroed and owned by the first section of the pair; its contents are
// written and read by the filter runners only.
struct MFilterOrder4
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, a4 = 0.0;
    char arraysStale = 0;
    double matrixStorage[48 + 3] = {};
    double* matrix = nullptr;

    // The 32-byte-aligned start of the 48-double block matrix inside the object.
    double* GetMatrixStorage() noexcept;
};

// The state of a fused pair as the fourth-order runner sees it; assembled
// from and written back to the pair's two MFilterState records.
struct MFilterOrder4State
{
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0;
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
};

// One filter section: the description (type, gain, frequency, sample rate,
// Q), the coefficients designed from it, and the lazily built vector arrays
// and fused block the runners use. A plain value without virtual operations:
// owners keep sections by value in lists and arrays; a copy keeps the design
// and the pairable byte but none of the cached arrays or the fused block.
// No lock: a section and its states belong to one processing context; design
// calls run on the audio thread between blocks or under the owner's lock.
//
// Designs never produce infinite or not-a-number coefficients: the frequency
// is kept within [1e-6, 0.499] times the sample rate, Q within [1e-3, 1e3],
// the gain within +-72 dB (not-a-number gain counts as 0 dB), and a section
// designed for a sample rate that is not a positive number passes its input
// through unchanged. Frequency and Q fields hold the values designed with.
class MFilter
{
public:
    static constexpr double MinimumFrequencyRatio = 1e-6;
    static constexpr double MaximumFrequencyRatio = 0.499;
    static constexpr double MinimumQ = 1e-3;
    static constexpr double MaximumQ = 1e3;
    static constexpr double MaximumGain = 72.0;
    static constexpr double MinimumMultiplier = 0.015848931924611134; // -72 dB
    static constexpr double MaximumMultiplier = 63.09573444801933;    // +72 dB

    // Arrays and fused blocks hold pointers into the section; moving its
    // bytes is fine once the arrays pointer is dropped.
    static constexpr MRelocationKind MRelocation = MRelocationKind::BitwiseRepair;

    MFilter() = default;
    MFilter(const MFilter& other) noexcept;
    MFilter(MFilter&& other) noexcept;
    MFilter& operator=(const MFilter& other) noexcept;
    MFilter& operator=(MFilter&& other) noexcept;
    ~MFilter();

    void RepairAfterRelocation() noexcept { arrays = nullptr; }

    // Stores the description and designs the section (gain in dB, frequency
    // and sample rate in Hz). Throws MException "Invalid filter type." for a
    // type outside 0 to 15; the description is stored then, the coefficients
    // keep their previous values.
    void Initialize(MFilterType::Enum type, double gain, double frequency, double sampleRate, double q);

    // Redesigns a biquad type (0 to 5, 8 to 10) for the amplitude multiplier
    // A = 10^(gain/40) from the stored frequency terms, without trigonometry
    // (cheap enough to run every sample). The gain field is not updated;
    // types 4, 5, 8, 9 and 10 ignore A. Throws "Invalid filter type." for the
    // one-pole types (only changed is set then). A multiplier that is not a
    // number counts as 1; others are kept within +-72 dB.
    void InitializeWithMultiplier(double multiplier);

    // Called by the cascade runners on the first section of a pair: returns
    // the pair's up-to-date fused block, rebuilt only when either section
    // was redesigned. The first call creates the block and zeroes both
    // states (a fused pair starts from silence); later calls keep the states.
    // Allocates on the first call only, so owners that run on the audio
    // thread make that call in set-up.
    MFilterOrder4* InitializeFilterOrder4Optimization(MFilter& next, MFilterState& state, MFilterState& nextState);

    // The 32-byte-aligned start of the 24-double vector arrays inside the section.
    double* GetArrayStorage() noexcept;

    double gain = 0.0;
    double frequency = 0.0;
    double sampleRate = 0.0;
    double q = 0.0;
    double b0 = 0.0;
    double f1 = 0.0;
    double b1 = 0.0;
    double f2 = 0.0;
    double b2 = 0.0;
    char changed = 0;
    char pairable = 0;
    int type = 0;
    double cosOmega = 0.0;
    double alpha = 0.0;
    double omega = 0.0;
    double arrayStorage[24 + 3] = {};
    double* arrays = nullptr;
    MFilterOrder4* order4 = nullptr;

private:
    void CopyDesign(const MFilter& other) noexcept;
    void SetPassThrough() noexcept;
};
