// The gain computer's block against a reference model of its formulas
// (instant follower, one compressor item; DynamicsTestSupport.h): channel
// linking, mix, inversion, input and output gains, auto gain; reports,
// silence and null reports; long blocks in pieces; and the hand-over of a
// prepared settings record at a block boundary.

#include "dynamics/MDynamicsProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DynamicsTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicsProcessorTestFile
{

namespace
{
using namespace DynamicsTest;
using Processor = MDynamicsProcessor;

// A processor with one prepared state per channel. The pointers refer to elements of states, so
// that vector must not grow after construction, and a copied Rig would still point into the states
// of the one it was copied from.
struct Rig
{
    Processor processor;
    std::vector<Processor::State> states;
    std::vector<Processor::State*> pointers;

    // The settings go into the processor before any state is initialized. The block argument is
    // the capacity each state is prepared for, not the size Run cuts the signal into; the
    // long-block test makes the two differ on purpose.
    Rig(Processor::Settings settings, int channels, int block = 4096) : states(static_cast<size_t>(channels))
    {
        processor.Initialize(settings);
        for (auto& s : states)
        {
            Processor::Capacity capacity;
            capacity.block = block;
            processor.PrepareState(s, capacity);
            processor.ResetState(s);
            processor.InitializeState(s);
            pointers.push_back(&s);
        }
    }

    // The channels through ProcessChannels in blocks of the given size; the
    // detector is the input itself (in place).
    Channels Run(Channels x, double link, int block = 256)
    {
        // The first channel sets the length, so there has to be at least one channel and the
        // others must be no shorter. x is a copy, which leaves the caller's signal intact for a
        // second run.
        const int count = static_cast<int>(x[0].size());
        for (int at = 0; at < count; at += block)
        {
            // The last block takes the remainder: 3000 samples in blocks of 256 are eleven full
            // blocks and one of 184.
            const int n = std::min(block, count - at);
            std::vector<float*> p;
            for (auto& ch : x)
                p.push_back(ch.data() + at);
            // Detector and output are the same pointers here. Tests that need them apart call
            // ProcessChannels themselves.
            processor.ProcessChannels(p.data(), p.data(), n, static_cast<int>(x.size()), pointers.data(), link);
        }
        return x;
    }
};
} // namespace

// Each case builds a fresh rig, checks the output gain that Initialize works out, then compares
// the processed channels with Expected for the same parameters.
TEST(DynamicsProcessor, ChannelsMatchTheReferenceModel)
{
    struct Case
    {
        const char* name;
        int channels;
        double link;
        double mix;
        double inputGain;
        double outputGain;
        double outputGainFactor;
        bool invert;
        double autoGain;
        // What processor.outputGain must be after Initialize. Half auto gain lies midway between 1
        // and 2 in amplitude, 1.5, which times the output gain of 0.8 is 1.2; a square root of 2
        // would give about 1.13.
        double outputGainAfterAutoGain;
    };
    const Case cases[] = {
        {"independent stereo", 2, 0.0, 1.0, 1.0, 1.0, 1.0, false, 0.0, 1.0},
        {"fully linked stereo", 2, 1.0, 1.0, 1.0, 1.0, 1.0, false, 0.0, 1.0},
        {"half linked stereo", 2, 0.5, 1.0, 1.0, 1.0, 1.0, false, 0.0, 1.0},
        {"partly linked three channels", 3, 0.3, 1.0, 1.0, 1.0, 1.0, false, 0.0, 1.0},
        {"fully linked mono", 1, 1.0, 1.0, 1.0, 1.0, 1.0, false, 0.0, 1.0},
        {"a link above 1 is full linking", 2, 1.7, 1.0, 1.0, 1.0, 1.0, false, 0.0, 1.0},
        {"mix 0.3, output gain 0.5", 2, 0.0, 0.3, 1.0, 0.5, 1.0, false, 0.0, 0.5},
        {"input gain drives the detector and the wet path", 2, 0.5, 1.0, 2.0, 1.0, 1.0, false, 0.0, 1.0},
        {"output gain factor", 2, 1.0, 0.8, 1.0, 1.0, 0.25, false, 0.0, 1.0},
        {"inverted", 2, 0.0, 1.0, 1.0, 1.0, 1.0, true, 0.0, 1.0},
        {"inverted at mix 0.5", 2, 1.0, 0.5, 1.5, 0.7, 1.0, true, 0.0, 0.7},
        // The curve gives 0.5 at 1.0: full auto gain doubles the output gain.
        {"auto gain", 2, 0.0, 1.0, 1.0, 1.0, 1.0, false, 1.0, 2.0},
        {"half auto gain", 2, 0.0, 1.0, 1.0, 0.8, 1.0, false, 0.5, 1.5 * 0.8},
    };
    // Made once with three channels; each case takes as many from the front as it needs.
    const Channels input = Signal(3, 3000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Processor::Settings s = InstantCompressor();
        s.Mix = c.mix;
        s.InputGain = c.inputGain;
        s.OutputGain = c.outputGain;
        s.OutputGainFactor = c.outputGainFactor;
        s.Invert = c.invert;
        s.AutoGain = c.autoGain;
        Rig rig(s, c.channels);
        EXPECT_NEAR(c.outputGainAfterAutoGain, rig.processor.outputGain, 1e-9);
        Gains gains;
        gains.mix = c.mix;
        gains.inputGain = c.inputGain;
        // The model receives the output gain with auto gain already included, so an error in that
        // step shows up in the check above and not as a vague difference in the audio.
        gains.outputGain = c.outputGainAfterAutoGain;
        gains.outputGainFactor = c.outputGainFactor;
        gains.invert = c.invert;
        const Channels in(input.begin(), input.begin() + c.channels);
        const Channels out = rig.Run(in, c.link);
        // The processor was given c.link as it stands, but the model gets at most 1. The case with
        // 1.7 therefore passes only if the processor treats it as full linking.
        EXPECT_LT(MaxDifference(Expected(in, in, std::min(c.link, 1.0), gains), out), 2e-5);
    }
}

// At full link both channels share one detector level, held in the first state. The second state
// must then stay as ResetState left it, whereas any lower link advances both.
TEST(DynamicsProcessor, FullLinkAdvancesOnlyTheFirstStateAndReportsOneChannel)
{
    Processor::Settings s = InstantCompressor();
    for (double link : {1.0, 0.5, 0.0})
    {
        SCOPED_TRACE(link);
        Rig rig(s, 2);
        rig.processor.keepLevel = true;
        // The block is as long as the signal, so the whole run is one call and the report count
        // can be compared with 512.
        rig.Run(Signal(2, 512), link, 512);
        EXPECT_EQ(link == 1.0 ? 1 : 2, rig.processor.reportChannelCount);
        EXPECT_GT(rig.states[0].level, 0.0);
        EXPECT_EQ(link == 1.0, rig.states[1].level == 0.0);
        EXPECT_EQ(link == 1.0 ? 0 : 512, rig.states[1].reportCount);
    }
}

TEST(DynamicsProcessor, MixZeroLeavesTheOutputWhileDetectorAndReportsRun)
{
    Processor::Settings s = InstantCompressor();
    s.Mix = 0.0;
    Rig rig(s, 2);
    rig.processor.keepLevel = true;
    rig.processor.keepGain = true;
    const Channels in = Signal(2, 700);
    // Separate copies for detector and output, so that the check on the output concerns that
    // buffer alone.
    Channels detector = in;
    Channels out = in;
    std::vector<float*> d = Pointers(detector);
    std::vector<float*> o = Pointers(out);
    rig.processor.ProcessChannels(d.data(), o.data(), 700, 2, rig.pointers.data(), 0.0);
    // Compared exactly: at mix 0 the samples must come through unchanged, not merely close.
    EXPECT_EQ(in, out);
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_EQ(700, rig.states[size_t(k)].reportCount);
        for (int i = 0; i < 700; i += 37)
        {
            EXPECT_NEAR(std::fabs(in[size_t(k)][size_t(i)]), rig.states[size_t(k)].levelReport[i], 1e-6);
            // The report holds the gain after blending, so at mix 0 it is 1 even where the curve
            // itself would reduce the level.
            EXPECT_EQ(1.0f, rig.states[size_t(k)].gainReport[i]);
        }
    }
}

