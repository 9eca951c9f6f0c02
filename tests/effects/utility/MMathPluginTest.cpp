#include "utility/MMathPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RatioTestSupport.h"
#include "core/MVoiceInfo.h"
#include "events/MEvent.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMathPluginTestFile
{

using namespace RatioTest;

namespace
{

#include "MMathFixtures.inc"

constexpr double Pi = 3.141592653589793;

// A math module as the grid makes it, stereo at 48 kHz, set up.
struct Math
{
    explicit Math(int channels = 2) : module(MMathPluginBasicInterface(GridParams()), channels), p(module.plugin)
    {
        p.SetupBasicPlugin();
    }
    void Function(int f) { p.mode.SetIndex(f); }
    // One block of the main input x (every channel) and the side chain y.
    std::vector<float> Run(std::vector<float> const& x, std::vector<float> const& y = {})
    {
        int const n = static_cast<int>(x.size());
        Buses in(p.channelSlots, n);
        Buses out(p.channelSlots, n);
        for (int c = 0; c < p.dspChannels; ++c)
            for (int i = 0; i < n; ++i)
            {
                in.At(0, c)[i] = x[i];
                in.At(1, c)[i] = y.empty() ? 0.0f : y[i];
            }
        p.ProcessBasicPlugin(in.Get(), out.Get(), n);
        for (int c = 0; c < p.dspChannels; ++c)
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(in.At(0, c)[i], x[i]) << "the input is only read";
        return out.At(0, p.dspChannels - 1);
    }

    Module<MMathPlugin> module;
    MMathPlugin& p;
};

std::vector<float> Sine(int n, double period, double phase = 0.0)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::sin(2.0 * Pi * i / period + phase));
    return v;
}

} // namespace

TEST(MathModule, IdentityTwoInputBusesAndNoLatency)
{
    Math m;
    EXPECT_NE(dynamic_cast<MMathPluginBasic*>(&m.p), nullptr);
    EXPECT_TRUE(m.p.basic);
    EXPECT_EQ(Text(m.p.GetPluginID()), "MMath");
    EXPECT_EQ(Text(m.p.GetPluginCategory()), "Tools");
    EXPECT_EQ(m.p.inputBusCount, 2);
    EXPECT_EQ(m.p.inputBusesInUse, 2);
    EXPECT_EQ(m.p.GetLatency(), 0);
    EXPECT_EQ(m.p.GetTailSamples(), 0);
}

