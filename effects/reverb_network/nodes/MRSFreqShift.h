#pragma once

#include "containers/MList.h"
#include "filters/MFilter.h"
#include "filters/MPhaseShifter.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// Shifts every frequency by a fixed number of Hz ("freqshift"): the
// quadrature pair of a 90-degree phase-shift network mixed with a complex
// oscillator (single-sideband modulation). Parameters: the range in Hz,
// then the shift in Hz, then a ratio of the range; absent both, a shift is
// drawn per channel, mostly small. Shifts beyond 20 Hz first band-limit
// the input (eighth order) so that nothing is pushed past half the sample
// rate or below 0 Hz. Oscillator phases run on across Initialize; every
// Initialize clears the filter memories. Audio thread; allocates nothing.
class FreqShift : public Processor
{
public:
    MPhaseShifter phaseShifter;
    MPhaseShifter::StateList phaseShifterStates;
    MStaticList<double, 2> phases;     // radians, in [0, 2 pi) between blocks
    MStaticList<double, 2> phaseSteps; // radians per sample, in [0, 2 pi)
    MStaticListC<MFilter, 2> antiAliasFilters;
    MStaticList<MFilterState, 2> antiAliasStates[4];
    MStaticList<char, 2> antiAliasActive;
    bool fixedShift = false;
    bool fixedRatio = false;
    double shift = 0.0;         // Hz
    double shiftRange = 1000.0; // Hz
    double shiftRatio = 0.0;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
