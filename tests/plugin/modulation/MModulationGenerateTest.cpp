// Per-voice generation of the modulation matrix against closed forms, the
// kernels called directly and an independent drift model.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ModulationTestSupport.h"
#include "kernels/MModulationKernels.h"

using namespace ModulationTest;

namespace
{

// Builds small modulation matrices in a Rig, generates their offsets for a voice and compares them
// with values worked out in the test itself. A test sets rows or drift, makes a voice, then asks
// the processor for a whole block or a single value. The voice carries what generation shares:
// streams already made in the current block, source states, drift states and the random state. A
// test therefore calls BeginBlock to start a new block and leaves it out to stay in the same one.
// The last two tests look at the stream buffer and the drift states on their own.
class ModulationGenerate : public CoreTest
{
};

// Block length in samples for tests that set none of their own. The request in parts relies on it
// being a multiple of 16: four parts of 16 fill the block exactly.
constexpr int N = 64;

// The buffer starts at 123 so that a sample left unwritten, or added to instead of overwritten,
// ends up far from the expected offsets.
std::vector<float> Offsets(MModulationProcessor& processor, MVoiceInfo const& voice, int n = N)
{
    std::vector<float> out(static_cast<std::size_t>(n), 123.0f);
    processor.GenerateModulationValues(voice, out.data(), n);
    return out;
}

} // namespace

// Within a row the slots are combined from left to right, starting with the first slot's value
// times its amount. The rows are then added and the sum is scaled by depth: "depth scales" gives
// (0.2 + 0.1) * -0.5 = -0.15.
TEST_F(ModulationGenerate, ConstantMatricesGiveTheirClosedFormsInBothForms)
{
    using Op = MModulationProcessorOp;
    // Max and Min move the row towards the slot by the amount instead of replacing it: from 0.2
    // towards 0.6 at amount 0.5 gives 0.2 + 0.5 * 0.4 = 0.4, while a slot of 0.1 leaves Max at
    // 0.2.
    struct Case
    {
        char const* what;
        // The first slot decides whether a row counts. If it is off or has no source, the row
        // gives nothing, even when a later slot would add 0.6; a later slot in that state is
        // merely skipped.
        std::vector<Row> rows;
        double depth;
        // Up and down maps 0..1 to -1..1, so 0.25 becomes 2 * 0.25 - 1 = -0.5, while inversion
        // gives 1 - 0.25 = 0.75. Mul at amount 0.5 lies halfway between leaving the row and
        // multiplying it: 0.2 * (0.5 + 0.5 * 0.6) = 0.16.
        double expected;
    } const cases[] = {
        {"one constant source up and down", {{{{Rig::Const25}}, true}}, 1.0, -0.5},
        {"inverted", {{{{Rig::Const25, Op::Mul, 1.0, true}}}}, 1.0, 0.75},
        {"negative first amount", {{{{Rig::Const20, Op::Mul, -0.5}}}}, 1.0, -0.1},
        {"Mul amount 0 leaves the row", {{{{Rig::Const20}, {Rig::Const60, Op::Mul, 0.0}}}}, 1.0, 0.2},
        {"Mul amount 1 multiplies", {{{{Rig::Const20}, {Rig::Const60, Op::Mul, 1.0}}}}, 1.0, 0.12},
        {"Mul amount 0.5", {{{{Rig::Const20}, {Rig::Const60, Op::Mul, 0.5}}}}, 1.0, 0.2 * (1 - 0.5 + 0.5 * 0.6)},
        {"Max towards the larger slot", {{{{Rig::Const20}, {Rig::Const60, Op::Max, 0.5}}}}, 1.0, 0.4},
        {"Max keeps a larger row", {{{{Rig::Const20}, {Rig::Const10, Op::Max, 0.5}}}}, 1.0, 0.2},
        {"Min", {{{{Rig::Const20}, {Rig::Const10, Op::Min, 0.5}}}}, 1.0, 0.15},
        {"Add", {{{{Rig::Const20}, {Rig::Const10, Op::Add, 0.5}}}}, 1.0, 0.25},
        {"Sub", {{{{Rig::Const20}, {Rig::Const10, Op::Sub, 0.5}}}}, 1.0, 0.15},
        {"an op outside the table changes nothing", {{{{Rig::Const20}, {Rig::Const10, 9, 0.5}}}}, 1.0, 0.2},
        {"a switched-off slot is skipped", {{{{Rig::Const20}, {Rig::Off, Op::Add, 1.0}}}}, 1.0, 0.2},
        {"a slot without source is skipped", {{{{Rig::Const20}, {-1, Op::Add, 1.0}}}}, 1.0, 0.2},
        {"rows add up", {{{{Rig::Const20}}}, {{{Rig::Const10}}}}, 1.0, 0.3},
        {"first row off gives zeros", {{{{Rig::Off}, {Rig::Const60, Op::Add, 1.0}}}, {{{Rig::Const20}}}}, 1.0, 0.2},
        {"later row off adds nothing", {{{{Rig::Const20}}}, {{{Rig::Off}, {Rig::Const60, Op::Add, 1.0}}}}, 1.0, 0.2},
        {"first row without source", {{{{-1}}}, {{{Rig::Const10}}}}, 1.0, 0.1},
        {"depth scales", {{{{Rig::Const20}}}, {{{Rig::Const10}}}}, -0.5, -0.15},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        Build(rig.Processor(), c.rows, c.depth);
        auto voice = rig.Voice();
        for (float v : Offsets(rig.Processor(), *voice))
            ASSERT_NEAR(v, c.expected, 1e-6);
        // The single value comes back as a double and is held to a much tighter limit than the
        // float block above.
        EXPECT_NEAR(rig.Processor().GetModulationValue(*voice, N), c.expected, 1e-12);
        // A source of -1 means none. One such slot makes the matrix count as not constant although
        // generation skips it; a slot whose source is switched off does not.
        bool withoutSource = false;
        for (Row const& row : c.rows)
            for (Slot const& slot : row.slots)
                withoutSource = withoutSource || slot.source < 0;
        EXPECT_EQ(rig.Processor().IsConstantAlways(), !withoutSource) << "constant and switched-off sources only";
    }
}

