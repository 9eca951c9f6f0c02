// The steps an instance skips while their effect is nil (the comparison of
// the plug-in's own changes in blocks where no value moved, meter feeds and
// analyzer buffers nobody reads, the second full set-up of a start of
// processing that follows the host's set-up with nothing between) change
// nothing a host hears or reads: the shipped bundle renders the same
// samples, hands out the same own changes, saves the same state and reports
// the same latency as an instance created with DRIFT_FULL_PATH=1, which runs
// every such step in full. Both run side by side on the same input and the
// same host calls, over a table of streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "MProductVST3Session.h"
#include "DriftBuildPaths.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MProductFullPathTestFile
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int PublishedCount = 26;
constexpr ParamID One = 6, Three = 7, Five = 8, Inertia = 22, Focus = 23;
constexpr ParamID BypassID = 32767;

// What a stream does besides playing its input.
enum class Moves
{
    None,
    // Every published control but the randomiser's triggers a new value in
    // every block.
    EveryControl,
    // The triggers pressed now and then: the plug-in sets them back and
    // draws new values itself, different ones in every run, so that only
    // which values it hands out in which block can be compared.
    Triggers,
    BypassToggled,
    // "Focus" and "Inertia" between 0 (their stages out) and a value.
    FocusAndInertia,
    TransportJumps,
    // States loaded now and then, each setting one published control more
    // than the one before (the triggers aside).
    StatesLoaded,
};

struct Stream
{
    char const* name;
    double rate;
    // The host's block; 0: a new length every block, 1 to 1024.
    int block;
    Moves moves;
    // Seconds of silence before the signal, seconds of signal.
    double silence;
    double seconds;
    // Offline: a moving control's rebuilds are waited for, so that two runs
    // of a stream meet them in the same blocks (real time takes them when
    // they are ready).
    bool offline;
};

Stream const Streams[] = {
    {"defaults", 48000.0, 128, Moves::None, 0.0, 0.5, false},
    {"every control moved", 48000.0, 32, Moves::EveryControl, 0.0, 0.3, true},
    {"every control moved, random blocks", 44100.0, 0, Moves::EveryControl, 0.0, 0.4, true},
    {"triggers pressed", 48000.0, 128, Moves::Triggers, 0.0, 0.5, true},
    {"bypass toggled", 48000.0, 33, Moves::BypassToggled, 0.0, 0.5, false},
    {"focus and inertia switching", 96000.0, 128, Moves::FocusAndInertia, 0.0, 0.5, true},
    {"12 s of silence, then a burst", 48000.0, 1024, Moves::None, 12.0, 0.5, false},
    {"transport jumps", 44100.0, 1024, Moves::TransportJumps, 0.0, 1.0, false},
    {"blocks of 1", 48000.0, 1, Moves::EveryControl, 0.0, 0.03, true},
    {"random blocks", 96000.0, 0, Moves::FocusAndInertia, 0.0, 0.3, true},
    {"states loaded, one control more each", 48000.0, 128, Moves::StatesLoaded, 0.0, 0.5, true},
};

constexpr int LoadEvery = 6;

// A small linear congruential generator: the same numbers in both runs.
struct Numbers
{
    std::uint32_t state;
    std::uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double Unit() { return static_cast<double>(Next()) / 16777216.0; }
};

// What a host hears and reads of one run.
struct Heard
{
    std::vector<float> left, right;
    // Per block, the own changes handed out.
    std::vector<std::vector<std::pair<ParamID, double>>> changes;
    std::vector<char> state;
    int latency = -1;
};

// The states of one instance after each published control but the triggers
// was set in turn to a value away from its own (empty on a failure).
std::vector<std::vector<char>> OneControlMoreEach(double rate, std::string& error)
{
    std::vector<std::vector<char>> states;
    MProductVST3Session session;
    if (!session.Open(DRIFT_PRODUCT_BUNDLE, rate, 128, true, error) || session.Process() != kResultOk)
        return {};
    for (ParamID id = 0; id < PublishedCount; ++id)
    {
        if (id == One || id == Three || id == Five)
            continue;
        session.SetParameter(id, session.GetParameter(id) < 0.5 ? 0.8 : 0.2);
        if (session.Process() != kResultOk)
            return {};
        states.push_back(session.GetState());
        if (states.back().empty())
            return {};
    }
    return states;
}

// DRIFT_FULL_PATH as the instance's creation finds it, removed after.
class FullPathSwitch
{
public:
    explicit FullPathSwitch(bool on)
    {
        if (on)
            setenv("DRIFT_FULL_PATH", "1", 1);
        else
            unsetenv("DRIFT_FULL_PATH");
    }
    ~FullPathSwitch() { unsetenv("DRIFT_FULL_PATH"); }
};

