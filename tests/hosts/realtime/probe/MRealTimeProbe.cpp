/*
 * Loads a plug-in module as a host would, runs its blocks on an audio thread and counts the
 * allocations and waits inside each watched call. The calling thread meanwhile plays the host's
 * main thread: it saves and loads state, flips the process mode, sets values and drags the editor,
 * paced by the position the audio thread publishes. A gate parks the audio thread between blocks,
 * and a phase counter marks the host's own locks. The two threads write different fields of one
 * report, which is complete only after the join. The recorded stacks are then named and grouped by
 * cause.
 */
#include "MRealTimeProbe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "MVST3HostObjects.h"
#include "MVST3PollFrame.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/realtime/MRealTimeRecorder.h"
#include "support/realtime/MWaitProbe.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double Pi = 3.14159265358979323846;

// The counters of one watched call on the audio thread.
struct Watch
{
    // Counting lasts as long as the object, so a Watch is built on the thread to be counted, in a
    // scope that holds only the calls under test, and Total is read before that scope ends.
    MAllocationTrap allocations;
    MWaitProbe waits;
    long Total() const { return allocations.GetCount() + waits.GetTotal(); }
};

// The main thread stops the audio thread between two blocks (as a host
// stops calling process before it deactivates) and lets it go on again.
class AudioGate
{
public:
    // True when the audio thread stopped; false when it had already run
    // its last block.
    bool Stop()
    {
        // The audio thread answers at its next Boundary. Without the look at finished, a request
        // made after the last block would wait forever.
        request.store(true);
        while (!stopped.load() && !finished.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return stopped.load();
    }
    void Resume()
    {
        // Waits until the audio thread has left the gate. Otherwise a Stop following quickly could
        // read the old stopped flag and return while blocks are running.
        request.store(false);
        while (stopped.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Audio thread, between blocks; true when it was stopped.
    bool Boundary()
    {
        if (!request.load())
            return false;
        // The order matters: stopped rises only between blocks and falls only after the request is
        // withdrawn. What the main thread changed in between is therefore visible to the next
        // block.
        stopped.store(true);
        while (request.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        stopped.store(false);
        return true;
    }
    // Set after the last block, or by the main thread when the editor did not open. It ends the
    // main loop and frees the parked audio threads.
    std::atomic<bool> finished{false};

private:
    std::atomic<bool> request{false};
    std::atomic<bool> stopped{false};
};

// The value parameter k has at t seconds: each sweeps its range at a rate of
// its own, so stepped ones change step now and then and continuous ones in
// every block.
double Automated(int k, double t)
{
    // The value stays within 0.01 and 0.99 and so never reaches an end of the range. Parameter 0
    // sweeps at 0.15 Hz, parameter 10 at 0.6 Hz.
    return 0.5 + 0.49 * std::sin(2.0 * Pi * (0.15 + 0.045 * k) * t + 0.7 * k);
}

// Block lengths: fixed, or drawn from 1 to maxBlock.
class BlockSizes
{
public:
    explicit BlockSizes(MRealTimeScenario const& s) : fixed(s.block), largest(s.maxBlock) {}
    int Next()
    {
        if (fixed > 0)
            return fixed;
        // The product wraps modulo 2^64 by design. The shift drops the low bits, which repeat
        // soonest in such a generator. With largest = 512 the remainder is 0 to 511 and the length
        // 1 to 512. The fixed starting state gives every run the same lengths.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1 + static_cast<int>((state >> 33) % static_cast<std::uint64_t>(largest));
    }

private:
    int fixed;
    int largest;
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
};

// A dry signal: decaying noise bursts twice a second.
void FillInput(float* left, float* right, int n, long position, double rate)
{
    // The seed comes from the block's start alone, so the same sequence of block lengths gives the
    // same input again.
    std::uint32_t seed = static_cast<std::uint32_t>(position * 2654435761u);
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The time starts again at 0 every half second, at samples 0, 24000, 48000 and so on for
        // 48 kHz. After 0.1 s the envelope is down to e^-3, about 0.05.
        double const t = std::fmod((position + i) / rate, 0.5);
        float const noise = static_cast<float>(static_cast<std::int32_t>(seed) / 2147483648.0);
        float const v = static_cast<float>(std::exp(-t * 30.0)) * noise * 0.5f;
        left[i] = v;
        right[i] = -v;
    }
}

// The blocks that went the busy way: the plug-in's busy copy plays the
// plain input, sample for sample, where everything else plays the reverb or
// the input delayed by the latency. The main thread marks its own state
// round trips and mode flips (odd while one runs); a block that began or
// ended during one is counted apart.
class BusyBlocks
{
public:
    // Main thread.
    void OwnLockBegins() { phase.fetch_add(1); }
    // Beginning and end each add one, so every marked stretch moves the phase on by two and leaves
    // it even.
    void OwnLockEnds() { phase.fetch_add(1); }
    // Audio thread, before and after the block.
    long Before() const { return phase.load(); }
    void After(long before, float const* inLeft, float const* inRight, float const* outLeft, float const* outRight,
               int n, MRealTimeReport& report) const
    {
        bool sounding = false;
        for (int i = 0; i < n; ++i)
        {
            // One differing sample is enough to show that the block was not a plain copy.
            if (outLeft[i] != inLeft[i] || outRight[i] != inRight[i])
                return;
            sounding = sounding || inLeft[i] != 0.0f;
        }
        // A silent input equals a silent output whichever way the block went, so such a block
        // proves nothing and is not counted.
        if (!sounding)
            return;
        long const after = phase.load();
        // Phases 4 and 4 mean no own lock touched the block. With 4 and 5 one began during it, 5
        // and 5 lies inside one, 5 and 6 saw it end, and 4 and 6 held a whole one; these go to the
        // separate count.
        if (after == before && before % 2 == 0)
            ++report.busyBlocks;
        else
            ++report.busyBlocksDuringOwnLocks;
    }

private:
    std::atomic<long> phase{0};
};

// Threads that spin until the run ends: a loaded machine.
class Load
{
public:
    explicit Load(int threads)
    {
        for (int i = 0; i < threads; ++i)
            spinners.emplace_back(
                [this]
                {
                    std::uint64_t x = 1;
                    // The flag carries no other data, so relaxed order is enough. Adding x to sink
                    // gives the loop a result, so that it is not optimised away.
                    while (!stop.load(std::memory_order_relaxed))
                        x = x * 6364136223846793005ULL + 1;
                    sink.fetch_add(x, std::memory_order_relaxed);
                });
    }
    ~Load()
    {
        // The flag must rise before the joins, or they would never return. The threads use members
        // of this object, so all of them are joined before it goes.
        stop.store(true);
        for (std::thread& t : spinners)
            t.join();
    }
    // The spinners hold a pointer to this object, so it must stay where it was built.
    Load(Load const&) = delete;
    Load& operator=(Load const&) = delete;

private:
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sink{0};
    std::vector<std::thread> spinners;
};

// The main thread's schedule, in samples of audio rendered.
struct Schedule
{
    // Periods become whole samples: 0.1 s at 48000 Hz is 4800. A period of 0 stays 0 and switches
    // that event off. The first event falls after one full period, not at sample 0.
    explicit Schedule(MRealTimeScenario const& s)
        : state(static_cast<long>(s.statePeriod * s.sampleRate)), flip(static_cast<long>(s.flipPeriod * s.sampleRate))
    {
        nextState = state;
        nextFlip = flip;
    }
    bool StateDue(long position)
    {
        if (state <= 0 || position < nextState)
            return false;
        // Missed periods are skipped, not made up. With a period of 4800 and nextState still at
        // 4800, position 15000 moves it to 19200 and yields one round trip, not three.
        while (nextState <= position)
            nextState += state;
        return true;
    }
    bool FlipDue(long position)
    {
        if (flip <= 0 || position < nextFlip)
            return false;
        while (nextFlip <= position)
            nextFlip += flip;
        return true;
    }
    long state, flip, nextState = 0, nextFlip = 0;
};

// The audio thread's loop around one watched block call. With
// newThreadAfterStop, every stop hands the loop on to a new audio thread and
// parks the one before until the end (as a host that resumes on another
// thread of its pool); the first thread joins them all.
template <class Block>
void RunAudio(MRealTimeScenario const& s, AudioGate& gate, std::atomic<long>& position, MRealTimeReport& report,
              Block&& block)
{
    long const total = static_cast<long>(s.seconds * s.sampleRate);
    // The block sizes and the position done are shared by all the audio threads. Only one of them
    // runs the loop at a time, and starting the next thread hands the values on.
    BlockSizes sizes(s);
    long done = 0;
    std::vector<std::thread> later;
    // A lambda cannot name itself, so it gets itself as an argument and can pass the same loop to
    // the next thread.
    auto loop = [&](auto& self) -> void
    {
        while (done < total)
        {
            // Boundary stands first so that it is called in every pass. Behind the flag it would
            // be skipped in runs that keep their thread, and Stop would wait until the audio
            // ended.
            if (gate.Boundary() && s.newThreadAfterStop)
            {
                later.emplace_back([&] { self(self); });
                // The old thread stays alive but renders nothing more; from here on it only looks
                // at finished.
                while (!gate.finished.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            // The last block is cut to what remains: with 1000 samples in all and 896 done, a
            // length of 128 becomes 104.
            int const n = static_cast<int>(std::min<long>(sizes.Next(), total - done));
            bool offline = false;
            auto const began = Clock::now();
            // The clock spans the whole callback, so the block times include filling the input and
            // checking the output. The count covers only the scope of the Watch inside it.
            long const counted = block(done, n, offline);
            auto const ended = Clock::now();
            report.counted += counted;
            report.countedOffline += offline ? counted : 0;
            report.blockMicroseconds.push_back(std::chrono::duration<double, std::micro>(ended - began).count());
            ++report.blocks;
            done += n;
            // Published only after the block, so the main thread's schedule runs on audio that is
            // finished.
            position.store(done);
            // No faster than speed times real time, block by block: a thread
            // that fell behind does not catch up in a burst. While the main
            // thread holds the processing lock (a state load, a set-up) every
            // block is the plug-in's quick busy copy, and a burst of them
            // would run most of the audio through that copy alone.
            auto const due = began + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(n / (s.sampleRate * s.speed)));
            // A block of 128 at 48000 Hz and speed 2 is due 1.33 ms after it began. A block that
            // took longer is followed by the next without a sleep.
            if (due > Clock::now())
                std::this_thread::sleep_until(due);
        }
        // Only the thread that renders the last block gets here. Threads that handed over have
        // returned above, after waiting for this flag.
        gate.finished.store(true);
    };
    loop(loop);
    // Every later thread was started before the last one finished.
    for (std::thread& thread : later)
        thread.join();
    report.audioThreads = 1 + static_cast<int>(later.size());
}

// The host's window for the editor on the display of DISPLAY, a client of
// its own, and the user's drag on the editor through XTest: pressed at the
// drag point, moved up and down by 60 pixels, released, once a second.
// Main thread.
class EditorScreen
{
public:
    EditorScreen()
    {
        connection = xcb_connect(nullptr, nullptr);
        // On failure parent stays 0, which IsOpen reports. The connection object exists all the
        // same and the destructor disconnects it.
        if (xcb_connection_has_error(connection) != 0)
            return;
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        parent = xcb_generate_id(connection);
        std::uint32_t const values[] = {screen->black_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, parent, screen->root, 10, 10, 1200, 900, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, parent);
        // The editor uses a connection of its own, and the server keeps no order between clients.
        // The window must exist there before its handle is given away.
        Sync();
    }
    ~EditorScreen()
    {
        // A continuous drag is never released by Drag, and a button left pressed would stay down
        // on the server after this client is gone.
        if (pressed)
            Button(false);
        if (parent != 0)
            xcb_destroy_window(connection, parent);
        if (connection != nullptr)
        {
            Sync();
            xcb_disconnect(connection);
        }
    }
    EditorScreen(EditorScreen const&) = delete;
    EditorScreen& operator=(EditorScreen const&) = delete;

    bool IsOpen() const { return parent != 0; }
    // The window handle a host gives the editor.
    xcb_window_t Parent() const { return parent; }

    // Whether the editor's window stands mapped in the host's window; then
    // its origin on the root window is known.
    bool EditorShown()
    {
        xcb_query_tree_reply_t* const tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
        xcb_window_t child = 0;
        // The list of children lies inside the reply, so the handle is copied out before the reply
        // is freed. With no child, or more than one, it stays 0 and the editor does not count as
        // shown.
        if (tree != nullptr && xcb_query_tree_children_length(tree) == 1)
            child = xcb_query_tree_children(tree)[0];
        std::free(tree);
        if (child == 0)
            return false;
        xcb_get_window_attributes_reply_t* const attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, child), nullptr);
        // Viewable means that the window and all its ancestors are mapped, so being mapped inside
        // a hidden parent would not do.
        bool const mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, child, screen->root, 0, 0), nullptr);
        // Move adds this origin to every point, so a drag needs a successful call of this method
        // first. The origin is not followed if the window moves later.
        if (at != nullptr)
            origin = {at->dst_x, at->dst_y};
        std::free(at);
        return mapped && at != nullptr;
    }

