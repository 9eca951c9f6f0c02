/*
 * Turns the transient shaper's parameters into the cached numbers and per-voice detector state
 * that the block routine reads. Declaring the parameters fixes their ranges and defaults, and
 * set-up then sizes voices, reserves window memory for the longest resolution and compiles the
 * transformation curve. Each settings change derives stage lengths, gain factors and sensitivity
 * again, re-initialises the module's own voice and advances a counter. Other voices compare that
 * counter before a block and refresh themselves when it differs. For every voice the order is
 * sizing, then reserving, then applying lengths, because sizing creates the windows that reserving
 * enlarges.
 */
#include "transient/MTransientPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "parameters/MParameterDeclare.h"
#include "runtime/MGlobals.h"
#include "text/MStringAndHash.h"
#include "text/MStringCompare.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// The entries follow the order of the enum, whose values serve as indices, so a new mode has to be
// added at the same position in both.
char const* const MTransientPlugin::MDetectorMode::Names[MTransientPlugin::MDetectorMode::Count] = {
    "Approximated", "Accurate", "Hybrid"};

// The constructor hands this table to the output parameter together with its count, so the order
// here decides which text stands for which enum value.
char const* const MTransientPlugin::MOutputMode::Names[MTransientPlugin::MOutputMode::Count] = {"Normal", "Difference",
                                                                                                "Transients"};

