/*
 * Gives the settings of the LFO's follower, envelope, random and pitch modes their ranges,
 * defaults, help texts and starting values. Each settings class has two entry points: SetUndefined
 * declares the parameters for a new LFO, and ResetForLoad later puts them back to what a state
 * without their keys would give. The second reads the defaults recorded by the first, so
 * SetUndefined has to run before ResetForLoad. Plain fields such as modes and switches have no
 * declared default, so both methods write them by hand, and the two values can differ on purpose.
 * The projection and band-pass groups are small structs that several modes embed and call in the
 * same two steps.
 */
#include "modulators/MLFOSettings.h"

#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

using namespace MLFOParameterKinds;

namespace
{

// One over the square root of two, the Q at which a second-order low-pass or high-pass has its
// flattest pass band. It is the initial band-pass Q.
constexpr double Sqrt1_2 = 0.7071067811865476;
// Pitch frequencies are declared as base-10 logarithms, so their limits are too: log10(20) is
// about 1.30103.
constexpr double Log20Hz = 1.3010299956639813;
// log10(20000), about 4.30103. The range from 20 Hz to 20 kHz is thus exactly 3 wide, one unit for
// each factor of ten.
constexpr double Log20kHz = 4.301029995663981;

// The help texts shared by the modes' projection and band-pass settings.
char const* const PhaseHelp =
    "<name>Phase</name> defines the offset from zero of the signal curve. By default it is 75%, because when you look "
    "at common oscillator shapes, such as a sine or triangle, at position 75% its value is minimal. Then when you "
    "look at the right side, the value is growing up to the 25%, where it becomes the maximum.";
char const* const IntervalHelp =
    "<name>Interval</name> defines the size of the interval from the oscillator shape in addition to "
    "<control>Phase</control>. As a result, phase defines where you start on the shape and interval specifies size "
    "of the window on the shape. Default value is 50% as for example sine grows from minimum to maximum in 50% of "
    "the period.";
char const* const QHelp = "<name>Q</name> defines the bandwidth for the high-pass and low-pass filters.";

// Adds a short name to an ordinary declaration, for parameters whose full name is long. The range,
// default and current value all come from the shared Declare, so changes made there apply here as
// well.
template <class P>
void DeclareShort(P& parameter, char const* name, char const* shortName, double minimum, double maximum, double initial,
                  MStringT<60> const& help = MStringT<60>())
{
    // This finds the template in MLFOParameterKinds through the using directive at the top of the
    // file.
    Declare(parameter, name, minimum, maximum, initial, help);
    parameter.SetShortName(MStringT<4>(shortName));
}

// The integer counterpart of Declare. The range is set first and the initial value is handed over
// with the name and help in SetI, instead of being written to the value object piece by piece. The
// "~" again stands in for a storage identifier, because the LFO stores the parameter itself.
template <class P>
void DeclareInt(P& parameter, char const* name, int minimum, int maximum, int initial,
                MStringT<60> const& help = MStringT<60>())
{
    parameter.SetRange(minimum, maximum);
    parameter.SetI(nullptr, MStringT<4>(name), MStringT<4>("~"), MStringT<4>(help), initial);
}

// A declared parameter back to its declared default, as loading a state
// without its key gives it (processing value included, clamped).
template <class P>
void LoadDefault(P& parameter)
{
    // The item is empty, so a lookup in the store cannot find a key and the third argument of
    // StoreValue decides the result. The "-" key is therefore only a placeholder. Going through
    // StoreValue, and not just assigning the default, keeps this path the same as a real load. The
    // parameter must already be declared, since its default is read from it here.
    MXmlItem none;
    MXmlStore store(none, false);
    parameter.StoreValue(store, MStringT<60>("-"), parameter.value.GetDefault());
}

} // namespace

// The argument has the same name as the field it sets, hence the this-> in the first line. All
// callers here pass false, so a new LFO starts with the projection off.
void MLFOProjection::Declare(bool project)
{
    this->project = project ? 1 : 0;
    // The namespace has to be spelled out: inside this struct a plain Declare would find the
    // member function, which hides the free template and takes other arguments.
    MLFOParameterKinds::Declare(phaseShift, "Phase", 0.0, 1.0, 0.75, PhaseHelp);
    MLFOParameterKinds::Declare(intervalSize, "Interval size", 0.0, 2.0, 0.5, IntervalHelp);
}

