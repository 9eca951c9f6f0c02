// The block routine of the dynamic equalizer: the cut cascades, then the
// band filters of the running list in order, or an audition of one filter's
// detector signal. Audio thread: the list and the owner's memories are
// prepared off it (MDynamicEqProcessor.cpp), the work buffers at set-up, so
// nothing here allocates, locks or waits.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "envelopes/MEnvelopeComputer.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "kernels/MFilterRunners.h"

namespace
{
namespace DynamicEqBlockSteps
{
using Filter = MDynamicEqProcessorFilters::Filter;

void CopySamples(const float* from, float* to, int n)
{
    // The pointer test lets callers finish a chain with this copy whether or not the data already
    // sits in place. The test of n also keeps a negative count from becoming a huge size_t.
    if (from != to && n > 0)
        std::memmove(to, from, static_cast<size_t>(n) * sizeof(float));
}

// The sections of a bank in series over one channel: the first from source
// into destination, the others in place.
void RunBank(MFilterBank& bank, MFilterBank::State& state, const float* source, float* destination, int n,
             double saturation)
{
    bank.InitializeState(state);
    const int count = bank.GetCount();
    // An empty bank is a pass-through. Without the copy a separate destination would keep whatever
    // it held before.
    if (count <= 0)
    {
        CopySamples(source, destination, n);
        return;
    }
    // The detector paths pass 0.0 and so take the plain kernel.
    const bool saturate = saturation >= 1e-8;
    const double amount = static_cast<float>(saturation);
    for (int k = 0; k < count; ++k)
    {
        // From the second section on, the input is what the previous section left in the
        // destination. Section k of the bank has to meet entry k of the state, since that entry
        // carries its memory from block to block.
        const float* from = k == 0 ? source : destination;
        if (saturate)
            MFilterProcessSamplesFloatWithSaturationPtr(bank.filters[k], state.filters[k], from, destination, n,
                                                        amount);
        else
            MFilterProcessSamplesFloatPtr(bank.filters[k], state.filters[k], from, destination, n);
    }
}

float Peak(const float* x, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

// The weight with which channel j feeds the detector of channel c.
float GridWeight(const Filter& filter, int c, int j)
{
    // A cell the grid does not cover counts as full weight, so a grid smaller than the channel
    // count is never indexed past its end.
    if (!filter.linkGridActive || c >= filter.linkGrid.GetCount() || j >= filter.linkGrid[c].GetCount())
        return 1.0f;
    // The detector signals are already squared when they are mixed, so an amplitude weight must be
    // squared too: 0.5 in the grid scales the squared signal by 0.25.
    const float g = filter.linkGrid[c][j];
    return g * g;
}
} // namespace DynamicEqBlockSteps
} // namespace

// Drops the value unless a display is attached and the channel lies in the displayed window. With
// a first channel of 1 and a count of 1, channel 0 gives k = -1 and is dropped, while channel 1 is
// reported as display channel 0.
void MDynamicEqProcessor::ReportDisplay(std::atomic<MDynamicEqDisplay*>& display, bool maximum, int channel,
                                        double value, int n)
{
    // The pointer is loaded once, so the null test and the later call see the same display even if
    // the owner swaps it meanwhile.
    MDynamicEqDisplay* const target = display.load(std::memory_order_acquire);
    if (target == nullptr || channel > 1)
        return;
    const int k = channel - displayFirstChannel.load(std::memory_order_relaxed);
    if (k < 0 || k >= displayChannelCount.load(std::memory_order_relaxed))
        return;
    if (maximum)
        target->ReportChannelMaximum(k, value, n);
    else
        target->ReportChannelValue(k, value, n);
}

// Without a list the input is copied through unchanged, and with a count of 0 or less no sample is
// touched. Otherwise the engine's channels are processed and the list is marked as processed at
// the very end.
void MDynamicEqProcessor::ProcessBlock(State& state, float** in, float** sideChain, float** out, int count,
                                       int channels)
{
    FilterList* list = BeginBlock();
    InitializeState(state);
    const int n = std::max(channels, 0);
    if (list == nullptr || count <= 0)
    {
        for (int c = 0; c < n && count > 0; ++c)
            DynamicEqBlockSteps::CopySamples(in[c], out[c], count);
        return;
    }
    // This has to come before the split into pieces: with a work length of 0 the loop in
    // ProcessPieces would advance by 0 samples and not end.
    if (workLength <= 0)
        // Never set up: the one allocation of an unprepared processor.
        PrepareWork(MinimumPieceLength, n);
    // The pointer arrays further down are fixed at MaxChannels entries, so this clamp is what
    // keeps their loops inside them.
    const int processed = std::min(n, MaxChannels);
    if (count <= workLength)
        // One piece: the block's own channels.
        ProcessPiece(*list, state, in, sideChain, out, count, processed);
    else
        ProcessPieces(*list, state, in, sideChain, out, count, processed);
    // Channels beyond the engine's pass unchanged.
    for (int c = processed; c < n; ++c)
        DynamicEqBlockSteps::CopySamples(in[c], out[c], count);
    list->MarkProcessed();
}

// Cuts a block longer than the work buffers into consecutive pieces. With a work length of 512, a
// count of 1200 runs as 512, 512 and 176 samples. The filter memories live in the state, so they
// carry on from one piece to the next.
void MDynamicEqProcessor::ProcessPieces(FilterList& list, State& state, float** in, float** sideChain, float** out,
                                        int count, int processed)
{
    float* pieceIn[MaxChannels];
    float* pieceOut[MaxChannels];
    float* pieceSide[MaxChannels];
    for (int done = 0; done < count;)
    {
        const int length = std::min(count - done, workLength);
        for (int c = 0; c < processed; ++c)
        {
            pieceIn[c] = in[c] + done;
            pieceOut[c] = out[c] + done;
            // A missing side chain stays null instead of being offset, because the detector stage
            // recognises null and substitutes silence.
            pieceSide[c] = sideChain != nullptr && sideChain[c] != nullptr ? sideChain[c] + done : nullptr;
        }
        ProcessPiece(list, state, pieceIn, sideChain != nullptr ? pieceSide : nullptr, pieceOut, length, processed);
        done += length;
    }
}

void MDynamicEqProcessor::ProcessPiece(FilterList& list, State& state, float** in, float** sideChain, float** out,
                                       int n, int channels)
{
    // The band stage serves the channels the list and the work buffers
    // were made for.
    const int bandChannels = std::min({channels, list.channels, workChannels});
    // The work memory is laid out in rows of workLength samples: gains in row 0, multipliers in 1,
    // transients in 2, silence in 3, then one detector row per channel from WorkRows on, and last
    // these dry copies. A new scratch row must stay below WorkRows, or it would overlap the
    // detectors.
    float* const dry = work.get() + static_cast<size_t>(workLength) * (WorkRows + workChannels);
    float* source[MaxChannels];
    for (int c = 0; c < channels; ++c)
        source[c] = in[c];
    // A band that measures the unprocessed input hears it even in place.
    if (in[0] == out[0] && list.anyInputMeasurement)
        for (int c = 0; c < bandChannels; ++c)
        {
            float* copy = dry + static_cast<size_t>(c) * workLength;
            DynamicEqBlockSteps::CopySamples(in[c], copy, n);
            source[c] = copy;
        }

    // The cut cascades.
    CutFilters& cuts = list.cuts;
    for (int c = 0; c < channels; ++c)
    {
        // This pointer follows the latest result, so the low pass reads the high pass output if
        // that ran and the input if not. The closing copy then has work to do only when no cut ran
        // and the buffers differ. Afterwards the output holds the signal, and the band stage works
        // on it in place.
        const float* from = in[c];
        if (cuts.highPassOn)
        {
            MFilterMultiProcessSamplesPtr(cuts.highPass.sections, state.highPass[c], cuts.highPass.count, from, out[c],
                                          n, 1);
            from = out[c];
        }
        if (cuts.lowPassOn)
        {
            MFilterMultiProcessSamplesPtr(cuts.lowPass.sections, state.lowPass[c], cuts.lowPass.count, from, out[c], n,
                                          1);
            from = out[c];
        }
        DynamicEqBlockSteps::CopySamples(from, out[c], n);
    }

    // Leaving here still delivers the cut signal, so the enable flag bypasses the bands but not
    // the cuts. The counts must match because band b is looked up by the same index in the list
    // and in the state.
    if (list.GetCount() <= 0 || !eqProcessingEnabled.load(std::memory_order_relaxed) || bandChannels <= 0 ||
        state.GetCount() != list.GetCount())
        return;
    // All bands share these rows. Each dynamic band overwrites them with its own detector signal,
    // so nothing in them may be relied on from one band to the next.
    for (int c = 0; c < bandChannels; ++c)
        state.detectorBuffers[c] = work.get() + static_cast<size_t>(workLength) * (WorkRows + c);

    if (list.listenFilterIndex >= 0)
    {
        RunAudition(list, state, source, sideChain, out, n, bandChannels);
        return;
    }
    // The order is audible: a band that measures neither the side chain nor the input reads the
    // output as the bands before it left it.
    for (int b = 0; b < list.GetCount(); ++b)
    {
        const Filter& filter = list.GetFilter(b);
        if (!filter.dynamic || filter.listen)
            RunStatic(list, b, state, out, n, bandChannels);
        else
            RunDynamic(list, b, state, source, sideChain, out, n, bandChannels);
    }
}

// Replaces the output with what the band's detector hears, taken before the squaring that
// RunDynamic applies. An index beyond the list leaves the cut signal in place.
void MDynamicEqProcessor::RunAudition(FilterList& list, State& state, float** in, float** sideChain, float** out, int n,
                                      int channels)
{
    const int b = list.listenFilterIndex;
    if (b < list.GetCount())
    {
        Filter& filter = list.GetFilter(b);
        FilterState& memories = state[b];
        float* const silence = work.get() + static_cast<size_t>(workLength) * 3;
        std::fill(silence, silence + n, 0.0f);
        for (int c = 0; c < channels; ++c)
        {
            float* from = filter.sideChain ? (sideChain != nullptr && sideChain[c] != nullptr ? sideChain[c] : silence)
                          : filter.inputMeasurement ? in[c]
                                                    : out[c];
            float* m = PreProcessChannelForMeasurement(filter, memories, c, from, n);
            if (filter.detectorMode == MDynamicBandEqMode::EntireSpectrum)
                DynamicEqBlockSteps::CopySamples(m, out[c], n);
            else
                DynamicEqBlockSteps::RunBank(filter.measurementBank, memories.measurements[c], m, out[c], n, 0.0);
        }
    }
    // The display gets one peak, the largest over all channels, on both of its channels.
    if (list.displayFilterIndex == b)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, DynamicEqBlockSteps::Peak(out[c], n));
        for (int c = 0; c < 2; ++c)
            ReportDisplay(levelDisplay, false, c, peak, n);
    }
}