namespace
{

// ln 10 / 20: a gain in dB times this is the natural logarithm of its linear
// gain; and its inverse.
constexpr double DecibelToLog = 0.11512925464970228;
// The two factors multiply to 1. For example 6 dB * 0.115129 = 0.6908, and exp(0.6908) is a linear
// gain of about 1.995; 0.6908 * 8.685890 leads back to 6 dB.
constexpr double LogToDecibel = 8.685889638065037;
// 1 / 44100: the sample rate at which the sensitivities were tuned.
constexpr double PerTuningRate = 2.2675736961451248e-05;
// The shortest first stage, in seconds.
constexpr double ShortestPowerStage = 0.01;
// The plug-in identifier of the multiband transient shaper, whose bands
// declare "SampleRateIndependent".
constexpr char const* MultibandID = "MTransientMB";
// The integer tags of the parameters that the host list orders after the
// primary ones.
constexpr int DetectorTag = 803;
constexpr int SideChainTag = 80700;

constexpr MStringKey TransformationEnabledKey("TransformationEnabled");

char const* const BasicHelp = "<name>Basic panel</name> contains the most important transient processor parameters.";
char const* const OutputGainHelp = "<name>Output gain</name> defines the gain applied to the output. The plugin also "
                                   "applies some compensation for any gain added by processing.";
char const* const AttackHelp = "<name>Attack</name> defines the gain applied to the attack stage.";
char const* const SustainHelp =
    "<name>Sustain</name> defines the gain applied to the sustain stage. please note that this acts only on the "
    "short part of signal following the attack part. For small <reference>Resolution</reference> values this may "
    "produce results that are too fluctuating or even distorting.";
char const* const SaturationHelp =
    "<name>Saturation</name> defines the amount of saturation applied to the added attack signal. You can use it to "
    "highlight the attacks even more by adding harmonics instead of increasing the gain more than necessary.";
char const* const AdvancedHelp = "<name>Advanced panel</name> contains more advanced transient processor parameters.";
char const* const SideChainHelp =
    "<name>Sidechain</name> switch makes the plugin follow the side-chain input instead of the main input. This can "
    "be handy if you want to emphasise attacks from one instrument in another one - typically follow the drums and "
    "apply the transient processing to a pad for example.";
char const* const ResolutionHelp = "<name>Resolution</name> determines the transient detector resolution. As a "
                                   "result this affects the length of the attack and sustain stages.";
char const* const DetectorModeHelp =
    "<name>Detector mode</name> selects the algorithm that the plugin uses to detect transients. None of the modes "
    "are better or worse, so you can choose subjectively. Approximated mode takes the least amount of CPU, but its "
    "response especially in sustain stages may be not accurate, which can however be advantageous in some cases. "
    "Accurate is the default, it takes the most CPU, but its response is as accurate as possible in both the attack "
    "and release stages. Hybrid falls in between the 2 modes.";
char const* const GainCompensationHelp =
    "<name>Automatic gain compensation</name> provides automatic gain management to ensure a somewhat stable output "
    "level. Normally when you increase attack the output level raises on each attack. With compensation the output "
    "gain would be decreased to avoid exceeding the original level.";
char const* const LevelIndependentHelp =
    "<name>Level independent</name> activates the advanced algorithm, which makes the plugin react in the same way "
    "to loud and silent signals. When this is disabled the higher the input level, the more prominent the effect. "
    "When enabled however, changing the input level has only a minimum effect, mostly on the saturation.";
char const* const SampleRateIndependentHelp =
    "<name>Samplerate independent</name> makes the plugin compensate for the sampling rate change to ensure "
    "approximately the same response. This is available only for the sake of backward compatibility and should be "
    "enabled.";
char const* const OutputHelp = "<name>Output</name> defines the type of the output signal. You can listen either to "
                               "the output signal, or to the added (or subtracted) signal, or to the transients "
                               "themselves.";

// Gives a continuous parameter its range and default, sets it to the default
// and declares it on the plug-in.
template <class P>
void Declare(P& parameter, MPlugin& plugin, char const* name, char const* id, MStringT<4> const& help, double minimum,
             double maximum, double defaultValue)
{
    MDeclareInRange(parameter, &plugin, name, id, help, minimum, maximum, defaultValue);
}

// The coefficients of a one-pole smoother of time constant length samples;
// a length without magnitude passes the input through.
void SetSmoothers(MStaticList<MRMSApproximation, 2>& smoothers, double length)
{
    // These starting values are the pass-through case: the state simply becomes the input on every
    // step.
    double input = 1.0;
    double feedback = 0.0;
    // A resolution of 0 gives the second stage a length of 0, and the test keeps that from
    // becoming a division by zero.
    if (std::fabs(length) >= 1e-10)
    {
        // After length samples a step response has covered 1 - 1/e, about 63 percent, of its way.
        // A length of 441 gives a feedback of about 0.99774 and an input weight of about 0.00226.
        feedback = std::exp(-1.0 / length);
        // The two weights add up to 1, so a constant input settles at its own value whatever the
        // length is.
        input = 1.0 - feedback;
    }
    // Only coefficients are written and the state is left alone, so a parameter change does not
    // restart the envelope of a running voice.
    for (MRMSApproximation& smoother : smoothers)
    {
        smoother.InputCoefficient = input;
        smoother.FeedbackCoefficient = feedback;
    }
}

void SetWindows(MStaticListC<MRMS, 2>& windows, double length)
{
    for (MRMS& window : windows)
        window.SetWindowSizeInterpolated(length, 0);
}

// The list policy of a count change: growing makes room for exactly n (n
// within the two inline slots, else the next power of two) unless there is
// room already; any other change fits the storage to the count the same
// way. New windows are one sample long; windows that go are cleared first.
void SizeWindows(MStaticListC<MRMS, 2>& windows, int n)
{
    int const count = windows.GetCount();
    // Only real growth takes this branch. An equal count goes to the other one, where the clearing
    // loop has nothing to visit and the existing windows stay.
    if (n > count)
    {
        long long const wanted = MListBase::FitCapacity(n, 2);
        // Taking the storage before the loop means the additions below find their room instead of
        // growing the list step by step.
        if (windows.GetCapacity() < wanted)
            windows.AllocateSpecific(static_cast<int>(wanted));
        while (windows.GetCount() < n)
        {
            MRMS& made = windows.Add(MRMS());
            made.Clear();
            // One sample is only a placeholder length; Initialize later gives the windows in use
            // their real length.
            made.SetWindowSize(1.0);
        }
    }
    else
    {
        // A negative n is treated as 0, here and in the deletion below, so it empties the list
        // rather than indexing in front of it.
        for (int i = std::max(n, 0); i < count; ++i)
            windows[i].Clear();
        windows.DeleteAllFrom(std::max(n, 0));
    }
    // Old and new windows alike start from rest, so a repeated set-up with the same channel count
    // leaves no earlier signal in the detector.
    for (MRMS& window : windows)
        window.Reset();
}

} // namespace