    // The drag at this moment (seconds since the blocks began): a press at
    // the start of every half second, the pointer up and down meanwhile,
    // the release for the last fifth of it.
    void Drag(double seconds, int x, int y, int& drags, bool continuous = false)
    {
        if (continuous)
        {
            // Pressed once, then up by 60 pixels and back every half second.
            if (!pressed)
            {
                Move(x, y);
                Button(true);
                ++drags;
            }
            double const t = std::fmod(seconds, 0.5) / 0.5;
            // At 0.125 s t is 0.25 and the pointer 30 pixels up; at 0.25 s it is at the full 60,
            // and at 0.5 s back at the start.
            Move(x, y - static_cast<int>(std::lround(60.0 * (t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t))));
            return;
        }
        // In each half second the button is down for 0.4 s and up for 0.1 s. If the main thread
        // sleeps through the 0.1 s, the press simply goes on and no new drag is counted.
        double const phase = std::fmod(seconds, 0.5) / 0.5;
        if (!pressed && phase < 0.8)
        {
            // The pointer has to be on the knob before the press, since the button event goes to
            // the window under it.
            Move(x, y);
            Button(true);
            ++drags;
        }
        else if (pressed && phase >= 0.8)
            Button(false);
        else if (pressed)
        {
            // Up by 60 pixels and back.
            double const t = phase / 0.8;
            // Dividing by 0.8 stretches the pressed part to 0 to 1: at 0.2 s the phase is 0.4, t
            // is 0.5 and the pointer stands at its highest.
            Move(x, y - static_cast<int>(std::lround(60.0 * (t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t))));
        }
    }

private:
    void Move(int x, int y)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                            static_cast<std::int16_t>(origin.first + x), static_cast<std::int16_t>(origin.second + y),
                            0);
        Sync();
    }
    void Button(bool press)
    {
        xcb_test_fake_input(connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        pressed = press;
        Sync();
    }
    // A round trip: the server has seen everything sent before.
    void Sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t parent = 0;
    std::pair<int, int> origin{0, 0};
    bool pressed = false;
};