// The output must equal the kernels' result bit for bit and also lie within 1e-6 of the formula in
// double. The second check would catch an error inside a kernel, which the first can't see because
// both sides run the same kernel.
TEST_F(ModulationGenerate, StreamsCombineAsTheKernelsCalledDirectly)
{
    using Op = MModulationProcessorOp;
    // The op is also the index into the tables below, so the values have to run without gaps up to
    // Count, in the order Mul, Add, Sub, Max, Min.
    for (int op = Op::Mul; op < Op::Count; ++op)
        for (bool streamSlot : {false, true})
        {
            SCOPED_TRACE(std::string(Op::Names[op]) + (streamSlot ? " stream" : " constant"));
            Rig rig;
            double const a = 0.7;
            // Row: the ramp at amount 0.5, then the slot (a stream or the
            // constant 0.6).
            int const slotSource = streamSlot ? Rig::Velocity : Rig::Const60;
            Build(rig.Processor(), {{{{Rig::Ramp, Op::Mul, 0.5}, {slotSource, op, a}}}});
            auto voice = rig.Voice();
            std::vector<float> const got = Offsets(rig.Processor(), *voice);

            std::vector<float> row(N);
            std::vector<float> slot(N);
            for (int i = 0; i < N; ++i)
            {
                // The first slot's amount scales the ramp before the second slot's op sees it: the
                // first sample is 0.1 * 0.5 = 0.05.
                row[i] = static_cast<float>(StreamSource::At(0.1, 0.01, 0, i)) * 0.5f;
                slot[i] = static_cast<float>(streamSlot ? StreamSource::At(0.5, 0.002, 0, i) : 0.6);
            }
            std::vector<float> kernel = row;
            float const fa = static_cast<float>(a);
            if (streamSlot)
            {
                void (*const table[])(float*, float const*, int, float) = {
                    MModulationOp_Var_Mul_FloatPtr.Get(), MModulationOp_Var_Add_FloatPtr.Get(),
                    MModulationOp_Var_Sub_FloatPtr.Get(), MModulationOp_Var_Max_FloatPtr.Get(),
                    MModulationOp_Var_Min_FloatPtr.Get()};
                table[op](kernel.data(), slot.data(), N, fa);
            }
            else if (op == Op::Mul)
                for (float& v : kernel)
                    v *= static_cast<float>(1.0 - a + a * 0.6);
            else
            {
                // Mul needs no kernel here, since a constant slot turns it into one gain, 1 - 0.7
                // + 0.7 * 0.6 = 0.72. The branch above handles it, so the null entry is never
                // called.
                void (*const table[])(float*, int, float, float) = {
                    nullptr, MModulationOp_Add_FloatPtr.Get(), MModulationOp_Sub_FloatPtr.Get(),
                    MModulationOp_Max_FloatPtr.Get(), MModulationOp_Min_FloatPtr.Get()};
                table[op](kernel.data(), N, 0.6f, fa);
            }
            for (int i = 0; i < N; ++i)
            {
                double const d = row[i];
                double const v = slot[i];
                // Listed in the order of the ops. With the constant slot, Add gives 0.05 + 0.7 *
                // 0.6 = 0.47 at the first sample and Max gives 0.05 + 0.7 * 0.55 = 0.435.
                double const closed[] = {d * (1 - a + a * v), d + a * v, d - a * v, d + a * (std::max(v, d) - d),
                                         d + a * (std::min(v, d) - d)};
                ASSERT_EQ(got[i], kernel[i]) << i;
                ASSERT_NEAR(got[i], closed[op], 1e-6) << i;
            }
        }
}