// Switches the projection on, the opposite of what the SetUndefined methods ask for. A state
// without the key is taken as projected, while a new LFO is not, so the two values must not be
// merged into one.
void MLFOProjection::ResetForLoad()
{
    project = 1;
    LoadDefault(phaseShift);
    LoadDefault(intervalSize);
}

// Both cut-offs start at their outer limits, 20 Hz and 20 kHz, which is the setting the help texts
// describe as disabled. Only the frequency help differs between callers; the ranges and the Q help
// are shared.
void MLFOBandPass::Declare(char const* minimumHelp, char const* maximumHelp)
{
    DeclareShort(bandPassMin, "Bandpass min", "Min", 20.0, 20000.0, 20.0, minimumHelp);
    DeclareShort(bandPassMax, "Bandpass max", "Max", 20.0, 20000.0, 20000.0, maximumHelp);
    DeclareShort(bandPassQ, "Bandpass Q", "Q", 0.05, 10.0, Sqrt1_2, QHelp);
}

// With the declared defaults both ends return to their limits, so a state without these keys has
// the band-pass off, like a new LFO.
void MLFOBandPass::ResetForLoad()
{
    LoadDefault(bandPassMin);
    LoadDefault(bandPassMax);
    LoadDefault(bandPassQ);
}

// ---------------------------------------------------------------------------
// follower

MAudioPlugin::MLFOFollowerSettings::MLFOFollowerSettings()
{
    // The markers hold the addresses of this object's own fields. They stay valid only while the
    // object stays where it is, which is one reason why copying must remain deleted in the header.
    // The flag puts the name above the line (true) or below it (false).
    levelMinMarker = {&levelMin, "Level Min", true};
    levelMaxMarker = {&levelMax, "Level Max", false};
}

MAudioPlugin::MLFOFollowerSettings::~MLFOFollowerSettings() = default;

// The time and RMS help texts are passed in, while the others are written here. Every parameter
// that ResetForLoad restores has to be declared in this method, because that is where its default
// is recorded.
void MAudioPlugin::MLFOFollowerSettings::SetUndefined(MStringT<60> const& attackHelp, MStringT<60> const& releaseHelp,
                                                      MStringT<60> const& holdHelp, MStringT<60> const& rmsHelp)
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
            "<name>LFO modulation</name> defines the amount of LFO modulation to be applied in addition to the "
            "follower. With 0% the modulator uses only the follower; with 100% the modulator does the same job as if "
            "the modulator were in <value>Normal</value> mode. To set the LFO parameters switch to normal mode "
            "temporarily.");
    // With the initial maximum of 0 dB a new follower maps the window from -50 dB to 0 dB.
    Declare(levelMin, "Level min", -120.0, 0.0, -50.0,
            "<name>Level min</name> defines the minimum input level that is transformed into a modulator value of 0%. "
            "For example if you set the minimum / maximum levels to -50dB ... -20dB, then an input level of -50dB or "
            "lower results in a value of 0% and an input level at -20dB or above results in 100%.");
    Declare(levelMax, "Level max", -120.0, 0.0, 0.0,
            "<name>Level max</name> defines the maximum input level that is transformed into a modulator value of "
            "100%. For example if you set the minimum / maximum levels to -50dB ... -20dB, then an input level of "
            "-50dB or lower results in a value of 0% and an input level at -20dB or above results in 100%.");
    // Its knob arc is drawn from the top.
    levelMax.value.SetOriginPosition(1.0);
    Declare(attack, "Attack", 0.0, 1.0, 0.01, attackHelp);
    Declare(release, "Release", 0.0, 10.0, 0.1, releaseHelp);
    releaseTimeMode = MLFOReleaseTimeMode::Manual;
    Declare(hold, "Hold", 0.0, 10.0, 0.0, holdHelp);
    Declare(rmsLength, "RMS length", 0.0, 1.0, 0.01, rmsHelp);
    Declare(delay, "Delay", 0.0, 10.0, 0.0,
            "<name>Delay</name> defines how much the follower output should be delayed. It is a powerful way to keep "
            "attacks intact for example.");
    projection.Declare(false);
    maximize = 0;
    // A new LFO starts as Logarithmic, but ResetForLoad chooses Linear. Changing one of them does
    // not change the other.
    followerMode = MLFOFollowerMode::Logarithmic;
    Declare(threshold, "Threshold", 0.0, 1.0, 0.025,
            "<name>Maximize</name> enables threshold-based maximization. Normally the input signal is used to drive "
            "the level follower. In this mode however each input sample is treated as 0 or 1, depending on whether "
            "it is below or above the threshold. As a result you can get very fast and sharp transitions.");
    bandPass.Declare("<name>Minimum</name> defines the high-pass filter cut-off frequency. The band-pass is disabled "
                     "if both the minimum and maximum frequencies are set to their limits, thus from 20Hz to 20kHz.",
                     "<name>Maximum</name> defines the low-pass filter cut-off frequency. The band-pass is disabled "
                     "if both the minimum and maximum frequencies are set to their limits, thus from 20Hz to 20kHz.");
}

