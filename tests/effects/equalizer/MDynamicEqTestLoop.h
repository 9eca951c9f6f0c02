/*
 * Runs the processor's current filter list over float channels, with one State carrying the filter
 * and follower memories from block to block. Process asks BeginBlock for the list, prepares the
 * state, applies the cuts and then sends each filter down the fixed or the dynamic path, and calls
 * MarkProcessed last. The dynamic path works in member buffers sized by the constructor, so a
 * block may not be longer than the maxBlock given there. Filters run one after another on the same
 * samples, so a later band measures what earlier bands left.
 */
#pragma once

// A small block loop over the dynamic equalizer's filter lists, so that the
// tests and the benchmark can hear what MDynamicEqProcessor builds before
// the dynamic EQ module's block routine exists: the cut cascades, then every
// filter in list order, a static or listen filter with its fixed
// coefficients (a listen bank must not be redesigned), a dynamic one through
// its side-chain band-pass, measurement bank and follower (fully linked,
// "Squared" or "Linear" shape, gain clamped to the depth) into a per-sample
// gain for MFilterBank::ProcessSamplesDynamic. In place, one owner State,
// no allocation once constructed.

#include <algorithm>
#include <cmath>
#include <vector>

#include "equalizer/MDynamicEqProcessor.h"
#include "kernels/MFilterRunners.h"

class MDynamicEqTestLoop
{
public:
    // The equalizer is kept by reference and must outlive the loop. Nothing checks n against
    // maxBlock later, and channelCount must fit the MaxChannels pointer arrays in RunDynamic.
    MDynamicEqTestLoop(MDynamicEqProcessor& equalizer, int channelCount, int maxBlock)
        : eq(equalizer), channels(channelCount),
          detectors(static_cast<size_t>(channelCount), std::vector<float>(static_cast<size_t>(maxBlock))),
          gains(static_cast<size_t>(maxBlock)), scratch(static_cast<size_t>(maxBlock))
    {
        eq.AttachState(state);
        eq.ReserveBlockSize(maxBlock);
    }

    // Filters n samples of every channel in place.
    void Process(float** io, int n)
    {
        MDynamicEqProcessor::FilterList* list = eq.BeginBlock();
        // Without a list or samples the audio stays as it was, and MarkProcessed is not reached.
        if (list == nullptr || n <= 0)
            return;
        // Done in every block, before any memory is used, because BeginBlock may have returned
        // another list than last time.
        eq.InitializeState(state);
        MEqualizerCore::CutFilters& cuts = list->cuts;
        for (int c = 0; c < channels; ++c)
        {
            if (cuts.highPassOn)
                MFilterMultiProcessSamplesPtr(cuts.highPass.sections, state.highPass[c], cuts.highPass.count, io[c],
                                              io[c], n, 1);
            if (cuts.lowPassOn)
                MFilterMultiProcessSamplesPtr(cuts.lowPass.sections, state.lowPass[c], cuts.lowPass.count, io[c], io[c],
                                              n, 1);
        }
        for (int b = 0; b < list->GetCount(); ++b)
        {
            MDynamicEqProcessor::Filter& filter = list->GetFilter(b);
            // Listening wins over dynamic: a filter with both flags still takes the fixed path.
            if (!filter.dynamic || filter.listen)
                RunFixed(filter, state[b], io, n);
            else
                RunDynamic(*list, b, filter, state[b], io, n);
        }
        list->MarkProcessed();
    }

    MDynamicEqProcessor& eq;
    int channels;
    MDynamicEqProcessor::State state;

private:
    // Channels alternate between the two enables, so channels 0, 2 and 4 follow the first and 1, 3
    // and 5 the second.
    bool Enabled(const MDynamicEqProcessor::Filter& filter, int c) const { return filter.channelEnables[c & 1]; }

    void RunFixed(MDynamicEqProcessor::Filter& filter, MDynamicEqProcessor::FilterState& memories, float** io, int n)
    {
        for (int c = 0; c < channels; ++c)
        {
            if (!Enabled(filter, c))
                continue;
            // Channel c takes bank c only if the filter has separate banks and enough of them;
            // otherwise it shares the coefficients of bank 0. The memories below are separate per
            // channel either way.
            MFilterBank& bank = filter.banks[filter.perChannelBanks && c < filter.banks.GetCount() ? c : 0];
            bank.InitializeState(memories.banks[c]);
            if (bank.GetCount() > 0)
                MFilterMultiProcessSamplesPtr(bank.filters.GetData(), memories.banks[c].filters.GetData(),
                                              bank.GetCount(), io[c], io[c], n, 0);
        }
    }