// The offsets are checked first and then serve as the reference for the parameter's own values. At
// the first sample the ramp is 0.1, so the offset is 0.5 * (0.5 * (2 * 0.1 - 1) + 0.2) = -0.1 and
// the parameter starts at 0.5 - 0.1 = 0.4.
TEST_F(ModulationGenerate, UpAndDownStreamsAndTheRampReachTheParameter)
{
    Rig rig;
    // A ramp stream in a row that maps 0..1 to -1..1 at amount 0.5, and a
    // second row of a constant; depth 0.5.
    Build(rig.Processor(), {{{{Rig::Ramp, MModulationProcessorOp::Mul, 0.5}}, true}, {{{Rig::Const20}}}}, 0.5);
    auto voice = rig.Voice();
    std::vector<float> const got = Offsets(rig.Processor(), *voice);
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(got[i], 0.5 * (0.5 * (2 * StreamSource::At(0.1, 0.01, 0, i) - 1) + 0.2), 1e-6) << i;

    // Per-sample values of the parameter: its ramp plus the offsets, limited.
    *rig.gain.GetProcessingValuePtr() = 0.5;
    // It takes two preparations to get a ramp: this one settles the value at 0.5, and the next one
    // finds 0.75 and ramps there from the earlier value.
    rig.gain.PrepareVoicedValues();
    *rig.gain.GetProcessingValuePtr() = 0.75;
    rig.gain.PrepareVoicedValues();
    EXPECT_TRUE(rig.gain.GetVoiceState().voiceModulated);
    EXPECT_TRUE(rig.gain.GetVoiceState().voiceRampWhenModulated);
    EXPECT_FALSE(rig.gain.GetVoiceState().voiceValuePerBlock);
    // The call to Offsets has already generated the ramp source in the block before; a new block
    // makes the parameter generate for itself.
    voice->modulation.BeginBlock();
    std::vector<float> values(N);
    rig.gain.GetDVoicedModulated(*voice, N, values.data());
    // The ramp stands at i / N, so its target is reached only after the block: the last sample has
    // 0.5 + 0.25 * 63 / 64, about 0.746, before the offset.
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(values[i], std::clamp(0.5 + 0.25 * i / N + got[i], 0.0, 1.0), 1e-6) << i;

    // Asked in parts, the block's offsets are generated once.
    voice->modulation.BeginBlock();
    // Counted after the new block has begun, so the four calls that follow may raise it by one in
    // total.
    int const before = rig.ramp.generations;
    std::vector<float> parts(N);
    for (int first = 0; first < N; first += 16)
        rig.gain.GetDVoicedModulated(*voice, N, first, 16, parts.data() + first);
    EXPECT_EQ(parts, values);
    EXPECT_EQ(rig.ramp.generations, before + 1);
}

// Up and down turns 0.25 into an offset of -0.5, which takes a ratio of 0.25 to -0.25. A circular
// parameter wraps that to 0.75, the other kind stops at 0. The block form and the single-value
// form have to agree on this.
TEST_F(ModulationGenerate, CircularRatiosWrapAndOthersAreLimited)
{
    for (bool circular : {false, true})
    {
        Rig rig;
        Build(rig.Processor(), {{{{Rig::Const25}}, true}});
        rig.Processor().SetCircular(circular);
        auto voice = rig.Voice();
        std::vector<float> values(N, 0.25f);
        rig.Processor().GenerateModulation(*voice, values.data(), N);
        for (float v : values)
            ASSERT_NEAR(v, circular ? 0.75 : 0.0, 1e-7);
        EXPECT_NEAR(rig.Processor().GetModulationValue(0.25, *voice, N), circular ? 0.75 : 0.0, 1e-12);
    }
}

