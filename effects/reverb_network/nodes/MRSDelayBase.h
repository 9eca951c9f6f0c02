#pragma once

#include "containers/MList.h"
#include "delays/MDelay.h"
#include "delays/MDelaySeparateRead.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// The delay part of the delay, comb and all-pass nodes, over a line type D
// (MDelay<float> or MDelaySeparateRead<float>): one line per channel, the
// delay-time parameter in milliseconds (at most 60 s; a time not above 0
// takes a generated delay), the delay requirement and the taking of each
// channel's length in Initialize. Over MDelay<float> it is the delay node
// ("d"). Owns its lines. Processing runs on the audio thread and never
// allocates; lines get their storage in Initialize and lose it in Reset.
template <class D>
class DelayBaseT : public Processor
{
public:
    using Line = D;

    MListT<D, MItemType::Object, 0, 2> lines;
    bool fixedTime = false;
    float time = -1.0f; // seconds

    ~DelayBaseT() override;
    void LoadParameters(MStringT<60> parameters) override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

protected:
    // Reads a delay time in milliseconds from the start of text.
    void ReadTime(MStringT<60> const& text);
    // Counts the delay (generated or fixed) into the requirements.
    void CountDelay(GeneratorSettings const& generator, Requirements& requirements) const;
    // Creates the channel's line when needed and sets its length.
    void InitializeLine(int channel, Settings& settings);
    // The channel's line length (0 before Initialize).
    int LineLengthOf(int channel) const noexcept;
};

// The two delay parts: over the plain line (the "d" node, plain combs and
// all-pass) and over the separate-read line (nested combs, "stfb", "an").
using PlainDelay = DelayBaseT<MDelay<float>>;
using SeparateDelay = DelayBaseT<MDelaySeparateRead<float>>;

extern template class DelayBaseT<MDelay<float>>;
extern template class DelayBaseT<MDelaySeparateRead<float>>;
} // namespace MRS
