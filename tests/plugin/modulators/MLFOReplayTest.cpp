// Scripted sub-blocks of one LFO per mode against gen_lfo_replay.py, which
// replays them from the published rules (fixtures/lfo_replay.txt; the
// scenarios are described in the script).

#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"

#include "LFOTestSupport.h"
#include "kernel/events/MEventTestSupport.h"
#include "midi/MMIDINoteParams.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace LFOTesting;

// Drives one LFO through scripted sub-blocks and compares its output with rows of numbers read
// from a text fixture. Replay parses the fixture once, Expected picks the rows of one scenario,
// and ExpectValues calls the test's lambda for sub-block k before comparing the LFO's value with
// column 0 of row k. The tests with several columns per row, for the 65 targets and the pitch
// detector, read Expected directly. An LFO keeps its state from one sub-block to the next, so a
// scenario has to run from row 0, in order, on a freshly made plug-in.
class LFOReplayTest : public EventLockTest
{
};

using Rows = std::vector<std::vector<double>>;

// Maps a scenario name to its rows, in the order they stand in the file.
std::map<std::string, Rows> const& Replay()
{
    // The lambda runs on the first call only, and the result is shared read-only by the tests
    // after that. A file that cannot be opened gives an empty map without an error here; the
    // failure shows up in Expected.
    static std::map<std::string, Rows> const scenarios = []
    {
        std::map<std::string, Rows> read;
        std::ifstream in("modulators/fixtures/lfo_replay.txt");
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name, field;
            std::getline(fields, name, '\t');
            // The index is dropped without a check, so the rows of one scenario must already stand
            // in playing order. Rows of different scenarios may be mixed, since they are collected
            // by name.
            std::getline(fields, field, '\t'); // the sub-block, in order
            std::vector<double> values;
            // A line with the tab-separated fields "a", "0", "0.25", "0.5" becomes the row {0.25,
            // 0.5} under "a". std::stod throws on a field that does not start with a number.
            while (std::getline(fields, field, '\t'))
                values.push_back(std::stod(field));
            read[name].push_back(values);
        }
        return read;
    }();
    return scenarios;
}

// Returns a reference, so an unknown name needs an object that outlives the call: it records a
// test failure and yields the static empty table. Callers can then loop over the result zero times
// instead of dereferencing the end of the map.
Rows const& Expected(std::string const& name)
{
    static Rows const none;
    auto found = Replay().find(name);
    EXPECT_NE(found, Replay().end()) << name << " is missing from the fixture (the tests run from tests/plugin)";
    return found != Replay().end() ? found->second : none;
}

// For parameter objects only; plain members such as followerMode are assigned directly. The value
// is stored before InitializeByEdited so that this call already finds the new one.
template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

// Compares the value of each sub-block; run(k) processes sub-block k.
template <class Run>
void ExpectValues(std::string const& name, MLFO& lfo, Run run)
{
    Rows const& rows = Expected(name);
    // Without this check an empty table would pass, as the loop would compare nothing. A fatal
    // assertion leaves only this helper, not the test that called it.
    ASSERT_FALSE(rows.empty()) << name;
    for (size_t k = 0; k < rows.size(); ++k)
    {
        run(static_cast<int>(k));
        // Stops at the first mismatch, because the later sub-blocks continue from the same LFO
        // state and would mostly repeat the error.
        ASSERT_NEAR(lfo.GetValue(), rows[k][0], 1e-6) << name << " sub-block " << k;
    }
}

TEST_F(LFOReplayTest, NormalModeReadsTheShapeAtThePhase)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.Initialize();
    // No audio is passed: the channel pointer is null in the scenarios that do not follow an
    // input.
    ExpectValues("normal_1hz", lfo, [&](int) { lfo.Process(nullptr, 32, 1); });
}

TEST_F(LFOReplayTest, SingleShotStopsAtTheEndOfTheShape)
{
    // The same set-up runs with the reset flag on and off, each time on a new plug-in, against a
    // scenario of its own.
    for (bool reset : {true, false})
    {
        LFOPlugin plugin(1, 1);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        Set(lfo.frequency, 10.0);
        lfo.retriggerEnabled = true;
        lfo.singleShot = true;
        lfo.singleShotReset = reset;
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
        // The MIDI reset comes last, so row 0 of the fixture is the first sub-block after it.
        lfo.MIDIReset();
        ExpectValues(reset ? "single_shot_end_1" : "single_shot_end_0", lfo, [&](int) { lfo.Process(nullptr, 32, 1); });
    }
}