// A component handler that counts the editor's edits; the editor calls it
// on the main thread.
class CountingHandler : public IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(TUID const iid, void** obj) override
    {
        // Only the handler itself and its base interface are answered. Other requests get a null
        // pointer and kNoInterface.
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IComponentHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts are constant because the handler is a local of the probe and is not deleted
    // through release. It must therefore be taken from the controller before the probe returns.
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<long> edits{0};
};

// The recorded stacks as module frames.
void CollectEvents(std::string const& module, MRealTimeReport& report)
{
    // Recording ends before the events are read, so the list no longer changes under the loop.
    MRealTimeRecorder::Stop();
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
    // kept as the name.
    std::string const name = module.substr(module.find_last_of('/') + 1);
    report.overflow = MRealTimeRecorder::GetOverflowCount();
    for (int i = 0; i < MRealTimeRecorder::GetEventCount(); ++i)
    {
        MRealTimeRecorder::Event const& e = MRealTimeRecorder::GetEvent(i);
        MRealTimeEvent event;
        event.what = e.what;
        event.count = e.count;
        std::vector<std::string> any;
        for (int f = 0; f < e.frames; ++f)
        {
            MRealTimeRecorder::Frame const frame = MRealTimeRecorder::Symbolize(e.stack[f]);
            std::string const file = frame.file.substr(frame.file.find_last_of('/') + 1);
            std::string const function = frame.function.empty() ? "?" : frame.function;
            // Frames are sorted by file name: those of the module are all kept, while at most six
            // of the others are held back with their file.
            if (file == name)
                event.functions.push_back(function);
            else if (any.size() < 6)
                any.push_back(function + " (" + file + ")");
        }
        // A stack without a single frame in the module would otherwise leave nothing to show, so
        // it falls back on the other frames.
        if (event.functions.empty())
            event.functions = any;
        report.events.push_back(std::move(event));
    }
}