// The states of OneControlMoreEach, made once per rate in the process: they
// are the streams' input, the same for every render that loads them (each
// making costs an instance of its own).
std::vector<std::vector<char>> const* StatesOnce(double rate, std::string& error)
{
    static std::map<double, std::vector<std::vector<char>>> made;
    auto found = made.find(rate);
    if (found == made.end())
    {
        std::vector<std::vector<char>> states = OneControlMoreEach(rate, error);
        if (states.empty())
            return nullptr;
        found = made.emplace(rate, std::move(states)).first;
    }
    return &found->second;
}

bool Render(Stream const& s, bool full, Heard& heard, std::string& error, MVST3RecordingHandler* handler = nullptr,
            bool inPlace = false)
{
    static std::vector<std::vector<char>> const none;
    std::vector<std::vector<char>> const* made = &none;
    if (s.moves == Moves::StatesLoaded)
    {
        made = StatesOnce(s.rate, error);
        if (made == nullptr)
            return false;
    }
    std::vector<std::vector<char>> const& states = *made;
    std::size_t loaded = 0;
    MProductVST3Session session;
    {
        FullPathSwitch sw(full);
        if (!session.Open(DRIFT_PRODUCT_BUNDLE, s.rate, 1024, s.offline, error))
            return false;
    }
    if (handler != nullptr && session.Controller() != nullptr)
        session.Controller()->setComponentHandler(handler);
    if (inPlace)
        session.ProcessInPlace();
    heard.latency = session.GetLatencySamples();
    Numbers signal{12345u};
    Numbers host{777u};
    Numbers lengths{4242u};
    std::int64_t const quiet = static_cast<std::int64_t>(s.silence * s.rate);
    std::int64_t const total = quiet + static_cast<std::int64_t>(s.seconds * s.rate);
    ProcessContext context = {};
    context.sampleRate = s.rate;
    context.tempo = 120.0;
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    bool bypassed = false;
    int block = 0;
    for (std::int64_t at = 0; at < total; ++block)
    {
        int const n = static_cast<int>(
            std::min<std::int64_t>(s.block > 0 ? s.block : 1 + static_cast<int>(lengths.Next() % 1024), total - at));
        for (int i = 0; i < n; ++i)
        {
            bool const sounding = at + i >= quiet;
            session.Input(0)[i] = sounding ? static_cast<float>(signal.Unit() - 0.5) : 0.0f;
            session.Input(1)[i] = sounding ? static_cast<float>(signal.Unit() - 0.5) : 0.0f;
        }
        switch (s.moves)
        {
        case Moves::None:
            break;
        case Moves::EveryControl:
            for (ParamID id = 0; id < PublishedCount; ++id)
                if (id != One && id != Three && id != Five)
                    session.SetParameter(id, host.Unit(), static_cast<int>(host.Next() % n));
            break;
        case Moves::Triggers:
            if (block % 16 == 3)
                session.SetParameter(block % 48 == 3 ? One : block % 48 == 19 ? Three : Five, 1.0);
            break;
        case Moves::BypassToggled:
            if (block % 40 == 20)
            {
                bypassed = !bypassed;
                session.SetParameter(BypassID, bypassed ? 1.0 : 0.0, n / 2);
            }
            break;
        case Moves::FocusAndInertia:
            if (block % 12 == 0)
            {
                bool const in = (block / 12) % 2 == 0;
                session.SetParameter(Focus, in ? 0.7 : 0.0);
                session.SetParameter(Inertia, in ? 0.0 : 0.6, n - 1);
            }
            break;
        case Moves::TransportJumps:
            context.projectTimeSamples = block % 7 == 3 ? 0 : at + (block % 5 == 1 ? 96000 : 0);
            context.projectTimeMusic = static_cast<double>(context.projectTimeSamples) / s.rate * 2.0;
            if (block % 9 == 4)
                context.state &= ~ProcessContext::kPlaying;
            else
                context.state |= ProcessContext::kPlaying;
            session.SetContext(context);
            break;
        case Moves::StatesLoaded:
            if (block % LoadEvery == LoadEvery - 1 && loaded < states.size() && !session.SetState(states[loaded++]))
            {
                error = "a state did not load";
                return false;
            }
            break;
        }
        if (session.Process(n) != kResultOk)
        {
            error = "a block failed";
            return false;
        }
        heard.left.insert(heard.left.end(), session.Output(0), session.Output(0) + n);
        heard.right.insert(heard.right.end(), session.Output(1), session.Output(1) + n);
        heard.changes.push_back(session.OutputChanges());
        at += n;
    }
    heard.state = session.GetState();
    if (session.GetLatencySamples() != heard.latency)
        heard.latency = -2;
    if (handler != nullptr && session.Controller() != nullptr)
        session.Controller()->setComponentHandler(nullptr);
    return true;
}