TEST(DynamicsProcessor, ReportsHoldTheLevelAndTheBlendedGain)
{
    Processor::Settings s = InstantCompressor();
    s.Mix = 0.6;
    Rig rig(s, 1);
    rig.processor.keepLevel = true;
    rig.processor.keepGain = true;
    const Channels in = Signal(1, 300);
    // One block of 300, so that index i in the reports is sample i of the signal.
    rig.Run(in, 0.0, 300);
    const Processor::State& state = rig.states[0];
    ASSERT_EQ(300, state.reportCount);
    for (int i = 0; i < 300; ++i)
    {
        const double level = std::fabs(in[0][size_t(i)]);
        EXPECT_NEAR(level, state.levelReport[i], 1e-6);
        // The dry part adds 1 - 0.6 = 0.4: a curve gain of 0.5 would be reported as 0.5 * 0.6 +
        // 0.4 = 0.7.
        EXPECT_NEAR(Gain(level) * 0.6 + 0.4, state.gainReport[i], 1e-5);
    }
}

TEST(DynamicsProcessor, LongBlocksAreCutIntoPiecesWithTheSameOutput)
{
    // States prepared for 200 samples: a block of 3000 runs in pieces, gives
    // what blocks of 100 give, reports its last piece and keeps the whole
    // block's maximum.
    Processor::Settings s = InstantCompressor();
    for (double link : {0.0, 0.4, 1.0})
    {
        SCOPED_TRACE(link);
        // Both rigs have the same capacity of 200 and differ in the block size handed to Run: 3000
        // is beyond the capacity, 100 within it.
        Rig whole(s, 2, 200);
        Rig small(s, 2, 200);
        whole.processor.keepLevel = true;
        small.processor.keepLevel = true;
        const Channels in = Signal(2, 3000);
        // Exact equality: where the cuts fall must not alter a single sample.
        EXPECT_EQ(small.Run(in, link, 100), whole.Run(in, link, 3000));
        const Processor::State& st = whole.states[0];
        // 3000 samples make 15 pieces of 200. The last covers samples 2800 to 2999, so
        // levelReport[199] belongs to sample 2999.
        ASSERT_EQ(200, st.reportCount);
        EXPECT_NEAR(Level(in, 0, 2999, link, 1.0), st.levelReport[199], 1e-6);
        // Taken over all 3000 samples, because a maximum restarted at each piece would miss a peak
        // in an earlier one.
        double maximum = 0.0;
        for (size_t i = 0; i < 3000; ++i)
            maximum = std::max(maximum, Level(in, 0, i, link, 1.0));
        EXPECT_NEAR(maximum, st.blockMaximum, 1e-6);
    }
}