// The function's name without its parameter list, for short reports.
std::string ShortName(std::string const& function)
{
    // The depth keeps a parenthesis inside template arguments from ending the name: A<void
    // (int)>::Run(float) gives A<void (int)>::Run. An opening parenthesis in the first place does
    // not cut either, as the name would be empty.
    int depth = 0;
    for (std::size_t i = 0; i < function.size(); ++i)
    {
        char const c = function[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0 && i > 0)
            return function.substr(0, i);
    }
    return function;
}
} // namespace

std::string MRealTimeScenario::Describe() const
{
    std::ostringstream text;
    if (block > 0)
        text << "block " << block;
    else
        text << "blocks of 1 to " << maxBlock;
    text << ", " << seconds << " s at " << sampleRate << " Hz";
    return text.str();
}

double MRealTimeReport::MedianMicroseconds() const
{
    if (blockMicroseconds.empty())
        return 0.0;
    std::vector<double> sorted = blockMicroseconds;
    // nth_element reorders its range, so it works on a copy. It puts only the middle element in
    // place, which is cheaper than a full sort; of four values the third is returned.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

double MRealTimeReport::WorstMicroseconds() const
{
    return blockMicroseconds.empty() ? 0.0 : *std::max_element(blockMicroseconds.begin(), blockMicroseconds.end());
}

bool MRealTimeProbeAvailable()
{
    // Both are needed: with one of them missing, its count would stay at zero and a run could pass
    // without having looked.
    return MAllocationTrap::Available() && MWaitProbe::Available();
}

std::string MRealTimeProbeDisplayUnavailable()
{
    char const* const name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0)
        return "DISPLAY is not set: the editor runs need an X server (scripts/test starts Xvfb)";
    xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    bool const failed = xcb_connection_has_error(connection) != 0;
    // xcb_connect returns an object even when it fails, and that object has to be disconnected
    // too.
    xcb_disconnect(connection);
    return failed ? std::string("the X display ") + name + " cannot be opened" : std::string();
}

// ---------------------------------------------------------------------------
// VST 3

