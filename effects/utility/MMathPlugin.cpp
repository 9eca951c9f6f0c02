/*
 * Applies a selectable per-sample math function to an audio signal, taking a second input bus as
 * the other operand for functions of two inputs. SetupBasicPlugin has to run first, because it
 * sizes the block-wide voice state and the scratch buffer. ProcessVoice and ProcessBasicPlugin
 * both lead to ProcessMath, which cuts a block into slices that fit scratch, runs ProcessChannel
 * on them channel by channel, zeroes NaN results and applies the output limit. Crossing detectors
 * and derivatives keep their memory per channel in a voice, so it lasts across slices and blocks.
 * Scratch is shared between voices and channels, so these must be processed one after another.
 */
#include "utility/MMathPlugin.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MVoiceInfo.h"
#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "events/MEvent.h"
#include "kernels/MArrayKernels.h"

// The position in this table is the mode index, the same number that ProcessChannel switches on.
// Its order must therefore match the enumerators of MMathFunction: inserting or moving a name here
// alone would make the list show one function and run another.
char const* const MMathFunction::Names[MMathFunction::Count] = {"Set constant",
                                                                "Add constant",
                                                                "Subtract constant",
                                                                "Multiply by constant",
                                                                "Divide by constant",
                                                                "Modulo by constant",
                                                                "Maximize",
                                                                "Minimize",
                                                                "Limit",
                                                                "Invert polarity",
                                                                "Invert",
                                                                "Derivative",
                                                                "Derivative 2nd order",
                                                                "Convert to dB",
                                                                "Convert from dB",
                                                                "Abs",
                                                                "Sqr",
                                                                "Sqrt",
                                                                "Power by constant",
                                                                "Sin",
                                                                "Cos",
                                                                "Tan",
                                                                "ATan",
                                                                "Tanh",
                                                                "Exp",
                                                                "Ln",
                                                                "Add",
                                                                "Subtract",
                                                                "Multiply",
                                                                "Divide",
                                                                "Modulo",
                                                                "Power",
                                                                "Maximize by sidechain",
                                                                "Minimize by sidechain",
                                                                "Zero-crossing detect",
                                                                "Zero-crossing switch"};