// Drift does not depend on the rows, so each state of the matrix is tried with and without it: on
// without rows, off with one row, and on again with the rows removed.
TEST_F(ModulationGenerate, SwitchedOffMatrixAndEmptyRowsLeaveTheValues)
{
    for (bool drift : {false, true})
    {
        SCOPED_TRACE(drift ? "with drift" : "without drift");
        Rig rig;
        if (drift)
            rig.Drift(1.0);
        auto voice = rig.Voice();
        std::vector<float> values(N, 0.3f);

        // No row: only drift is added.
        rig.Processor().GenerateModulation(*voice, values.data(), N);
        bool moved = false;
        for (float v : values)
            moved = moved || v != 0.3f;
        EXPECT_EQ(moved, drift);
        // Drift alone, without a single row, is enough to make the processor not constant.
        EXPECT_EQ(rig.Processor().IsConstantAlways(), !drift);

        // Switched off: nothing at all, but the offsets alone still drift.
        Build(rig.Processor(), {{{{Rig::Const20}}}});
        rig.Processor().SetEnabled(false);
        std::vector<float> kept(N, 0.3f);
        rig.Processor().GenerateModulation(*voice, kept.data(), N);
        EXPECT_EQ(kept, std::vector<float>(N, 0.3f));
        // The switch stops only the call that modulates a buffer in place. The offsets and the
        // single value still include drift, so code that wants neither has to look at the switch
        // first.
        std::vector<float> const offsets = Offsets(rig.Processor(), *voice);
        EXPECT_EQ(offsets[0] != 0.0f, drift);
        EXPECT_EQ(rig.Processor().GetModulationValue(0.3, *voice, N) != 0.3, drift);

        // The flags are worked out during preparation, which has to run again after the switch or
        // the row count changes. Switched off means unmodulated and constant even with drift;
        // switched on without rows, drift alone decides.
        rig.gain.PrepareVoicedValues();
        EXPECT_FALSE(rig.gain.GetVoiceState().voiceModulated);
        EXPECT_TRUE(rig.gain.GetVoiceState().voiceModulationConstant);
        rig.Processor().SetEnabled(true);
        rig.Processor().SetRowCount(0);
        rig.gain.PrepareVoicedValues();
        EXPECT_EQ(rig.gain.GetVoiceState().voiceModulated, drift);
        EXPECT_EQ(rig.gain.GetVoiceState().voiceValuePerBlock, !drift);
    }
}

// Two processors read the same two sources for one voice in one block. The ramp's stream is made
// for the first and reused by the second, so it counts 1; the dependent source is generated for
// each parameter, so it counts 2.
TEST_F(ModulationGenerate, AStreamIsGeneratedOncePerVoiceAndBlockUnlessItDependsOnTheParameter)
{
    Rig rig;
    Build(rig.Processor(), {{{{Rig::Ramp}, {Rig::Dependent, MModulationProcessorOp::Add, 0.5}}}});
    Build(rig.OtherProcessor(), {{{{Rig::Ramp}, {Rig::Dependent, MModulationProcessorOp::Add, 0.5}}}});
    auto voice = rig.Voice();
    Offsets(rig.Processor(), *voice);
    Offsets(rig.OtherProcessor(), *voice);
    EXPECT_EQ(rig.ramp.generations, 1);
    EXPECT_EQ(rig.dependent.generations, 2);
    EXPECT_FALSE(rig.Processor().IsConstantAlways());

    voice->modulation.BeginBlock();
    Offsets(rig.Processor(), *voice);
    EXPECT_EQ(rig.ramp.generations, 2) << "a new block generates again";

    // An inactive source gives zeros without being asked.
    voice->modulation.BeginBlock();
    // Switched off in a fresh block, so that no stream made earlier can stand in. Both slots then
    // read zero and the row is 0 + 0.5 * 0 = 0.
    voice->modulation.SetActive(Rig::Ramp, false);
    voice->modulation.SetActive(Rig::Dependent, false);
    for (float v : Offsets(rig.Processor(), *voice))
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(rig.ramp.generations, 2);
}