MRealTimeReport MProbeVST3Module(std::string const& bundle, MRealTimeScenario const& s)
{
    MRealTimeReport report;
    MVST3TestModule module;
    if (!module.Open(bundle, report.error))
        return report;
    IPluginFactory* factory = module.GetFactory();
    PClassInfo info;
    IComponent* component = nullptr;
    // The first class of the factory is taken as the component. It must itself answer for the
    // processor and the controller below, since no separate controller is created or connected.
    if (factory->getClassInfo(0, &info) != kResultOk ||
        factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
        component == nullptr)
    {
        report.error = "no component";
        return report;
    }
    HostApplication host;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    if (component->initialize(&host) != kResultOk ||
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk ||
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
    {
        report.error = "no processor or controller";
        component->release();
        return report;
    }

    // The published parameters: everything a host may automate.
    std::vector<ParamID> ids;
    ParamID bypass = 0;
    bool hasBypass = false;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo p = {};
        if (controller->getParameterInfo(i, p) != kResultOk || (p.flags & ParameterInfo::kCanAutomate) == 0)
            continue;
        // The bypass stays in the list but is remembered, because the audio thread switches it
        // fully on and off instead of sweeping it.
        if ((p.flags & ParameterInfo::kIsBypass) != 0)
        {
            bypass = p.id;
            hasBypass = true;
        }
        ids.push_back(p.id);
    }

    // The plug-in is promised a largest block, so with variable blocks this has to be the upper
    // end of the draw.
    int const largest = s.block > 0 ? s.block : s.maxBlock;
    ProcessSetup setup = {kRealtime, kSample32, largest, s.sampleRate};
    // VST 3 wants the set-up while the component is inactive, then activation, then processing.
    // The flips and the end of the run go the same way backwards.
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);

    // Everything the audio thread hands over is built before it starts.
    MVST3ProcessBuffers buffers;
    buffers.Prepare({2}, {2}, largest);
    MVST3ParameterChanges changes;
    std::vector<MVST3ParamValueQueue*> queues;
    for (ParamID id : ids)
    {
        int32 index = 0;
        auto* queue = static_cast<MVST3ParamValueQueue*>(changes.addParameterData(id, index));
        // Both points are made now, and the audio thread only overwrites them in place.
        queue->points.assign(2, MVST3ParamValueQueue::Point{0, 0.0});
        queues.push_back(queue);
    }
    MVST3EventList events, outEvents;
    // The plug-in appends its events inside the watched call. Room made in advance keeps the
    // list's own growth from counting against it, and clearing the list before each block keeps
    // that room.
    outEvents.events.reserve(8192);
    ProcessData data;
    buffers.Bind(data, largest);
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.outputEvents = &outEvents;
    std::atomic<int> mode{kRealtime};
    // Blocks can be as short as one sample, so room for one time per sample covers every regime.
    report.blockMicroseconds.reserve(static_cast<std::size_t>(s.seconds * s.sampleRate) + 16);

    // The editor, open in the host's window before the blocks start.
    std::unique_ptr<EditorScreen> screen;
    MVST3PollFrame frame;
    CountingHandler handler;
    IPlugView* view = nullptr;
    if (s.editor)
    {
        screen = std::make_unique<EditorScreen>();
        // Set before the view exists, so no edit of the editor can miss the counter.
        controller->setComponentHandler(&handler);
        view = controller->createView(ViewType::kEditor);
        if (view != nullptr)
            view->setFrame(&frame);
        // The conditions run in order, so a missing view or window stops before the attachment.
        // The error does not return here, as the view and the component still have to be taken
        // down below.
        if (!screen->IsOpen() || view == nullptr ||
            view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(screen->Parent())),
                           kPlatformTypeX11EmbedWindowID) != kResultOk ||
            !frame.RunUntil([&] { return screen->EditorShown(); }))
            report.error = "the editor did not open in the host's window";
    }
    auto const closeEditor = [&]
    {
        if (view == nullptr)
            return;
        // The view is detached and released first; after that the controller lets go of the
        // handler, and the number of edits is final.
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        controller->setComponentHandler(nullptr);
        report.editorEdits = handler.edits.load();
    };

    BusyBlocks busy;
    Load const load(s.loadThreads);
    MRealTimeRecorder::Start();
    AudioGate gate;
    std::atomic<long> position{0};
    // A plain bool is enough: one audio thread at a time writes it, and the main thread reads it
    // only after the join.
    bool finite = true;
    // With finished already set, the main loop below is skipped and the audio thread returns at
    // once, so a failed editor leads straight to the clean-up.
    if (!report.error.empty())
        gate.finished.store(true);
    std::thread audio(
        [&]
        {
            if (!report.error.empty())
                return;
            RunAudio(s, gate, position, report,
                     [&](long at, int n, bool& offline)
                     {
                         FillInput(buffers.Input(0, 0), buffers.Input(0, 1), n, at, s.sampleRate);
                         // The two points make a ramp across the block. The last sample already
                         // gets the value for t1, with which the next block starts, so the
                         // automation joins up. A block of one sample has both points at offset 0.
                         double const t0 = at / s.sampleRate, t1 = (at + n) / s.sampleRate;
                         for (std::size_t k = 0; k < queues.size(); ++k)
                         {
                             auto& points = queues[k]->points;
                             bool const isBypass = hasBypass && ids[k] == bypass;
                             // Bypass on for a tenth of a second every two seconds.
                             auto value = [&](double t)
                             {
                                 return isBypass ? (std::fmod(t, 2.0) < 0.1 ? 1.0 : 0.0) : Automated(int(k), t);
                             };
                             points[0] = {0, value(t0)};
                             points[1] = {n - 1, value(t1)};
                         }
                         buffers.Bind(data, n);
                         // The mode is read once per block, so the block runs and is reported
                         // under the same mode even if the main thread changes it meanwhile.
                         data.processMode = mode.load();
                         offline = data.processMode == kOffline;
                         outEvents.events.clear();
                         long counted = 0;
                         long const phase = busy.Before();
                         {
                             // The Watch surrounds the process call alone. The input, the
                             // parameter points and the checks of the output belong to the host
                             // and stay outside.
                             Watch watch;
                             processor->process(data);
                             counted = watch.Total();
                         }
                         busy.After(phase, buffers.Input(0, 0), buffers.Input(0, 1), buffers.Output(0, 0),
                                    buffers.Output(0, 1), n, report);
                         for (int c = 0; c < 2; ++c)
                             for (int i = 0; i < n; ++i)
                                 finite = finite && std::isfinite(buffers.Output(0, c)[i]);
                         return counted;
                     });
        });

    // The host's main thread.
    Schedule schedule(s);
    std::size_t next = 0;
    auto const began = Clock::now();
    while (!gate.finished.load())
    {
        // Read once per pass, so that the state and the flip are judged at the same position.
        long const at = position.load();
        if (schedule.StateDue(at))
        {
            busy.OwnLockBegins();
            MemoryStream saved;
            if (component->getState(&saved) == kResultOk)
            {
                // Saving leaves the stream at its end; loading has to start from the beginning.
                saved.seek(0, IBStream::kIBSeekSet, nullptr);
                component->setState(&saved);
                ++report.stateRoundTrips;
            }
            busy.OwnLockEnds();
        }
        if (schedule.FlipDue(at))
        {
            // Marked before the gate is asked, so a block still running while Stop waits is
            // counted apart too.
            busy.OwnLockBegins();
            // After the last block Stop returns false: the flip still takes place, but it counts
            // no stop, because no new audio thread follows from it.
            if (gate.Stop())
                ++report.stops;
            processor->setProcessing(false);
            component->setActive(false);
            setup.processMode = setup.processMode == kRealtime ? kOffline : kRealtime;
            processor->setupProcessing(setup);
            component->setActive(true);
            processor->setProcessing(true);
            // Stored before Resume, so the first block after the gate already carries the mode
            // that was set up.
            mode.store(setup.processMode);
            ++report.flips;
            gate.Resume();
            busy.OwnLockEnds();
        }
        // The counter next runs on across the passes, so eight parameters at a time the loop works
        // through the whole list and starts again.
        for (int k = 0; k < 8 && s.hostValueCalls && !ids.empty(); ++k, ++next)
        {
            ParamID const id = ids[next % ids.size()];
            double const v = Automated(static_cast<int>(next % 97), next * 0.001);
            // The bypass is only read and formatted here; its changes come from the audio thread's
            // automation alone.
            if (!(hasBypass && id == bypass))
                controller->setParamNormalized(id, v);
            (void)controller->getParamNormalized(id);
            String128 text = {};
            controller->getParamStringByValue(id, v, text);
            report.mainThreadCalls += 3;
        }
        if (screen != nullptr)
        {
            // The host's run loop serves the editor; the user drags.
            screen->Drag(std::chrono::duration<double>(Clock::now() - began).count(), s.dragX, s.dragY, report.drags,
                         s.continuousDrag);
            // Serving the editor takes the place of the short sleep with which a run without one
            // paces this loop.
            frame.RunOnce();
        }
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    audio.join();
    // The stacks are turned into names while the module is still loaded, as their addresses mean
    // nothing once it is closed.
    CollectEvents(MVST3TestModule::SharedObjectOf(bundle), report);
    closeEditor();
    // The host's window goes only after the view has been removed from it.
    screen.reset();
    if (!finite)
        report.error = "the output held a sample that is not a finite number";

    processor->setProcessing(false);
    component->setActive(false);
    // The interfaces are given back before the component ends, and the module closes last because
    // these calls still run its code.
    controller->release();
    processor->release();
    component->terminate();
    component->release();
    module.Close();
    return report;
}

