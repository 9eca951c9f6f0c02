#pragma once

#include "equalizer/MEqualizerBase.h"
#include "meters/MMeters.h"
#include "reverb/MVastcaveEnums.h"
#include "reverb/MVastcaveParameters.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"

class MModule;

// The reverb module's dynamics section as the rest of the module sees it:
// the "Dynamics" group, the "Pre" switch and the look-ahead, the enabled
// state that the last parameter update stored, and the processing call. The
// engine is not built yet: Process copies its source to its destination
// unless a stand-in (tests) is set. Setup and Update run in set-up and the
// change path; Process on the audio thread, allocation-free.
class MVastcaveDynamicsData
{
public:
    // key: the unprocessed input; source into destination; side: side-chain.
    using StandIn = void (*)(float** key, float** source, float** side, float** destination, int count, int channels);

    explicit MVastcaveDynamicsData(MModule* module);
    ~MVastcaveDynamicsData();

    void Setup(double sampleRate, int channels);
    // Stores the enabled state from the group switch.
    void Update();
    void Process(float** key, float** source, float** side, float** destination, int count, int channels);
    MParameterGroup group;
    MParameterBool pre;
    MVastcaveLookAhead lookAhead;
    bool enabled = false;
    // The section's meter panel for the editor.
    MMeters meters;
    StandIn standIn = nullptr;
};

// One dynamic-equalizer slot as the rest of the module sees it: its location
// and the processing call, which changes nothing until the equalizer is
// built unless a stand-in (tests) is set. Setup runs in set-up, Process on
// the audio thread.
class MVastcaveEQData
{
public:
    using StandIn = void (*)(int slot, float** channels, float** side, int count, int channels_);

    MVastcaveEQData();
    ~MVastcaveEQData();

    // Channel count, processing rate and whether the slot works in mid/side.
    void Setup(int channels, double sampleRate, bool midSide);
    void Process(int slot, float** channels, float** side, int count);
    // Editor-side refresh; nothing until the equalizer exists.
    void ProcessUpdate() {}

    MParameterEnumT<MVastcaveEQLocation> location;
    MDynamicEqualizerBase equalizer;
    MSpectralAnalyzerAdvancedT<float, 1024> analyzer;
    bool refreshEditor = false;
    bool midSide = false;
    int channelCount = 0;
    double sampleRate = 0.0;
    StandIn standIn = nullptr;
};
