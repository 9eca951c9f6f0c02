// What a host shows of the 26 published parameters of the shipped module,
// each in every format: the default it resets to, the value a fresh instance
// reports right after it is made (before any block) and after one block,
// the texts and the unit, and texts that read back as themselves. The table
// holds what the default patch declares and what the value texts of its
// multiparameters are: "Percents" with three significant digits, the
// bipolar percents 0 in the middle, "On" and "Off" of the switches, the bank
// name of "Mode".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "AAX_Recording.h"
#include "MProductVST3Session.h"
#include "MVst2TestHost.h"
#include "aax/MAAXEntry.h"
#include "aax/MAudioPluginAAXAdapter.h"
#include "au/MAudioPluginAUAdapter.h"
#include "hosts/HostTestSupport.h"
#include "hosts/au/MAUTestHost.h"
#include "DriftBuildPaths.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductHostParametersTestFile
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct Published
{
    char const* title;
    // The VST 3 step count: 1 for the switches and triggers, 2 for the
    // three banks of "Mode", else 0.
    int steps;
    double value;
    char const* text;
};

// In host order (the multiparameters' order in the patch).
Published const Table[] = {
    {"Wet (Globals)", 0, 0.5, "50.0%"},         {"Link D/W (Globals)", 1, 1.0, "On"},
    {"Dry (Globals)", 0, 0.5, "50.0%"},         {"In (Globals)", 0, 0.5, "50.0%"},
    {"Link I/O (Globals)", 1, 0.0, "Off"},      {"Out (Globals)", 0, 0.5, "50.0%"},
    {"One (Globals)", 1, 0.0, "0.00%"},         {"Three (Globals)", 1, 0.0, "0.00%"},
    {"Five (Globals)", 1, 0.0, "0.00%"},        {"Mode (Options)", 2, 0.5, "Modern"},
    {"X (Character)", 0, 0.5, "50.0%"},         {"Y (Character)", 0, 0.5, "50.0%"},
    {"Time (Controls)", 0, 0.5, "50.0%"},       {"Size (Controls)", 0, 0.5, "50.0%"},
    {"Damp (Controls)", 0, 0.5, "50.0%"},       {"Early/Late (Controls)", 0, 0.5, "50.0%"},
    {"Par/Ser (Controls)", 0, 0.5, "50.0%"},    {"Predelay (Controls)", 0, 0.5, "50.0%"},
    {"Modulation (Controls)", 0, 0.5, "50.0%"}, {"Filter (Controls)", 0, 0.5, "0.00%"},
    {"Tilt (Controls)", 0, 0.5, "0.00%"},       {"Resonate (Special)", 0, 0.0, "0.00%"},
    {"Inertia (Special)", 0, 0.0, "0.00%"},     {"Focus (Mixers)", 0, 0.0, "0.00%"},
    {"Duck (Mixers)", 0, 0.0, "0.00%"},         {"Limiter", 1, 1.0, "On"},
};
constexpr int Count = static_cast<int>(sizeof Table / sizeof Table[0]);

// The host's value as the format carries it: a 32-bit float in VST 2 and
// the Audio Unit, and the VST 3 default.
float Narrow(double v)
{
    return static_cast<float>(v);
}

std::string Utf8(char16 const* units)
{
    return MVST3Utf8(units, 128);
}

class ProductHostParameters : public HostTest
{
protected:
    // A fresh instance's controller face, made and initialised as a host
    // inserts the plug-in, with nothing processed yet.
    struct Fresh
    {
        ~Fresh()
        {
            if (controller != nullptr)
                controller->release();
            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }
        MVST3TestModule module;
        HostApplication host;
        IComponent* component = nullptr;
        IEditController* controller = nullptr;
    };

    static bool Open(Fresh& fresh, std::string& error)
    {
        if (!fresh.module.Open(DRIFT_PRODUCT_BUNDLE, error))
            return false;
        PClassInfo info;
        IPluginFactory* factory = fresh.module.GetFactory();
        if (factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&fresh.component)) !=
                kResultOk ||
            fresh.component->initialize(&fresh.host) != kResultOk ||
            fresh.component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&fresh.controller)) !=
                kResultOk)
        {
            error = "no initialised component with its controller";
            return false;
        }
        return true;
    }

    // The VST 3 text of a normalized value.
    static std::string TextOf(IEditController& controller, ParamID id, double value)
    {
        String128 text = {};
        EXPECT_EQ(kResultOk, controller.getParamStringByValue(id, value, text));
        return Utf8(text);
    }
};

} // namespace

