// What a host that follows the formats' documentation learns of the
// shipped bundle and module. Latency: the set-up's is known once
// activation returns (before any block), a host that reads it only after
// processing sees the same, the handler hears of changes only on the
// thread that created the instance, and the output, bypassed or not,
// starts exactly at the reported latency; the VST 2 record holds the same
// delay once the host switches it on. Texts: each kind of parameter reads
// the texts it shows and numbers, clamped to its range, and refuses
// anything else without touching the value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "DriftBuildPaths.h"
#include "MVST3HostObjects.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "Vst2Abi.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace MProductHostViewTestFile
{
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int Block = 512;
constexpr ParamID BypassID = 32767;

// One instance of the bundle driven in the documented order, the blocks on
// a thread of their own as a host's audio thread.
class Bundle
{
public:
    ~Bundle() { Close(); }
    // initialize, setComponentHandler, setBusArrangements (stereo),
    // setupProcessing, setActive(true); the answer is false on any refusal.
    bool Open(double rate)
    {
        std::string error;
        if (!module.Open(DRIFT_PRODUCT_BUNDLE, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        PClassInfo info;
        IPluginFactory* factory = module.GetFactory();
        if (factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
            component == nullptr || component->initialize(&host) != kResultOk ||
            component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk ||
            component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
            return false;
        controller->setComponentHandler(&handler);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        SpeakerArrangement stereoOut = SpeakerArr::kStereo;
        ProcessSetup setup = {kRealtime, kSample32, Block, rate};
        if (processor->setBusArrangements(&stereo, 1, &stereoOut, 1) != kResultOk ||
            processor->setupProcessing(setup) != kResultOk || component->setActive(true) != kResultOk)
            return false;
        buffers.Prepare({2}, {2}, Block);
        data = ProcessData();
        data.processMode = kRealtime;
        buffers.Bind(data, Block);
        data.inputParameterChanges = &changes;
        return true;
    }
    void Close()
    {
        if (component != nullptr)
        {
            processor->setProcessing(false);
            component->setActive(false);
            controller->setComponentHandler(nullptr);
            component->terminate();
            processor->release();
            controller->release();
            component->release();
            component = nullptr;
        }
        if (module.IsOpen())
            module.Close();
    }
    int Latency() { return static_cast<int>(processor->getLatencySamples()); }
    IEditController* Controller() { return controller; }
    // A parameter change at the start of the next block.
    void Set(ParamID id, double value)
    {
        int32 index = 0;
        if (IParamValueQueue* queue = changes.addParameterData(id, index))
            queue->addPoint(0, value, index);
    }
    // setProcessing(true) (unless start is false: a host that goes on or
    // starts without it), then the input (both channels alike) through
    // whole blocks, on another thread; the left output comes back.
    std::vector<float> Play(std::vector<float> const& in, bool start = true)
    {
        std::vector<float> out(in.size());
        std::thread audio(
            [&]
            {
                audioThread = std::this_thread::get_id();
                if (start)
                    processor->setProcessing(true);
                for (std::size_t at = 0; at + Block <= in.size(); at += Block)
                {
                    for (int c = 0; c < 2; ++c)
                        std::copy_n(in.data() + at, Block, buffers.Input(0, c));
                    processor->process(data);
                    changes.Clear();
                    std::copy_n(buffers.Output(0, 0), Block, out.data() + at);
                }
            });
        audio.join();
        return out;
    }
    int RestartsOn(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(handler.callsLock);
        return static_cast<int>(std::count_if(handler.calls.begin(), handler.calls.end(),
                                              [&](MVST3RecordingHandler::Call const& c)
                                              { return c.kind == 'r' && c.thread == thread; }));
    }

    MVST3RecordingHandler handler;
    std::thread::id audioThread;

private:
    MVST3TestModule module;
    HostApplication host;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    MVST3ProcessBuffers buffers;
    MVST3ParameterChanges changes;
    ProcessData data;
};

// The spectral crossover's frame: 2048 samples up to 48 kHz, doubling with
// each doubling of the rate.
struct RateCase
{
    double rate;
    int latency;
};
RateCase const Rates[] = {{44100.0, 2048}, {48000.0, 2048}, {96000.0, 4096}, {192000.0, 8192}};

std::vector<float> Impulse(std::size_t n)
{
    std::vector<float> x(n, 0.0f);
    x[0] = 0.5f;
    return x;
}

std::vector<float> Noise(std::size_t n)
{
    std::vector<float> x(n);
    std::uint32_t seed = 12345u;
    for (float& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

int FirstNonZero(std::vector<float> const& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return static_cast<int>(i);
    return -1;
}

} // namespace MProductHostViewTestFile

using namespace MProductHostViewTestFile;

// The documented order reads the latency after activation, before any
// block: it is the set-up's, the same as a host that reads it only after
// processing sees, and no restart comes on the audio thread.
TEST(ProductHostView, LatencyIsKnownAtActivationAndStaysThroughProcessing)
{
    for (RateCase const& c : Rates)
    {
        Bundle early;
        ASSERT_TRUE(early.Open(c.rate)) << c.rate;
        EXPECT_EQ(c.latency, early.Latency()) << c.rate;
        early.Play(std::vector<float>(4 * Block, 0.0f));
        EXPECT_EQ(c.latency, early.Latency()) << c.rate;
        EXPECT_EQ(0, early.RestartsOn(early.audioThread)) << c.rate;
    }
    Bundle late;
    ASSERT_TRUE(late.Open(48000.0));
    late.Play(std::vector<float>(4 * Block, 0.0f));
    EXPECT_EQ(2048, late.Latency());
    EXPECT_EQ(0, late.RestartsOn(late.audioThread));
}

// An impulse comes out first at the reported latency, bypassed or not; a
// bypassed instance plays its input delayed by exactly that latency.
TEST(ProductHostView, OutputStartsAtTheReportedLatencyBypassedOrNot)
{
    for (RateCase const& c : Rates)
    {
        if (c.rate > 96000.0)
            continue;
        for (bool bypass : {false, true})
        {
            Bundle b;
            ASSERT_TRUE(b.Open(c.rate));
            int const latency = b.Latency();
            ASSERT_EQ(c.latency, latency);
            std::size_t const n = static_cast<std::size_t>(latency + 4 * Block) / Block * Block;
            if (bypass)
            {
                // Bypassed from the first block, which comes without
                // setProcessing: the set-up activation made plays.
                b.Set(BypassID, 1.0);
                std::vector<float> const in = Noise(n);
                std::vector<float> const out = b.Play(in, false);
                int wrong = 0;
                for (std::size_t i = 0; i < n; ++i)
                    if (out[i] != (i < static_cast<std::size_t>(latency) ? 0.0f : in[i - latency]))
                        ++wrong;
                EXPECT_EQ(0, wrong) << c.rate;
            }
            EXPECT_EQ(latency, FirstNonZero(b.Play(Impulse(n)))) << c.rate << (bypass ? " bypassed" : "");
        }
    }
}

// The VST 2 module: the record's initial delay is the set-up's right after
// the host switches it on; the host hears of a changed delay only once the
// effect is its own (never from VSTPluginMain) and only when it changed.
TEST(ProductHostView, VST2DelayIsInTheRecordAfterSwitchingOnAndAnnouncedOnlyOnChange)
{
    for (RateCase const& c : Rates)
    {
        MVst2TestHost host;
        ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
        Vst2::AEffect* const effect = host.Create();
        ASSERT_NE(nullptr, effect);
        EXPECT_EQ(0, host.CountCalls(Vst2::Host::IOChanged)) << "from VSTPluginMain at " << c.rate;
        // No editor until a window can open.
        EXPECT_EQ(0, effect->flags & Vst2::EffectFlag::HasEditor);
        host.Dispatch(Vst2::Eff::Open);
        host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, static_cast<float>(c.rate));
        host.Dispatch(Vst2::Eff::SetBlockSize, 0, Block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        EXPECT_EQ(c.latency, effect->initialDelay) << c.rate;
        // One change from the record's first value, at most one report.
        EXPECT_EQ(effect->initialDelay != 0 ? 1 : 0, host.CountCalls(Vst2::Host::IOChanged)) << c.rate;
        std::vector<float> silence(Block, 0.0f);
        std::vector<float> left(Block), right(Block);
        float* ins[2] = {silence.data(), silence.data()};
        float* outs[2] = {left.data(), right.data()};
        for (int i = 0; i < 4; ++i)
            host.ProcessReplacing(ins, outs, Block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        EXPECT_EQ(c.latency, effect->initialDelay) << c.rate;
        EXPECT_EQ(effect->initialDelay != 0 ? 1 : 0, host.CountCalls(Vst2::Host::IOChanged)) << c.rate;
        host.Close();
    }
}

// Texts a host hands over, per kind of parameter: what reads, to which
// normalized value, and what fails (kResultFalse, the value untouched).
TEST(ProductHostView, EachKindOfParameterReadsItsTextsAndRefusesOthers)
{
    // The published controls by position, and the host's bypass.
    constexpr ParamID Wet = 0, LinkDW = 1, Mode = 9, Filter = 19;
    constexpr double Fails = -1.0;
    struct Case
    {
        ParamID id;
        char const* text;
        double value; // Fails: refused
    } const cases[] = {
        // a percentage
        {Wet, "50%", 0.5},
        {Wet, " 25.0 % ", 0.25},
        {Wet, "150%", 1.0},
        {Wet, "-20%", 0.0},
        {Wet, "1e999", 1.0},
        {Wet, "", Fails},
        {Wet, "xyz", Fails},
        {Wet, "inf", Fails},
        // a percentage around the middle
        {Filter, "+100.0%", 1.0},
        {Filter, "0.00%", 0.5},
        {Filter, "-50%", 0.25},
        {Filter, "abc", Fails},
        // a switch
        {LinkDW, "On", 1.0},
        {LinkDW, "off", 0.0},
        {LinkDW, "1", 1.0},
        {LinkDW, "0", 0.0},
        {LinkDW, "maybe", Fails},
        {LinkDW, "", Fails},
        // banks by name
        {Mode, "Classic", 0.0},
        {Mode, "Modern", 0.5},
        {Mode, "cosmic", 1.0},
        {Mode, "Jazz", Fails},
        // the host's bypass
        {BypassID, "On", 1.0},
        {BypassID, "Off", 0.0},
        {BypassID, "xyz", Fails},
    };
    Bundle b;
    ASSERT_TRUE(b.Open(48000.0));
    IEditController* const controller = b.Controller();
    for (Case const& c : cases)
    {
        String128 text = {};
        for (int i = 0; c.text[i] != 0 && i < 127; ++i)
            text[i] = static_cast<char16>(c.text[i]);
        ParamValue value = 0.123;
        tresult const result = controller->getParamValueByString(c.id, text, value);
        if (c.value == Fails)
        {
            EXPECT_EQ(kResultFalse, result) << c.id << " \"" << c.text << "\"";
            EXPECT_EQ(0.123, value) << c.id << " \"" << c.text << "\"";
        }
        else
        {
            EXPECT_EQ(kResultOk, result) << c.id << " \"" << c.text << "\"";
            EXPECT_NEAR(c.value, value, 1e-9) << c.id << " \"" << c.text << "\"";
        }
    }
    // What each kind shows, and the steps hosts offer for it.
    struct Shown
    {
        ParamID id;
        double value;
        char const* text;
        int steps;
    } const shown[] = {{LinkDW, 0.0, "Off", 1},  {LinkDW, 1.0, "On", 1},  {Mode, 0.0, "Classic", 2},
                       {Mode, 1.0, "Cosmic", 2}, {Wet, 0.25, "25.0%", 0}, {BypassID, 1.0, "On", 1}};
    for (Shown const& s : shown)
    {
        String128 text = {};
        EXPECT_EQ(kResultOk, controller->getParamStringByValue(s.id, s.value, text));
        EXPECT_EQ(s.text, MVST3Utf8(text, 128)) << s.id;
        ParameterInfo info{};
        ASSERT_EQ(kResultOk, controller->getParameterInfo(s.id == BypassID ? 26 : static_cast<int32>(s.id), info));
        EXPECT_EQ(s.id, info.id);
        EXPECT_EQ(s.steps, info.stepCount) << s.id;
    }
    // A host value beyond the range is its end.
    for (double const set : {1.5, -0.5})
    {
        controller->setParamNormalized(Wet, set);
        EXPECT_EQ(std::clamp(set, 0.0, 1.0), controller->getParamNormalized(Wet));
    }
}

// The VST 2 module shows the same texts.
TEST(ProductHostView, VST2ShowsTheTextsOfEachKind)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
    ASSERT_NE(nullptr, host.Create());
    host.Dispatch(Vst2::Eff::Open);
    struct Case
    {
        int index;
        float value;
        char const* text;
    } const cases[] = {
        {1, 0.0f, "Off"}, {1, 1.0f, "On"}, {9, 0.0f, "Classic"}, {9, 0.5f, "Modern"}, {9, 1.0f, "Cosmic"}};
    for (Case const& c : cases)
    {
        host.SetParameter(c.index, c.value);
        EXPECT_EQ(c.text, host.DispatchText(Vst2::Eff::GetParamDisplay, c.index, 8)) << c.index << " " << c.value;
    }
    host.Close();
}