// Leaves the level markers and the meters alone, since they are not stored settings. A new setting
// added to SetUndefined needs a line here too, or it would keep the value from before the load.
void MAudioPlugin::MLFOFollowerSettings::ResetForLoad()
{
    LoadDefault(lfoModulation);
    LoadDefault(levelMin);
    LoadDefault(levelMax);
    // The loop works because these five parameters have the same type. A parameter of another kind
    // needs its own LoadDefault call.
    for (MLFOParameterKinds::Time* p : {&attack, &release, &hold, &rmsLength, &delay})
        LoadDefault(*p);
    LoadDefault(threshold);
    bandPass.ResetForLoad();
    projection.ResetForLoad();
    releaseTimeMode = MLFOReleaseTimeMode::Manual;
    maximize = 0;
    // This is the value a state without the key stands for, not the initial one. Using Logarithmic
    // here would change how such states respond.
    followerMode = MLFOFollowerMode::Linear;
}

// ---------------------------------------------------------------------------
// envelope

MAudioPlugin::MLFOEnvelopeSettings::MLFOEnvelopeSettings()
{
    // As in the follower, the markers point at fields of this object, so it must not be copied or
    // moved.
    thresholdOnMarker = {&thresholdOn, "On", true};
    thresholdOffMarker = {&thresholdOff, "Off", false};
}

MAudioPlugin::MLFOEnvelopeSettings::~MLFOEnvelopeSettings() = default;