TEST_F(LFOReplayTest, RandomStepsAndPerTargetValues)
{
    {
        LFOPlugin plugin(1, 1);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.mode = MLFOMode::Random;
        lfo.random.randomMode = MLFORandomMode::Steps;
        Set(lfo.random.smoothness, 0.05);
        lfo.Initialize();
        ExpectValues("steps_005", lfo, [&](int) { lfo.Process(nullptr, 1024, 1); });
    }
    LFOPlugin plugin(65, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::Random;
    lfo.random.eachTargetDifferent = 1;
    // Targets P0 to P64 are one more than 64, so the last index lies just past a power of two.
    for (int i = 0; i < 65; ++i)
        AddTarget(lfo, plugin, ("P" + std::to_string(i)).c_str()).fullRange = 1;
    lfo.Initialize();
    Rows const& rows = Expected("wrap_65");
    // The length is pinned, so a shortened fixture fails instead of comparing fewer sub-blocks.
    ASSERT_EQ(rows.size(), 100u);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        lfo.Process(nullptr, 1024, 1);
        // The columns follow this list: column 2 holds target 63 and column 3 target 64.
        int const targets[] = {0, 1, 63, 64};
        for (int j = 0; j < 4; ++j)
            ASSERT_NEAR(plugin.Target(targets[j]), rows[k][j], 1e-6) << "sub-block " << k << " target " << targets[j];
    }
}

// An LFO in Envelope mode whose follower answers at once.
struct Follower
{
    explicit Follower(int law, double levelMin = -50.0, double levelMax = 0.0) : plugin(1, 1)
    {
        plugin.CreateLFOs(1);
        MLFO& lfo = Lfo();
        // With these four times at zero, no smoothing from an earlier block hides the law under
        // test.
        for (auto* p : {&lfo.follower.attack, &lfo.follower.release, &lfo.follower.rmsLength, &lfo.follower.hold})
            Set(*p, 0.0);
        Set(lfo.follower.levelMin, levelMin);
        Set(lfo.follower.levelMax, levelMax);
        lfo.follower.followerMode = law;
        lfo.Initialize();
        // The mode is entered through SetMode after the settings are in place, not by assigning
        // the member.
        lfo.SetMode(MLFOMode::Envelope);
    }
    MLFO& Lfo() { return plugin.Lfo(); }
    LFOPlugin plugin;
};

TEST_F(LFOReplayTest, TheFollowerLawsMapThePreviousSubBlocksLevel)
{
    // Indexed by sub-block, so a scenario may hold at most 20 rows. In decibels 0.001 is -60,
    // 0.0032 about -49.9, 0.01 is -40 and 1.0 is 0, which puts points at or next to the limits of
    // both windows below.
    double const amplitudes[] = {0.0, 0.001, 0.0032, 0.005, 0.01,  0.02,   0.05, 0.1,    0.2,   0.3,
                                 0.5, 0.7,   0.9,    1.0,   0.015, 0.0005, 0.25, 0.0105, 0.011, 0.0112};
    struct Law
    {
        int law;
        char const* name;
    };
    // Three laws by two windows make six scenarios. The second window is reversed, with its
    // minimum of -40 above its maximum of -60.
    for (Law l : {Law{MLFOFollowerMode::Linear, "linear"}, Law{MLFOFollowerMode::Squared, "squared"},
                  Law{MLFOFollowerMode::Logarithmic, "logarithmic"}})
        for (auto window : {std::pair{-50, 0}, std::pair{-40, -60}})
        {
            // Gives for example "law_linear_-50_0" or "law_squared_-40_-60".
            std::string const name =
                std::string("law_") + l.name + "_" + std::to_string(window.first) + "_" + std::to_string(window.second);
            SCOPED_TRACE(name);
            Follower f(l.law, window.first, window.second);
            std::vector<float> block(32);
            float* channels[] = {block.data()};
            ExpectValues(name, f.Lfo(),
                         [&](int k)
                         {
                             std::fill(block.begin(), block.end(), static_cast<float>(amplitudes[k]));
                             f.Lfo().Process(channels, 32, 1);
                         });
        }
}