// What a host does around the start of processing, for the test of the
// set-up that starting skips when nothing followed it.
enum class Around
{
    // setupProcessing, setActive, setProcessing and play.
    Nothing,
    // A state loaded between the activation and the start.
    StateLoaded,
    // A value set through the controller there.
    ValueSet,
    // Played, then stopped, deactivated, activated and started again (a
    // host's reset: the tails go).
    Restarted,
    // Played, a state loaded, then restarted.
    RestartedWithState,
};

// A saved state whose published values all differ from the defaults.
std::vector<char> MovedState(std::string& error)
{
    MProductVST3Session session;
    if (!session.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, true, error))
        return {};
    Numbers host{99u};
    for (ParamID id = 0; id < PublishedCount; ++id)
        if (id != One && id != Three && id != Five)
            session.SetParameter(id, host.Unit());
    session.Process();
    return session.GetState();
}

bool RenderAround(Around around, std::vector<char> const& state, bool full, Heard& heard, std::string& error)
{
    constexpr double Rate = 48000.0;
    constexpr int Block = 128;
    MProductVST3Session session;
    if (around == Around::StateLoaded)
        session.beforeStart = [&](MProductVST3Session& s)
        {
            s.SetState(state);
        };
    else if (around == Around::ValueSet)
        session.beforeStart = [](MProductVST3Session& s)
        {
            s.Controller()->setParamNormalized(4, 0.9);
        };
    // Moved values rebuild the late networks off the audio thread, which
    // real time takes over when ready: offline waits for them, so that two
    // runs meet them in the same blocks.
    bool const offline = around != Around::Nothing && around != Around::Restarted;
    {
        FullPathSwitch sw(full);
        if (!session.Open(DRIFT_PRODUCT_BUNDLE, Rate, Block, offline, error))
            return false;
    }
    heard.latency = session.GetLatencySamples();
    Numbers signal{2024u};
    auto play = [&](int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < Block; ++i)
            {
                session.Input(0)[i] = static_cast<float>(signal.Unit() - 0.5);
                session.Input(1)[i] = static_cast<float>(signal.Unit() - 0.5);
            }
            if (session.Process() != kResultOk)
                return false;
            heard.left.insert(heard.left.end(), session.Output(0), session.Output(0) + Block);
            heard.right.insert(heard.right.end(), session.Output(1), session.Output(1) + Block);
        }
        return true;
    };
    bool played = play(75);
    if (around == Around::Restarted || around == Around::RestartedWithState)
    {
        if (around == Around::RestartedWithState && !session.SetState(state))
        {
            error = "the state was refused";
            return false;
        }
        played = played && session.Restart() && play(75);
    }
    if (!played)
    {
        error = "a block or the restart failed";
        return false;
    }
    heard.state = session.GetState();
    return true;
}

// The first sample where two renders differ, -1 for none.
long FirstDifference(std::vector<float> const& a, std::vector<float> const& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

} // namespace

TEST(ProductFullPath, SkippedStepsChangeNothingHostsHearOrRead)
{
    for (Stream const& s : Streams)
    {
        SCOPED_TRACE(s.name);
        Heard fast, full;
        std::string error;
        ASSERT_TRUE(Render(s, false, fast, error)) << error;
        ASSERT_TRUE(Render(s, true, full, error)) << error;
        ASSERT_FALSE(fast.left.empty());
        if (s.moves == Moves::Triggers)
        {
            // Which triggers fell back in which block, and the blocks that
            // handed out anything (which drawn values moved at all differs:
            // a draw of "Mode" may land on the step it had).
            auto ids = [](Heard const& h)
            {
                std::vector<std::vector<ParamID>> found;
                for (auto const& block : h.changes)
                {
                    found.emplace_back();
                    if (!block.empty())
                        found.back().push_back(PublishedCount);
                    for (auto const& change : block)
                        if (change.first == One || change.first == Three || change.first == Five)
                            found.back().push_back(change.first);
                }
                return found;
            };
            EXPECT_TRUE(ids(fast) == ids(full));
            int handed = 0;
            for (auto const& block : fast.changes)
                handed += static_cast<int>(block.size());
            EXPECT_GE(handed, 3) << "the triggers fell back";
            EXPECT_EQ(fast.latency, full.latency);
            continue;
        }
        EXPECT_EQ(-1, FirstDifference(fast.left, full.left));
        EXPECT_EQ(-1, FirstDifference(fast.right, full.right));
        EXPECT_TRUE(fast.changes == full.changes) << "the own changes handed out";
        EXPECT_FALSE(fast.state.empty());
        EXPECT_TRUE(fast.state == full.state) << fast.state.size() << " and " << full.state.size() << " bytes";
        EXPECT_GE(fast.latency, 0);
        EXPECT_EQ(fast.latency, full.latency);
        // The stream is not silent where it sounds: the comparison compares
        // something.
        float peak = 0.0f;
        for (float v : fast.left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 1e-3f);
    }
}

