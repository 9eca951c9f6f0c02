// The grid against a plain reference of its rules: over random arrangements
// of the test modules, the reference decides from the lane masks which
// modules run and which lanes reach the output, and computes every lane's
// whole signal at once (no halves, processors, host indices, taps or
// blocks); the grid runs the same input block by block. Both must agree
// sample for sample.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/text/MStringTestSupport.h"
#include "modular/GridTestModules.h"

namespace
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;
using Signal = std::vector<std::vector<float>>; // [channel][sample]

std::uint64_t Bit(int lane)
{
    return std::uint64_t{1} << lane;
}

Signal Silence(int channels, int length)
{
    return Signal(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length), 0.0f));
}

Signal Delayed(Signal const& x, int delay)
{
    Signal y = Silence(static_cast<int>(x.size()), static_cast<int>(x[0].size()));
    for (std::size_t c = 0; c < x.size(); ++c)
        for (std::size_t t = static_cast<std::size_t>(delay); t < x[c].size(); ++t)
            y[c][t] = x[c][t - static_cast<std::size_t>(delay)];
    return y;
}

// The reference: the Part's lane masks, then plain signals.
Signal Reference(Grid& grid, std::vector<Signal> const& inputs, int length)
{
    int const lanes = grid.laneCount;
    int const channels = grid.processingChannels;
    auto active = [&](int x, int r) -> Module*
    {
        Module* m = grid.GetCell(x, r);
        return m != nullptr && m->enabled.IsOn() ? m : nullptr;
    };
    // Without an active module the grid passes its input through.
    bool anyActive = false;
    for (int i = 0; i < grid.GetSubPluginCount(); ++i)
        anyActive = anyActive || grid.GetSubPlugin(i).enabled.IsOn();
    if (!anyActive)
        return inputs[0];
    // Masks, as the grid's modules derive them for their lane.
    std::uint64_t need[17] = {};
    std::uint64_t steal[17] = {};
    for (int x = 0; x < lanes; ++x)
        if (grid.outputSettings[x].enabled)
            need[16] |= Bit(x);
    for (int r = 15; r >= 0; --r)
        for (int x = 0; x < lanes; ++x)
        {
            if (Module* m = active(x, r))
            {
                m->Initialize(x);
                if (m->maskOut & need[r + 1])
                {
                    need[r] |= m->maskIn;
                    steal[r] |= m->maskInSteal;
                }
            }
            else if (need[r + 1] & Bit(x))
                need[r] |= Bit(x);
        }

    // Lane signals: the plug-in input (the side chain from lane 3 on with two
    // buses), not yet written by any module.
    std::vector<Signal> lane(static_cast<std::size_t>(lanes));
    std::vector<bool> written(static_cast<std::size_t>(lanes), false);
    for (int x = 0; x < lanes; ++x)
        lane[x] = inputs[grid.inputBusCount == 2 && x >= 3 ? 1 : 0];
    for (int r = 0; r < 16; ++r)
    {
        std::vector<Signal> next = lane;
        std::vector<int> latency(static_cast<std::size_t>(lanes), 0);
        std::uint64_t used = 0;
        int largest = 0;
        for (int x = 0; x < lanes; ++x)
        {
            Module* m = active(x, r);
            if (m == nullptr || !(m->maskOut & need[r + 1]) ||
                (!(m->maskIn & need[r]) && m->descriptor->inputCount != 0))
                continue;
            GridTestModule& p = Grid::Module(*m);
            used |= m->maskOut;
            largest = std::max(largest, p.GetLatency());
            // The inputs' lanes.
            std::vector<Signal const*> in;
            int previous = x;
            for (int j = 0; j < m->inputCount; ++j)
            {
                int l = m->inputIndex[j];
                if (l < 0 || l >= lanes)
                    l = (l == -1 && j == 1 && m->descriptor->inputCount == 2) ? previous : x;
                previous = l;
                in.push_back(&lane[l]);
            }
            std::vector<Signal> out(static_cast<std::size_t>(m->outputCount), Silence(channels, length));
            bool const skipped = m->dwb && p.bypass.IsOn();
            if (skipped)
            {
                for (int k = 0; k < m->outputCount && k < static_cast<int>(in.size()); ++k)
                    out[k] = *in[k];
            }
            else if (!m->mute)
            {
                for (int c = 0; c < channels; ++c)
                    for (int t = 0; t < length; ++t)
                        switch (p.kind)
                        {
                        case GridTestModule::Gain:
                            out[0][c][t] = static_cast<float>((*in[0])[c][t] * p.gain);
                            break;
                        case GridTestModule::Delay:
                            out[0][c][t] = t >= p.delay ? (*in[0])[c][t - p.delay] : 0.0f;
                            break;
                        case GridTestModule::Adder:
                            out[0][c][t] = (*in[0])[c][t] + (*in[1])[c][t];
                            break;
                        case GridTestModule::Splitter:
                            out[0][c][t] = (*in[0])[c][t];
                            out[1][c][t] = -0.5f * (*in[0])[c][t];
                            break;
                        case GridTestModule::Source:
                            out[0][c][t] = GridTestModule::SourceSample(t, c);
                            break;
                        default:
                            break;
                        }
            }
            for (int k = 0; k < m->outputCount; ++k)
            {
                int const l = m->outputIndex[k];
                next[l] = out[k];
                written[l] = true;
                latency[l] = p.GetLatency();
            }
        }
        if (largest > 0)
            for (int x = 0; x < lanes; ++x)
                next[x] = Delayed(next[x], largest - latency[x]);
        need[r + 1] &= (need[r] & ~steal[r]) | used;
        lane = next;
    }
    Signal output = Silence(channels, length);
    for (int x = 0; x < lanes; ++x)
        if ((need[16] & Bit(x)) && (x == 0 || written[x]))
            for (int c = 0; c < channels; ++c)
                for (int t = 0; t < length; ++t)
                    output[c][t] += lane[x][c][t];
    return output;
}

