#include "modulators/MLFOSettings.h"

using namespace MLFOParameterKinds;

namespace
{

constexpr double Sqrt1_2 = 0.7071067811865476;

template <class P>
void DeclareShort(P& parameter, char const* name, char const* shortName, double minimum, double maximum, double initial)
{
    Declare(parameter, name, minimum, maximum, initial);
    parameter.SetShortName(MStringT<4>(shortName));
}

template <class P>
void DeclareInt(P& parameter, char const* name, int minimum, int maximum, int initial,
                MStringT<60> const& help = MStringT<60>())
{
    parameter.SetRange(minimum, maximum);
    parameter.SetI(nullptr, MStringT<4>(name), MStringT<4>("~"), MStringT<4>(help), initial);
}

} // namespace

void MLFOProjection::Declare()
{
    project = 0;
    MLFOParameterKinds::Declare(
        phaseShift, "Phase", 0.0, 1.0, 0.75,
        "<name>Phase</name> defines the offset from zero of the signal curve. By default it is 75%, because when you "
        "look at common oscillator shapes, such as a sine or triangle, at position 75% its value is minimal.");
    MLFOParameterKinds::Declare(intervalSize, "Interval size", 0.0, 2.0, 0.5,
                                "<name>Interval</name>: phase defines where you start on the shape and interval "
                                "specifies size of the window on the shape.");
}

void MLFOBandPass::Declare()
{
    MStringT<60> const help("The band-pass is disabled if both the minimum and maximum frequencies are set to their "
                            "limits, thus from 20Hz to 20kHz.");
    MLFOParameterKinds::Declare(bandPassMin, "Bandpass min", 20.0, 20000.0, 20.0, help);
    bandPassMin.SetShortName(MStringT<4>("Min"));
    MLFOParameterKinds::Declare(bandPassMax, "Bandpass max", 20.0, 20000.0, 20000.0, help);
    bandPassMax.SetShortName(MStringT<4>("Max"));
    MLFOParameterKinds::Declare(bandPassQ, "Bandpass Q", 0.05, 10.0, Sqrt1_2, help);
    bandPassQ.SetShortName(MStringT<4>("Q"));
}

// ---------------------------------------------------------------------------
// follower

MAudioPlugin::MLFOFollowerSettings::MLFOFollowerSettings() = default;
MAudioPlugin::MLFOFollowerSettings::~MLFOFollowerSettings() = default;

void MAudioPlugin::MLFOFollowerSettings::SetUndefined(MStringT<60> const& attackHelp, MStringT<60> const& releaseHelp,
                                                      MStringT<60> const& holdHelp, MStringT<60> const& rmsHelp)
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0);
    Declare(levelMin, "Level min", -120.0, 0.0, -50.0, "<name>Level min</name> is the level that maps to 0%.");
    Declare(levelMax, "Level max", -120.0, 0.0, 0.0, "<name>Level max</name> is the level that maps to 100%.");
    Declare(attack, "Attack", 0.0, 1.0, 0.01, attackHelp);
    Declare(release, "Release", 0.0, 10.0, 0.1, releaseHelp);
    releaseTimeMode = MLFOReleaseTimeMode::Manual;
    Declare(hold, "Hold", 0.0, 10.0, 0.0, holdHelp);
    Declare(rmsLength, "RMS length", 0.0, 1.0, 0.01, rmsHelp);
    Declare(delay, "Delay", 0.0, 10.0, 0.0);
    projection.Declare();
    maximize = 0;
    followerMode = MLFOFollowerMode::Logarithmic;
    Declare(threshold, "Threshold", 0.0, 1.0, 0.025,
            "With <name>Maximize</name> each input sample is treated as 0 or 1, depending on whether it is below or "
            "above the threshold.");
    bandPass.Declare();
}

// ---------------------------------------------------------------------------
// envelope

MAudioPlugin::MLFOEnvelopeSettings::MLFOEnvelopeSettings() = default;
MAudioPlugin::MLFOEnvelopeSettings::~MLFOEnvelopeSettings() = default;