TEST_F(ModulationGenerate, PerVoiceValuesAndStatesStayApart)
{
    Rig rig;
    rig.ramp.stateSize = 8;
    Build(rig.Processor(), {{{{Rig::Ramp}}}});
    auto first = rig.Voice(0, 1);
    auto second = rig.Voice(3, 2);
    std::vector<float> const a = Offsets(rig.Processor(), *first);
    // The source remembers only the state of its latest generation, so the pointer is copied
    // before the second voice runs.
    void* const firstState = rig.ramp.lastState;
    std::vector<float> const b = Offsets(rig.Processor(), *second);
    EXPECT_NE(firstState, nullptr);
    EXPECT_NE(rig.ramp.lastState, firstState) << "each voice has its own state of the source";
    // The voices have the indices 0 and 3, which shifts the test source by the same 0.3 at each
    // sample.
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(b[i] - a[i], 0.3, 1e-6);

    // No new block begins here, so the streams are those behind a and b, and da - a leaves the
    // drift alone. The voices began with the random states 1 and 2 and so draw different drift.
    rig.Drift(1.0);
    std::vector<float> const da = Offsets(rig.Processor(), *first);
    std::vector<float> const db = Offsets(rig.Processor(), *second);
    EXPECT_NE(da[0] - a[0], db[0] - b[0]) << "voices drift apart";
    // One state each, because the two calls made before drift was turned on took none.
    EXPECT_EQ(first->modulation.driftStates.size(), 1u);
    EXPECT_EQ(second->modulation.driftStates.size(), 1u);
}

// A case in the fixture is a header, then "value" lines with a sample index and the expected
// offset, then one "state" line with the final random state. The variable line holds the next line
// not yet handled, so the inner loop can stop at "state" and the outer loop can start at the next
// header.
TEST_F(ModulationGenerate, DriftFollowsTheIndependentModel)
{
    std::ifstream in("modulation/fixtures/modulation_drift.txt");
    ASSERT_TRUE(in) << "run from tests/plugin";
    std::string line;
    std::getline(in, line);
    int cases = 0;
    while (!line.empty())
    {
        std::istringstream head(line);
        std::string tag, name;
        unsigned long long seed;
        double amount, speed, rate;
        int samples, every;
        head >> tag >> name >> seed >> amount >> speed >> rate >> samples >> every;
        ASSERT_EQ(tag, "case");
        SCOPED_TRACE(name);
        ++cases;

        Rig rig(1000);
        // The first two arguments multiply to the drift amount, so the division undoes the 0.5: an
        // amount of 0.2 goes in as 0.4 and 0.5.
        rig.Drift(amount / 0.5, 0.5, speed);
        rig.plugin.sampleRate = rate;
        auto voice = rig.Voice(0, seed, 1000);
        std::vector<float> all;
        int const block = 500;
        std::vector<float> out(block);
        double largest = 0.0;
        for (int at = 0; at < samples; at += block)
        {
            // Without a new block the next call would take another drift state, with four draws of
            // its own, instead of continuing the first.
            voice->modulation.BeginBlock();
            rig.Processor().GenerateModulationValues(*voice, out.data(), block);
            for (float v : out)
                largest = std::max(largest, std::fabs(double(v)));
            all.insert(all.end(), out.begin(), out.end());
        }
        EXPECT_LE(largest, amount + 1e-6) << "within the drift amount";
        while (std::getline(in, line) && line.rfind("value", 0) == 0)
        {
            std::istringstream row(line);
            int index;
            double expected;
            row >> tag >> index >> expected;
            ASSERT_NEAR(all[static_cast<std::size_t>(index)], expected, 2e-6) << index;
        }
        std::istringstream state(line);
        unsigned long long randomState;
        state >> tag >> randomState;
        ASSERT_EQ(tag, "state");
        // This matches only if the number of draws is right, so it also catches an extra or
        // missing draw between the sampled offsets.
        EXPECT_EQ(voice->randomState, randomState) << "one draw per control value";
        // At the end of the file the old text has to be cleared, or the "state" line would be read
        // as the next header.
        if (!std::getline(in, line))
            line.clear();
    }
    // Keeps a fixture that was cut short from passing with fewer cases.
    EXPECT_EQ(cases, 2);
}

