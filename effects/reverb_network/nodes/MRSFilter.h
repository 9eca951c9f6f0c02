#pragma once

#include "containers/MList.h"
#include "filters/MFilter.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// One filter section per channel in the signal path. Takes no children and
// adds no delay. Sections are designed in Initialize (every 32 samples for
// the modulated all-pass); processing runs on the audio thread and
// allocates nothing. A channel not initialised passes its input through.
class FilterBase : public Processor
{
public:
    bool enabled = true; // false: the node copies its input
    MStaticListC<MFilter, 2> filters;
    MStaticList<MFilterState, 2> filterStates;

    void Reset() override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

protected:
    // Grows both lists to hold the channel; existing states stay.
    void EnsureChannel(int channel);
    bool HasChannel(int channel) const noexcept;
};

// A fixed section ("f"): frequency in Hz, one of the ten type words, Q and
// gain in dB; a word outside the table, or an empty one, gives "Peak".
class Filter : public FilterBase
{
public:
    double frequency = 8000.0;
    double q = 0.7071067811865476;
    double gain = -6.0;
    int type = MFilterType::LowPass6;

    // The type value of a word, letter case ignored; "Peak" for any other.
    static int TypeOf(MStringT<60> const& word);

    void LoadParameters(MStringT<60> parameters) override;
    void Initialize(int channel, Settings& settings) override;
};

// A low shelf on the generator's low-frequency dampening ("fl"), switched
// with it, its frequency and Q spread per channel by random octaves. The
// two values are the spreads in octaves; the derived all-pass nodes read
// them as a frequency in Hz and the largest Q.
class FilterL : public FilterBase
{
public:
    double frequencyParameter = 0.0;
    double qParameter = 0.0;

    void LoadParameters(MStringT<60> parameters) override;
    void Initialize(int channel, Settings& settings) override;

protected:
    // The shelf of dampening side (0 low, 1 high) with the given type.
    void InitializeShelf(int channel, Settings& settings, int side, MFilterType::Enum type);
};

// The same on the high-frequency dampening, as a high shelf ("fh").
class FilterH : public FilterL
{
public:
    void Initialize(int channel, Settings& settings) override;
};

// An all-pass section for diffusion ("fa"): at the given frequency or one
// drawn log-uniformly in [20, 20000) Hz, with a Q drawn up to the given
// largest. Counts three input coefficients it never takes, as the network's
// stored texts expect.
class FilterA : public FilterL
{
public:
    FilterA() { qParameter = 1.0; }

    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Initialize(int channel, Settings& settings) override;

protected:
    // The centre frequency and Q: the given or drawn values, drawn in this
    // order from the channel's sequence.
    double DrawFrequency(Settings& settings) const noexcept;
    double DrawQ(Settings& settings) const noexcept;
};

// An all-pass whose frequency and Q swing on a sine ("fam"): depths in
// octaves, the rate in Hz (drawn per channel when absent), then the
// all-pass values. The section is redesigned every 32 samples; phases run
// on across Initialize and restart at Reset.
class FilterAMod : public FilterA
{
public:
    bool fixedRate = false;
    double rate = 0.2;
    double frequencyDepth = 1.0;
    double qDepth = 0.0;
    double sampleRate = 0.0;
    MStaticList<double, 2> baseFrequencies;
    MStaticList<double, 2> baseQs;
    MStaticList<double, 2> phases; // radians, in [0, 2 pi) between blocks
    MStaticList<double, 2> phaseSteps;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
