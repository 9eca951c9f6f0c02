#pragma once

#include "core/MAudioPlugin.h"
#include "modulation/MParameterExtADSR.h"
#include "modulators/MADSR.h"
#include "modulators/MLFOMeters.h"
#include "modulators/MLFOTypes.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterInt.h"
#include "pitch/MAutoTunePitchComputer.h"
#include "pitch/MPitchDetectorFFT.h"
#include "values/MValueDouble2.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueIntSigned.h"
#include "values/MValueMinOff.h"
#include "values/MValuePercents.h"
#include "values/MValuePitch.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

#include <cstdint>
#include <memory>

// The parameter kinds of the LFO's mode settings.
namespace MLFOParameterKinds
{
using Percent = MParameterDoubleT<MValuePercents, double>;
using PercentCO = MParameterDoubleT<MValuePercentsCO, double>;
using Gain = MParameterGainT<MValueGain>;
using Volume = MParameterVolumeT<MValueVolume>;
using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
using TimeLinear = MParameterDoubleT<MValueTimeMS, double>;
using Degrees = MParameterDoubleT<MValueDegrees01, double>;
using HighPass =
    MParameterFrequency_StoreLogT<MParameterDoubleT<MValueMinOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>>;
using LowPass =
    MParameterFrequency_StoreLogT<MParameterDoubleT<MValueMaxOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>>;
using Q = MParameterDoubleT<MValueScalePowerT<MValueDouble4, 4>, double>;
using PitchFrequency = MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>;
using Cents = MParameterDoubleT<MValuePitch, double>;
using SignedInt = MParameterIntT<MValueIntSigned>;
using Pow2 = MParameterIntT<MValuePow2>;
using Frequency = MParameterFrequency_GetSetT<MParameterDoubleT<MValueScalePowerT<MValueFrequencyLinear, 4>, double>>;

// Declares a double parameter of an LFO: storage identifier "~" (the LFO
// stores it itself), range, default and current value, help text.
template <class P>
void Declare(P& parameter, char const* name, double minimum, double maximum, double initial,
             MStringT<60> const& help = MStringT<60>())
{
    parameter.value.SetMinimum(minimum);
    parameter.value.SetMaximum(maximum);
    parameter.value.SetDefaultValue(initial);
    parameter.value.SetValue(initial);
    parameter.value.OnRangeChanged();
    parameter.SetD(nullptr, MStringT<4>(name), MStringT<4>("~"), MStringT<4>(help));
    parameter.InitializeByEdited();
}
} // namespace MLFOParameterKinds

// The window of the shape through which the follower, envelope and random
// values can be projected ("Project", "Phase", "Interval size").
struct MLFOProjection
{
    char project = 0;
    MLFOParameterKinds::Degrees phaseShift;
    MLFOParameterKinds::Degrees intervalSize;

    void Declare(bool project);
    // As a load without its keys leaves it: "Project" on, the defaults.
    void ResetForLoad();
};

// The band-pass of a level detector ("Bandpass min", "Bandpass max",
// "Bandpass Q"); both ends at their limits switch it off.
struct MLFOBandPass
{
    MLFOParameterKinds::HighPass bandPassMin;
    MLFOParameterKinds::LowPass bandPassMax;
    MLFOParameterKinds::Q bandPassQ;

    void Declare(char const* minimumHelp, char const* maximumHelp);
    void ResetForLoad();
};

// Envelope mode: the follower of the audio input mapped from a level window.
class MAudioPlugin::MLFOFollowerSettings
{
public:
    MLFOFollowerSettings();
    ~MLFOFollowerSettings();
    MLFOFollowerSettings(MLFOFollowerSettings const&) = delete;
    MLFOFollowerSettings& operator=(MLFOFollowerSettings const&) = delete;

    // The initial values of a new LFO; the help texts of the three time
    // settings come from the documentation.
    void SetUndefined(MStringT<60> const& attackHelp, MStringT<60> const& releaseHelp, MStringT<60> const& holdHelp,
                      MStringT<60> const& rmsHelp);
    // What loading a state of another mode leaves: the declared defaults,
    // "Manual", "Project" on, "Maximize" off and "Linear" (the stored
    // defaults, not those of a new LFO).
    void ResetForLoad();

    MLFOParameterKinds::Percent lfoModulation;
    MLFOParameterKinds::Gain levelMin;
    MLFOParameterKinds::Gain levelMax;
    // "Level Min" above its line, "Level Max" below.
    MLFOMarkerLine levelMinMarker;
    MLFOMarkerLine levelMaxMarker;
    MLFOParameterKinds::Time attack;
    MLFOParameterKinds::Time release;
    int releaseTimeMode = MLFOReleaseTimeMode::Manual;
    MLFOParameterKinds::Time hold;
    MLFOParameterKinds::Time rmsLength;
    MLFOParameterKinds::Time delay;
    MLFOProjection projection;
    char maximize = 0;
    int followerMode = MLFOFollowerMode::Logarithmic;
    MLFOParameterKinds::Volume threshold;
    MLFOBandPass bandPass;
    // The level, the output and the input waveform ("Meters2").
    MLFOMeters meters;
};

