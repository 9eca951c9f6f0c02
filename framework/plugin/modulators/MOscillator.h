#pragma once

#include "events/MDeferredNotification.h"
#include "events/MEvent.h"

class MParameterExtOscillator;

// The signal-generator model, as far as its parameter wrappers use it: the
// changed and regenerate-harmonics flags its processing reads, the
// re-initialise event (queued once on the global event processor; safe on
// the audio thread), and the harmonic sets with their generator settings.
// The rendering, the shapes and the storage come with the modulators.
class MOscillator
{
public:
    static constexpr int HarmonicCount = 256;
    static constexpr int GeneratorSettingCount = 10;

    // The harmonics and the settings they are generated from.
    struct ParameterSetHarmonics
    {
        float magnitudes[HarmonicCount] = {};
        float phases[HarmonicCount] = {};
        double generator[GeneratorSettingCount] = {};
    };

    MOscillator();
    MOscillator(MOscillator const&) = delete;
    MOscillator& operator=(MOscillator const&) = delete;
    virtual ~MOscillator();

    // Changed; the harmonics stay. Queues the re-initialise event once.
    void SetChanged();
    // Changed, and the processing harmonics are to be regenerated.
    void SetChangedHarmonicGenerator();
    // Regenerates the harmonics of a set from its generator settings.
    // Allocates nothing.
    virtual void HarmonicGenerator(ParameterSetHarmonics& set);
    // The processing settings := the edited ones.
    virtual void InitializeByEdited();

    ParameterSetHarmonics editedHarmonics;
    ParameterSetHarmonics processingHarmonics;
    char invert = 0;
    char changed = 0;
    char regenerateHarmonics = 0;
    MParameterExtOscillator* extension = nullptr;
    MEvent<MOnNotifyParams> onReinitialize;

private:
    MDeferredNotification reinitialize;
};
