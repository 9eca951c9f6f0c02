/*
 * Computes what a modular grid should output and what it does output, so that a test can compare
 * the two. Reference walks the rows twice, from the last to the first to find the lanes that
 * matter and then forwards to compute whole lane signals, while RunGrid sends the same input
 * through ProcessBasicPlugin and joins the blocks. Reference calls Initialize on the grid's active
 * modules, so the grid has to be arranged before. Noise and RunGrid advance the generator they are
 * given, so the order of their calls decides what each one draws.
 */
#include "modular/GridOracleEngines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace GridOracle
{
namespace
{
using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;

std::uint64_t Bit(int lane)
{
    // The shift is done in 64 bits, so lanes 0 to 63 each get a bit of their own; a shift of a
    // plain int would run out at about lane 31.
    return std::uint64_t{1} << lane;
}

} // namespace

Signal Silence(int channels, int length)
{
    return Signal(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length), 0.0f));
}

// Samples before the delay keep the zeros from Silence, and a delay of the whole length or more
// gives pure silence: with a delay of 2, {1, 2, 3, 4} becomes {0, 0, 1, 2}. The signal needs at
// least one channel, as the length comes from x[0], and the delay must not be negative.
Signal Delayed(Signal const& x, int delay)
{
    Signal y = Silence(static_cast<int>(x.size()), static_cast<int>(x[0].size()));
    for (std::size_t c = 0; c < x.size(); ++c)
        for (std::size_t t = static_cast<std::size_t>(delay); t < x[c].size(); ++t)
            y[c][t] = x[c][t - static_cast<std::size_t>(delay)];
    return y;
}

// The reference: the grid's lane masks, then plain signals.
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
    // This holds whatever the output settings say, and of two buses only the first comes through.
    if (!anyActive)
        return inputs[0];
    // Masks, as the grid's modules derive them for their lane.
    std::uint64_t need[17] = {};
    std::uint64_t steal[17] = {};
    for (int x = 0; x < lanes; ++x)
        if (grid.outputSettings[x].enabled)
            need[16] |= Bit(x);
    // need[r] holds the lanes whose signal matters on entry to row r, and need[16] those the
    // output takes. Each mask follows from the one after it, hence the backward order. An active
    // module with no needed output adds nothing, while an empty or disabled cell passes the need
    // for its lane on to the row before.
    for (int r = 15; r >= 0; --r)
        for (int x = 0; x < lanes; ++x)
        {
            if (Module* m = active(x, r))
            {
                // The masks must be derived for this lane before they are read; the forward pass
                // reads them again without another Initialize.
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
        // Modules read from lane and write to next, so none sees what a neighbour in its own row
        // has written.
        std::vector<Signal> next = lane;
        std::vector<int> latency(static_cast<std::size_t>(lanes), 0);
        std::uint64_t used = 0;
        int largest = 0;
        for (int x = 0; x < lanes; ++x)
        {
            Module* m = active(x, r);
            // A module runs only if a lane it writes is needed after this row and a lane it reads
            // is still in need[r]; one whose descriptor has no inputs has to meet only the first
            // condition.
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
                // An index outside the grid means the module's own lane, except that -1 on the
                // second of two inputs repeats the lane of the first. On lane 2, indices {4, -1}
                // read lane 4 twice, and {-1, -1} read lane 2 twice.
                if (l < 0 || l >= lanes)
                    l = (l == -1 && j == 1 && m->descriptor->inputCount == 2) ? previous : x;
                previous = l;
                in.push_back(&lane[l]);
            }
            std::vector<Signal> out(static_cast<std::size_t>(m->outputCount), Silence(channels, length));
            // A skipped module copies its inputs to its outputs one to one and leaves further
            // outputs silent, even if it is muted too. A muted module that is not skipped enters
            // neither branch, so silence replaces what its lanes held.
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
                            // t counts from the start of the whole signal, so the grid's source
                            // has to carry its position from block to block to match.
                            out[0][c][t] = GridTestModule::SourceSample(t, c);
                            break;
                        default:
                            break;
                        }
            }
            for (int k = 0; k < m->outputCount; ++k)
            {
                int const l = m->outputIndex[k];
                // If two modules of a row write the same lane, the one on the higher lane wins,
                // with its signal and its latency.
                next[l] = out[k];
                written[l] = true;
                latency[l] = p.GetLatency();
            }
        }
        // All lanes leave the row equally late. With a largest latency of 100, a lane from a
        // module of latency 30 is delayed by 70 and a lane that no module wrote by 100.
        if (largest > 0)
            for (int x = 0; x < lanes; ++x)
                next[x] = Delayed(next[x], largest - latency[x]);
        // A stolen lane ends here unless a module of this row wrote it. With need[r] = 3, steal[r]
        // = 2 and used = 1, a need[r + 1] of 3 shrinks to 1, so the next row, or the output after
        // row 15, no longer counts lane 1.
        need[r + 1] &= (need[r] & ~steal[r]) | used;
        lane = next;
    }
    Signal output = Silence(channels, length);
    // Lane 0 reaches the output even if no module wrote it; any other enabled lane counts only
    // once written, or it would add the plain input again.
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
    // The capacity equals the upper bound of blockLength, so no block outgrows the buffers.
    GridBuffers buffers(grid.inputBusCount, 1, stride, 1024);
    for (int done = 0; done < length;)
    {
        // The last block is cut to what is left: for 1500 samples, draws of 1000 and 700 give
        // blocks of 1000 and 500.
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

Signal Noise(int channels, int length, std::mt19937& random)
{
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    Signal x = Silence(channels, length);
    for (auto& channel : x)
        for (float& v : channel)
            v = sample(random);
    return x;
}

// The start sample applies to the start channel only; later channels begin at 0. A start sample
// equal to the length is allowed and moves on to the next channel, so a caller can resume at
// sample + 1.
Mismatch FirstMismatch(Signal const& actual, Signal const& expected, int channels, int length, float tolerance,
                       Mismatch from)
{
    for (int c = from.channel; c < channels; ++c)
        for (int t = c == from.channel ? from.sample : 0; t < length; ++t)
        {
            double const a = actual[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)];
            double const e = expected[static_cast<std::size_t>(c)][static_cast<std::size_t>(t)];
            // Written as a negated "within tolerance" because comparisons with NaN are false. Two
            // equal infinities also count as a mismatch, since their difference is NaN.
            if (!(std::fabs(a - e) <= static_cast<double>(tolerance)))
                return {c, t};
        }
    return {channels, 0};
}
} // namespace GridOracle
