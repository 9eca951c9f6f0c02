#pragma once

#include "reverb/MVastcaveEnums.h"
#include "reverb/MVastcaveGeneratorBase.h"
#include "reverb/MVastcaveParameters.h"

// One early-reflection generator (ER 1 to 4) of the reverb module: the base
// state, the parameters that its output stages and the module's mixing read
// and the mode it last rendered. The tap rendering itself
// (RenderTaps) writes silence until the tap algorithms are built; a caller
// may hand it a stand-in (tests).
//
// Constructed with the module (parameters undeclared: the module's
// InitializeER declares them), set up in the module's set-up, run by the
// block processing on the audio thread.
class MVastcaveEarlyGenerator : public MVastcaveGeneratorBase, public MVastcaveGeneratorParameters
{
public:
    // Renders one channel's taps from in into out over count samples with
    // work as scratch, and lowers normalisation to the gain correction of
    // the taps it used. Audio thread; allocates nothing.
    using TapRenderer = void (*)(MVastcaveEarlyGenerator& generator, int channel, float const* in, float* out,
                                 float* work, int count, double& normalisation);

    MVastcaveEarlyGenerator();
    ~MVastcaveEarlyGenerator();

    // Base set-up (MVastcaveGeneratorBase::Setup).
    void Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random);
    // Empties the delay lines of the tap rendering (a change of mode).
    void EmptyDelayLines();
    void RenderTaps(int channel, float const* in, float* out, float* work, int count, double& normalisation);

    MParameterEnumT<MVastcaveERMode> mode;

    // The mode the block processing last rendered.
    int lastMode = 0;
    // Set by tests in place of the tap algorithms.
    TapRenderer tapRenderer = nullptr;
};