// Runs the grid over the whole input in blocks of random lengths.
Signal RunGrid(Grid& grid, std::vector<Signal> const& inputs, int length, std::mt19937& random)
{
    int const channels = grid.processingChannels;
    int const stride = grid.channelSlots;
    Signal output = Silence(channels, length);
    std::uniform_int_distribution<int> blockLength(1, 1024);
    GridBuffers buffers(grid.inputBusCount, 1, stride, 1024);
    for (int done = 0; done < length;)
    {
        int const n = std::min(blockLength(random), length - done);
        for (int b = 0; b < grid.inputBusCount; ++b)
            for (int c = 0; c < channels; ++c)
                std::copy(inputs[b][c].begin() + done, inputs[b][c].begin() + done + n,
                          buffers.inStorage[b * stride + c].begin());
        // Whatever the host left in the output must not matter.
        for (auto& channel : buffers.outStorage)
            std::fill(channel.begin(), channel.end(), 7.0f);
        grid.ProcessBasicPlugin(buffers.in.data(), buffers.out.data(), n);
        for (int c = 0; c < channels; ++c)
            std::copy(buffers.outStorage[c].begin(), buffers.outStorage[c].begin() + n, output[c].begin() + done);
        done += n;
    }
    return output;
}

void Arrange(Grid& grid, std::mt19937& random)
{
    std::uniform_int_distribution<int> lane(0, grid.laneCount - 1);
    std::uniform_int_distribution<int> row(0, 5);
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    MPluginDescriptor* types[] = {grid.gain, grid.delay, grid.adder, grid.splitter, grid.source};
    int const count = 1 + percent(random) % 10;
    for (int i = 0; i < count; ++i)
    {
        int const k = kind(random);
        Module& m = grid.Put(lane(random), row(random), types[k]);
        GridTestModule& p = Grid::Module(m);
        p.gain = 0.25 + percent(random) / 50.0;
        if (k == 1)
            p.SetDelay(percent(random) < 30 ? 0 : 1 + percent(random) * 3);
        for (int j = 0; j < m.inputCount; ++j)
        {
            int const choice = percent(random);
            m.inputIndex[j] = choice < 50 ? -1 : lane(random);
            m.inputSteal[j] = percent(random) < 20 ? 1 : 0;
        }
        m.mute = percent(random) < 10 ? 1 : 0;
        if (percent(random) < 10)
            *m.enabled.GetVariable() = 0;
        if (k != 1 && percent(random) < 10)
        {
            m.dwb = 1;
            *p.bypass.GetVariable() = 1;
        }
    }
    for (int x = 0; x < grid.laneCount; ++x)
        grid.outputSettings[x].enabled = percent(random) < 80 ? 1 : 0;
}

