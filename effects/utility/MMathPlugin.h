#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "core/MVoiceData.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "values/MValueDouble2.h"
#include "values/MValueMinOff.h"
#include "values/MValueNumber.h"
#include "values/MValueScalePower.h"

// The per-sample functions of the math module, in the order of its "Mode"
// names. x is the main input, y the side chain's sample of the same
// channel, P "Parameter", lo "Minimum", hi "Maximum"; single precision.
struct MMathFunction
{
    enum Enum : int
    {
        SetConstant = 0,  // P
        AddConstant,      // x + P
        SubtractConstant, // x + (-P)
        MultiplyConstant, // x P
        DivideConstant,   // x (1 / P), |P| held at 1e-10 or above with its sign
        ModuloConstant,   // fmodf(x, P), |P| held likewise
        Maximize,         // max(x, lo)
        Minimize,         // min(x, hi)
        Limit,            // max(min(x, hi), lo)
        InvertPolarity,   // -x
        Invert,           // 1 / x
        Derivative,       // x[i] - x[i - 1]
        Derivative2,      // the second difference
        ToDecibels,       // 20 log10(max(x, 1e-15))
        FromDecibels,     // 10^(x / 20)
        Abs,
        Sqr,
        Sqrt,          // sqrt(max(x, 0))
        PowerConstant, // x^P
        Sin,
        Cos,
        Tan,
        ATan,
        Tanh,
        Exp,
        Ln,       // ln(x + 1e-15)
        Add,      // x + y
        Subtract, // x - y
        Multiply, // x y
        Divide,   // x / y, |y| held at 1e-10 or above with its sign
        Modulo,   // fmodf(x, y), |y| held likewise
        Power,    // x^y
        MaximizeBySideChain,
        MinimizeBySideChain,
        ZeroCrossingDetect, // 1 at every rising zero crossing
        ZeroCrossingSwitch  // +-1, turning at every rising zero crossing
    };
    static constexpr int Count = 36;
    static char const* const Names[Count];
};

// The grid's math module: one function of the table above applied sample
// by sample to the main input (channel c) and, for the two-input functions,
// the side chain (channel channelSlots + c), then the output limit: every
// function but Maximize, Minimize and Limit is held within +-"Output limit"
// unless that is at its top ("Off", 10). A result that is not a number
// (Ln or a power of a negative value, Tan of an infinity) becomes 0, so that
// it never reaches a feedback channel. The inputs are only read. The
// stateful functions (the derivatives, the zero-crossing functions with
// their 1e-8 hysteresis) keep their state per channel in a voice, the block
// path's own or one per host voice, reset at set-up and voice creation.
// Settings are the parameters only, stored as "#" + identifier; none asks
// for AnyChangeNotify.
//
// Threads. Construction, InitializePluginFeatures, set-up, voice creation
// and PrepareGUI on the main thread; the block and voice paths allocate
// nothing and take no lock (their scratch is sized at set-up for the largest
// block; a longer block is worked in pieces).
class MMathPlugin : public MAudioPlugin
{
public:
    using Number = MParameterDoubleT<MValueDouble2, double>;
    using OutputLimit = MParameterDoubleT<MValueMaxOffT<MValueScaleSqrT<MValueNumber<double, double, 0, 0>>>, double>;

    // Thresholds of the zero-crossing functions.
    static constexpr float Hysteresis = 1e-8f;
    // At or above this the output limit is off.
    static constexpr double LimitOff = 9.9999999999;

    // The per-channel state of the stateful functions. Room for two
    // channels in place.
    class MVoice : public MVoiceData
    {
    public:
        MVoice();
        ~MVoice() override;

        // One entry per channel of the plug-in, all reset: not armed, switch
        // 1, previous sample and difference 0. Not the audio thread.
        void Setup(MMathPlugin& plugin);

        MStaticList<std::uint8_t, 2> armed;
        MStaticList<float, 2> switches;
        MStaticList<float, 2> previousSamples;
        MStaticList<float, 2> previousDifferences;
    };

    explicit MMathPlugin(MPluginCreateParams& params);
    ~MMathPlugin() override;

    // Marks Parameter, Minimum and Maximum enabled when the function reads
    // them; a change queues the plug-in's GUI event once.
    void PrepareGUI() override;
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetLatency() override;
    int GetTailSamples() override;
    void InitializePluginFeatures() override;
    // Voices gone, the block path's voice and the scratch set up.
    void SetupBasicPlugin() override;
    int AllocateVoice(MVoiceData* memory) override;
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // Function m of the current mode into out for every channel, then the
    // output limit. Audio thread.
    void ProcessMath(MVoice& voice, float** in, float** out, int count);

    // Whether the function reads Parameter, Minimum, Maximum.
    static bool UsesParameter(int function);
    static bool UsesMinimum(int function);
    static bool UsesMaximum(int function);

    MParameterStringList mode;
    Number parameter;
    Number minimum;
    Number maximum;
    OutputLimit limit;
    MVoice blockVoice;

private:
    // One channel, count samples within the scratch.
    void ProcessChannel(int function, MVoice& voice, int c, float const* x, float const* y, float* out, int count);

    MStaticList<float, 0> scratch;
    int capacity = 0;
};

// The Basic variant, the form the module grid makes.
class MMathPluginBasic final : public MMathPlugin
{
public:
    using ModuleType = MMathPlugin;
    using MMathPlugin::MMathPlugin;
    ~MMathPluginBasic() override;
};

// The registry's factory of "Math": a new Basic variant, owned by the
// caller.
MAudioPlugin& MMathPluginBasicInterface(MPluginCreateParams& params);