void MDynamicEqProcessor::RunStatic(FilterList& list, int b, State& state, float** out, int n, int channels)
{
    Filter& filter = list.GetFilter(b);
    FilterState& memories = state[b];
    for (int c = 0; c < channels; ++c)
        if (filter.channelEnables[c & 1])
            DynamicEqBlockSteps::RunBank(filter.banks[0], memories.banks[c], out[c], out[c], n, saturation);
    if (b == list.displayFilterIndex)
    {
        // A static band has no moving gain, so zeros are reported to keep the display from holding
        // older values.
        for (int c = 0; c < 2; ++c)
            ReportDisplay(levelDisplay, false, c, 0.0, n);
        for (int c = 0; c < 2; ++c)
        {
            ReportDisplay(gainDisplay, false, c, 0.0, n);
            ReportDisplay(gainDisplay, true, c, 0.0, n);
        }
    }
}

// Turns the detector signals into one gain per sample and runs the band's filters with it. Fully
// linked channels share one gain curve and one filter call, while the others get a curve and a
// call each. The static gain is added last, so the displays show the dynamic part alone.
void MDynamicEqProcessor::RunDynamic(FilterList& list, int b, State& state, float** in, float** sideChain, float** out,
                                     int n, int channels)
{
    Filter& filter = list.GetFilter(b);
    FilterState& memories = state[b];
    float* const gains = work.get();
    float* const multipliers = gains + workLength;
    float* const silence = gains + 3 * static_cast<size_t>(workLength);

    // The detector signal of every channel, squared: the side chain, the
    // unprocessed input or the signal so far (the cuts and every filter
    // before this one).
    if (filter.sideChain)
        std::fill(silence, silence + n, 0.0f);
    // All detectors are filled before any channel is filtered. The mixes below read several
    // channels, and a detector fed from the output must not see this band's own result.
    for (int c = 0; c < channels; ++c)
    {
        float* from = filter.sideChain ? (sideChain != nullptr && sideChain[c] != nullptr ? sideChain[c] : silence)
                      : filter.inputMeasurement ? in[c]
                                                : out[c];
        float* m = PreProcessChannelForMeasurement(filter, memories, c, from, n);
        float* d = state.detectorBuffers[c];
        if (filter.detectorMode == MDynamicBandEqMode::EntireSpectrum)
            DynamicEqBlockSteps::CopySamples(m, d, n);
        else
            DynamicEqBlockSteps::RunBank(filter.measurementBank, memories.measurements[c], m, d, n, 0.0);
        for (int i = 0; i < n; ++i)
            d[i] *= d[i];
    }

    const double link = filter.channelLink;
    // One channel has nothing to link, and a full link without a grid gives all channels the same
    // mix, so a single curve is enough.
    const bool linked = channels < 2 || (!filter.linkGridActive && std::fabs(link - 1.0) < 1e-10);
    float peak = 0.0f;
    float extreme = 0.0f;
    if (linked)
    {
        float* const g = gains;
        DynamicEqBlockSteps::CopySamples(state.detectorBuffers[0], g, n);
        for (int c = 1; c < channels; ++c)
        {
            const float* d = state.detectorBuffers[c];
            for (int i = 0; i < n; ++i)
                g[i] += d[i];
        }
        // For example, four channels at 0.1 add up to 0.4, and the factor 0.5 gives 0.2, the same
        // as two channels at 0.1. The threshold thus means the same for any channel count.
        if (channels != 2)
        {
            // A mono detector is doubled, one of more channels their mean
            // doubled, like the plain stereo sum.
            const float k = static_cast<float>(2.0 / channels);
            for (int i = 0; i < n; ++i)
                g[i] *= k;
        }
        // The shared curve uses the delay, transient and follower memories of channel 0.
        PostProcessChannelLevels(list, state, g, n, 0, b, peak, extreme);
        if (b == list.displayFilterIndex)
        {
            float low = 0.0f;
            float high = 0.0f;
            // On an empty range the element searches return the end pointer, which must not be
            // read.
            if (n > 0)
            {
                low = *std::min_element(g, g + n);
                high = *std::max_element(g, g + n);
            }
            for (int c = 0; c < 2; ++c)
                ReportDisplay(levelDisplay, false, c, peak, n);
            for (int c = 0; c < 2; ++c)
            {
                ReportDisplay(gainDisplay, false, c, low, n);
                ReportDisplay(gainDisplay, true, c, high, n);
            }
        }
        // The extreme was taken before the static gain went into the curve, so that gain is added
        // here separately.
        for (int c = 0; c < list.GetGainColumns(); ++c)
            list.SetCurrentGain(b, c, extreme + filter.gain);
        // Added after the depth limit, so the limit bounds only the dynamic part. With a static
        // gain of -3 and a dynamic part down to -6, the curve runs from -3 to -9.
        const float staticGain = static_cast<float>(filter.gain);
        for (int i = 0; i < n; ++i)
            g[i] += staticGain;
        float* ins[MaxChannels];
        float* outs[MaxChannels];
        // With one of two channels enabled, that channel runs alone on its own memory. With both
        // disabled neither call is made, though the detector, its memories and the displays have
        // moved on.
        if (channels == 2 && filter.channelEnables[0] != filter.channelEnables[1])
        {
            const int c = filter.channelEnables[0] ? 0 : 1;
            ins[0] = outs[0] = out[c];
            filter.banks[0].ProcessSamplesDynamic(&memories.banks[c], ins, outs, n, 1, g, multipliers, saturation);
        }
        else if (channels != 2 || filter.channelEnables[0])
        {
            for (int c = 0; c < channels; ++c)
                ins[c] = outs[c] = out[c];
            filter.banks[0].ProcessSamplesDynamic(memories.banks.get(), ins, outs, n, channels, g, multipliers,
                                                  saturation);
        }
        return;
    }

    // Each channel its own gain: from its own detector (doubled, like a
    // stereo sum) or from a weighted mix of all of them.
    const bool separate = std::fabs(link) < 1e-10;
    // The weights of a row add up to 2 before the grid is applied, whatever the link. In stereo a
    // link of 0.5 gives 1.5 for the own channel and 0.5 for the other, and a link of 1 gives 1 and
    // 1, which is the plain sum of the linked path.
    const float own = 2.0f * static_cast<float>((1.0 - link) + link / channels);
    const float other = 2.0f * static_cast<float>(link / channels);
    for (int c = 0; c < channels; ++c)
    {
        // A disabled stereo channel is skipped before the level stage, so its follower and delay
        // stand still and its gain is not reported.
        if (channels == 2 && !filter.channelEnables[c])
            continue;
        float* const g = gains;
        const float* d = state.detectorBuffers[c];
        if (separate)
            for (int i = 0; i < n; ++i)
                g[i] = 2.0f * d[i];
        else
        {
            const float w = own * DynamicEqBlockSteps::GridWeight(filter, c, c);
            for (int i = 0; i < n; ++i)
                g[i] = d[i] * w;
            for (int j = 0; j < channels; ++j)
            {
                if (j == c)
                    continue;
                const float v = other * DynamicEqBlockSteps::GridWeight(filter, c, j);
                const float* e = state.detectorBuffers[j];
                for (int i = 0; i < n; ++i)
                    g[i] += e[i] * v;
            }
        }
        PostProcessChannelLevels(list, state, g, n, c, b, peak, extreme);
        if (c <= 1 && b == list.displayFilterIndex)
        {
            ReportDisplay(levelDisplay, false, c, peak, n);
            float low = 0.0f;
            float high = 0.0f;
            if (n > 0)
            {
                low = *std::min_element(g, g + n);
                high = *std::max_element(g, g + n);
            }
            ReportDisplay(gainDisplay, false, c, low, n);
            ReportDisplay(gainDisplay, true, c, high, n);
        }
        if (c < list.GetGainColumns())
            list.SetCurrentGain(b, c, extreme + filter.gain);
        const float staticGain = static_cast<float>(filter.gain);
        for (int i = 0; i < n; ++i)
            g[i] += staticGain;
        // Channels without a bank of their own share the first one, but the filter memory passed
        // below is that of channel c in either case.
        MFilterBank& bank = filter.perChannelBanks && c < filter.banks.GetCount() ? filter.banks[c] : filter.banks[0];
        float* ins[1] = {out[c]};
        float* outs[1] = {out[c]};
        bank.ProcessSamplesDynamic(&memories.banks[c], ins, outs, n, 1, g, multipliers, saturation);
    }
}

