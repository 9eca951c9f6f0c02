#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "delays/MRMS.h"
#include "filters/MMultiFilter.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterGain.h"
#include "values/MValueGain.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// The grid's automatic gain control: the main input, after "Gain In", is
// multiplied by sqrt(F / M), where M is its level and F the side chain's,
// each the running mean over "Speed" of the power averaged over the
// channels (optionally weighted by the loudness pre-filter first), so that
// the output follows the side chain's level. Levels are held at 1e-10 or
// above and the gain within +-"Range" dB (Range 0: exactly 1). "Set output
// gain" writes the correction in force into "Gain Out" and passes the input
// through that gain while it is on (turned off, Gain Out goes back to 0 dB);
// "Side-chain listen" plays the side chain instead. The gain is reported as
// the module's gain reduction. Settings are the parameters only, stored as
// "#" + identifier; only "Speed" asks for AnyChangeNotify.
//
// Threads. Construction, InitializePluginFeatures and set-up on the main
// thread; set-up sizes both level windows for the longest Speed and the
// block's work buffers for the largest block (a longer block is measured in
// pieces), so the block and AnyChangeNotify allocate nothing and take no
// lock.
class MAGCPlugin : public MAudioPlugin
{
public:
    using Gain = MParameterGainT<MValueGainCO>;
    using Speed = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;

    // The smallest level either side is measured at.
    static constexpr float LevelFloor = 1e-10f;
    // The longest "Speed", in seconds.
    static constexpr double LongestSpeed = 10.0;

    explicit MAGCPlugin(MPluginCreateParams& params);
    ~MAGCPlugin() override;

    // Both level windows take the length Speed x sample rate, keeping their
    // history.
    void AnyChangeNotify() override;
    // in: the main channels, then the side chain from channelSlots on.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetTailSamples() override;
    void InitializePluginFeatures() override;
    // Voices gone; the switch state taken; windows cleared and sized; the
    // pre-filter designed and its states cleared; the work buffers sized.
    void SetupBasicPlugin() override;

    // The gain of the last measured block's first sample (1 before any).
    float GetFirstGain() const { return firstGain; }
    // The level windows' length in samples.
    int GetWindowLength() const { return mainLevel.GetWindowLength(); }

    Gain gainIn;
    Gain gainOut;
    Gain range;
    Speed speed;
    MParameterBool prefiltering;
    MParameterBool setOutputGain;
    MParameterBool sideChainListen;

private:
    // The level of one bus over count samples into level (count within the
    // work buffers).
    void Measure(float** channels, int count, MStaticListC<MMultiFilter<2>::State, 2>& states, MRMS& window,
                 float* level);
    // Measures both sides, applies the gain to out and reports it.
    void ApplyGain(float** side, float** out, int offset, int count, float low, float high);

    MRMS mainLevel;
    MRMS sideLevel;
    MMultiFilter<2> prefilter;
    MStaticListC<MMultiFilter<2>::State, 2> mainStates;
    MStaticListC<MMultiFilter<2>::State, 2> sideStates;
    std::uint8_t lastSet = 0;
    float firstGain = 1.0f;
    // Three work buffers of capacity floats: filtered channel, main level
    // (then the gain), side level.
    MStaticList<float, 0> work;
    int capacity = 0;
    MStaticList<float*, 8> channelPointers;
    MStaticList<float*, 8> reportPointers;
};

// The Basic variant, the form the module grid makes.
class MAGCPluginBasic final : public MAGCPlugin
{
public:
    using ModuleType = MAGCPlugin;
    using MAGCPlugin::MAGCPlugin;
    ~MAGCPluginBasic() override;
};

// The registry's factory of "AGC": a new Basic variant, owned by the caller.
MAudioPlugin& MAGCPluginBasicInterface(MPluginCreateParams& params);