TEST_F(ProductHostParameters, VST3HostsSeeTheTrueDefaultsAtInsertAndAfterABlock)
{
    Fresh fresh;
    std::string error;
    ASSERT_TRUE(Open(fresh, error)) << error;
    IEditController& controller = *fresh.controller;
    ASSERT_EQ(Count + 1 + 130, controller.getParameterCount());
    for (int i = 0; i < Count; ++i)
    {
        Published const& p = Table[i];
        SCOPED_TRACE(p.title);
        ParameterInfo info = {};
        ASSERT_EQ(kResultOk, controller.getParameterInfo(i, info));
        EXPECT_EQ(static_cast<ParamID>(i), info.id);
        EXPECT_EQ(p.title, Utf8(info.title));
        EXPECT_EQ(p.steps, info.stepCount);
        EXPECT_EQ(p.value, info.defaultNormalizedValue);
        // Before any block: what the instance holds is its default.
        EXPECT_EQ(p.value, controller.getParamNormalized(info.id));
        EXPECT_EQ(p.text, TextOf(controller, info.id, info.defaultNormalizedValue));
        // The adapter gives VST 3 hosts no unit: the unit is in the text.
        EXPECT_EQ("", Utf8(info.units));
    }
    // One block of silence with no parameter change moves nothing.
    MProductVST3Session session;
    ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, false, error)) << error;
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(Table[i].value, session.GetParameter(static_cast<ParamID>(i))) << Table[i].title << " before";
    ASSERT_EQ(kResultOk, session.Process());
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(Table[i].value, session.GetParameter(static_cast<ParamID>(i))) << Table[i].title << " after";
}

// A host that makes no main-thread calls while it plays (Ardour's session
// tool) learns the values the plug-in changes itself from the blocks, as
// output parameter changes: a trigger the host pressed falls back to 0 and
// the randomiser's draws come with it, each once; a value the host set and
// the plug-in keeps is not echoed.
TEST_F(ProductHostParameters, VST3HostsLearnThePluginsOwnChangesFromTheBlocks)
{
    constexpr ParamID One = 6, X = 10, Y = 11, Time = 12;
    MProductVST3Session session;
    std::string error;
    ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, false, error)) << error;
    ASSERT_EQ(kResultOk, session.Process());
    EXPECT_TRUE(session.OutputChanges().empty()) << "a block with nothing set";
    session.SetParameter(Time, 0.25);
    ASSERT_EQ(kResultOk, session.Process());
    EXPECT_TRUE(session.OutputChanges().empty()) << "the host's own value";
    EXPECT_EQ(0.25, session.GetParameter(Time));

    session.SetParameter(One, 1.0);
    std::vector<std::pair<ParamID, double>> told;
    for (int block = 0; block < 8; ++block)
    {
        ASSERT_EQ(kResultOk, session.Process());
        for (auto const& change : session.OutputChanges())
            told.push_back(change);
    }
    auto count = [&](ParamID id)
    {
        int n = 0;
        for (auto const& [which, value] : told)
            n += which == id ? 1 : 0;
        return n;
    };
    auto last = [&](ParamID id)
    {
        double v = -1.0;
        for (auto const& [which, value] : told)
            if (which == id)
                v = value;
        return v;
    };
    EXPECT_EQ(1, count(One));
    EXPECT_EQ(0.0, last(One)) << "the trigger fell back";
    for (ParamID drawn : {X, Y})
    {
        SCOPED_TRACE(drawn);
        EXPECT_EQ(1, count(drawn));
        EXPECT_NE(0.5, last(drawn)) << "the randomiser drew it";
        EXPECT_EQ(session.GetParameter(drawn), last(drawn)) << "as the plug-in holds it";
    }
    EXPECT_EQ(0, count(Time));
}

// Every text the controller gives for a value reads back (through
// getParamValueByString) to a value with the same text, across the range
// and on every step of a stepped parameter.
TEST_F(ProductHostParameters, VST3TextsReadBackAsThemselves)
{
    Fresh fresh;
    std::string error;
    ASSERT_TRUE(Open(fresh, error)) << error;
    IEditController& controller = *fresh.controller;
    for (int i = 0; i < Count; ++i)
    {
        Published const& p = Table[i];
        std::vector<double> probes = {p.value};
        if (p.steps > 0)
            for (int s = 0; s <= p.steps; ++s)
                probes.push_back(static_cast<double>(s) / p.steps);
        else
            probes.insert(probes.end(), {0.0, 0.1, 0.25, 1.0 / 3.0, 0.5, 0.8, 1.0});
        for (double v : probes)
        {
            SCOPED_TRACE(std::string(p.title) + " at " + std::to_string(v));
            std::string const text = TextOf(controller, static_cast<ParamID>(i), v);
            EXPECT_FALSE(text.empty());
            String128 units = {};
            for (std::size_t c = 0; c < text.size() && c < 127; ++c)
                units[c] = static_cast<char16>(static_cast<unsigned char>(text[c]));
            ParamValue back = -1.0;
            ASSERT_EQ(kResultOk, controller.getParamValueByString(static_cast<ParamID>(i), units, back));
            EXPECT_GE(back, 0.0);
            EXPECT_LE(back, 1.0);
            EXPECT_EQ(text, TextOf(controller, static_cast<ParamID>(i), back));
            if (p.steps > 0)
            {
                EXPECT_EQ(v, back) << "a step's text reads back to the step";
            }
        }
    }
}