// ---------------------------------------------------------------------------
// MTransientPlugin::MVoice

MTransientPlugin::MVoice::MVoice()
{
    // This configuration holds only until Setup runs, which replaces it with the clipping mode.
    AttackSaturator.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
}

MTransientPlugin::MVoice::~MVoice()
{
    for (MRMS& window : PowerWindows)
        window.Clear();
    for (MRMS& window : LevelWindows)
        window.Clear();
}

// Has to run before ReserveWindows and Initialize, since both loop over the elements that are
// created here. Running it again on a used voice drops the signal history.
void MTransientPlugin::MVoice::Setup(MTransientPlugin& plugin)
{
    int const n = std::max(plugin.GetChannelCount(), 0);
    // An unchanged count keeps the elements as they are, so the states are zeroed explicitly
    // below. After a changed count the smoothers need Initialize before they can be used for a
    // block.
    PowerSmoothers.SetCountZeroIfChanged(n);
    LevelSmoothers.SetCountZeroIfChanged(n);
    // The coefficients stay: Initialize sets them.
    for (MRMSApproximation& smoother : PowerSmoothers)
        smoother.State = 0.0;
    for (MRMSApproximation& smoother : LevelSmoothers)
        smoother.State = 0.0;
    SizeWindows(PowerWindows, n);
    SizeWindows(LevelWindows, n);
    // The amount is the weight of the shaped part; the kernels set it from
    // "Saturation" before every use.
    AttackSaturator.amount = 1.0f;
    AttackSaturator.Initialize(MSaturationMode::Clip2, 0.0, 1, 1);
    // Same pattern as for the smoothers: the loop after it resets the states even when the count
    // did not change.
    AttackSaturatorStates.SetCountZeroIfChanged(n);
    for (MSaturationState& state : AttackSaturatorStates)
        state = MSaturationState();
}

void MTransientPlugin::MVoice::ReserveWindows(MTransientPlugin& plugin)
{
    // The upper end of the parameter's range is used, not its current value, so later changes of
    // resolution fit without allocating. With a maximum of 0.2 s at 44100 Hz this is 8820 samples.
    // The other operand covers the first stage, which never gets shorter than 0.01 s.
    double const longest =
        std::max(ShortestPowerStage, plugin.resolution.value.GetMaximum()) * std::max(plugin.sampleRate, 0.0);
    for (MRMS& window : PowerWindows)
        window.ReserveWindow(longest);
    for (MRMS& window : LevelWindows)
        window.ReserveWindow(longest);
}

// Reads the window flags, stage lengths and settings count cached by AnyChangeNotify, so those
// have to be current. Only the form of each stage that the mode selects is updated; the unselected
// form keeps old values until a mode change brings the voice back here.
void MTransientPlugin::MVoice::Initialize(MTransientPlugin& plugin)
{
    if (plugin.WindowedPower)
        SetWindows(PowerWindows, plugin.PowerStageLength);
    else
        SetSmoothers(PowerSmoothers, plugin.PowerStageLength);
    if (plugin.WindowedLevel)
        SetWindows(LevelWindows, plugin.LevelStageLength);
    else
        SetSmoothers(LevelSmoothers, plugin.LevelStageLength);
    // Recording the count marks this voice as up to date; ProcessVoice compares it with the
    // module's count before each block.
    InitializedSettingsCount = plugin.SettingsCount;
}

// ---------------------------------------------------------------------------
// MTransientPlugin

MTransientPlugin::MTransientPlugin(MPluginCreateParams& params)
    : MAudioPlugin(params), output(MValueStaticStringList::Storage(0), MOutputMode::Names, MOutputMode::Count)
{
    InitializePluginID("MTransient", "Dynamics");
    // The main input and the side chain.
    inputBusCount = 2;
    // Honoured by the core only for the full module.
    requestedMultiParameterCount = 64;
}

MTransientPlugin::~MTransientPlugin() = default;