TEST(MathModule, FiveParametersInOrderWithTheirRangesDefaultsAndHelp)
{
    Math m;
    MMathPlugin& p = m.p;
    ASSERT_EQ(p.GetParameterListCount(), 5);
    EXPECT_EQ(&p.GetParameterListItem(0), &p.mode);
    EXPECT_EQ(Text(p.mode.GetStorageIdentifier(1, 0)), "#Mode");
    EXPECT_EQ(p.mode.GetParameterValueCount(), 36);
    EXPECT_EQ(Text(p.mode.GetHelpText()), "<name>Mode</name> defines the function that this unit performs.");
    struct Row
    {
        MParameterDoubleBase* parameter;
        char const* name;
        char const* storedAs;
        double minimum, maximum, defaultValue;
        char const* help;
    } const rows[] = {
        {&p.parameter, "Parameter", "#P", -1000.0, 1000.0, 0.0,
         "<name>Parameter</name> defines a parameter required for some functions, such as <value>add "
         "constant</value>."},
        {&p.limit, "Output limit", "#Limit", 0.0, 10.0, 1.0,
         "<name>Output limit</name> limits the output by the specified value and serves as a precaution for "
         "functions such as division, which may result in infinity or very high numbers. Set maximum value to disable "
         "this protection."},
        {&p.minimum, "Minimum", "#Min", -1000.0, 1000.0, -1.0,
         "<name>Minimum</name> defines the minimum value for limiting functions such as <value>maximize</value> or "
         "<value>limit</value>."},
        {&p.maximum, "Maximum", "#Max", -1000.0, 1000.0, 1.0,
         "<name>Maximum</name> defines the maximum value for limiting functions such as <value>minimize</value> or "
         "<value>limit</value>."},
    };
    for (int i = 0; i < 4; ++i)
    {
        Row const& row = rows[i];
        SCOPED_TRACE(row.name);
        ASSERT_EQ(&p.GetParameterListItem(i + 1), row.parameter);
        EXPECT_EQ(Text(row.parameter->GetName()), row.name);
        EXPECT_EQ(Text(row.parameter->GetStorageIdentifier(1, 0)), row.storedAs);
        auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*row.parameter->GetValue());
        EXPECT_EQ(value.GetMinimum(), row.minimum);
        EXPECT_EQ(value.GetMaximum(), row.maximum);
        EXPECT_EQ(value.GetDefault(), row.defaultValue);
        EXPECT_EQ(Text(row.parameter->GetHelpText()), row.help);
        EXPECT_FALSE(row.parameter->HasFlag(MParameter::FlagMarksUpdate));
    }
    EXPECT_FALSE(p.mode.HasFlag(MParameter::FlagMarksUpdate));
    EXPECT_EQ(p.parameter.layoutCode, 2);
    EXPECT_NEAR(p.parameter.value.GetOrigin(), 0.5, 1e-12) << "the value bar starts at 0";
    SetValue(p.parameter, 0.25);
    EXPECT_EQ(Text(p.parameter.GetParameterValueText()), "0.250000");
    // The limit's control is square: its middle is 2.5; its top reads "Off".
    EXPECT_NEAR(p.limit.value.RatioToValue(0.5), 2.5, 1e-12);
    EXPECT_EQ(Text(p.limit.GetParameterValueTextFrom01(1.0)), "Off");
    SetValue(p.limit, 10.0);
    EXPECT_EQ(Text(p.limit.GetParameterValueText()), "Off");
    SetValue(p.limit, 9.99);
    EXPECT_NE(Text(p.limit.GetParameterValueText()), "Off");
}

// Every function on one block, with the output limit off, against the
// definitions' values in single precision (numpy); a result that is not a
// number is 0.
TEST(MathModule, EveryFunctionGivesItsDefinitionsValues)
{
    std::vector<float> const x(std::begin(MathMain), std::end(MathMain));
    std::vector<float> const y(std::begin(MathSide), std::end(MathSide));
    for (int f = 0; f < MMathFunction::Count; ++f)
    {
        SCOPED_TRACE(MMathFunction::Names[f]);
        Math m;
        SetValue(m.p.parameter, MathParameter);
        SetValue(m.p.minimum, MathMinimum);
        SetValue(m.p.maximum, MathMaximum);
        SetValue(m.p.limit, 10.0);
        m.Function(f);
        std::vector<float> const out = m.Run(x, y);
        for (int i = 0; i < MathBlock; ++i)
        {
            double const e = MathOutputs[f][i];
            if (std::isinf(e))
                EXPECT_EQ(out[i], static_cast<float>(e)) << i;
            else
                EXPECT_NEAR(out[i], e, 2e-6 * std::fabs(e) + 1e-30) << "sample " << i << " of " << x[i];
        }
    }
}