// The detector parameters are declared only when there is an audio input. ResetForLoad must be
// given the same flag, otherwise it would ask for defaults of parameters that were never declared.
void MAudioPlugin::MLFOEnvelopeSettings::SetUndefined(bool audioInput, MStringT<60> const& attackHelp,
                                                      MStringT<60> const& releaseHelp, MStringT<60> const& holdHelp)
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
            "<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the envelope. "
            "With 0% the modulator uses only the envelope; with 100% the modulator does the same job as if the "
            "modulator were in <value>Normal</value> mode. To set the LFO parameters switch to normal mode "
            "temporarily.");
    // This holds for an LFO without audio input; the audio branch below replaces it with Audio.
    envelopeMode = MLFOEnvelopeMode::MIDI;
    actionOn = MLFOEnvelopeAction::StartSingle;
    actionOff = MLFOEnvelopeAction::StopSingle;
    trigger.SetB(nullptr, MStringT<4>("Trigger"), MStringT<4>("~"),
                 MStringT<4>("<name>Trigger</name> button servers for manual triggering. It can be associated to other "
                             "modulators as well for example, so it enables you to trigger the envelope pretty much "
                             "any way."),
                 0, MParameterButtonType::Push, 0);
    // A stop lets the envelope finish its attack, hold and decay first.
    adsr.immediateRelease = 0;
    // Only the attack, release and sustain are written; the other stages keep what the ADSR
    // already holds. The values go into the edited array first and InitializeByEdited then takes
    // them over, so a value written after that call would not be included in it. A sustain of 1.0
    // keeps the envelope at its full level while it is held.
    adsr.edited[MADSR::Attack] = 0.02;
    adsr.edited[MADSR::Release] = 0.2;
    adsr.edited[MADSR::Sustain] = 1.0;
    adsr.InitializeByEdited();
    if (audioInput)
    {
        envelopeMode = MLFOEnvelopeMode::Audio;
        // The on level lies above the off level, -40 dB against -60 dB. An input that starts the
        // envelope at -38 dB and then wavers around -45 dB keeps it running, and only a fall below
        // -60 dB releases it. With equal levels, small changes around the threshold would keep
        // restarting it.
        Declare(thresholdOn, "Threshold on", -80.0, 0.0, -40.0,
                "<name>Threshold On</name> defines the note-on level. When the input level rises above it the "
                "envelope is started. Then it stays into the sustain stage until the level falls below "
                "<reference>Threshold Off</reference> and the release stage is initiated.");
        Declare(thresholdOff, "Threshold off", -80.0, 0.0, -60.0,
                "<name>Threshold Off</name> defines the note off level. When the input level rises above "
                "<reference>Threshold On</reference>, the envelope is started. Then it stays into the sustain stage "
                "until the level falls below this threshold off and the release stage is initiated.");
        // The long names carry "Detector" to tell these times from the attack and release of the
        // ADSR itself. The short name drops the prefix.
        DeclareShort(attack, "Detector Attack", "Attack", 0.0, 1.0, 0.01, attackHelp);
        DeclareShort(release, "Detector Release", "Release", 0.0, 10.0, 0.01, releaseHelp);
        releaseTimeMode = MLFOReleaseTimeMode::Manual;
        Declare(hold, "Detector Hold", 0.0, 10.0, 0.02, holdHelp);
        Declare(rmsLength, "RMS length", 0.0, 1.0, 0.02,
                "<name>RMS length</name> defines the window length used for smoothing the input. In most cases the "
                "input waveform contains lots of separate peaks and short transients. All of them would generate "
                "note-on events and the spaces between them would similarly cause note-offs. RMS is used to smooth "
                "the input. The longer the window, the longer interval it takes and the longer delay it exhibits. If "
                "it is too short, unpredictable behaviour can be expected.");
        // Typed as they are shown, the missing space after "frequency." too.
        bandPass.Declare("<name>Minimum</name> defines the high-pass filter cut-off frequency. The bandpass is "
                         "disabled if both frequencies are set to their limits, thus from 20Hz to 20kHz.",
                         "<name>Maximum</name> defines the low-pass filter cut-off frequency.The bandpass is disabled "
                         "if both frequencies are set to their limits, thus from 20Hz to 20kHz.");
    }
    // Outside the audio branch, because the projection is available with or without an audio
    // input.
    projection.Declare(false);
}

// Without an audio input only the actions, the LFO modulation, the trigger and the projection are
// reset. The detector settings are skipped because they have not been declared in that case.
void MAudioPlugin::MLFOEnvelopeSettings::ResetForLoad(bool audioInput)
{
    actionOn = MLFOEnvelopeAction::StartSingle;
    actionOff = MLFOEnvelopeAction::StopSingle;
    LoadDefault(lfoModulation);
    {
        // The trigger is a button with no declared default to read back, so it does not use
        // LoadDefault. The same empty store is built by hand and 0, meaning not pressed, is given
        // as the fallback.
        MXmlItem none;
        MXmlStore store(none, false);
        trigger.StoreValue(store, MStringT<60>("-"), 0);
    }
    if (audioInput)
    {
        envelopeMode = MLFOEnvelopeMode::Audio;
        LoadDefault(thresholdOn);
        LoadDefault(thresholdOff);
        for (MLFOParameterKinds::Time* p : {&attack, &release, &hold, &rmsLength})
            LoadDefault(*p);
        bandPass.ResetForLoad();
        releaseTimeMode = MLFOReleaseTimeMode::Manual;
    }
    projection.ResetForLoad();
}

// ---------------------------------------------------------------------------
// random

MAudioPlugin::MLFORandomSettings::MLFORandomSettings() = default;
MAudioPlugin::MLFORandomSettings::~MLFORandomSettings() = default;

// Sets the switches and the last position as well as the parameters. The running clock, the seeds
// and the stored value are not touched here and keep their initial values from the class.
void MAudioPlugin::MLFORandomSettings::SetUndefined()
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
            "<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the random "
            "generator. With 0% the modulator uses only the randomizer; with 100% the modulator does the same job as "
            "if the modulator were in <value>Normal</value> mode. To set the LFO parameters switch to normal mode "
            "temporarily.");
    Declare(speed, "Speed", -10.0, 10.0, 0.0,
            "<name>Speed</name> defines the speed of the random changes proportional to the current tempo. 0% means "
            "that the speed is the same as your song's tempo.");
    // Zero lies in the middle of the range from -10 to 10, at (0 + 10) / 20 = 0.5, so the knob arc
    // grows from the centre to either side.
    speed.value.SetOriginPosition(0.5);
    Declare(smoothness, "Smoothness", 0.0, 1.0, 1.0,
            "<name>Smoothness</name> defines the amount of smoothing of the randomizer curve in order to minimize "
            "abrupt edges.");
    randomMode = MLFORandomMode::Smooth;
    syncToLFO = 0;
    eachTargetDifferent = 0;
    projection.Declare(false);
    trueRandom = 0;
    // The last position is running state, not a setting. It is cleared for a new LFO but
    // ResetForLoad leaves it alone.
    lastPosition = 0;
}