    void RunDynamic(MDynamicEqProcessor::FilterList& list, int b, MDynamicEqProcessor::Filter& filter,
                    MDynamicEqProcessor::FilterState& memories, float** io, int n)
    {
        float* g = gains.data();
        // The loop below adds each channel's squares to g, so it has to start from zero.
        std::fill(g, g + n, 0.0f);
        for (int c = 0; c < channels; ++c)
        {
            // Every channel feeds the detector, including one whose enable keeps the band from
            // acting on it.
            float* x = eq.PreProcessChannelForMeasurement(filter, memories, c, io[c], n);
            float* d = detectors[static_cast<size_t>(c)].data();
            MFilterBank& measurement = filter.measurementBank;
            if (filter.detectorMode == MDynamicBandEqMode::EntireSpectrum || measurement.GetCount() == 0)
                std::copy(x, x + n, d);
            else
            {
                measurement.InitializeState(memories.measurements[c]);
                MFilterMultiProcessSamplesPtr(measurement.filters.GetData(), memories.measurements[c].filters.GetData(),
                                              measurement.GetCount(), x, d, n, 0);
            }
            for (int i = 0; i < n; ++i)
                g[i] += d[i] * d[i];
        }
        // Scales the sum of squares to that of two channels. A mono sample of 0.5 gives 0.25 * 2 =
        // 0.5, the same as two channels at 0.5 each; six channels are divided by 3.
        if (channels != 2)
            for (int i = 0; i < n; ++i)
                g[i] *= 2.0f / static_cast<float>(channels);
        list.GetProcessor(b)->ProcessFollower(memories.followers[0], g, n);
        const float threshold = filter.threshold;
        const float depth = static_cast<float>(filter.range);
        const float limit = static_cast<float>(filter.rawRange);
        double extreme = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // A followed value of 0.25 becomes a level of 0.5 in the "Squared" shape and stays
            // 0.25 otherwise.
            float level = filter.detectorShape == MDynamicBandEqShape::Squared ? std::sqrt(g[i]) : g[i];
            if (threshold > 1e-5f)
                level = std::max(level - threshold, 0.0f);
            float gain = level * depth;
            // The limit is a floor for a negative depth and a ceiling for the rest. Level 0.8 with
            // depth -12 and limit -6 gives -9.6, held at -6.
            gain = depth < 0.0f ? std::max(gain, limit) : std::min(gain, limit);
            extreme = depth < 0.0f ? std::min(extreme, static_cast<double>(gain))
                                   : std::max(extreme, static_cast<double>(gain));
            // The static gain is added after the clamp, so the limit bounds only the dynamic part.
            g[i] = gain + static_cast<float>(filter.gain);
        }
        // Publishes the block's largest excursion plus the static gain, the same number for each
        // channel that has a column.
        for (int c = 0; c < std::min(channels, list.GetGainColumns()); ++c)
            list.SetCurrentGain(b, c, extreme + filter.gain);
        // One call for the channels the band acts on.
        float* in[MDynamicEqProcessor::MaxChannels];
        float* out[MDynamicEqProcessor::MaxChannels];
        // With just one side enabled, the bank runs as a single channel but must get that side's
        // own memories, hence the offset c.
        if (channels == 2 && Enabled(filter, 0) != Enabled(filter, 1))
        {
            const int c = Enabled(filter, 0) ? 0 : 1;
            in[0] = out[0] = io[c];
            filter.banks[0].ProcessSamplesDynamic(&memories.banks[c], in, out, n, 1, g, scratch.data(), eq.saturation);
            return;
        }
        // The enables are equal here, so both are off. The follower has already run, so its level
        // keeps tracking the input.
        if (channels == 2 && !Enabled(filter, 0))
            return;
        for (int c = 0; c < channels; ++c)
            in[c] = out[c] = io[c];
        filter.banks[0].ProcessSamplesDynamic(memories.banks.get(), in, out, n, channels, g, scratch.data(),
                                              eq.saturation);
    }

    std::vector<std::vector<float>> detectors;
    // Reused in stages within RunDynamic: summed squares, then the followed level, then the gain
    // per sample.
    std::vector<float> gains;
    std::vector<float> scratch;
};