// A host may process in place (its output buffers the input's): the
// instance sounds the same as with separate buffers, bypass toggled and held
// long enough to be fully bypassed and back.
TEST(ProductFullPath, InPlaceBuffersSoundAsSeparateOnesWithBypassToggled)
{
    Stream const s{"bypass held", 48000.0, 256, Moves::BypassToggled, 0.0, 1.0, false};
    Heard separate, inPlace;
    std::string error;
    ASSERT_TRUE(Render(s, false, separate, error)) << error;
    ASSERT_TRUE(Render(s, false, inPlace, error, nullptr, true)) << error;
    ASSERT_EQ(separate.left.size(), inPlace.left.size());
    EXPECT_EQ(-1, FirstDifference(separate.left, inPlace.left));
    EXPECT_EQ(-1, FirstDifference(separate.right, inPlace.right));
    EXPECT_EQ(separate.latency, inPlace.latency);
}

// An offline render is the same every time for the same input and host
// calls, also when states are loaded while it plays: five renders of the
// stream that loads a state every few blocks give the same samples and hand
// out the same own changes in the same blocks. The values a load changes
// while blocks run reach the host from the block that takes them (a timer
// tick that comes first must not take them as the host's: then the host
// never heard of them), and a load sends no edits.
TEST(ProductFullPath, OfflineRendersWithStateLoadsAreTheSameEveryTime)
{
    Stream const* stream = nullptr;
    for (Stream const& s : Streams)
        if (s.moves == Moves::StatesLoaded)
            stream = &s;
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->offline);
    Heard first;
    for (int run = 0; run < 5; ++run)
    {
        SCOPED_TRACE(run);
        MVST3RecordingHandler handler;
        Heard heard;
        std::string error;
        ASSERT_TRUE(Render(*stream, false, heard, error, &handler)) << error;
        int handedOut = 0;
        for (auto const& block : heard.changes)
            handedOut += static_cast<int>(block.size());
        EXPECT_GE(handedOut, 1) << "the host never heard of a loaded value";
        int edits = 0;
        {
            std::lock_guard<std::mutex> lock(handler.callsLock);
            for (auto const& call : handler.calls)
                edits += call.kind == 'p' ? 1 : 0;
        }
        EXPECT_EQ(0, edits) << "a load sent edits";
        if (run == 0)
        {
            first = std::move(heard);
            float peak = 0.0f;
            for (float v : first.left)
                peak = std::max(peak, std::fabs(v));
            EXPECT_GT(peak, 1e-3f);
            continue;
        }
        EXPECT_EQ(-1, FirstDifference(first.left, heard.left));
        EXPECT_EQ(-1, FirstDifference(first.right, heard.right));
        EXPECT_TRUE(first.changes == heard.changes) << "the own changes handed out";
        EXPECT_TRUE(first.state == heard.state);
    }
}

// Starting to process right after the host's set-up and activation sets
// up nothing again (the set-up just made, with nothing since: a block, an
// edit, another host call); whatever a host does between, and a start after
// blocks (a reset), sets up as before. Each sequence against the full path,
// which always sets up again.
TEST(ProductFullPath, StartingToProcessSetsUpAgainOnlyAfterSomethingFollowedTheSetUp)
{
    std::string error;
    std::vector<char> const state = MovedState(error);
    ASSERT_FALSE(state.empty()) << error;
    struct Case
    {
        char const* name;
        Around around;
    };
    Case const cases[] = {
        {"opened and played", Around::Nothing},
        {"a state loaded before the start", Around::StateLoaded},
        {"a value set before the start", Around::ValueSet},
        {"restarted after playing", Around::Restarted},
        {"a state loaded, then restarted", Around::RestartedWithState},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heard fast, full;
        ASSERT_TRUE(RenderAround(c.around, state, false, fast, error)) << error;
        ASSERT_TRUE(RenderAround(c.around, state, true, full, error)) << error;
        EXPECT_EQ(-1, FirstDifference(fast.left, full.left));
        EXPECT_EQ(-1, FirstDifference(fast.right, full.right));
        EXPECT_TRUE(fast.state == full.state);
        EXPECT_EQ(fast.latency, full.latency);
        float peak = 0.0f;
        for (float v : fast.left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 1e-3f);
    }
}

} // namespace MProductFullPathTestFile