// Apart from the projection, which comes back switched on, this gives the same settings as
// SetUndefined.
void MAudioPlugin::MLFORandomSettings::ResetForLoad()
{
    for (MLFOParameterKinds::Percent* p : {&lfoModulation, &speed, &smoothness})
        LoadDefault(*p);
    projection.ResetForLoad();
    randomMode = MLFORandomMode::Smooth;
    syncToLFO = 0;
    eachTargetDifferent = 0;
    trueRandom = 0;
}

// ---------------------------------------------------------------------------
// pitch

MAudioPlugin::MLFOPitchSettings::MLFOPitchSettings() = default;
MAudioPlugin::MLFOPitchSettings::~MLFOPitchSettings() = default;

// Frequencies here are base-10 logarithms throughout, both the limits and the initial values.
// Passing a plain value in Hz to one of these declarations would land far above the upper limit of
// about 4.3.
void MAudioPlugin::MLFOPitchSettings::SetUndefined()
{
    Declare(lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
            "<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the pitch "
            "detector. With 0% the modulator uses only the pitch detector; with 100% the modulator does the same job "
            "as if the modulator were in <value>Normal</value> mode. To set the LFO parameters switch to normal mode "
            "temporarily.");
    // The three shifts add up. One octave up, 2 semitones down and 50 cents up give 12 - 2 + 0.5 =
    // 10.5 semitones.
    DeclareInt(shiftOctaves, "Shift octaves", -10, 10, 0,
               "<name>Octaves</name> shifts the detected pitch by the specified number of octaves.");
    shiftOctaves.value.SetOriginPosition(0.5);
    DeclareInt(shiftSemitones, "Shift semitones", -24, 24, 0,
               "<name>Semitones</name> shifts the detected pitch by the specified number of semitones.");
    shiftSemitones.value.SetOriginPosition(0.5);
    Declare(shiftCents, "Shift cents", -100.0, 100.0, 0.0,
            "<name>Cents</name> shifts the detected pitch by the specified number of cents of a semitone. The actual "
            "pitch change is the sum of these 3 control values.");
    shiftCents.value.SetFormat(MStringT<4>("{+0.1}"));
    // On the logarithmic scale equal ratios take equal distances: 200 Hz is 2.30103, one third of
    // the way from 20 Hz to 20 kHz. The initial window covers the whole range.
    Declare(minFrequency, "Min frequency", Log20Hz, Log20kHz, Log20Hz,
            "<name>Min frequency</name> defines the frequency, which will cause the modulated parameters to have their "
            "minimum values. This basically manipulates the range of the parameters, but it is based on the "
            "frequency rather than on parameter values.");
    Declare(maxFrequency, "Max frequency", Log20Hz, Log20kHz, Log20kHz,
            "<name>Max frequency</name> defines the frequency, which will cause the modulated parameters to have their "
            "maximum values. This basically manipulates the range of the parameters, but it is based on the "
            "frequency rather than on parameter values.");
    // The default is the upper end, so the arc is drawn from there and is empty until the maximum
    // is lowered. The minimum keeps its usual origin.
    maxFrequency.value.SetOriginPosition(1.0);
    // The initial value is log10(50), so detection starts at 50 Hz. This pair limits which pitches
    // are accepted, while the pair above maps an accepted pitch to a modulator value.
    DeclareShort(minFrequencyRec, "Min recognized frequency", "Min recognized", Log20Hz, Log20kHz, 1.6989700043360187,
                 "<name>Min frequency</name> defines the minimum recognizable frequency. Any frequency below this "
                 "value will be considered an error and ignored. For example the fundamental frequency of female "
                 "vocals rarely goes below 100 Hz, so it may be useful to set this value to this limit to ensure that "
                 "the detector won't pick up hum or vocal tract noises.");
    // 3.0 is log10(1000), an upper limit of 1000 Hz.
    DeclareShort(maxFrequencyRec, "Max recognized frequency", "Max recognized", Log20Hz, Log20kHz, 3.0,
                 "<name>Max frequency</name> defines the maximum recognizable frequency. Any frequency above this "
                 "value will be considered an error and ignored. For example the fundamental frequency of any vocal "
                 "rarely goes above 1000 Hz, so it may be useful to set this value to this limit to ensure the "
                 "detector won't pick harmonics as fundamental. <p>The pitch detector uses a smart search for "
                 "fundamentals and avoids harmonics. However if you set this value higher than 2200Hz, it's "
                 "technically impossible to avoid picking harmonics, so this smart search is disabled. This may be "
                 "useful for scientific audio analysis, but is not desired for common audio processing.");
    maxFrequencyRec.value.SetOriginPosition(1.0);
    Declare(stabilization, "Stabilization", 0.0, 1.0, 0.01,
            "<name>Stabilization</name> specifies how quickly can the pitch make bigger changes. This can be useful "
            "for more complicated material, such as voice, which often contains short pieces of inharmonic material, "
            "which would normally make the detector jump too quickly.");
    Declare(speed, "Speed", 0.0, 1.0, 0.75,
            "<name>Speed</name> specifies how quickly the pitch can change. By lowering this value the pitch won't be "
            "able to change so quickly, which can improve audio quality when modulating parameters, which are not "
            "handling abrupt changes well. It can also be used creatively.");
    speed.value.SetOriginPosition(0.5);
    Declare(threshold, "Threshold", 0.0, 1.0, 0.1,
            "<name>Threshold</name> controls the minimum input level for the pitch to change. This is provided to "
            "minimize artifacts caused by the beginning and ending sections of vocals for example, where the pitch "
            "usually fluctuates a lot. It also makes the detector ignore noise in-between actual performances.");
    Declare(accuracy, "Detection accuracy", 0.0, 1.0, 0.8,
            "<name>Accuracy</name> defines how quickly and accurately the detector will work at the expense of higher "
            "CPU usage.");
    // The value is an exponent of two, not a size in samples: 12 stands for 4096, and the range
    // from 8 to 14 runs from 256 to 16384.
    DeclareInt(fftSize, "FFT size", 8, 14, 12,
               "<name>FFT size</name> defines the resolution of the pitch detector (for 44/48kHz sampling rates, "
               "automatically converted when needed). The higher it is, the more accurate the pitch will be, but its "
               "response will also be slower.");
    autoTuneEnable = 0;
    Declare(autoTuneSpeed, "Auto-tune speed", 0.0, 1.0, 0.5,
            "<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed. Higher speed "
            "makes the results immediately in tune, but can cause less natural results.");
    Declare(autoTuneDepth, "Auto-tune depth", 0.0, 1.0, 0.5,
            "<name>Depth</name> defines how accurate the output should be. With 100% depth the output of the detector "
            "shall be exactly in tune. With a lower depth the plugin tolerates more deviation.");
}

// The loops group parameters of one type, since a pointer list cannot mix kinds. That is why the
// pitch speed, a PercentCO, has its own call, although the random mode's speed sits in the Percent
// loop.
void MAudioPlugin::MLFOPitchSettings::ResetForLoad()
{
    for (MLFOParameterKinds::Percent* p : {&lfoModulation, &accuracy, &autoTuneSpeed, &autoTuneDepth})
        LoadDefault(*p);
    for (MLFOParameterKinds::PitchFrequency* p : {&minFrequency, &maxFrequency, &minFrequencyRec, &maxFrequencyRec})
        LoadDefault(*p);
    LoadDefault(shiftCents);
    LoadDefault(stabilization);
    LoadDefault(speed);
    LoadDefault(threshold);
    // The integer shifts skip LoadDefault and its empty store. The default that DeclareInt passed
    // on is written directly to the variable.
    for (MLFOParameterKinds::SignedInt* p : {&shiftOctaves, &shiftSemitones})
    {
        *p->value.GetVariable() = p->value.GetDefault();
        // The direct write above bypasses the parameter, so the range is enforced in a separate
        // step afterwards.
        p->EnsureRange();
    }
    autoTuneEnable = 0;
}