// ---------------------------------------------------------------------------
// VST 2

MRealTimeReport MProbeVST2Module(std::string const& path, MRealTimeScenario const& s)
{
    using namespace Vst2;
    MRealTimeReport report;
    MVst2TestHost host;
    host.recordCalls = false;
    if (!host.Load(path))
    {
        report.error = host.GetError();
        return report;
    }
    AEffect* effect = host.Create();
    if (effect == nullptr)
    {
        report.error = "no effect";
        return report;
    }
    int const largest = s.block > 0 ? s.block : s.maxBlock;
    host.Dispatch(Eff::Open);
    // Rate and block size are set before the effect is switched on, so it starts with the final
    // values.
    host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, static_cast<float>(s.sampleRate));
    host.Dispatch(Eff::SetBlockSize, 0, largest);
    host.Dispatch(Eff::MainsChanged, 0, 1);
    host.Dispatch(Eff::StartProcess);
    int const parameters = effect->numParams;
    int const inputs = std::max(effect->numInputs, 0);
    int const outputs = std::max(effect->numOutputs, 0);
    // At least two buffers exist even for an effect with fewer channels, because filling the input
    // and the busy check use channels 0 and 1 without asking.
    std::vector<std::vector<float>> in(static_cast<std::size_t>(std::max(inputs, 2)),
                                       std::vector<float>(static_cast<std::size_t>(largest)));
    std::vector<std::vector<float>> out(static_cast<std::size_t>(std::max(outputs, 2)),
                                        std::vector<float>(static_cast<std::size_t>(largest)));
    // The pointers stay valid because no channel is resized from here on.
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
        inPointers.push_back(channel.data());
    for (auto& channel : out)
        outPointers.push_back(channel.data());
    report.blockMicroseconds.reserve(static_cast<std::size_t>(s.seconds * s.sampleRate) + 16);

    // The editor, open in the host's window before the blocks start; the
    // idle calls below serve it.
    std::unique_ptr<EditorScreen> screen;
    std::atomic<long> edits{0};
    if (s.editor)
    {
        screen = std::make_unique<EditorScreen>();
        // The callback refers to the local counter, and host was declared before it and so
        // outlives it. The callback is therefore removed before the function ends.
        host.onAutomate = [&edits](std::int32_t, float)
        {
            ++edits;
        };
        bool shown = screen->IsOpen() &&
                     host.Dispatch(Eff::EditOpen, 0, 0,
                                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(screen->Parent()))) == 1;
        // The loop idles the editor until its window shows, for three seconds at most. It leaves
        // with shown true when the window came up, and false when the time ran out or the opening
        // had failed.
        for (auto const end = Clock::now() + std::chrono::seconds(3); shown && !screen->EditorShown();)
        {
            host.Dispatch(Eff::EditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            shown = Clock::now() < end;
        }
        if (!shown)
            report.error = "the editor did not open in the host's window";
    }

    BusyBlocks busy;
    Load const load(s.loadThreads);
    MRealTimeRecorder::Start();
    AudioGate gate;
    std::atomic<long> position{0};
    bool finite = true;
    if (!report.error.empty())
        gate.finished.store(true);
    std::thread audio(
        [&]
        {
            if (!report.error.empty())
                return;
            RunAudio(s, gate, position, report,
                     [&](long at, int n, bool& offline)
                     {
                         FillInput(inPointers[0], inPointers[1], n, at, s.sampleRate);
                         offline = host.processLevel.load() == ProcessLevel::Offline;
                         double const t = at / s.sampleRate;
                         long counted = 0;
                         long const phase = busy.Before();
                         {
                             // The host's automation arrives on the audio
                             // thread before the block.
                             Watch watch;
                             // Unlike in the VST 3 run, automation is a call of its own here, so
                             // it is counted along with the block. Each parameter gets one value,
                             // that of the block's start.
                             for (int k = 0; k < parameters; ++k)
                                 host.SetParameter(k, static_cast<float>(Automated(k, t)));
                             host.ProcessReplacing(inPointers.data(), outPointers.data(), n);
                             counted = watch.Total();
                         }
                         busy.After(phase, inPointers[0], inPointers[1], outPointers[0], outPointers[1], n, report);
                         for (int c = 0; c < 2 && c < outputs; ++c)
                             for (int i = 0; i < n; ++i)
                                 finite = finite && std::isfinite(outPointers[c][i]);
                         return counted;
                     });
        });

    Schedule schedule(s);
    int next = 0;
    auto lastIdle = Clock::now();
    auto const began = lastIdle;
    while (!gate.finished.load())
    {
        long const at = position.load();
        if (schedule.StateDue(at))
        {
            busy.OwnLockBegins();
            void* chunk = nullptr;
            auto const size = host.Dispatch(Eff::GetChunk, 0, 0, &chunk);
            if (size > 0 && chunk != nullptr)
            {
                // The chunk's memory belongs to the effect, which may reuse it while loading, so
                // the state is copied before it is handed back.
                std::vector<char> copy(static_cast<char*>(chunk), static_cast<char*>(chunk) + size);
                host.Dispatch(Eff::SetChunk, 0, size, copy.data());
                ++report.stateRoundTrips;
            }
            busy.OwnLockEnds();
        }
        if (schedule.FlipDue(at))
        {
            busy.OwnLockBegins();
            std::int32_t const level =
                host.processLevel.load() == ProcessLevel::Offline ? ProcessLevel::Realtime : ProcessLevel::Offline;
            // Flips 0, 2 and 4 only change the answer, flips 1 and 3 stop the processing: five
            // flips make at most two stops.
            if (report.flips % 2 == 0)
                // Most hosts only change their answer: the plug-in finds out
                // in its next block.
                host.processLevel.store(level);
            else
            {
                // Others stop and start processing around the change.
                if (gate.Stop())
                    ++report.stops;
                // The level changes while the effect is switched off and the audio thread is
                // parked, so the effect is switched on again under the new level.
                host.Dispatch(Eff::StopProcess);
                host.Dispatch(Eff::MainsChanged, 0, 0);
                host.processLevel.store(level);
                host.Dispatch(Eff::MainsChanged, 0, 1);
                host.Dispatch(Eff::StartProcess);
                gate.Resume();
            }
            ++report.flips;
            busy.OwnLockEnds();
        }
        // The editor's idle calls, as a host sends them with its window open.
        if (Clock::now() - lastIdle > std::chrono::milliseconds(5))
        {
            host.Dispatch(Eff::EditIdle);
            lastIdle = Clock::now();
        }
        // From the first block on: before it the plug-in is still being set
        // up, and a value applies at once under its locks.
        for (int k = 0; k < 8 && s.hostValueCalls && parameters > 0 && at > 0; ++k, ++next)
        {
            int const index = next % parameters;
            host.SetParameter(index, static_cast<float>(Automated(next % 97, next * 0.001)));
            (void)host.GetParameter(index);
            char text[256] = {};
            host.Dispatch(Eff::GetParamDisplay, index, 0, text);
            report.mainThreadCalls += 3;
        }
        if (screen != nullptr)
            screen->Drag(std::chrono::duration<double>(Clock::now() - began).count(), s.dragX, s.dragY, report.drags,
                         s.continuousDrag);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    audio.join();
    CollectEvents(path, report);
    if (screen != nullptr)
    {
        screen.reset();
        host.Dispatch(Eff::EditClose);
        host.onAutomate = nullptr;
        report.editorEdits = edits.load();
    }
    if (!finite)
        report.error = "the output held a sample that is not a finite number";
    host.Dispatch(Eff::StopProcess);
    host.Dispatch(Eff::MainsChanged, 0, 0);
    host.Close();
    return report;
}