MTransientPluginBasic::~MTransientPluginBasic() = default;

MAudioPlugin& MTransientPluginInterface(MPluginCreateParams& params)
{
    return *new MTransientPlugin(params);
}

MAudioPlugin& MTransientPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MTransientPluginBasic>(params);
}

// Finds out first whether the module is a band, because several defaults and one declaration
// depend on it. The order of the declarations is the order of the parameters.
void MTransientPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    // The null test comes first because a module without a parent has no identifier to compare.
    // The result is kept, since AnyChangeNotify uses it to decide whether the sample rate switch
    // may be read.
    IsMultibandBand =
        parent != nullptr && MStringCompare::CompareStringsCS(parent->GetPluginID(), 0, MStringT<60>(MultibandID), 0,
                                                              MStringCompare::MaximumCount) == 0;
    bool const band = IsMultibandBand;

    basicGroup.SetG(this, "Basic", "", BasicHelp, 0);
    // The second string is the identifier under which the value is kept in the settings, so
    // changing one would make stored values unreachable, while the displayed name carries no such
    // tie.
    Declare(outputGain, *this, "Output gain", "OutputGain", OutputGainHelp, -24.0, 24.0, 0.0);
    outputGain.SetAlternativeName("Output");
    Declare(attack, *this, "Attack", "", AttackHelp, -24.0, 24.0, 0.0);
    Declare(sustain, *this, "Sustain", "", SustainHelp, -24.0, 24.0, 0.0);
    Declare(saturation, *this, "Saturation", "", SaturationHelp, 0.0, 1.0, 0.0);

    advancedGroup.SetG(this, "Advanced", "", AdvancedHelp, 0);
    // The panel's collapsed state is kept with the settings.
    advancedGroup.groupFlags |= MParameterGroup::GroupCollapsible;
    sideChain.SetB(this, "Side-chain", "SideChain", SideChainHelp, 0, MParameterButtonType::Push, 0);
    sideChain.SetHostNumber(SideChainTag);
    // The range is in seconds. Its maximum also sets how much memory ReserveWindows takes for
    // every window, so widening it raises the memory used per voice.
    Declare(resolution, *this, "Resolution", "", ResolutionHelp, 0.0, 0.2, 0.02);
    // A band starts with independent channels, the other forms with fully linked ones.
    Declare(linkChannels, *this, "Link channels", "linkchannels", MDocumentationHelp("D_LinkChannels"), 0.0, 1.0,
            band ? 0.0 : 1.0);
    // Every block reads the link amount itself.
    linkChannels.SetFlag(MParameter::FlagMarksUpdate, false);
    linkChannels.SetHostNumber(DetectorTag);
    detectorMode.SetE(this, "Detector mode", "DetectorMode", DetectorModeHelp,
                      band ? MDetectorMode::Approximated : MDetectorMode::Accurate);
    detectorMode.SetHostNumber(DetectorTag);
    gainCompensation.SetB(this, "Automatic gain compensation", "GainCompenasation", GainCompensationHelp, 0,
                          MParameterButtonType::Switch, 0);
    levelIndependent.SetB(this, "Level independent", "LevelIndependent", LevelIndependentHelp, band ? 0 : 1,
                          MParameterButtonType::Switch, 0);
    levelIndependent.SetHostNumber(DetectorTag);
    if (band)
    {
        // Off by default, so a band uses a sensitivity that is not scaled by the sample rate until
        // the switch is turned on.
        sampleRateIndependent.SetB(this, "Samplerate independent", "SampleRateIndependent", SampleRateIndependentHelp,
                                   0, MParameterButtonType::Switch, 0);
        sampleRateIndependent.SetHostNumber(DetectorTag);
    }
    output.SetE(this, "Output", "", OutputHelp, MOutputMode::Normal);

    TransformationEnabled = false;
    Transformation.AddEnvelopePoints(0.0, 1.0);
    // The extension is created after the curve has its default points, and its visibility and
    // version are assigned before Create is called.
    if (GetShared().moduleFeatures.TransientAutomateShapes != 0)
    {
        ShapeExtension.hostVisible = static_cast<char>(AutomationCompatibilityMode);
        ShapeExtension.version = DetectorTag;
        ShapeExtension.Create(*this, Transformation, MStringT<60>("Shape"), 1);
    }
}