// VST 2 has no default: hosts take the first value they read, right after
// opening, as the parameter's starting point.
TEST_F(ProductHostParameters, VST2HostsReadTheDefaultsFirstAndAfterABlock)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
    Vst2::AEffect* effect = host.Create();
    ASSERT_NE(nullptr, effect);
    ASSERT_EQ(Count, effect->numParams);
    host.Dispatch(Vst2::Eff::Open);
    for (int i = 0; i < Count; ++i)
    {
        Published const& p = Table[i];
        SCOPED_TRACE(p.title);
        EXPECT_EQ(Narrow(p.value), host.GetParameter(i));
        EXPECT_EQ(p.title, host.DispatchText(Vst2::Eff::GetParamName, i, 25));
        EXPECT_EQ(p.text, host.DispatchText(Vst2::Eff::GetParamDisplay, i, 64));
        // The label is the parameter's unit, which the value text carries.
        EXPECT_EQ("", host.DispatchText(Vst2::Eff::GetParamLabel, i, 64));
    }
    host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
    host.Dispatch(Vst2::Eff::SetBlockSize, 0, 256);
    host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
    host.Dispatch(Vst2::Eff::StartProcess);
    std::vector<float> in(256, 0.0f), left(256, 0.0f), right(256, 0.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    host.ProcessReplacing(inputs, outputs, 256);
    for (int i = 0; i < Count; ++i)
    {
        EXPECT_EQ(Narrow(Table[i].value), host.GetParameter(i)) << Table[i].title;
        EXPECT_EQ(Table[i].text, host.DispatchText(Vst2::Eff::GetParamDisplay, i, 64)) << Table[i].title;
    }
    host.Dispatch(Vst2::Eff::StopProcess);
    host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
    host.Close();
}

TEST_F(ProductHostParameters, AudioUnitHostsSeeTheTrueDefaultsAndTheUnitName)
{
    MAUTestHost host(MAUTestHost::AudioComponent);
    ASSERT_EQ(noErr, host.Open());
    MAudioPluginAUAdapter* adapter = host.Adapter();
    ASSERT_NE(nullptr, adapter);
    for (int i = 0; i < Count; ++i)
    {
        Published const& p = Table[i];
        SCOPED_TRACE(p.title);
        AudioUnitParameterInfo info{};
        ASSERT_EQ(noErr, adapter->GetParameterInfo(kAudioUnitScope_Global, static_cast<UInt32>(i), info));
        EXPECT_EQ(Narrow(p.value), info.defaultValue);
        EXPECT_EQ(std::string(p.title), CFStringGetCStringPtr(info.cfNameString, kCFStringEncodingUTF8));
        EXPECT_EQ(std::string(), CFStringGetCStringPtr(info.unitName, kCFStringEncodingUTF8));
        CFRelease(info.cfNameString);
        CFRelease(info.unitName);
        AudioUnitParameterValue value = -1.0f;
        ASSERT_EQ(noErr, adapter->GetParameter(static_cast<UInt32>(i), kAudioUnitScope_Global, 0, value));
        EXPECT_EQ(Narrow(p.value), value);
    }
    EXPECT_EQ(noErr, host.Close());
}

TEST_F(ProductHostParameters, AAXHostsSeeTheTrueDefaults)
{
    std::unique_ptr<MAudioPluginAAXAdapter> adapter(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
    ASSERT_NE(nullptr, adapter);
    AAX_CRecordingController controller;
    AAX_CRecordingTransport transport;
    AAX_CRecordingAutomation automation;
    ASSERT_EQ(AAX_SUCCESS, adapter->Initialize(&controller, &transport, &automation));
    for (int i = 0; i < Count; ++i)
    {
        Published const& p = Table[i];
        SCOPED_TRACE(p.title);
        std::string const id = std::to_string(i);
        double value = -1.0;
        ASSERT_EQ(AAX_SUCCESS, adapter->GetParameterDefaultNormalizedValue(id.c_str(), &value));
        EXPECT_EQ(p.value, value);
        ASSERT_EQ(AAX_SUCCESS, adapter->GetParameterNormalizedValue(id.c_str(), &value));
        EXPECT_EQ(p.value, value);
        AAX_CString text;
        ASSERT_EQ(AAX_SUCCESS, adapter->GetParameterStringFromValue(id.c_str(), p.value, &text, 32));
        EXPECT_STREQ(p.text, text.Get());
    }
}

} // namespace MProductHostParametersTestFile
