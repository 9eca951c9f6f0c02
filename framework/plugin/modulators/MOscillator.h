#pragma once

#include "containers/MArray.h"
#include "envelopes/MEnvelope.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "modulators/MOscillatorParameterEvents.h"
#include "text/MString.h"

#include <atomic>

class MParameterExtOscillator;

// The signal-generator model, as far as its parameter wrappers use it: the
// edited and processing setting sets, the changed and regenerate-harmonics
// flags its processing reads, the re-initialise event (queued once on the
// global event processor; safe on the audio thread) and the notifications
// the wrappers listen on. The rendering, the shapes and the storage come
// with the modulators.
class MOscillator
{
public:
    static constexpr int HarmonicCount = 256;
    static constexpr int GeneratorSettingCount = 10;
    static constexpr int MaxStepCount = 32;
    static constexpr int StepShapeCount = 37;
    // The harmonic copies of "Normal" mode: the shape read 2 .. 8 times.
    static constexpr int FirstHarmonicCopy = 2;
    static constexpr int HarmonicCopyCount = 7;

    // The shape-independent settings of "Normal" mode.
    struct SettingsNormal
    {
        SettingsNormal();

        MEnvelope customShape;
        MArray<int, MaxStepCount> stepTypes;
        MEnvelope transform;
        MEnvelope amplitudeTransform;
    };

    struct ParameterSetNormal
    {
        ParameterSetNormal();

        double shapePosition = 5.0;
        double envelopeDepth = 0.0;
        double stepDepth = 0.0;
        double smoothness = 0.0;
        double customSampleDepth = 0.0;
        double phase = 0.0;
        double skew = 0.0;
        double fullSkew = 0.0;
        double halve = 0.0;
        // Index N - 2 for the copy read N times per period.
        MArray<double, HarmonicCopyCount> harmonicLevels;
        MArray<double, HarmonicCopyCount> harmonicPhases;
        MArray<double, MaxStepCount> stepValues; // 1, -1, 1, -1 ...
        char postEnable = 0;
        char postWrap = 0;
        double postScale = 1.0;
        double postAdd = 0.0;
    };

    // The harmonics and the settings they are generated from.
    struct ParameterSetHarmonics
    {
        ParameterSetHarmonics();

        MArray<float, HarmonicCount> magnitudes; // [0] = 1
        MArray<float, HarmonicCount> phases;
        double harmonicity = 0.5;
        double slope = -0.5;
        double fullness = 0.5;
        double fundamentalMinimum = 0.75;
        double sampleRatio = 1.0;
        double sharpen = 0.0;
        double noise = 0.0;
        double clean = 0.0;
        double compress = 0.0;
        double harmonize = 0.0;
    };

    MOscillator();
    MOscillator(MOscillator const&) = delete;
    MOscillator& operator=(MOscillator const&) = delete;
    virtual ~MOscillator();

    // The processing settings := the edited ones. No lock.
    virtual void InitializeByEdited();
    // Changed; the harmonics stay. Queues the re-initialise event once.
    void SetChanged();
    // Changed, and the processing harmonics are to be regenerated.
    void SetChangedHarmonicGenerator();
    // Regenerates the harmonics of a set from its generator settings.
    // Allocates nothing.
    virtual void HarmonicGenerator(ParameterSetHarmonics& set);

    // The name of a shape position.
    static MStringT<60> GetText(double position);

    static const char* const StepSequencerTypeNames[StepShapeCount];

    SettingsNormal settingsNormal;
    ParameterSetNormal processingNormal;
    ParameterSetNormal editedNormal;
    ParameterSetHarmonics processingHarmonics;
    ParameterSetHarmonics editedHarmonics;
    char invert = 0;
    MEvent<MOnNotifyParams> onReinitialize;
    MParameterExtOscillator* extension = nullptr;
    char assignable = 1;
    std::atomic<char> changed{0};
    std::atomic<char> regenerateHarmonics{0};

    // ---- what the parameter wrappers listen on ---------------------------
    // The second-table switch: rendering also fills a second table.
    char secondTable = 0;
    MOscillatorParameterEvents parameterEvents;

private:
    MDeferredNotification reinitialize;
};