// The arrangement and its schedule, for a failure's message.
std::string ArrangementText(Grid& grid)
{
    std::ostringstream text;
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < grid.laneCount; ++x)
            if (Module* m = grid.GetCell(x, r))
            {
                GridTestModule& p = Grid::Module(*m);
                text << "(" << x << "," << r << ") kind " << p.kind << " on " << m->enabled.IsOn() << " mute "
                     << int(m->mute) << " dwb " << int(m->dwb) << " delay " << p.delay << " in";
                for (int j = 0; j < m->inputCount; ++j)
                    text << " " << m->inputIndex[j] << (m->inputSteal[j] ? "s" : "");
                text << "\n";
            }
    text << "outputs";
    for (int x = 0; x < grid.laneCount; ++x)
        text << " " << int(grid.outputSettings[x].enabled);
    text << "\nprocessors";
    for (int i = 0; i < grid.GetProcessorCount(); ++i)
        text << " " << Text(grid.GetProcessor(i)->fullName);
    text << "\ntaps";
    MAudioPluginModular::Schedule const& schedule = grid.GetLatestSchedule();
    for (int t = 0; t < schedule.outputTaps.GetCount(); ++t)
        text << " " << schedule.outputTaps[t].bufferLane;
    text << " pass " << int(schedule.passThrough[0]) << " clear " << int(schedule.clearBeforeTaps) << " latency "
         << grid.gridLatency << "\n";
    return text.str();
}

class GridOracleTest : public CoreTest
{
};

TEST_F(GridOracleTest, RandomArrangementsMatchTheReferenceSampleForSample)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    int checked = 0;
    int withLatency = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        int const buses = trial % 3 == 2 ? 2 : 1;
        Grid grid(6, buses);
        grid.Setup();
        Arrange(grid, random);
        grid.ProcessGrid(0);
        int const length = 1500 + trial % 7 * 300;
        std::vector<Signal> inputs;
        for (int b = 0; b < buses; ++b)
        {
            Signal x = Silence(grid.processingChannels, length);
            for (auto& channel : x)
                for (float& v : channel)
                    v = sample(random);
            inputs.push_back(x);
        }
        Signal const expected = Reference(grid, inputs, length);
        Signal const actual = RunGrid(grid, inputs, length, random);
        withLatency += grid.gridLatency > 0 ? 1 : 0;
        for (int c = 0; c < grid.processingChannels; ++c)
            for (int t = 0; t < length; ++t)
                ASSERT_NEAR(actual[c][t], expected[c][t], 1e-5f)
                    << "trial " << trial << " channel " << c << " sample " << t << "\n"
                    << ArrangementText(grid);
        ++checked;
    }
    EXPECT_EQ(checked, 300);
    EXPECT_GT(withLatency, 30);
}

TEST_F(GridOracleTest, AnImpulseReachesTheOutputAtTheReportedLatency)
{
    Grid grid;
    grid.Setup();
    Grid::Module(grid.Put(0, 0, grid.delay)).SetDelay(100);
    grid.Put(1, 0, grid.gain);
    Grid::Module(grid.Put(1, 1, grid.delay)).SetDelay(28);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.GetLatency(), 128);
    int const length = 512;
    std::vector<Signal> inputs{Silence(2, length)};
    inputs[0][0][0] = 1.0f;
    inputs[0][1][0] = 1.0f;
    std::mt19937 random(5);
    Signal const out = RunGrid(grid, inputs, length, random);
    for (int c = 0; c < 2; ++c)
    {
        int first = -1;
        for (int t = 0; t < length && first < 0; ++t)
            if (out[c][t] != 0.0f)
                first = t;
        EXPECT_EQ(first, 128);
        // Both lanes arrive together.
        EXPECT_FLOAT_EQ(out[c][128], 2.0f);
    }
}

} // namespace