// The output limit bounds every function but Maximize, Minimize and Limit;
// at its top ("Off") nothing is bounded, and the defaults give silence.
TEST(MathModule, TheOutputLimitBoundsAllButTheLimitingFunctions)
{
    std::vector<float> const big{5.0f, -7.0f, 0.5f, 3.0f};
    struct Case
    {
        char const* what;
        int function;
        double limit;
        std::vector<float> expected;
    } const cases[] = {
        {"defaults: set constant 0", MMathFunction::SetConstant, 1.0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"invert polarity within 1", MMathFunction::InvertPolarity, 1.0, {-1.0f, 1.0f, -0.5f, -1.0f}},
        {"9.99 limits", MMathFunction::InvertPolarity, 9.99, {-5.0f, 7.0f, -0.5f, -3.0f}},
        {"exp within 9.99", MMathFunction::Exp, 9.99, {9.99f, std::exp(-7.0f), std::exp(0.5f), 9.99f}},
        {"exp with the limit off",
         MMathFunction::Exp,
         10.0,
         {std::exp(5.0f), std::exp(-7.0f), std::exp(0.5f), std::exp(3.0f)}},
        {"maximize is never limited", MMathFunction::Maximize, 1.0, {5.0f, -1.0f, 0.5f, 3.0f}},
        {"minimize is never limited", MMathFunction::Minimize, 1.0, {1.0f, -7.0f, 0.5f, 1.0f}},
        {"limit is never limited", MMathFunction::Limit, 1.0, {1.0f, -1.0f, 0.5f, 1.0f}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Math m;
        m.Function(c.function);
        SetValue(m.p.limit, c.limit);
        std::vector<float> const out = m.Run(big);
        for (std::size_t i = 0; i < big.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
    }
}

// A divisor keeps its sign: dividing by -2 halves and inverts. Only a
// magnitude below 1e-10 is raised, to 1e-10 with its sign (0 to +1e-10).
TEST(MathModule, DivisorsKeepTheirSignAndOnlyTheirMagnitudeIsBounded)
{
    Math m;
    SetValue(m.p.limit, 10.0);
    m.Function(MMathFunction::DivideConstant);
    SetValue(m.p.parameter, -2.0);
    EXPECT_EQ(m.Run({3.0f, -1.0f}), (std::vector<float>{-1.5f, 0.5f}));
    m.Function(MMathFunction::ModuloConstant);
    SetValue(m.p.parameter, -2.0);
    EXPECT_EQ(m.Run({3.0f, -5.0f}), (std::vector<float>{1.0f, -1.0f}));
    // A divisor of 0 gives 1e10 times the input, bounded by the limit.
    m.Function(MMathFunction::DivideConstant);
    SetValue(m.p.parameter, 0.0);
    SetValue(m.p.limit, 1.0);
    std::vector<float> const bounded = m.Run({0.5f, -2e-11f});
    EXPECT_EQ(bounded[0], 1.0f);
    EXPECT_FLOAT_EQ(bounded[1], -0.2f);
    m.Function(MMathFunction::Divide);
    SetValue(m.p.limit, 10.0);
    EXPECT_EQ(m.Run({3.0f, 3.0f, 1e-10f}, {-2.0f, 0.5f, -1e-20f}), (std::vector<float>{-1.5f, 6.0f, -1.0f}));
}

// "Convert to dB" of 0 is about -300 dB and "Sqrt" of a negative input 0;
// the inputs stay as they were (Math::Run checks them), and so does a
// side chain that Divide bounds.
TEST(MathModule, BoundedFunctionsLeaveTheirInputsAlone)
{
    Math m;
    SetValue(m.p.limit, 10.0);
    m.Function(MMathFunction::ToDecibels);
    SetValue(m.p.limit, 9.99);
    std::vector<float> const db = m.Run({0.0f, 1.0f, 0.1f});
    EXPECT_FLOAT_EQ(db[0], -9.99f) << "limited";
    SetValue(m.p.limit, 10.0);
    std::vector<float> const open = m.Run({0.0f, 1.0f, 0.1f});
    EXPECT_NEAR(open[0], -300.0, 1e-3);
    EXPECT_NEAR(open[1], 0.0, 1e-6);
    EXPECT_NEAR(open[2], -20.0, 1e-5);
    m.Function(MMathFunction::Sqrt);
    EXPECT_EQ(m.Run({-4.0f, 4.0f}), (std::vector<float>{0.0f, 2.0f}));
}

// Results that are not numbers become 0, with the limit on or off: they
// would otherwise pass both and stay in a feedback channel.
TEST(MathModule, NotANumberBecomesZero)
{
    struct Case
    {
        int function;
        float x, y;
    } const cases[] = {{MMathFunction::Ln, -1.0f, 0.0f},
                       {MMathFunction::PowerConstant, -2.0f, 0.0f},
                       {MMathFunction::Power, -2.0f, 0.5f},
                       {MMathFunction::Tan, INFINITY, 0.0f},
                       {MMathFunction::Modulo, INFINITY, 1.0f}};
    for (Case const& c : cases)
        for (double limit : {1.0, 10.0})
        {
            SCOPED_TRACE(MMathFunction::Names[c.function]);
            Math m;
            m.Function(c.function);
            SetValue(m.p.parameter, 0.5);
            SetValue(m.p.limit, limit);
            EXPECT_EQ(m.Run({c.x}, {c.y}), std::vector<float>{0.0f}) << "limit " << limit;
        }
}

// The derivatives start from a previous sample of 0 after a set-up and go
// on across blocks; a voice keeps its own state.
TEST(MathModule, DerivativesCarryTheirStateAcrossBlocksAndVoices)
{
    Math m;
    SetValue(m.p.limit, 10.0);
    m.Function(MMathFunction::Derivative);
    EXPECT_EQ(m.Run({2.0f, 3.0f}), (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(m.Run({1.0f}), (std::vector<float>{-2.0f}));
    // The second difference shares the previous sample.
    m.Function(MMathFunction::Derivative2);
    EXPECT_EQ(m.Run({4.0f, 4.0f}), (std::vector<float>{3.0f, -3.0f}));
    m.p.SetupBasicPlugin();
    m.Function(MMathFunction::Derivative);
    EXPECT_EQ(m.Run({5.0f}), std::vector<float>{5.0f});

    std::vector<std::max_align_t> memory(static_cast<std::size_t>(m.p.AllocateVoice(nullptr)));
    auto* data = reinterpret_cast<MVoiceData*>(memory.data());
    m.p.AllocateVoice(data);
    MVoiceInfo info;
    ASSERT_TRUE(m.p.CreateVoice(info, data));
    Buses in(2, 1);
    Buses out(2, 1);
    in.Fill(0, 0, 7.0f);
    in.Fill(0, 1, 7.0f);
    EXPECT_EQ(m.p.ProcessVoice(info, data, in.Get(), out.Get(), 1, 1), 0);
    EXPECT_EQ(out.At(0, 0)[0], 7.0f) << "the voice starts from 0, not from the block path's 5";
    data->~MVoiceData();
}

// "Zero-crossing detect" gives one 1 per period of a sine, at the first
// sample above 1e-8 after the signal was below -1e-8; "Zero-crossing
// switch" turns there, a square wave of half the frequency starting at 1.
TEST(MathModule, ZeroCrossingsFollowTheHysteresis)
{
    int const period = 40;
    int const n = 4 * period;
    // Starts positive: nothing until it has been below -1e-8.
    std::vector<float> const x = Sine(n, period, 0.3);
    Math m;
    m.Function(MMathFunction::ZeroCrossingDetect);
    std::vector<float> pulses;
    for (int start = 0; start < n; start += 30)
    {
        std::vector<float> part(x.begin() + start, x.begin() + std::min(n, start + 30));
        std::vector<float> const out = m.Run(part);
        pulses.insert(pulses.end(), out.begin(), out.end());
    }
    std::vector<int> at;
    for (int i = 0; i < n; ++i)
        if (pulses[i] != 0.0f)
        {
            EXPECT_EQ(pulses[i], 1.0f);
            at.push_back(i);
        }
    // Rising crossings at i = 40k - 40 * 0.3 / (2 pi) (1.91 samples before
    // each period's start): the first sample above is 40k - 1.
    EXPECT_EQ(at, (std::vector<int>{39, 79, 119, 159}));

    Math s;
    s.Function(MMathFunction::ZeroCrossingSwitch);
    std::vector<float> const square = s.Run(x);
    for (int i = 0; i < n; ++i)
    {
        float const expected = i < 39 || (i >= 79 && i < 119) || i >= 159 ? 1.0f : -1.0f;
        ASSERT_EQ(square[i], expected) << i;
    }
}

// PrepareGUI marks the parameters the function reads and queues the
// plug-in's GUI event once when a mark changed.
TEST(MathModule, PrepareGuiMarksTheParametersTheFunctionReads)
{
    Math m;
    MMathPlugin& p = m.p;
    struct Counter : MEventTarget
    {
        void OnEvent(MOnNotifyParams&) { ++count; }
        int count = 0;
    } counter;
    p.pluginEvent.Add(&counter, &Counter::OnEvent);
    MEventProcessor::Global.ExecuteEvents();
    counter.count = 0;
    for (int f = 0; f < MMathFunction::Count; ++f)
    {
        SCOPED_TRACE(MMathFunction::Names[f]);
        p.mode.SetIndex(f);
        bool const before[3] = {p.parameter.HasFlag(MParameter::FlagEnabled),
                                p.minimum.HasFlag(MParameter::FlagEnabled), p.maximum.HasFlag(MParameter::FlagEnabled)};
        p.PrepareGUI();
        p.PrepareGUI();
        bool const uses[3] = {f < 6 || f == 18, f == 6 || f == 8, f == 7 || f == 8};
        EXPECT_EQ(p.parameter.HasFlag(MParameter::FlagEnabled), uses[0]);
        EXPECT_EQ(p.minimum.HasFlag(MParameter::FlagEnabled), uses[1]);
        EXPECT_EQ(p.maximum.HasFlag(MParameter::FlagEnabled), uses[2]);
        bool const changed = before[0] != uses[0] || before[1] != uses[1] || before[2] != uses[2];
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(counter.count, changed ? 1 : 0);
        counter.count = 0;
    }
}

// The settings are the parameters, "#" + identifier, the mode by its name.
TEST(MathModule, StoresItsParametersUnderTheirIdentifiers)
{
    Math m;
    m.Function(MMathFunction::ZeroCrossingSwitch);
    SetValue(m.p.parameter, -2.5);
    SetValue(m.p.limit, 10.0);
    std::string const state = State(m.p);
    EXPECT_NE(state.find("#Mode=\"Zero-crossing switch\""), std::string::npos) << state;
    EXPECT_NE(state.find("#P=\"-2.5\""), std::string::npos) << state;
    EXPECT_NE(state.find("#Limit=\"10\""), std::string::npos) << state;
    EXPECT_EQ(state.find("#Min"), std::string::npos) << "defaults are not written";
    Math loaded;
    Load(loaded.p, "#=\"1\" #Mode=\"Power by constant\" #Min=\"-3\" #Max=\"4\"");
    EXPECT_EQ(loaded.p.mode.GetIndex(), MMathFunction::PowerConstant);
    EXPECT_EQ(loaded.p.minimum.GetEditedValue(), -3.0);
    EXPECT_EQ(loaded.p.maximum.GetEditedValue(), 4.0);
}

// A block longer than the set-up's largest is worked in pieces, the state
// going on from piece to piece.
TEST(MathModule, ABlockLongerThanTheLargestIsWorkedInPieces)
{
    Math m;
    SetValue(m.p.limit, 10.0);
    m.Function(MMathFunction::Derivative2);
    int const n = 3 * m.p.maxBlockSize + 7;
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(i % 5) * 0.5f;
    std::vector<float> const out = m.Run(x);
    float p = 0.0f;
    float d = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float const e = x[i] - p;
        ASSERT_EQ(out[i], e - d) << i;
        p = x[i];
        d = e;
    }
}

} // namespace MMathPluginTestFile