// Turns a squared detector mix into the band's dynamic gain, in place. The steps run in a fixed
// order: delay, follower, level gain, transient mix, threshold shape, gain shape, depth and limit.
// It sets extreme on every call but peak only for the displayed band, so callers may use peak only
// under that same condition.
void MDynamicEqProcessor::PostProcessChannelLevels(FilterList& list, State& state, float* x, int n, int channel, int b,
                                                   float& peak, float& extreme)
{
    Filter& filter = list.GetFilter(b);
    FilterState& memories = state[b];
    // Channels beyond the prepared memories use the last one.
    const int c = std::min(channel, memories.channels - 1);

    // The detector delay: a new length starts from silence.
    const int delay = std::min(std::max(filter.detectorDelay, 0), memories.delayRoom);
    if (delay > 0)
    {
        DetectorDelay& line = memories.delays[c];
        // Restarting the position matters as much as the clearing: a position at or past a shorter
        // new length would miss the wrap test below and run on through the ring.
        if (line.length != delay)
        {
            std::fill(line.ring, line.ring + delay, 0.0f);
            line.length = delay;
            line.position = 0;
        }
        int at = line.position;
        for (int i = 0; i < n; ++i)
        {
            // Reading before writing makes the delay exact. With a length of 3, the first three
            // outputs are the cleared zeros and the first input sample comes out fourth.
            const float v = line.ring[at];
            line.ring[at] = x[i];
            x[i] = v;
            if (++at == delay)
                at = 0;
        }
        line.position = at;
    }

    // The transient emphasis, of this channel's own detector.
    float* transient = nullptr;
    // The transient signal goes to its own row and must be taken before the follower smooths x.
    const bool transientOn = filter.transientActive && memories.transients != nullptr;
    if (transientOn)
    {
        transient = work.get() + 2 * static_cast<size_t>(workLength);
        memories.transients[c].ProcessSamples<0, float>(x, transient, n, 1);
    }

    if (MDynamicsProcessor* follower = list.GetProcessor(b))
        follower->ProcessFollower(memories.followers[c], x, n);
    // Applied before the mix, so it scales the followed level but not the transient part.
    if (filter.levelGainActive)
        for (int i = 0; i < n; ++i)
            x[i] *= filter.levelGain;
    if (transientOn)
    {
        const float m = filter.transientAmount;
        // With an amount of 0.25, a level of 0.4 and a transient of 0.8 mix to 0.3 + 0.2 = 0.5.
        for (int i = 0; i < n; ++i)
            x[i] = x[i] * (1.0f - m) + transient[i] * m;
    }
    if (b == list.displayFilterIndex)
        peak = DynamicEqBlockSteps::Peak(x, n);

    // The unit of the threshold depends on the shape: a squared level for Linear, an amplitude for
    // Squared and a natural logarithm for Logarithmic. A level of 0.36 exceeds a Linear threshold
    // of 0.25 by 0.11, but a Squared threshold of 0.5 by 0.1, as its root is 0.6.
    const float threshold = filter.threshold;
    switch (filter.detectorShape)
    {
    case MDynamicBandEqShape::Linear:
        if (threshold > 1e-5f)
            for (int i = 0; i < n; ++i)
                x[i] = std::max(x[i] - threshold, 0.0f);
        break;
    case MDynamicBandEqShape::Squared:
        for (int i = 0; i < n; ++i)
            x[i] = std::sqrt(x[i]);
        if (threshold > 1e-5f)
            for (int i = 0; i < n; ++i)
                x[i] = std::max(x[i] - threshold, 0.0f);
        break;
    case MDynamicBandEqShape::Logarithmic:
    {
        // 0 at the threshold, 1 at a level of 1, linear in the logarithm of
        // the level between.
        const float scale = -1.0f / threshold;
        // The threshold has to be negative here. At -4 the scale is 0.25, so a level of 1 gives 1,
        // one whose logarithm is -2 gives 0.5, and one at -4 or lower gives 0. The small offset
        // keeps the logarithm finite for a level of 0.
        for (int i = 0; i < n; ++i)
            x[i] = std::min(std::max((std::log(x[i] + 1e-15f) - threshold) * scale, 0.0f), 1.0f);
        break;
    }
    default:
        break;
    }
    if (filter.gainShapeActive && filter.gainShape != nullptr)
        filter.gainShape->GetByIndices<float>(x, x, n);

    // The range scales the shaped level, while the raw range sets the bound. With both at -12, a
    // level of 0.5 gives -6 and one of 1.3 gives -15.6, which is held at -12.
    const float depth = static_cast<float>(filter.range);
    const float limit = static_cast<float>(filter.rawRange);
    for (int i = 0; i < n; ++i)
        x[i] *= depth;
    // The gain never goes beyond the depth: a cut stops at it, a boost too.
    if (filter.range < 0.0)
        for (int i = 0; i < n; ++i)
            x[i] = std::max(x[i], limit);
    else
        for (int i = 0; i < n; ++i)
            x[i] = std::min(x[i], limit);
    // The strongest gain of the piece is the lowest value for a cut and the highest for a boost,
    // and an empty piece reports 0.
    extreme = 0.0f;
    if (n > 0)
        extreme = filter.range < 0.0 ? *std::min_element(x, x + n) : *std::max_element(x, x + n);
}