void MAudioPlugin::MLFOEnvelopeSettings::SetUndefined(bool audioInput, MStringT<60> const& rmsHelp)
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0);
    envelopeMode = MLFOEnvelopeMode::MIDI;
    actionOn = MLFOEnvelopeAction::StartSingle;
    actionOff = MLFOEnvelopeAction::StopSingle;
    trigger.SetB(nullptr, MStringT<4>("Trigger"), MStringT<4>("~"), MStringT<4>(), 0, MParameterButtonType::Push, 0);
    // A stop lets the envelope finish its attack, hold and decay first.
    adsr.immediateRelease = 0;
    adsr.edited[MADSR::Attack] = 0.02;
    adsr.edited[MADSR::Release] = 0.2;
    adsr.edited[MADSR::Sustain] = 1.0;
    adsr.InitializeByEdited();
    if (audioInput)
    {
        envelopeMode = MLFOEnvelopeMode::Audio;
        Declare(thresholdOn, "Threshold on", -80.0, 0.0, -40.0,
                "<name>Threshold on</name> starts the envelope when the level rises above it.");
        Declare(thresholdOff, "Threshold off", -80.0, 0.0, -60.0,
                "<name>Threshold off</name> releases the envelope when the level falls below it.");
        DeclareShort(attack, "Detector Attack", "Attack", 0.0, 1.0, 0.01);
        DeclareShort(release, "Detector Release", "Release", 0.0, 10.0, 0.01);
        releaseTimeMode = MLFOReleaseTimeMode::Manual;
        Declare(hold, "Detector Hold", 0.0, 10.0, 0.02);
        Declare(rmsLength, "RMS length", 0.0, 1.0, 0.02, rmsHelp);
        bandPass.Declare();
    }
    projection.Declare();
}

// ---------------------------------------------------------------------------
// random

MAudioPlugin::MLFORandomSettings::MLFORandomSettings() = default;
MAudioPlugin::MLFORandomSettings::~MLFORandomSettings() = default;

void MAudioPlugin::MLFORandomSettings::SetUndefined()
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0);
    Declare(speed, "Speed", -10.0, 10.0, 0.0, "0% means that the speed is the same as your song's tempo.");
    Declare(smoothness, "Smoothness", 0.0, 1.0, 1.0);
    randomMode = MLFORandomMode::Smooth;
    syncToLFO = 0;
    eachTargetDifferent = 0;
    projection.Declare();
    trueRandom = 0;
    lastPosition = 0;
}

// ---------------------------------------------------------------------------
// pitch

MAudioPlugin::MLFOPitchSettings::MLFOPitchSettings() = default;
MAudioPlugin::MLFOPitchSettings::~MLFOPitchSettings() = default;

void MAudioPlugin::MLFOPitchSettings::SetUndefined()
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0);
    DeclareInt(shiftOctaves, "Shift octaves", -10, 10, 0);
    DeclareInt(shiftSemitones, "Shift semitones", -24, 24, 0);
    Declare(shiftCents, "Shift cents", -100.0, 100.0, 0.0);
    shiftCents.value.SetFormat(MStringT<4>("{+0.1}"));
    double const low = 1.3010299956639813;
    double const high = 4.301029995663981;
    Declare(minFrequency, "Min frequency", low, high, low,
            "<name>Min frequency</name> is the pitch that drives the targets to their minimum.");
    Declare(maxFrequency, "Max frequency", low, high, high,
            "<name>Max frequency</name> is the pitch that drives the targets to their maximum.");
    DeclareShort(minFrequencyRec, "Min recognized frequency", "Min recognized", low, high, 1.6989700043360187);
    DeclareShort(maxFrequencyRec, "Max recognized frequency", "Max recognized", low, high, 3.0);
    Declare(stabilization, "Stabilization", 0.0, 1.0, 0.01);
    Declare(speed, "Speed", 0.0, 1.0, 0.75);
    Declare(threshold, "Threshold", 0.0, 1.0, 0.1);
    Declare(accuracy, "Detection accuracy", 0.0, 1.0, 0.8);
    DeclareInt(fftSize, "FFT size", 8, 14, 12,
               "The FFT size holds for 44/48kHz sampling rates, automatically converted when needed.");
    autoTuneEnable = 0;
    Declare(autoTuneSpeed, "Auto-tune speed", 0.0, 1.0, 0.5);
    Declare(autoTuneDepth, "Auto-tune depth", 0.0, 1.0, 0.5);
}