double MTransientPlugin::AttackCeilingOf(int mode, double R)
{
    double const m = R * R;
    double t;
    double r;
    double o;
    if (mode == MDetectorMode::Approximated)
    {
        t = 331.173365235 * m + 9.37643475737;
        r = 1.01383853161;
        o = (-532.265251458 * m - 79.8131046854) * m - 0.550222025209;
    }
    else if (mode == MDetectorMode::Accurate)
    {
        t = (6571.60321045 * m + 1110.73858786) * m + 9.19609538838;
        r = 1.01040297688;
        o = (-4340.17949486 * m - 139.423931897) * m - 0.354776623542;
    }
    else
    {
        t = (4592.37656403 * m + 932.040928364) * m + 10.8554312624;
        r = 1.01378988172;
        o = (-3286.96379471 * m - 134.714037359) * m - 0.517792563827;
    }
    return t * m + r + o * R;
}

double MTransientPlugin::SustainFloorOf(int mode, double R)
{
    struct Row
    {
        double G, B, W, F, C1, C2, E;
    };
    static constexpr Row Rows[3] = {
        {-703.826320648, -138.577492714, -1.50928714871, 494.689760208, 19.7308468223, 0.0607091718703, 0.998810668773},
        {-916.120204926, -231.350283623, -3.32735918462, 725.929710388, 37.8014712334, 0.150869262463, 0.996798548839},
        {-404.95287323, -90.1898536682, -1.14724302292, 302.063596725, 13.7801002264, 0.0516155718942, 0.998816677024},
    };
    // Any index other than 0 or 1 reads the third row, matching the final else of AttackCeilingOf
    // and keeping the access inside the table.
    Row const& w = Rows[mode == 0 || mode == 1 ? mode : 2];
    double const m = R * R;
    // Horner form in R squared: G, B and W weigh the sixth, fourth and second powers, F, C1 and C2
    // the fifth, third and first, and E is the value at R = 0. In Accurate mode R = 0.02 gives
    // about 0.99875, just below 1.
    return ((w.G * m + w.B) * m + w.W) * m + ((w.F * m + w.C1) * m + w.C2) * R + w.E;
}