// ---------------------------------------------------------------------------
// reports

std::vector<MRealTimeGroup> MGroupRealTimeEvents(MRealTimeReport const& report,
                                                 std::vector<MRealTimeCause> const& causes)
{
    // Events with the same verdict, cause, kind and shortened stack share a key, and their counts
    // are added up.
    std::map<std::tuple<bool, std::string, std::string, std::string>, long> counts;
    for (MRealTimeEvent const& e : report.events)
    {
        MRealTimeCause const* cause = nullptr;
        // The order of the causes decides: the first one whose marker occurs anywhere in the stack
        // wins, even if a later cause matches a frame nearer the top.
        for (MRealTimeCause const& c : causes)
        {
            for (std::string const& function : e.functions)
                if (function.find(c.marker) != std::string::npos)
                {
                    cause = &c;
                    break;
                }
            // The break above leaves only the loop over the functions, so the search through the
            // causes needs this second one.
            if (cause != nullptr)
                break;
        }
        std::string where;
        // Six names at most enter the key, so stacks that differ only further down fall into one
        // group.
        for (std::size_t f = 0; f < e.functions.size() && f < 6; ++f)
            where += (f > 0 ? " < " : "") + ShortName(e.functions[f]);
        // An event without a matching cause counts as unexpected and is listed as unattributed.
        bool const expected = cause != nullptr && cause->expected;
        counts[{expected, cause != nullptr ? cause->cause : "unattributed", e.what, where}] += e.count;
    }
    std::vector<MRealTimeGroup> groups;
    for (auto const& [key, count] : counts)
        groups.push_back({std::get<1>(key), std::get<0>(key), std::get<2>(key), std::get<3>(key), count});
    // Unexpected groups come first, then causes by name, then larger counts. Equal ones keep the
    // order of the map, so the report is the same for the same events.
    std::stable_sort(groups.begin(), groups.end(),
                     [](MRealTimeGroup const& a, MRealTimeGroup const& b)
                     {
                         if (a.expected != b.expected)
                             return !a.expected;
                         if (a.cause != b.cause)
                             return a.cause < b.cause;
                         return a.count > b.count;
                     });
    return groups;
}

