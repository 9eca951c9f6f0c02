#pragma once

#include "common/MRand.h"
#include "containers/MList.h"
#include "delays/MDelayInterpolated.h"
#include "delays/MDelayMod.h"
#include "filters/MFilter.h"

class MVastcavePlugin;

// The state that early-reflection and late-reverb generators share around
// their own algorithm: the active flag (late generators only), one vibrato
// line per channel with the vibrato LFO's phase, the states of the output
// high-pass and low-pass filters, and one predelay line per channel. The
// output stages of the module (cross-feed, vibrato, postprocessing, filters)
// read and advance it; Setup sizes it for the module's channel count.
//
// Setup runs inside the module's set-up (both plug-in locks held); every
// other access is the block processing on the audio thread, which never
// allocates here: Setup gives every predelay line the storage of the
// predelay set then, and a longer one is grown off the audio thread (the
// module's predelay grower) while the line plays at the length it holds.
class MVastcaveGeneratorBase
{
public:
    // The longest generator predelay, in seconds.
    static constexpr double MaximumPredelay = 1.0;

    MVastcaveGeneratorBase() = default;
    MVastcaveGeneratorBase(MVastcaveGeneratorBase const&) = delete;
    MVastcaveGeneratorBase& operator=(MVastcaveGeneratorBase const&) = delete;
    ~MVastcaveGeneratorBase();

    // Sizes every per-channel list to the module's channel count, draws the
    // LFO start phase from random (one draw, also without channels), sizes
    // and clears every vibrato line for the module's maximum modulation depth
    // and empties the predelay lines (with storage for predelayReach
    // samples) and the filter states.
    void Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random, int predelayReach);

    // The vibrato line size for a maximum modulation depth of depth samples:
    // the smallest power of two above max(2 x depth, 1) + 4.
    static int VibratoLineSize(int depth);
    // A predelay of seconds in whole samples at rate, within 0 ..
    // MaximumPredelay.
    static int PredelaySamples(double seconds, double rate);
    // A uniform draw in [0, 1): the next 32-bit output divided by
    // 4294967295, the output 4294967295 counting as 0.
    static double Uniform(MRandT<MRandBase, unsigned int>& random);
    // Empties a predelay line keeping (or making) storage for delays up to
    // length samples, so that setting and gliding to any of them never
    // allocates.
    static void EmptyPredelayLine(MDelayMod<float>& line, int length);

    unsigned char active = 0;
    MStaticListC<MDelayInterpolated<float>, 2> vibratoLines;
    double lfoPhase = 0.0;
    MStaticList<MFilterState, 2> highPassStates;
    MStaticList<MFilterState, 2> lowPassStates;
    MStaticListC<MDelayMod<float>, 2> predelayLines;
};
