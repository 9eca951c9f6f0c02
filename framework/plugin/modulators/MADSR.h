#pragma once

#include "core/MPresetBase.h"

class MParameterExtADSR;

// The ADSR envelope model, as far as its parameter wrappers bind to it: the
// fourteen settings kept twice, an edited and a processing block in the same
// order, and the processing-changed flag its voice code reads and clears.
// The envelope's signal code, events and storage come with the modulators.
class MADSR : public MPresetBaseWithStore
{
public:
    enum Setting : int
    {
        Delay,
        Attack,
        Hold,
        Decay,
        Release,
        TremoloFadeIn,
        Sustain,
        Smoothing,
        HoldLevel,
        Tremolo,
        AttackShape,
        DecayShape,
        ReleaseShape,
        TremoloRate,
        SettingCount
    };
    static double const MinTremoloRate;
    static double const MaxTremoloRate;
    static double const DefTremoloRate;

    MADSR();
    ~MADSR() override;

    // The processing block := the edited block.
    void InitializeByEdited();

    double edited[SettingCount];
    double processing[SettingCount];
    char changed = 0;
    MParameterExtADSR* extension = nullptr;
};