long MCountUnexpected(MRealTimeReport const& report, std::vector<MRealTimeGroup> const& groups)
{
    // Events beyond the recorder have no stack to attribute, so they count as unexpected: 2 of
    // them with groups of 3 expected and 4 unexpected make 6.
    long n = report.overflow;
    for (MRealTimeGroup const& g : groups)
        n += g.expected ? 0 : g.count;
    return n;
}

std::string MFormatRealTimeReport(MRealTimeReport const& report, std::vector<MRealTimeGroup> const& groups)
{
    std::ostringstream text;
    text << report.blocks << " blocks, " << report.counted << " counted on the audio thread (" << report.countedOffline
         << " in offline blocks)";
    if (report.overflow > 0)
        text << " (" << report.overflow << " beyond the recorder)";
    text << "; " << report.stateRoundTrips << " state round trips, " << report.flips << " mode flips, "
         << report.mainThreadCalls << " main-thread value calls; block median " << report.MedianMicroseconds()
         << " us, worst " << report.WorstMicroseconds() << " us; " << report.busyBlocks << " busy blocks ("
         << report.busyBlocksDuringOwnLocks << " more during the host's own state round trips and mode flips)\n";
    // Summed here only for display; the tests judge by the unexpected count.
    long expected = 0;
    for (MRealTimeGroup const& g : groups)
        expected += g.expected ? g.count : 0;
    text << "  unexpected: " << MCountUnexpected(report, groups) << ", expected (known, owned elsewhere): " << expected
         << "\n";
    for (MRealTimeGroup const& g : groups)
        text << "  " << g.count << " x " << g.what << " [" << (g.expected ? "expected: " : "") << g.cause << "] "
             << g.where << "\n";
    return text.str();
}