TEST_F(LFOReplayTest, DirectModeAndMaximize)
{
    {
        Follower f(MLFOFollowerMode::Direct);
        float const ramps[][2][2] = {{{-0.3f, 0.2f}, {0.1f, 0.4f}},    {{0.0f, 0.5f}, {0.05f, 0.6f}},
                                     {{-1.0f, -0.5f}, {-0.8f, -0.2f}}, {{0.2f, 0.2f}, {0.2f, 0.2f}},
                                     {{-0.1f, 0.9f}, {0.3f, 1.0f}},    {{0.0f, 0.01f}, {0.0f, 0.02f}}};
        std::vector<float> a(32), b(32);
        float* channels[] = {a.data(), b.data()};
        ExpectValues("direct_midpoint", f.Lfo(),
                     [&](int k)
                     {
                         for (int ch = 0; ch < 2; ++ch)
                             for (int i = 0; i < 32; ++i)
                             {
                                 float const lo = ramps[k][ch][0];
                                 float const hi = ramps[k][ch][1];
                                 // Sample 0 is the low end and sample 31 the high end, so the
                                 // extremes of a channel are the pair itself. In sub-block 0 the
                                 // two channels together span -0.3 to 0.4.
                                 channels[ch][i] = lo + (hi - lo) * static_cast<float>(i) / 31.0f;
                             }
                         f.Lfo().Process(channels, 32, 2);
                     });
    }
    Follower f(MLFOFollowerMode::Linear);
    f.Lfo().follower.maximize = 1;
    // One constant level per channel; the pairs include equal channels, one silent channel and
    // silence on both.
    float const pairs[][2] = {{0.12f, 0.11f}, {0.11f, 0.11f}, {0.8f, 0.0f}, {0.0f, 0.1f},
                              {0.2f, 0.2f},   {0.0f, 0.0f},   {0.16f, 0.0f}};
    std::vector<float> a(32), b(32);
    float* channels[] = {a.data(), b.data()};
    ExpectValues("maximize", f.Lfo(),
                 [&](int k)
                 {
                     std::fill(a.begin(), a.end(), pairs[k][0]);
                     std::fill(b.begin(), b.end(), pairs[k][1]);
                     f.Lfo().Process(channels, 32, 2);
                 });
}

TEST_F(LFOReplayTest, TheTransientMeasureBlendsIntoTheLevel)
{
    double const steps[] = {0.0, 0.1, 0.1, 0.5, 0.5, 0.5, 0.05, 0.05, 0.3, 0.3, 0.3, 0.3, 1.0, 0.02, 0.02, 0.02, 0.6};
    struct Case
    {
        char const* name;
        int mode;
        double amount;
    };
    for (Case c : {Case{"transient_basic", MLFOTransientMode::Basic, 1.0},
                   Case{"transient_enhanced", MLFOTransientMode::Enhanced, 0.5}})
    {
        SCOPED_TRACE(c.name);
        Follower f(MLFOFollowerMode::Linear);
        // Changed after the constructor has initialised the LFO and entered the mode.
        f.Lfo().transientMode = c.mode;
        Set(f.Lfo().transientModulation, c.amount);
        std::vector<float> block(480);
        float* channels[] = {block.data()};
        ExpectValues(c.name, f.Lfo(),
                     [&](int k)
                     {
                         std::fill(block.begin(), block.end(), static_cast<float>(steps[k]));
                         f.Lfo().Process(channels, 480, 1);
                     });
    }
}

TEST_F(LFOReplayTest, PitchDetectorLengthsOfTheSetUp)
{
    // A row holds the sample rate, the FFT size setting and the expected frame size in samples.
    for (std::vector<double> const& row : Expected("pitch_points"))
    {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1]);
        LFOPlugin plugin(1, 1);
        // Set before the LFO exists, so that nothing is sized from another rate.
        plugin.sampleRate = row[0];
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.pitch.fftSize.value.SetValue(static_cast<int>(row[1]));
        lfo.SetMode(MLFOMode::Pitch);
        lfo.Initialize();
        // Fatal, because the next line dereferences the detector.
        ASSERT_NE(lfo.pitch.detector, nullptr);
        EXPECT_EQ(lfo.pitch.detector->frameSize, static_cast<int>(row[2]));
    }
}

TEST_F(LFOReplayTest, EnvelopeNotesStartSingleAndLegato)
{
    struct Note
    {
        int block;
        bool on;
        int held;
    };
    // Two overlapping notes: the second starts at sub-block 5 while the first is held, one is
    // released at 8 and the last at 40. The third number is the count still held after the event.
    Note const notes[] = {{2, true, 1}, {5, true, 2}, {8, false, 1}, {40, false, 0}};
    struct Case
    {
        char const* name;
        int actionOn, actionOff;
    };
    for (Case c : {Case{"start_single", MLFOEnvelopeAction::StartSingle, MLFOEnvelopeAction::StopSingle},
                   Case{"start_legato", MLFOEnvelopeAction::StartLegato, MLFOEnvelopeAction::Stop}})
    {
        SCOPED_TRACE(c.name);
        LFOPlugin plugin(1, 0);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.SetMode(MLFOMode::MIDIEnvelope);
        lfo.envelope.actionOn = c.actionOn;
        lfo.envelope.actionOff = c.actionOff;
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
        ExpectValues(c.name, lfo,
                     [&](int k)
                     {
                         for (Note const& n : notes)
                             if (n.block == k)
                             {
                                 MMIDINoteParams p;
                                 p.kind = n.on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
                                 p.note = static_cast<std::uint8_t>(60 + n.held);
                                 p.channelCount = n.held;
                                 p.velocity = 1.0;
                                 // Notes go in before Process, so they belong to the sub-block
                                 // with the same index.
                                 lfo.ProcessNote(p);
                             }
                         lfo.Process(nullptr, 480, 1);
                     });
    }
}

} // namespace