// Works from the parameters' processing values in one pass. The stage flags and lengths come first
// because the voice initialisation in the middle reads them; the gain factors after it are read
// only while processing.
void MTransientPlugin::AnyChangeNotify()
{
    int const mode = detectorMode.GetIndex();
    WindowedPower = mode == MDetectorMode::Accurate;
    WindowedLevel = mode != MDetectorMode::Approximated;

    double const fs = sampleRate;
    double const R = resolution.GetProcessingValue();
    // The first stage is held at 0.01 s or more while the second follows the resolution down to 0.
    // At 44100 Hz a resolution of 0.02 gives 882 samples for both; a resolution of 0 gives 441 and
    // 0.
    PowerStageLength = std::max(ShortestPowerStage, R) * fs;
    LevelStageLength = R * fs;
    // Every other voice sees the count move on and re-initialises before its
    // next block; 0 stays the count of a voice never initialised.
    if (++SettingsCount == 0)
        SettingsCount = 1;
    // Has to follow the lengths and the new count: run earlier, the voice would take the previous
    // lengths and remember an outdated count.
    MainVoice.Initialize(*this);

    // Outside a band the switch is never declared, so its object is not consulted and scaling is
    // always on.
    bool const srIndependent = IsMultibandBand ? sampleRateIndependent.IsOn() : true;
    LevelIndependentActive = levelIndependent.IsOn();

    double const A = attack.GetProcessingValue();
    double const S = sustain.GetProcessingValue();
    double const la = A * DecibelToLog;
    double const ls = S * DecibelToLog;
    double const ga = std::exp(la);
    double const gs = std::exp(ls);
    SustainActive = std::fabs(gs - 1.0) > 1e-5;
    // A gain within 1e-5 of unity, roughly 0.00009 dB, counts as no change. The test also protects
    // the division by A below, because an attack of 0 dB never reaches it.
    AttackActive = std::fabs(ga - 1.0) > 1e-5;
    if (AttackActive)
    {
        // The full logarithmic attack gain maps to 1 on the curve's input. With A = 6, la is
        // 0.6908 and the scale 1.4476, whose product is 1; a curve value of 1 is then turned back
        // into 0.6908 by the output scale.
        TransformInputScale = LogToDecibel / A;
        TransformOutputScale = la;
    }

    if (LevelIndependentActive)
    {
        double X = AttackCeilingOf(mode, R);
        // A ceiling of exactly 1 has no logarithm to divide by: the next
        // number above 1 makes an attack sample one at the ceiling, with the
        // full attack gain and a "Transients" part of 1.
        if (X == 1.0)
            X = std::nextafter(1.0, 2.0);
        double const Y = SustainFloorOf(mode, R);
        AttackCeiling = X;
        // Scaled so that a ratio exactly at the ceiling yields the whole gain: the factor times
        // ln(X) is la. At 6 dB and X = 1.00603 the factor is about 115.
        AttackFactor = la / std::log(X);
        SustainFloor = Y;
        // For a floor below 1 the logarithm is negative, so a positive sustain gain gives a
        // negative factor. Multiplied by the equally negative logarithm of a falling ratio, it
        // yields a boost.
        SustainFactor = ls / std::log(Y);
        // At 88200 Hz this is 2, at 44100 Hz it is 1.
        Sensitivity = srIndependent ? fs * PerTuningRate : 1.0;
    }
    else
    {
        // In this law the factors are linear gain offsets rather than logarithmic slopes: 6 dB
        // gives about 0.995 and 0 dB gives 0. The sustain floor is not written here and keeps its
        // last value.
        AttackCeiling = 2.0;
        AttackFactor = ga - 1.0;
        SustainFactor = gs - 1.0;
        // Sensitivity grows with the resolution: 0.02 gives 4800, and 0 still leaves 1000. With
        // scaling on, 4800 becomes 9600 at 88200 Hz.
        Sensitivity = R * 190000.0 + 1000.0;
        if (srIndependent)
            Sensitivity *= fs * PerTuningRate;
    }

    // The comparison relies on Normal and Difference being the two lowest enum values; a mode
    // inserted before them would change which outputs are compensated.
    bool const compensated =
        gainCompensation.IsOn() && output.GetIndex() <= MOutputMode::Difference && !LevelIndependentActive;
    // Only a boost is compensated: an attack of 6 dB gives about 0.501, while -6 dB is raised to 0
    // by the maximum and gives 1.
    CompensationGain = compensated ? std::exp(-std::max(0.0, A) * DecibelToLog) : 1.0;
}

// Serves saving and loading alike through the same store object. When loading, the curve is read
// and given its default points if empty before it is compiled at the end.
void MTransientPlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
    MXmlStore curve(store, MStringT<60>("Transformation"));
    Transformation.Store(curve, 1);
    if (Transformation.items.GetCount() == 0)
        Transformation.AddEnvelopePoints(0.0, 1.0);
    MStringAndHashT<24> const key(TransformationEnabledKey);
    if (store.IsSaving())
    {
        if (TransformationEnabled)
            store->SetAttribute(key, MVariant(char(1)));
    }
    else
    {
        // The existence test runs first and short-circuits, so the value is read only when the
        // attribute was found. A missing attribute switches the curve off instead of keeping the
        // previous state.
        TransformationEnabled = store->HasAttribute(key) && store->GetAttribute().GetInt8() != 0;
        // The loader holds the processing lock: the loaded curve is compiled
        // here, with room for its points, rather than by the next block.
        PrepareTransformation();
    }
}

void MTransientPlugin::SetupBasicPlugin()
{
    MAudioPlugin::SetupBasicPlugin();
    MainVoice.Setup(*this);
    MainVoice.ReserveWindows(*this);
    // Assigned before the curve is prepared, because PrepareTransformation takes this lock around
    // its compiles.
    Transformation.synchronizer = &GetAutomationLock();
    PrepareTransformation();
    SizeKernelScratch();
}