TEST(DynamicsProcessor, TwoIndependentChannelsGiveTheBitsOfEachChannelAlone)
{
    // Independent stereo runs both channels' followers and gains in one
    // pass; each channel must come out as a one-channel processor of its own
    // gives it (the general path), bit for bit, in every domain, for blocks
    // below and above the gain stage's chunk, with and without reports.
    using Mode = Processor::MShapeProcessor::Mode;
    struct Reports
    {
        bool level;
        bool gain;
    };
    const Reports reports[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const Channels in = Signal(2, 1500);
    // Three domains, five block sizes and four report settings make 60 combinations, each with new
    // rigs so that no level carries over from one to the next.
    for (int mode : {Mode::Linear, Mode::Squared, Mode::Logarithmic})
        for (int block : {1, 31, 128, 200, 700})
            for (const Reports& r : reports)
            {
                SCOPED_TRACE(testing::Message()
                             << Mode::Names[mode] << ", block " << block << ", reports " << r.level << r.gain);
                Processor::Settings s = InstantCompressor();
                s.ShapeMode = mode;
                // Nonzero times replace the instant follower, so the level depends on earlier
                // samples and has to carry correctly from block to block.
                s.Attack = 0.0005;
                s.Release = 0.02;
                s.Mix = 0.8;
                Rig both(s, 2);
                Rig left(s, 1);
                Rig right(s, 1);
                for (Rig* rig : {&both, &left, &right})
                {
                    rig->processor.keepLevel = r.level;
                    rig->processor.keepGain = r.gain;
                }
                const Channels out = both.Run(in, 0.0, block);
                // A single channel at link 0 gives the reference for one side. The input and block
                // size match the stereo run, so the final states can be compared too.
                const Channels outLeft = left.Run(Channels{in[0]}, 0.0, block);
                const Channels outRight = right.Run(Channels{in[1]}, 0.0, block);
                EXPECT_EQ(outLeft[0], out[0]);
                EXPECT_EQ(outRight[0], out[1]);
                const Processor::State* alone[] = {&left.states[0], &right.states[0]};
                for (size_t k = 0; k < 2; ++k)
                {
                    const Processor::State& st = both.states[k];
                    // The counts must agree before the loop below may index both reports. They
                    // describe the last block: with blocks of 700, the 1500 samples end in one of
                    // 100.
                    ASSERT_EQ(alone[k]->reportCount, st.reportCount);
                    EXPECT_EQ(alone[k]->level, st.level);
                    for (int i = 0; i < st.reportCount; ++i)
                    {
                        // A report's contents are compared only when it was asked for; the count
                        // and the final level are checked in every combination.
                        if (r.level)
                        {
                            EXPECT_EQ(alone[k]->levelReport[i], st.levelReport[i]);
                        }
                        if (r.gain)
                        {
                            EXPECT_EQ(alone[k]->gainReport[i], st.gainReport[i]);
                        }
                    }
                }
            }
}

TEST(DynamicsProcessor, SilenceLetsTheLevelFallWithoutTouchingAudio)
{
    // The linear release step ("Slow"): the level falls by the release
    // coefficient per sample.
    Processor::Settings s = InstantCompressor();
    s.Release = 0.001;
    s.ReleaseMode = Processor::MAttackReleaseProcessor::Mode::Slow;
    Rig rig(s, 1);
    rig.processor.keepLevel = true;
    rig.processor.keepGain = true;
    // 64 samples at a constant 0.9 bring the level to a known start for the fall.
    rig.Run(Channels{std::vector<float>(64, 0.9f)}, 0.0);
    EXPECT_NEAR(0.9, rig.states[0].level, 1e-6);
    rig.processor.ProcessSamplesSilence(rig.states[0], 480);
    // A release of 0.001 s is 48 samples at 48000 Hz, so the level is multiplied by exp(-1/48),
    // about 0.979, for each sample.
    const double r = std::exp(-1.0 / 48.0);
    // 480 samples are ten release times: 0.9 falls to about 0.00004, still far above the tolerance
    // of 1e-7.
    EXPECT_NEAR(0.9 * std::pow(r, 480.0), rig.states[0].level, 1e-7);
    ASSERT_EQ(480, rig.states[0].reportCount);
    // The first entry already includes one release step, about 0.881 and not 0.9.
    EXPECT_NEAR(0.9 * r, rig.states[0].levelReport[0], 1e-6);
    EXPECT_EQ(1.0f, rig.states[0].gainReport[479]);

    // Without the follower the level is 0 at once.
    rig.processor.useFollower = false;
    rig.processor.ProcessSamplesSilence(rig.states[0], 16);
    EXPECT_EQ(0.0, rig.states[0].level);
}

TEST(DynamicsProcessor, NullReportsShowLevelZeroAndGainOneForOneChannel)
{
    Rig rig(InstantCompressor(), 2);
    rig.processor.keepLevel = true;
    rig.processor.keepGain = true;
    // Leaves reports of a real signal for 100 samples in both states, so the 80 entries checked
    // below must have been overwritten.
    rig.Run(Signal(2, 100), 0.0);
    rig.processor.GenerateNullReports(rig.states[0], 80);
    // The stereo run used two channels; the null report for one state brings the count down to
    // one.
    EXPECT_EQ(1, rig.processor.reportChannelCount);
    ASSERT_EQ(80, rig.states[0].reportCount);
    for (int i = 0; i < 80; ++i)
    {
        EXPECT_EQ(0.0f, rig.states[0].levelReport[i]);
        EXPECT_EQ(1.0f, rig.states[0].gainReport[i]);
    }
}

TEST(DynamicsProcessor, WithoutTheFollowerTheDetectorIsTheLevel)
{
    // Linear detector values, no squaring: independent G * D, fully linked
    // the mean of the channels times G.
    Processor::Settings s = InstantCompressor();
    s.InputGain = 1.5;
    for (double link : {0.0, 1.0})
    {
        Rig rig(s, 2);
        rig.processor.useFollower = false;
        // The levels are constant and the output starts at 1, so each output sample shows the
        // multiplier itself: the curve's gain times the input gain.
        Channels levels = {std::vector<float>(8, 0.2f), std::vector<float>(8, 0.6f)};
        Channels out = {std::vector<float>(8, 1.0f), std::vector<float>(8, 1.0f)};
        std::vector<float*> d = Pointers(levels);
        std::vector<float*> o = Pointers(out);
        rig.processor.ProcessChannels(d.data(), o.data(), 8, 2, rig.pointers.data(), link);
        // Linked, both channels see the mean of 0.2 and 0.6, times 1.5, which is 0.6. Independent,
        // they see 0.3 and 0.9.
        const double l0 = link == 1.0 ? 0.4 * 1.5 : 0.2 * 1.5;
        const double l1 = link == 1.0 ? 0.4 * 1.5 : 0.6 * 1.5;
        EXPECT_NEAR(Gain(l0) * 1.5, out[0][7], 1e-5) << link;
        EXPECT_NEAR(Gain(l1) * 1.5, out[1][7], 1e-5) << link;
    }
}

// Calls the functions that Initialize selects directly with a single level, without a state or a
// block. With HasShowShape set, showFunction has to agree with shapeFunction.
TEST(DynamicsProcessor, TheShapeFunctionsGiveTheGainOfOneLevel)
{
    using Shape = Processor::MShapeProcessor;
    for (int mode = 0; mode < Shape::Mode::Count; ++mode)
    {
        SCOPED_TRACE(Shape::Mode::Names[mode]);
        Processor::Settings s = InstantCompressor();
        s.ShapeMode = mode;
        s.HasShowShape = true;
        Processor p;
        p.Initialize(s);
        for (double level : {0.1, 0.5, 0.8})
        {
            // Linear in its own domain only: compare where the curve is 1:1
            // or at its points.
            const double expected = level <= Threshold ? 1.0 : Gain(level);
            // Mode 0 is compared at all three levels, the other modes only up to the threshold,
            // where the gain is 1 in every domain.
            if (mode == 0 || level <= Threshold)
            {
                EXPECT_NEAR(expected, p.shapeFunction(p.params, level), 1e-9);
                EXPECT_NEAR(expected, p.showFunction(p.params, level), 1e-9);
            }
        }
        // 1.0 is a point of the curve and needs no interpolation, so all modes must give 0.5
        // there.
        EXPECT_NEAR(0.5, p.shapeFunction(p.params, 1.0), 1e-9);
    }
}

TEST(DynamicsProcessor, APublishedRecordIsTakenAtTheNextBoundary)
{
    // The first settings compress; the published ones (Mix 0.5, a 4:1 curve
    // in the squared domain) act only after TakePublished, exactly as if
    // Initialize had run.
    Processor::Settings first = InstantCompressor();
    Rig rig(first, 2);
    auto next = std::make_unique<Processor::Prepared>();
    // Fills the published record and the directly initialized settings alike, so the two rigs can
    // differ only in how they received them.
    auto build = [](Processor::Settings& s)
    {
        s.SampleRate = Rate;
        s.Mix = 0.5;
        s.Attack = 0.002;
        s.ShapeMode = Processor::MShapeProcessor::Mode::Squared;
        Processor::ItemSettings item;
        item.threshold = 0.1;
        item.ratio = 4.0;
        Processor::CreateShape(&item, 1, nullptr, s.Shape, 0.0, 0);
    };
    build(next->settings);
    // Ownership passes to the processor, and next is empty from here on.
    rig.processor.Publish(std::move(next));

    const Channels in = Signal(2, 512);
    Rig reference(first, 2);
    // Both rigs process this signal, which also leaves their followers at the same level for the
    // comparison after the change.
    EXPECT_EQ(reference.Run(in, 0.5), rig.Run(in, 0.5)) << "nothing changes before the boundary";

    ASSERT_TRUE(rig.processor.TakePublished());
    EXPECT_FALSE(rig.processor.TakePublished()) << "taken once";
    // The states are initialized for the new settings but not reset, so the levels reached so far
    // carry over. The reference does the same below; resetting just one side would break the exact
    // match.
    for (auto& st : rig.states)
        rig.processor.InitializeState(st);
    Processor::Settings direct;
    build(direct);
    reference.processor.Initialize(direct);
    for (auto& st : reference.states)
        reference.processor.InitializeState(st);
    const Channels later = Signal(2, 1024);
    EXPECT_EQ(reference.Run(later, 0.5), rig.Run(later, 0.5));
    EXPECT_EQ(0.5, rig.processor.mix);

    // Records replaced before the block took them, and records handed back,
    // are freed by the publisher (the sanitizer builds see any leak).
    for (int i = 0; i < 3; ++i)
    {
        auto r = std::make_unique<Processor::Prepared>();
        build(r->settings);
        rig.processor.Publish(std::move(r));
    }
    EXPECT_TRUE(rig.processor.TakePublished());
}

TEST(DynamicsProcessor, ClearReleasesTheBuffersOfADiscardedState)
{
    Rig rig(InstantCompressor(), 1);
    rig.Run(Signal(1, 64), 0.0);
    Processor::State& s = rig.states[0];
    // Clear has to leave both reports without capacity and the level at 0. The two markers end at
    // -1, which no absolute level can equal.
    s.Clear();
    EXPECT_EQ(0, s.levelReport.GetCapacity());
    EXPECT_EQ(0, s.gainReport.GetCapacity());
    EXPECT_EQ(-1.0, s.levelMarker);
    EXPECT_EQ(-1.0f, s.runningMaximum.lastValue);
    EXPECT_EQ(0.0, s.level);
}

} // namespace MDynamicsProcessorTestFile
