// What a host that follows the formats' documentation learns of the
// shipped bundle and module. Latency: the set-up's is known once
// activation returns (before any block), a host that reads it only after
// processing sees the same, the handler hears of changes only on the
// thread that created the instance, and the output, bypassed or not,
// starts exactly at the reported latency; the VST 2 record holds the same
// delay once the host switches it on. Texts: each kind of parameter reads
// the texts it shows and numbers, clamped to its range, and refuses
// anything else without touching the value. Changes the instance makes
// itself (a randomising trigger, a control another drives) reach the host
// on its main thread, once its calls there are over; the host's own values
// do not come back to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "DriftBuildPaths.h"
#include "MVST3HostObjects.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "Vst2Abi.h"
#include "public.sdk/source/common/memorystream.h"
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
    IComponent* Component() { return component; }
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

// The host's main thread goes on with its calls for a while (each one a
// chance for the instance to tell it what changed): four rounds of a
// tick's time and a call.
template <class Call>
void KeepCalling(Call&& call)
{
    for (int round = 0; round < 4; ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(110));
        call();
    }
}

// The randomising triggers and the published controls each may draw.
struct TriggerCase
{
    int id;
    int first, last;
};
TriggerCase const Triggers[] = {{6, 10, 11}, {7, 9, 20}, {8, 9, 24}};
constexpr int Published = 26;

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
// the host switches it on; the host reads it there, so a delay that changed
// in the set-up calls before is no news: no ioChanged, neither from
// VSTPluginMain nor from inside the host's calls.
TEST(ProductHostView, VST2DelayIsInTheRecordAfterSwitchingOnAndAnnouncedOnlyOnChange)
{
    for (RateCase const& c : Rates)
    {
        MVst2TestHost host;
        ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
        Vst2::AEffect* const effect = host.Create();
        ASSERT_NE(nullptr, effect);
        EXPECT_EQ(0, host.CountCalls(Vst2::Host::IOChanged)) << "from VSTPluginMain at " << c.rate;
        // The product has an editor to open.
        EXPECT_EQ(Vst2::EffectFlag::HasEditor, effect->flags & Vst2::EffectFlag::HasEditor);
        host.Dispatch(Vst2::Eff::Open);
        host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, static_cast<float>(c.rate));
        host.Dispatch(Vst2::Eff::SetBlockSize, 0, Block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        EXPECT_EQ(c.latency, effect->initialDelay) << c.rate;
        EXPECT_EQ(0, host.CountCalls(Vst2::Host::IOChanged)) << c.rate;
        std::vector<float> silence(Block, 0.0f);
        std::vector<float> left(Block), right(Block);
        float* ins[2] = {silence.data(), silence.data()};
        float* outs[2] = {left.data(), right.data()};
        for (int i = 0; i < 4; ++i)
            host.ProcessReplacing(ins, outs, Block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        EXPECT_EQ(c.latency, effect->initialDelay) << c.rate;
        EXPECT_EQ(0, host.CountCalls(Vst2::Host::IOChanged)) << c.rate;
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

// A trigger randomises published controls and springs back inside the
// block: the host hears every value that changed, and the trigger's return
// to 0, each as a gesture of its own on its main thread, and nothing else;
// what it heard last is what the instance reports and what its state
// holds.
TEST(ProductHostView, ATriggersChangesReachTheVST3HostAsGestures)
{
    for (TriggerCase const& t : Triggers)
    {
        Bundle b;
        ASSERT_TRUE(b.Open(48000.0));
        IEditController* const controller = b.Controller();
        std::vector<double> before(Published);
        for (int id = 0; id < Published; ++id)
            before[static_cast<std::size_t>(id)] = controller->getParamNormalized(static_cast<ParamID>(id));
        b.Set(static_cast<ParamID>(t.id), 1.0);
        b.Play(std::vector<float>(2 * Block, 0.0f));
        KeepCalling([&] { controller->getParamNormalized(0); });

        std::vector<double> now(Published);
        std::set<int> changed = {t.id};
        for (int id = 0; id < Published; ++id)
        {
            now[static_cast<std::size_t>(id)] = controller->getParamNormalized(static_cast<ParamID>(id));
            if (now[static_cast<std::size_t>(id)] != before[static_cast<std::size_t>(id)])
            {
                changed.insert(id);
                EXPECT_TRUE(id >= t.first && id <= t.last) << "trigger " << t.id << " moved " << id;
            }
        }
        EXPECT_EQ(0.0, now[static_cast<std::size_t>(t.id)]);
        EXPECT_GE(changed.size(), 2u) << "trigger " << t.id << " drew nothing";
        std::set<int> edited;
        std::map<int, double> last;
        std::map<int, int> open;
        for (MVST3RecordingHandler::Call const& c : b.handler.calls)
        {
            if (c.kind == 'r')
                continue;
            EXPECT_EQ(std::this_thread::get_id(), c.thread);
            int const id = static_cast<int>(c.id);
            if (c.kind == 'b')
                ++open[id];
            else if (c.kind == 'e')
                --open[id];
            else
            {
                EXPECT_EQ(1, open[id]) << "an edit of " << id << " outside its gesture";
                edited.insert(id);
                last[id] = c.value;
            }
        }
        EXPECT_EQ(changed, edited) << "trigger " << t.id;
        for (auto const& [id, value] : last)
        {
            EXPECT_EQ(0, open[id]) << id;
            EXPECT_NEAR(now[static_cast<std::size_t>(id)], value, 1e-9) << "trigger " << t.id << ", control " << id;
        }
        if (t.id != 8)
            continue;
        // The state holds what the host heard.
        Steinberg::MemoryStream state;
        ASSERT_EQ(kResultOk, b.Component()->getState(&state));
        int64 size = 0;
        state.tell(&size);
        std::vector<char> blob(state.getData(), state.getData() + size);
        Bundle reloaded;
        ASSERT_TRUE(reloaded.Open(48000.0));
        MVST3PiecewiseStream stream(blob, 1 << 20);
        ASSERT_EQ(kResultOk, reloaded.Component()->setState(&stream));
        for (int id = 0; id < Published; ++id)
            EXPECT_NEAR(now[static_cast<std::size_t>(id)],
                        reloaded.Controller()->getParamNormalized(static_cast<ParamID>(id)), 1e-6)
                << "control " << id;
    }
}

// The same through the VST 2 module: one automate call per changed value,
// the trigger's return to 0 among them, on the host's main thread.
TEST(ProductHostView, ATriggersChangesReachTheVST2HostAsAutomation)
{
    for (TriggerCase const& t : Triggers)
    {
        MVst2TestHost host;
        ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
        ASSERT_NE(nullptr, host.Create());
        host.Dispatch(Vst2::Eff::Open);
        host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
        host.Dispatch(Vst2::Eff::SetBlockSize, 0, Block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        std::vector<float> before(Published);
        for (int id = 0; id < Published; ++id)
            before[static_cast<std::size_t>(id)] = host.GetParameter(id);
        host.SetParameter(t.id, 1.0f);
        host.calls.clear();
        std::vector<float> silence(Block, 0.0f), left(Block), right(Block);
        float* ins[2] = {silence.data(), silence.data()};
        float* outs[2] = {left.data(), right.data()};
        std::thread audio(
            [&]
            {
                for (int i = 0; i < 2; ++i)
                    host.ProcessReplacing(ins, outs, Block);
            });
        audio.join();
        KeepCalling([&] { host.Dispatch(Vst2::Eff::GetProgram); });
        std::set<int> changed = {t.id};
        for (int id = 0; id < Published; ++id)
            if (host.GetParameter(id) != before[static_cast<std::size_t>(id)])
                changed.insert(id);
        EXPECT_EQ(0.0f, host.GetParameter(t.id));
        std::set<int> automated;
        for (MVst2TestHost::HostCall const& c : host.calls)
            if (c.opcode == Vst2::Host::Automate)
            {
                automated.insert(c.index);
                EXPECT_NEAR(host.GetParameter(c.index), c.opt, 1e-6) << "trigger " << t.id << ", control " << c.index;
            }
        EXPECT_EQ(changed, automated) << "trigger " << t.id;
        host.Close();
    }
}

// Values the host sets itself do not come back to it; what they drive
// (a linked control) does.
TEST(ProductHostView, TheHostsOwnValuesAreNotSentBack)
{
    Bundle b;
    ASSERT_TRUE(b.Open(48000.0));
    IEditController* const controller = b.Controller();
    std::vector<double> before(Published);
    for (int id = 0; id < Published; ++id)
        before[static_cast<std::size_t>(id)] = controller->getParamNormalized(static_cast<ParamID>(id));
    std::set<int> const set = {0, 10};
    b.Set(0, 0.3);
    b.Set(10, 0.7);
    b.Play(std::vector<float>(2 * Block, 0.0f));
    KeepCalling([&] { controller->getParamNormalized(0); });
    EXPECT_NEAR(0.3, controller->getParamNormalized(0), 1e-9);
    EXPECT_NEAR(0.7, controller->getParamNormalized(10), 1e-9);
    std::set<int> driven;
    for (int id = 0; id < Published; ++id)
        if (set.count(id) == 0 &&
            controller->getParamNormalized(static_cast<ParamID>(id)) != before[static_cast<std::size_t>(id)])
            driven.insert(id);
    std::set<int> edited;
    for (MVST3RecordingHandler::Call const& c : b.handler.calls)
        if (c.kind == 'p')
            edited.insert(static_cast<int>(c.id));
    EXPECT_EQ(driven, edited);
}

// The state's second comparison slot does not depend on when the host
// first saved: saving before the first change and again after it gives
// the blob that saving only after it gives.
TEST(ProductHostView, TheSavedStateDoesNotDependOnWhenTheHostFirstSaved)
{
    auto save = [](Bundle& b)
    {
        Steinberg::MemoryStream state;
        EXPECT_EQ(kResultOk, b.Component()->getState(&state));
        int64 size = 0;
        state.tell(&size);
        return std::vector<char>(state.getData(), state.getData() + size);
    };
    std::vector<char> blobs[2];
    for (int early = 0; early < 2; ++early)
    {
        Bundle b;
        ASSERT_TRUE(b.Open(48000.0));
        if (early != 0)
        {
            EXPECT_FALSE(save(b).empty());
        }
        b.Set(12, 0.25);
        b.Play(std::vector<float>(Block, 0.0f));
        blobs[early] = save(b);
    }
    EXPECT_FALSE(blobs[0].empty());
    EXPECT_TRUE(blobs[0] == blobs[1]) << blobs[0].size() << " and " << blobs[1].size() << " bytes";
}

// Switching the host's Bypass on and off mid-stream crossfades: what the
// output adds to the input delayed by the latency fades out after the
// switch on (none of it is left once the fade is over) and fades in after
// the switch off, instead of stopping or starting at one sample.
TEST(ProductHostView, SwitchingBypassMidStreamCrossfades)
{
    constexpr double Rate = 48000.0;
    constexpr int Switch = 40; // blocks before the switch, 0.43 s
    constexpr int Blocks = Switch + 16;
    std::vector<float> const in = Noise(static_cast<std::size_t>(Blocks * Block));
    for (bool on : {true, false})
    {
        Bundle b;
        ASSERT_TRUE(b.Open(Rate));
        int const latency = b.Latency();
        if (!on)
            b.Set(BypassID, 1.0);
        std::vector<float> out = b.Play(std::vector<float>(in.begin(), in.begin() + Switch * Block), true);
        b.Set(BypassID, on ? 1.0 : 0.0);
        std::vector<float> const rest = b.Play(std::vector<float>(in.begin() + Switch * Block, in.end()), false);
        out.insert(out.end(), rest.begin(), rest.end());
        // The output beyond the delayed input, as root mean square over
        // samples [from, from + n).
        auto added = [&](std::size_t from, std::size_t n)
        {
            double sum = 0.0;
            for (std::size_t i = from; i < from + n; ++i)
            {
                double const e = out[i] - in[i - static_cast<std::size_t>(latency)];
                sum += e * e;
            }
            return std::sqrt(sum / static_cast<double>(n));
        };
        std::size_t const at = static_cast<std::size_t>(Switch * Block);
        std::size_t const twoMs = 96;
        if (on)
        {
            double const before = added(at - twoMs, twoMs);
            ASSERT_GT(before, 1e-4);
            EXPECT_GT(added(at, twoMs), 0.5 * before) << "the processed sound stops at once";
            EXPECT_EQ(0.0, added(at + 8 * Block, 8 * Block)) << "the fade is over after 85 ms";
        }
        else
        {
            EXPECT_EQ(0.0, added(at - twoMs, twoMs));
            double const later = added(at + 8 * Block, 8 * Block);
            ASSERT_GT(later, 1e-4);
            EXPECT_LT(added(at, twoMs), 0.25 * later) << "the processed sound starts at once";
        }
    }
}

// A state the host loads is what it shows: none of its values comes back
// as a gesture of the plug-in's own or as an edit from inside setState,
// stopped or playing.
TEST(ProductHostView, AStateTheHostLoadsIsNotSentBack)
{
    Bundle source;
    ASSERT_TRUE(source.Open(48000.0));
    source.Set(12, 0.25);
    source.Set(10, 0.8);
    source.Play(std::vector<float>(Block, 0.0f));
    Steinberg::MemoryStream state;
    ASSERT_EQ(kResultOk, source.Component()->getState(&state));
    int64 size = 0;
    state.tell(&size);
    std::vector<char> const blob(state.getData(), state.getData() + size);
    for (bool playing : {false, true})
    {
        Bundle b;
        ASSERT_TRUE(b.Open(48000.0));
        if (playing)
            b.Play(std::vector<float>(Block, 0.0f));
        MVST3PiecewiseStream stream(blob, 1 << 20);
        b.handler.hostCall = "setState";
        ASSERT_EQ(kResultOk, b.Component()->setState(&stream));
        b.handler.hostCall = nullptr;
        b.Play(std::vector<float>(2 * Block, 0.0f), false);
        KeepCalling([&] { b.Controller()->getParamNormalized(0); });
        EXPECT_NEAR(0.25, b.Controller()->getParamNormalized(12), 1e-6);
        int gestures = 0;
        int editsInside = 0;
        for (MVST3RecordingHandler::Call const& c : b.handler.calls)
        {
            gestures += c.kind == 'b' ? 1 : 0;
            editsInside += c.kind != 'r' && c.within != nullptr ? 1 : 0;
        }
        EXPECT_EQ(0, gestures) << (playing ? "playing" : "stopped");
        // The host's own state: no edit from inside its call.
        EXPECT_EQ(0, editsInside) << (playing ? "playing" : "stopped");
    }
}