// Reserves for the larger of the present point count and the bound count, so an edit that adds
// points can later be compiled on the audio thread without allocating.
void MTransientPlugin::PrepareTransformation()
{
    int const points = std::max(Transformation.items.GetCount(), static_cast<int>(MEnvelope::BoundPointCount));
    TransformationComputer.ReserveForPoints(points);
    // Holding the curve's lock (it is recursive: the set-up and the loader
    // hold it already) keeps the stand-in below from being the curve a
    // block finds when the real compile could not take the lock.
    struct Hold
    {
        // Without a synchronizer there is nothing to lock and the curve counts as held. The
        // destructor releases only a lock that exists and was really taken.
        explicit Hold(MSynchronizer* s) : lock(s), held(s == nullptr || s->Enter(false, 0, false)) {}
        ~Hold()
        {
            if (lock != nullptr && held)
                lock->Exit(0);
        }
        Hold(Hold const&) = delete;
        Hold& operator=(Hold const&) = delete;
        MSynchronizer* lock;
        bool held;
    } hold(Transformation.synchronizer);
    if (!hold.held)
    {
        TransformationComputer.Initialize(Transformation, 0, 0);
        return;
    }
    if (points > transformationRoom && Transformation.items.GetCount() < points)
    {
        // The evaluator copies the points before it compiles them, into
        // storage that ReserveForPoints does not reach: compiling a stand-in
        // of that many points once gives the copy its room.
        MEnvelope standIn;
        // The points are spread evenly from 0 to 1; five of them would lie at 0, 0.25, 0.5, 0.75
        // and 1.
        for (int i = 0; i < points; ++i)
            standIn.items.Add(new MEnvelopeItem(static_cast<double>(i) / (points - 1), 0.0, 0.0));
        TransformationComputer.Initialize(standIn, 1, 1);
    }
    transformationRoom = std::max(transformationRoom, points);
    TransformationComputer.Initialize(Transformation, 0, 1);
}

// Needs no comparison of settings counts, since AnyChangeNotify has already re-initialised this
// voice directly.
void MTransientPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    ProcessTransient(MainVoice, in, out, count);
}

int MTransientPlugin::GetTailSamples()
{
    return 0;
}

// A call with null only reports the size, so the caller can ask first and then pass memory. That
// memory must be large enough and suitably aligned for an MVoice, and the voice built in it still
// needs CreateVoice before it can process.
int MTransientPlugin::AllocateVoice(MVoiceData* memory)
{
    if (memory != nullptr)
        new (static_cast<void*>(memory)) MVoice();
    return static_cast<int>(sizeof(MVoice));
}

// Expects data to point to an object built by AllocateVoice, because the cast is unchecked. Null
// is refused with false.
bool MTransientPlugin::CreateVoice(MVoiceInfo const&, MVoiceData* data)
{
    if (data == nullptr)
        return false;
    auto& voice = static_cast<MVoice&>(*data);
    voice.Setup(*this);
    voice.ReserveWindows(*this);
    voice.Initialize(*this);
    return true;
}

int MTransientPlugin::ProcessVoice(MVoiceInfo const&, MVoiceData* data, float** in, float** out, int count, char)
{
    // The copy is skipped for channels processed in place and uses memmove because the buffers may
    // overlap. The test for a positive count keeps a negative one from turning into a huge byte
    // size.
    if (data == nullptr)
    {
        // No voice state to run the detector on: the input passes.
        for (int c = 0; c < GetChannelCount() && count > 0; ++c)
            if (in[c] != out[c])
                std::memmove(out[c], in[c], static_cast<std::size_t>(count) * sizeof(float));
        return 0;
    }
    auto& voice = static_cast<MVoice&>(*data);
    // Testing for inequality rather than for a smaller count keeps this correct after the counter
    // wraps around. Several changes between two blocks cost a single initialisation.
    if (voice.InitializedSettingsCount != SettingsCount)
        voice.Initialize(*this);
    ProcessTransient(voice, in, out, count);
    return 0;
}