namespace
{

char const* const MathModeHelp = "<name>Mode</name> defines the function that this unit performs.";
char const* const ParameterHelp = "<name>Parameter</name> defines a parameter required for some functions, such as "
                                  "<value>add constant</value>.";
char const* const LimitHelp =
    "<name>Output limit</name> limits the output by the specified value and serves as a precaution for functions such "
    "as division, which may result in infinity or very high numbers. Set maximum value to disable this protection.";
char const* const MinimumHelp = "<name>Minimum</name> defines the minimum value for limiting functions such as "
                                "<value>maximize</value> or <value>limit</value>.";
char const* const MaximumHelp = "<name>Maximum</name> defines the maximum value for limiting functions such as "
                                "<value>minimize</value> or <value>limit</value>.";

// The bounds of the table, as single-precision values.
constexpr float SmallestDivisor = 1e-10f;
// Sets the floor of the decibel scale: 8.6859 * ln(1e-15) = -300 dB.
constexpr float SmallestLogArgument = 1e-15f;
constexpr float ToDecibelFactor = 8.68588924407959f;    // 20 / ln 10
// The reciprocal of the factor above, so converting to dB and back returns the same positive value
// apart from rounding.
constexpr float FromDecibelFactor = 0.115129254758358f; // ln 10 / 20

// A divisor whose magnitude is below 1e-10 takes that magnitude with its
// sign (0 becomes +1e-10), so that a negative divisor still divides.
template <class T>
T BoundDivisor(T d, T smallest)
{
    if (std::fabs(d) >= smallest)
        return d;
    // -3e-12 becomes -1e-10. Negative zero and NaN both fail d < 0 and so come out as +1e-10.
    return d < 0 ? -smallest : smallest;
}

void Copy(float const* s, float* d, int n)
{
    // In-place processing passes the same pointer twice, and then there is nothing to move.
    // Buffers that overlap only partly are not catered for.
    if (s != d)
        ippsCopy_32f(s, d, n);
}

// NaN becomes 0.
void FlushNotANumber(float* v, int n)
{
    // NaN is the one float value that differs from itself, so the test finds it without a library
    // call. Infinity equals itself and is left for the output limit.
    for (int i = 0; i < n; ++i)
        if (v[i] != v[i])
            v[i] = 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------
// the voice

MMathPlugin::MVoice::MVoice() = default;

MMathPlugin::MVoice::~MVoice() = default;

void MMathPlugin::MVoice::Setup(MMathPlugin& plugin)
{
    // A negative channel count is treated as none, which leaves the arrays empty and makes
    // ProcessMath skip its channel loop.
    int const channels = std::max(0, static_cast<int>(plugin.dspChannels));
    armed.SetCountZeroIfChanged(channels);
    switches.SetCountZeroIfChanged(channels);
    previousSamples.SetCountZeroIfChanged(channels);
    previousDifferences.SetCountZeroIfChanged(channels);
    // Each element is written explicitly, so the state restarts from the same values even when the
    // counts did not change.
    for (int c = 0; c < channels; ++c)
    {
        // Unarmed at the start: a signal that begins positive has to dip below -Hysteresis before
        // its first crossing counts.
        armed[c] = 0;
        switches[c] = 1.0f;
        previousSamples[c] = 0.0f;
        previousDifferences[c] = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// the module

MMathPlugin::MMathPlugin(MPluginCreateParams& params)
    : MAudioPlugin(params), mode(MValueStaticStringList::Storage(0), MMathFunction::Names, MMathFunction::Count)
{
    InitializePluginID("MMath", "Tools");
    // The second bus is the side chain, which ProcessMath looks up at in[channelSlots].
    inputBusCount = 2;
    inputBusesInUse = 2;
    limit.value.SetMinimum(0.0);
    limit.value.SetMaximum(1.0);
    limit.value.OnRangeChanged();
}

MMathPlugin::~MMathPlugin() = default;

MMathPluginBasic::~MMathPluginBasic() = default;

MAudioPlugin& MMathPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MMathPluginBasic>(params);
}

int MMathPlugin::GetLatency()
{
    return 0;
}

int MMathPlugin::GetTailSamples()
{
    return 0;
}

void MMathPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    mode.SetE(this, "Mode", "", MathModeHelp, MMathFunction::SetConstant);
    mode.SetFlag(MParameter::FlagMarksUpdate, false);
    mode.EnablePrepareGUI();
    MDeclareModuleParameter(parameter, *this, "Parameter", "P", ParameterHelp, -1000.0, 1000.0, 0.0);
    // The value bar starts at 0.
    parameter.value.SetOriginPosition(0.5);
    parameter.layoutCode = 2;
    MDeclareModuleParameter(limit, *this, "Output limit", "Limit", LimitHelp, 0.0, 10.0, 1.0);
    MDeclareModuleParameter(minimum, *this, "Minimum", "Min", MinimumHelp, -1000.0, 1000.0, -1.0);
    MDeclareModuleParameter(maximum, *this, "Maximum", "Max", MaximumHelp, -1000.0, 1000.0, 1.0);
    for (Number* p : {&parameter, &minimum, &maximum})
        p->value.SetFormat("{0.6}");
}

// The comparison relies on enumerator order: the functions before Maximize are the ones taking a
// constant. A new function placed before Maximize would enable Parameter for itself too.
bool MMathPlugin::UsesParameter(int function)
{
    return function < MMathFunction::Maximize || function == MMathFunction::PowerConstant;
}

// Maximize means max(x, minimum), so it is the lower bound that it needs; Minimize likewise needs
// the upper one.
bool MMathPlugin::UsesMinimum(int function)
{
    return function == MMathFunction::Maximize || function == MMathFunction::Limit;
}

bool MMathPlugin::UsesMaximum(int function)
{
    return function == MMathFunction::Minimize || function == MMathFunction::Limit;
}

void MMathPlugin::PrepareGUI()
{
    // Greys out the values that the chosen function ignores. For Limit, Parameter is disabled
    // while Minimum and Maximum are enabled.
    int const m = mode.GetIndex();
    bool changed = false;
    auto enable = [&changed](MParameter& p, bool on)
    {
        if (p.HasFlag(MParameter::FlagEnabled) != on)
        {
            p.SetFlag(MParameter::FlagEnabled, on);
            changed = true;
        }
    };
    enable(parameter, UsesParameter(m));
    enable(minimum, UsesMinimum(m));
    enable(maximum, UsesMaximum(m));
    // Notifying only after a flag really changed keeps repeated calls with the same mode from
    // raising further events.
    if (changed)
        pluginEvent.ExecuteOnceNoCheck(&MEventProcessor::Global, MOnNotifyParams());
}

void MMathPlugin::SetupBasicPlugin()
{
    DestroyVoices();
    blockVoice.Setup(*this);
    // Room for a whole oversampled block, for example 512 * 4 = 2048 samples. The lower bounds of
    // 1 keep capacity positive, which the slice loop in ProcessMath needs in order to advance.
    capacity = std::max(1, static_cast<int>(maxBlockSize)) * std::max(1, static_cast<int>(oversamplingFactor));
    scratch.SetCountZeroIfChanged(capacity);
}

int MMathPlugin::AllocateVoice(MVoiceData* memory)
{
    // With null the call only reports the size needed. Otherwise the voice is constructed in the
    // caller's memory, which must be at least that large and suitably aligned. Its arrays get
    // their channel counts later, in CreateVoice.
    if (memory != nullptr)
        new (static_cast<void*>(memory)) MVoice();
    return static_cast<int>(sizeof(MVoice));
}

bool MMathPlugin::CreateVoice(MVoiceInfo const&, MVoiceData* data)
{
    if (auto* voice = dynamic_cast<MVoice*>(data))
        voice->Setup(*this);
    return true;
}

int MMathPlugin::ProcessVoice(MVoiceInfo const&, MVoiceData* data, float** in, float** out, int count, char)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    // Data that is not an MVoice falls back to the block-wide state instead of failing.
    ProcessMath(voice != nullptr ? *voice : blockVoice, in, out, count);
    return 0;
}

void MMathPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    ProcessMath(blockVoice, in, out, count);
}