TEST_F(ModulationGenerate, DriftAtSpeedZeroTakesANewValueEverySecond)
{
    Rig rig;
    rig.Drift(1.0, 0.5, 0.0);
    auto voice = rig.Voice(0, 99);
    std::uint64_t replay = 99;
    auto step = [](std::uint64_t x)
    {
        // The voice's random generator written out again: a linear congruential step whose mask
        // keeps the lower 48 bits. A state of 0 would become 11.
        return (x * 0x5DEECE66Dull + 11) & ((1ull << 48) - 1);
    };
    // A new drift state draws four values before its first sample.
    for (int k = 0; k < 4; ++k)
        replay = step(replay);
    std::vector<float> out(480);
    // 100 blocks of 480 make 48000 samples. After the last of them the voice has still made only
    // the four initial draws; the block after the loop makes the fifth.
    for (int block = 0; block < 100; ++block)
    {
        voice->modulation.BeginBlock();
        rig.Processor().GenerateModulationValues(*voice, out.data(), 480);
        if (block == 99)
        {
            EXPECT_EQ(voice->randomState, replay) << "no new value within the first second";
        }
    }
    voice->modulation.BeginBlock();
    rig.Processor().GenerateModulationValues(*voice, out.data(), 480);
    EXPECT_EQ(voice->randomState, step(replay)) << "one new value after 48000 samples";
}

TEST_F(ModulationGenerate, SingleDriftValuesAreUniformWithinTheAmount)
{
    Rig rig;
    rig.Drift(0.6, 0.5); // amount 0.3
    int const voices = 2000;
    double sum = 0.0;
    double squares = 0.0;
    for (int k = 0; k < voices; ++k)
    {
        MVoiceInfo voice;
        // Each voice is new and has its own fixed seed, so each value comes from a fresh drift
        // state and the statistics are the same in each run.
        voice.randomState = 0x5000 + 7919ull * k;
        double const v = rig.Processor().GetModulationValue(voice, N);
        ASSERT_LE(std::fabs(v), 0.3);
        sum += v;
        squares += v * v;
    }
    // Values spread evenly over -0.3..0.3 deviate by 0.3 / sqrt(3), about 0.173. The mean of 2000
    // of them strays by roughly 0.173 / sqrt(2000) = 0.004, so a limit of 0.03 leaves wide room.
    double const mean = sum / voices;
    double const deviation = std::sqrt(squares / voices - mean * mean);
    EXPECT_LT(std::fabs(mean), 0.03);
    EXPECT_NEAR(deviation, 0.3 / std::sqrt(3.0), 0.03);
}

