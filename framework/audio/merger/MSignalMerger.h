#pragma once

#include <vector>

#include "filters/MFilter.h"
#include "filters/MPhaseShifter.h"
#include "text/MString.h"

// The merge modes. The mixer offers the first eight; the last three have no
// merger behaviour of their own and mix like "Mix".
struct MSignalMergerMode
{
    enum Enum
    {
        Mix = 0,
        FrequencyModulation = 1,
        FrequencyModulationAbs = 2,
        RingModulation = 3,
        FrequencyShift = 4,
        Maximization = 5,
        Convolution = 6,
        Sync = 7,
        Matching = 8,
        MatchingNoBoost = 9,
        Ducking = 10
    };
    static constexpr int Count = 11;
    static const char* const Names[Count];
    // An unknown or empty text gives Mix.
    static Enum ParseString(MStringT<60> const& text);
};

// Combines two multichannel signals in one of the merge modes and mixes the
// result into the second one: the mixer module keeps one merger per input
// after the first and passes the inputs mixed so far as the signal and the
// next input as the modulator. Initialize (set-up, main thread) sizes every
// per-channel line for the mode, including the convolution lines for depths
// up to 1; Process (audio thread) allocates nothing unless a depth above 1
// asks for longer convolution lines. Delay rings, phase-shifter memories and
// the sync state persist across blocks; Initialize again after a mode change.
class MSignalMerger
{
public:
    virtual ~MSignalMerger() = default;

    // ceil(sampleRate * 0.01): 10 ms.
    static int GetDefaultMaxVibratoSize(double sampleRate);

    void Initialize(int channels, double sampleRate, MSignalMergerMode::Enum mode, int maxVibrato, char highQuality);

    // destination[c][offset + i] = destination * min(1, 2 - |e|) + source *
    // clamp(e, -1, 1) for every channel: 0 leaves the destination, 1 adds the
    // source, 2 replaces the destination by it, negative values add it
    // inverted. With ramp set, e runs mix, mix + mixStep, ... per sample.
    void ProcessDryWet(float** source, float** destination, int n, int offset, double mix, double mixStep, char ramp);

    // Merges modulator and signal in the stored mode and mixes the result
    // into the signal in place. The modulator buffers are only read.
    void Process(float** modulator, float** signal, int n, double mix, double mixStep, char mixRamp, double depth,
                 double depthStep, char depthRamp);

    // The delay, in samples, of a vibrato read at offset 0 (2 for the cubic
    // read, 19 for the sinc read).
    int GetVibratoBaseDelay() const { return taps - 1 - taps / 2; }

    // Reading the per-channel state, for tests and owners.
    int GetChannelCount() const { return channelCount; }
    MSignalMergerMode::Enum GetMode() const { return MSignalMergerMode::Enum(mode); }

    static constexpr int ChunkSize = 1024;

    // The memories of the eight phase-shifter sections for one channel.
    using PhaseShifterState = MPhaseShifter::State;
    // A power-of-two ring read at fractional positions around its write
    // index plus a read base.
    struct VibratoLine
    {
        std::vector<float> ring;
        int mask = 0;
        int write = 0;
        int taps = 5;
        int usable = 0;
        double readBase = 0.0;
    };
    // A ring whose length can change while keeping its history stretched in
    // time.
    struct ConvolutionLine
    {
        std::vector<float> ring;
        int length = 0;
        int position = 0;
    };

private:
    void InitializeVibrato();
    void MergeChannel(int channel, const float* modulator, const float* signal, float* scratch, int count, double depth,
                      double depthStep, char depthRamp);

    bool highQuality = false;
    int channelCount = 0;
    double sampleRate = 44100.0;
    int maxVibrato = 0;
    bool highQualityRequested = false; // what the owner passes back on a mode change
    int mode = MSignalMergerMode::Mix;
    int taps = 5;
    std::vector<VibratoLine> vibrato;
    MPhaseShifter phaseShifter;
    std::vector<PhaseShifterState> signalShifterStates;
    std::vector<PhaseShifterState> modulatorShifterStates;
    std::vector<ConvolutionLine> modulatorLines;
    std::vector<ConvolutionLine> signalLines;
    std::vector<float> syncPreviousSignal;
    std::vector<float> syncPreviousModulator;
    std::vector<double> syncReadOffset;
    std::vector<double> syncCounter;
};