// ---------------------------------------------------------------------------
// the functions

void MMathPlugin::ProcessChannel(int function, MVoice& voice, int c, float const* x, float const* y, float* out, int n)
{
    using F = MMathFunction;
    // Holds at most capacity samples, so n must not exceed that. Its contents are overwritten
    // freely and mean nothing between calls.
    float* const work = scratch.GetData();
    auto const vn = static_cast<vDSP_Length>(n);
    // Read once per call, so the constant holds for the whole slice.
    float const p = static_cast<float>(parameter.GetProcessingValue());
    switch (function)
    {
    case F::SetConstant:
        vDSP_vfill(&p, out, 1, vn);
        break;
    case F::AddConstant:
        vDSP_vsadd(x, 1, &p, out, 1, vn);
        break;
    case F::SubtractConstant:
    {
        float const negative = -p;
        vDSP_vsadd(x, 1, &negative, out, 1, vn);
        break;
    }
    case F::MultiplyConstant:
        vDSP_vsmul(x, 1, &p, out, 1, vn);
        break;
    case F::DivideConstant:
    {
        // One division up front replaces n of them: 4 gives a factor of 0.25. A parameter of 0 is
        // bounded to 1e-10 and gives 1e10, large but finite.
        auto const r = static_cast<float>(1.0 / BoundDivisor(parameter.GetProcessingValue(), 1e-10));
        vDSP_vsmul(x, 1, &r, out, 1, vn);
        break;
    }
    case F::ModuloConstant:
        MArray_ModConst_FloatPtr(out, x, n, BoundDivisor(p, SmallestDivisor));
        break;
    case F::Maximize:
        Copy(x, out, n);
        // With a minimum of -1, a sample of -3 becomes -1 and 0.4 stays.
        ippsThreshold_LT_32f_I(out, n, static_cast<float>(minimum.GetProcessingValue()));
        break;
    case F::Minimize:
        Copy(x, out, n);
        ippsThreshold_GT_32f_I(out, n, static_cast<float>(maximum.GetProcessingValue()));
        break;
    case F::Limit:
        Copy(x, out, n);
        MArray_Limit_FloatPtr(out, out, n, static_cast<float>(minimum.GetProcessingValue()),
                              static_cast<float>(maximum.GetProcessingValue()));
        break;
    case F::InvertPolarity:
        Copy(x, out, n);
        MArray_NegI_FloatPtr(out, n);
        break;
    case F::Invert:
        // A zero sample gives infinity here, which only the output limit brings back into range.
        vvrecf(out, x, &n);
        break;
    case F::Derivative:
        // The kernel returns the value to carry over, which joins this slice to the next one
        // without a false step at the boundary.
        voice.previousSamples[c] = MArray_Derivative_FloatPtr(out, x, n, voice.previousSamples[c]);
        break;
    case F::Derivative2:
        MArray_Derivative2_FloatPtr(out, x, n, voice.previousSamples[c], voice.previousDifferences[c]);
        break;
    case F::ToDecibels:
        // Bounded in scratch: the input may be another module's too.
        ippsCopy_32f(x, work, n);
        // Zero and negative samples are raised to the floor, so they read -300 dB rather than
        // minus infinity or NaN.
        ippsThreshold_LT_32f_I(work, n, SmallestLogArgument);
        vvlogf(out, work, &n);
        vDSP_vsmul(out, 1, &ToDecibelFactor, out, 1, vn);
        break;
    case F::FromDecibels:
        // -6 dB becomes -0.6908, and its exponential is 0.501.
        vDSP_vsmul(x, 1, &FromDecibelFactor, out, 1, vn);
        vvexpf(out, out, &n);
        break;
    case F::Abs:
        vDSP_vabs(x, 1, out, 1, vn);
        break;
    case F::Sqr:
        vDSP_vsq(x, 1, out, 1, vn);
        break;
    case F::Sqrt:
        ippsCopy_32f(x, work, n);
        // Negative samples count as 0, so their root is 0 rather than NaN.
        ippsThreshold_LT_32f_I(work, n, 0.0f);
        vvsqrtf(out, work, &n);
        break;
    case F::PowerConstant:
        vDSP_vfill(&p, work, 1, vn);
        // vvpowf takes the exponents before the bases: a sample of 0.5 with a parameter of 2 gives
        // 0.25. A negative sample with a fractional exponent gives NaN, which ProcessMath turns
        // into 0.
        vvpowf(out, work, x, &n);
        break;
    case F::Sin:
        vvsinf(out, x, &n);
        break;
    case F::Cos:
        vvcosf(out, x, &n);
        break;
    case F::Tan:
        vvtanf(out, x, &n);
        break;
    case F::ATan:
        vvatanf(out, x, &n);
        break;
    case F::Tanh:
        vvtanhf(out, x, &n);
        break;
    case F::Exp:
        vvexpf(out, x, &n);
        break;
    case F::Ln:
        // The offset keeps the logarithm of a zero sample finite, at about -34.5.
        vDSP_vsadd(x, 1, &SmallestLogArgument, out, 1, vn);
        vvlogf(out, out, &n);
        break;
    case F::Add:
        vDSP_vadd(x, 1, y, 1, out, 1, vn);
        break;
    case F::Subtract:
        // When the output buffer is also the side input, copying x into it first would destroy y.
        // Negating it in place and then adding x avoids that: for x = 0.7 and y = 0.2 it holds
        // -0.2, then 0.5.
        if (out == y)
        {
            // out = x - out
            MArray_SubtractFrom_FloatPtr(out, out, n, 0.0f);
            vDSP_vadd(x, 1, out, 1, out, 1, vn);
        }
        else
        {
            Copy(x, out, n);
            // The in-place form subtracts its first argument from its second, giving x - y.
            ippsSub_32f_I(y, out, n);
        }
        break;
    case F::Multiply:
        vDSP_vmul(x, 1, y, 1, out, 1, vn);
        break;
    case F::Divide:
    case F::Modulo:
        // The bounded divisors go to scratch, which leaves the side-chain buffer unchanged.
        for (int i = 0; i < n; ++i)
            work[i] = BoundDivisor(y[i], SmallestDivisor);
        // vDSP_vdiv expects the divisor first, so this computes x / work.
        if (function == F::Divide)
            vDSP_vdiv(work, 1, x, 1, out, 1, vn);
        else
            MArray_Mod_FloatPtr(out, x, work, n);
        break;
    case F::Power:
        // The main input is the base and the side chain the exponent.
        vvpowf(out, y, x, &n);
        break;
    case F::MaximizeBySideChain:
        // Signed values are compared, not magnitudes: -0.8 against 0.3 gives 0.3.
        vDSP_vmax(x, 1, y, 1, out, 1, vn);
        break;
    case F::MinimizeBySideChain:
        vDSP_vmin(x, 1, y, 1, out, 1, vn);
        break;
    case F::ZeroCrossingDetect:
    {
        // Marks upward crossings with a one-sample pulse. Writing h for a positive Hysteresis, the
        // samples -2h, 0, 2h, 3h give 0, 0, 1, 0: the first arms, the third fires and disarms.
        // Small wobbles around zero cannot fire again until the signal has been below -h.
        std::uint8_t armed = voice.armed[c];
        for (int i = 0; i < n; ++i)
        {
            // Read before the write: out may be the input.
            float const s = x[i];
            float pulse = 0.0f;
            if (s > Hysteresis && armed != 0)
            {
                pulse = 1.0f;
                armed = 0;
            }
            if (s < -Hysteresis)
                armed = 1;
            out[i] = pulse;
        }
        // Stored back so that a dip in one slice still arms a rise in the next.
        voice.armed[c] = armed;
        break;
    }
    case F::ZeroCrossingSwitch:
    default:
    {
        std::uint8_t armed = voice.armed[c];
        // Each upward crossing flips the output between 1 and -1 instead of pulsing. From the
        // initial 1, the samples -2h, 2h, -2h, 2h give 1, -1, -1, 1, so a full output period spans
        // two input periods.
        float state = voice.switches[c];
        for (int i = 0; i < n; ++i)
        {
            float const s = x[i];
            if (s > Hysteresis && armed != 0)
            {
                state = -state;
                armed = 0;
            }
            if (s < -Hysteresis)
                armed = 1;
            out[i] = state;
        }
        voice.armed[c] = armed;
        voice.switches[c] = state;
        break;
    }
    }
}