// MIDI Envelope mode: an ADSR started and stopped by notes, the audio level
// or the "Trigger" button.
class MAudioPlugin::MLFOEnvelopeSettings
{
public:
    MLFOEnvelopeSettings();
    ~MLFOEnvelopeSettings();
    MLFOEnvelopeSettings(MLFOEnvelopeSettings const&) = delete;
    MLFOEnvelopeSettings& operator=(MLFOEnvelopeSettings const&) = delete;

    // The initial values; the audio detector's settings and the "Audio"
    // envelope mode only with an audio input.
    void SetUndefined(bool audioInput, MStringT<60> const& attackHelp, MStringT<60> const& releaseHelp,
                      MStringT<60> const& holdHelp);
    // What loading a state of another mode leaves; the ADSR and the MIDI
    // channel and note limits keep their values.
    void ResetForLoad(bool audioInput);

    MLFOParameterKinds::Percent lfoModulation;
    MADSR adsr;
    MParameterExtADSR adsrExtension;
    MADSR::State state;
    int envelopeMode = MLFOEnvelopeMode::MIDI;
    int actionOn = MLFOEnvelopeAction::StartSingle;
    int actionOff = MLFOEnvelopeAction::StopSingle;
    MParameterBool trigger;
    char previousTrigger = 0;
    // Held notes in "MIDI" mode, the gate (0 closed, 1 open) in "Audio".
    int noteCounter = 0;
    int midiChannel = 0;
    int midiNoteMin = 0;
    int midiNoteMax = 127;
    MLFOParameterKinds::Gain thresholdOn;
    MLFOParameterKinds::Gain thresholdOff;
    // "On" above its line, "Off" below.
    MLFOMarkerLine thresholdOnMarker;
    MLFOMarkerLine thresholdOffMarker;
    MLFOParameterKinds::Time attack;
    MLFOParameterKinds::Time release;
    int releaseTimeMode = MLFOReleaseTimeMode::Manual;
    MLFOParameterKinds::Time hold;
    MLFOParameterKinds::Time rmsLength;
    MLFOBandPass bandPass;
    MLFOProjection projection;
    // The detector level, the output and the input waveform ("Meters2").
    MLFOMeters meters;
};

// Random mode: a smooth or stepped random curve.
class MAudioPlugin::MLFORandomSettings
{
public:
    MLFORandomSettings();
    ~MLFORandomSettings();
    MLFORandomSettings(MLFORandomSettings const&) = delete;
    MLFORandomSettings& operator=(MLFORandomSettings const&) = delete;

    void SetUndefined();
    // What loading a state of another mode leaves ("Project" on).
    void ResetForLoad();

    MLFOParameterKinds::Percent lfoModulation;
    MLFOParameterKinds::Percent speed;
    MLFOParameterKinds::Percent smoothness;
    int randomMode = MLFORandomMode::Smooth;
    char eachTargetDifferent = 0;
    char syncToLFO = 0;
    MLFOProjection projection;
    char trueRandom = 0;
    // The running clock (in half seconds) while the host gives no position.
    double clock = 0.0;
    std::uint64_t lastPosition = 0;
    std::uint32_t seeds[4] = {};
    // 0..1; drawn again by note-ons in "Change on MIDI note".
    double storedValue = 0.0;
};

// Pitch mode: the detected pitch of the audio input mapped from a frequency
// window.
class MAudioPlugin::MLFOPitchSettings
{
public:
    MLFOPitchSettings();
    ~MLFOPitchSettings();
    MLFOPitchSettings(MLFOPitchSettings const&) = delete;
    MLFOPitchSettings& operator=(MLFOPitchSettings const&) = delete;

    void SetUndefined();
    // What loading a state of another mode leaves: the declared defaults
    // except the FFT size, auto-tune off.
    void ResetForLoad();

    MLFOParameterKinds::Percent lfoModulation;
    MLFOParameterKinds::SignedInt shiftOctaves;
    MLFOParameterKinds::SignedInt shiftSemitones;
    MLFOParameterKinds::Cents shiftCents;
    MLFOParameterKinds::PitchFrequency minFrequency;
    MLFOParameterKinds::PitchFrequency maxFrequency;
    MLFOParameterKinds::PitchFrequency minFrequencyRec;
    MLFOParameterKinds::PitchFrequency maxFrequencyRec;
    MLFOParameterKinds::TimeLinear stabilization;
    MLFOParameterKinds::PercentCO speed;
    MLFOParameterKinds::Volume threshold;
    MLFOParameterKinds::Percent accuracy;
    MLFOParameterKinds::Pow2 fftSize;
    char autoTuneEnable = 0;
    MLFOParameterKinds::Percent autoTuneSpeed;
    MLFOParameterKinds::Percent autoTuneDepth;

    // The detector, made on the main thread (set-up, load, a mode or size
    // change), never on the audio thread.
    std::unique_ptr<MPitchDetectorFFT> detector;
    int detectorExponentSize = 0;
    double detectorSampleRate = 0.0;
    MAutoTunePitchComputer autoTune;
    double lastResult = 0.0;
};