// After the prefix "Note " both "ramp" and "Ramp" find the source, but without it "ramp" does not.
// The prefix itself is case-sensitive, and with nothing known behind it the answer is -1.
TEST_F(ModulationGenerate, SourcesAreFoundByNameAndByTheNoteRule)
{
    Rig rig;
    struct Case
    {
        char const* name;
        int index;
    } const cases[] = {
        {"Ramp", Rig::Ramp},
        {"Note ramp", Rig::Ramp},
        {"Note Ramp", Rig::Ramp},
        {"Note velocity", Rig::Velocity},
        {"Note ", -1},
        {"note ramp", -1},
        {"ramp", -1},
        {"Note xyz", -1},
        {"", -1},
        {"Const25", Rig::Const25},
        {"Note 1", -1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(rig.manager.GetSourceByName(c.name), c.index) << c.name;
}

TEST_F(ModulationGenerate, SlotCurvesShapeTheSourceAndTheOutputCurveTheSum)
{
    Rig rig;
    MModulationProcessor& processor = rig.Processor();
    Build(processor, {{{{Rig::Ramp}, {Rig::Velocity, MModulationProcessorOp::Sub, 1.0}}}});
    // First slot: the falling line 1 - x; second slot: inverted, then the
    // line x / 2; output curve: the line x / 2.
    MModulationProcessorData::Item& first = processor.GetItem(0, 0);
    // A slot has no curve until one is created, so this has to come before points are added. The
    // two arguments are the heights at the left and right ends.
    first.CreateTransformation();
    first.transformation->AddEnvelopePoints(1.0, 0.0);
    first.transformationEnabled = true;
    MModulationProcessorData::Item& second = processor.GetItem(0, 1);
    second.CreateTransformation();
    second.transformation->AddEnvelopePoints(0.0, 0.5);
    second.transformationEnabled = true;
    second.invert = true;
    processor.GetTransformation().AddEnvelopePoints(0.0, 0.5);
    processor.SetTransformationEnabled(true);

    auto voice = rig.Voice();
    std::vector<float> const got = Offsets(processor, *voice);
    for (int i = 0; i < N; ++i)
    {
        // Inversion comes before the slot's curve: at 0.5 the second slot gives (1 - 0.5) / 2 =
        // 0.25, where the other order would give 0.75. The first sample is then (0.9 - 0.25) / 2 =
        // 0.325.
        double const row = 1.0 - StreamSource::At(0.1, 0.01, 0, i) - (1.0 - StreamSource::At(0.5, 0.002, 0, i)) / 2;
        ASSERT_NEAR(got[i], row / 2, 1e-6) << i;
    }
    EXPECT_NEAR(processor.GetModulationValue(*voice, N), (1.0 - 0.1 - (1.0 - 0.5) / 2) / 2, 1e-9);

    // A curve that exists but is off does nothing.
    first.transformationEnabled = false;
    second.transformationEnabled = false;
    processor.SetTransformationEnabled(false);
    voice->modulation.BeginBlock();
    std::vector<float> const plain = Offsets(processor, *voice);
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(plain[i], StreamSource::At(0.1, 0.01, 0, i) - (1.0 - StreamSource::At(0.5, 0.002, 0, i)), 1e-6);
}

TEST_F(ModulationGenerate, SetUpReservesTheLongestBlock)
{
    Rig rig(0);
    // Setup reaches the manager through this shared pointer, so it is set before Setup_Locked and
    // cleared again before the rig goes away.
    rig.plugin.GetShared().modulationManager = &rig.manager;
    rig.plugin.Setup_Locked();
    EXPECT_GE(rig.manager.GetMaximumBlock(), 1024) << "the plug-in's maximum block at the processing rate";
    rig.plugin.GetShared().modulationManager = nullptr;
}

TEST_F(ModulationGenerate, StreamsGrowToPowersOfTwoAndNeverShrink)
{
    struct Case
    {
        int count;
        int capacity;
        int largest;
    } const cases[] = {{1, 1, 1},      {2, 2, 2},       {3, 4, 3},      {100, 128, 100},
                       {50, 128, 100}, {128, 128, 128}, {129, 256, 129}};
    // One stream runs through the whole list, so the order of the cases matters: 50 after 100
    // keeps capacity 128 and largest 100, 128 still fits, and 129 doubles the capacity to 256.
    MModulationStream stream;
    for (Case const& c : cases)
    {
        ASSERT_NE(stream.Ensure(c.count), nullptr);
        EXPECT_EQ(stream.capacity, c.capacity) << c.count;
        EXPECT_EQ(stream.largest, c.largest) << c.count;
    }
}

TEST_F(ModulationGenerate, DriftStatesAreHandedOutInCallOrderEveryBlock)
{
    Rig rig;
    auto voice = rig.Voice(0, 5);
    // Past the sixteen reserved, the list grows: states are read at once,
    // never kept across calls.
    std::vector<MAnalogDriftState> first;
    for (int k = 0; k < 20; ++k)
        first.push_back(*voice->modulation.GetNextAnalogDriftState(*voice));
    EXPECT_EQ(voice->modulation.driftStates.size(), 20u);
    // Four draws each, in order.
    MVoiceInfo replay;
    replay.randomState = 5;
    // Twenty states take 80 draws, p0 to p3 of one state before the next begins, which a second
    // voice with the same seed can replay.
    for (MAnalogDriftState const& state : first)
        for (float p : {state.p0, state.p1, state.p2, state.p3})
            ASSERT_EQ(p, static_cast<float>(replay.DrawRandom()));
    std::uint64_t const after = voice->randomState;
    // A new block sets the hand-out back to the first state. The k-th call then has to return the
    // k-th state again, which is how a caller keeps its own drift from block to block as long as
    // the order of calls stays the same.
    voice->modulation.BeginBlock();
    for (int k = 0; k < 20; ++k)
    {
        MAnalogDriftState* const again = voice->modulation.GetNextAnalogDriftState(*voice);
        ASSERT_EQ(again, &voice->modulation.driftStates[static_cast<std::size_t>(k)]);
        ASSERT_EQ(again->p3, first[static_cast<std::size_t>(k)].p3);
    }
    EXPECT_EQ(voice->randomState, after) << "known states draw nothing";
}