void MMathPlugin::ProcessMath(MVoice& voice, float** in, float** out, int count)
{
    // A capacity of 0, as before setup, would leave the slice loop stuck at its starting position.
    if (count <= 0 || capacity < 1 || in == nullptr)
        return;
    int const function = std::clamp(mode.GetIndex(), 0, MMathFunction::Count - 1);
    // The smallest count wins, so a voice set up for fewer channels is not indexed past its
    // arrays. Channels beyond it are not written.
    int const channels = std::min({static_cast<int>(dspChannels), voice.armed.GetCount(), voice.switches.GetCount(),
                                   voice.previousSamples.GetCount(), voice.previousDifferences.GetCount()});
    // Without a side chain the functions of two inputs see the main input
    // twice.
    bool const side = inputBusCount >= 2 && in[channelSlots] != nullptr;
    float const l = static_cast<float>(limit.GetProcessingValue());
    // A limit at or above LimitOff disables clipping. The three threshold functions are exempt
    // because they follow their own bounds: a Minimum of 5 would otherwise be cut back to l. Set
    // constant is not exempt, so 3 with an active limit of 0.5 yields 0.5.
    bool const limited = static_cast<double>(l) < LimitOff && function != MMathFunction::Maximize &&
                         function != MMathFunction::Minimize && function != MMathFunction::Limit;
    for (int c = 0; c < channels; ++c)
    {
        float const* const x = in[c];
        // Side channels start at channelSlots, which need not equal the number of channels
        // processed. When x stands in for y, Subtract yields 0 for finite input and Multiply
        // yields the square.
        float const* const y = side ? in[channelSlots + c] : x;
        for (int done = 0; done < count; done += capacity)
        {
            // 5000 samples with a capacity of 2048 run as 2048, 2048 and 904.
            int const n = std::min(capacity, count - done);
            float* const o = out[c] + done;
            ProcessChannel(function, voice, c, x + done, y + done, o, n);
            // A result that is not a number becomes 0: it would otherwise
            // pass every limit and stay in a feedback channel.
            FlushNotANumber(o, n);
            // Infinities are caught here: with l = 0.5, positive infinity becomes 0.5 and negative
            // infinity -0.5.
            if (limited)
                MArray_Limit_FloatPtr(o, o, n, -l, l);
        }
    }
}
