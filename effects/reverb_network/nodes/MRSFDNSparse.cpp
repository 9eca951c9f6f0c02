#include "reverb_network/nodes/MRSFDNSparse.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "delays/MDelayCopy.h"
#include "kernels/MDelayLineKernels.h"
#include "kernels/MFilterRunners.h"
#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

template <class Block, class Base>
FDNSparseT<Block, Base>::~FDNSparseT() = default;

template <class Block, class Base>
void FDNSparseT<Block, Base>::SetBlockCount(int count)
{
    count = std::max(count, 1); // no block would leave nothing to flush into
    while (blocks.GetCount() < count)
        blocks.Add(new Block());
    if (blocks.GetCount() > count)
        blocks.DeleteAllFrom(count);
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    ProcessAccumulator();
    SetBlockCount(generator.complexity);
    for (Block* block : blocks)
        block->UpdateRequirements(generator, requirements);
    if constexpr (!std::is_same_v<Base, Processor>)
        Base::UpdateRequirements(generator, requirements);
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::Reset()
{
    if constexpr (!std::is_same_v<Base, Processor>)
        for (Processor* child : this->processors)
            child->Reset();
    for (int& pending : pendingCounts)
        pending = 0;
    // The lines start empty: no read is owed.
    for (int& owed : readsOwed)
        owed = 0;
    for (Block* block : blocks)
        block->Reset();
    for (MStaticList<float, 0>& accumulator : accumulators)
        ClearFloats(accumulator.GetData(), accumulator.GetCount());
}

template <class Block, class Base>
int FDNSparseT<Block, Base>::GetDelay(int channel)
{
    int const count = blocks.GetCount();
    if (count == 0)
        return 0;
    int sum = 0;
    for (Block* block : blocks)
        sum += block->GetDelay(channel);
    return sum / count;
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::Initialize(int channel, Settings& settings)
{
    if constexpr (!std::is_same_v<Base, Processor>)
        for (Processor* child : this->processors)
            child->Initialize(channel, settings);
    if (channel == 0)
        ProcessAccumulator();
    SettleReads();
    EnsureObject(accumulators, channel, MStaticList<float, 0>());
    EnsureObject(lineTargets, channel, MStaticList<LineTarget, 0>());
    EnsureEntry(pendingCounts, channel);
    EnsureEntry(flushLengths, channel);
    EnsureEntry(readsOwed, channel);
    for (int& pending : pendingCounts)
        pending = 0;
    channelCount = settings.channels;
    int const complexity = std::max(settings.complexity, 1);
    blockCount = complexity;
    int shortest = 0;
    for (int i = 0; i < 4 * complexity; ++i)
    {
        int const index = settings.delayIndex + i;
        int const delay = index < settings.delays.GetCount() ? settings.delays[index] : 1;
        shortest = i == 0 ? delay : std::min(shortest, delay);
    }
    // A delay below one sample would give a flush that never comes.
    flushLengths[channel] = std::max(shortest, 1);
    SetBlockCount(complexity);
    lineTargets[channel].SetCountZeroIfChanged(4 * blockCount);
    lineWays.SetCountZeroIfChanged(4 * blockCount);
    waysFound = false;
    EnsureObject(ringTo, channel, MStaticList<float*, 0>());
    EnsureObject(ringFrom, channel, MStaticList<float const*, 0>());
    EnsureObject(ringGains, channel, MStaticList<float const*, 0>());
    EnsureObject(ringUntil, channel, MStaticList<int, 0>());
    ringTo[channel].SetCountZeroIfChanged(4 * blockCount);
    ringFrom[channel].SetCountZeroIfChanged(4 * blockCount);
    ringGains[channel].SetCountZeroIfChanged(blockCount);
    ringUntil[channel].SetCountZeroIfChanged(blockCount + 1);
    float const spread = static_cast<float>(1.0 / std::sqrt(static_cast<double>(complexity)));
    // Room past each line's end for the part of a flush that passes it
    // (RunsThroughEnd); a node that processes all channels at once never
    // runs through its lines' ends.
    int const spare = this->multiChannel ? 0 : std::min(flushLengths[channel], MirrorLimit);
    for (Block* block : blocks)
    {
        block->spareRoom = spare;
        block->Initialize(channel, settings);
        for (int j = 0; j < 4; ++j)
            block->inputGains[channel][j] = block->inputGains[channel][j] * spread;
        block->UpdateStepGains(channel);
        for (MDelaySeparateRead<float>& line : block->lines[channel])
            line.ReserveSpare(spare);
    }
    // The accumulators take their size here: per channel its own flush
    // length; all channels together the shortest of them, known once the
    // last channel is initialised.
    int const regions = 4 * blockCount;
    if (!this->multiChannel)
        accumulators[channel].SetCountZeroIfChanged(regions * flushLengths[channel]);
    else if (channel + 1 >= channelCount)
    {
        int common = flushLengths[0];
        for (int ch = 1; ch <= channel; ++ch)
            common = std::min(common, flushLengths[ch]);
        for (int ch = 0; ch <= channel; ++ch)
            accumulators[ch].SetCountZeroIfChanged(regions * common);
    }
    tables.Reserve(std::max(channel + 1, settings.channels), 3);
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessFeedbackChannel(int, int, float*, int)
{
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessFeedbackMultiChannel(int, float**, int, int)
{
}

template <class Block, class Base>
typename FDNSparseT<Block, Base>::LineWay FDNSparseT<Block, Base>::WayOf(int)
{
    return LineWay::Unchanged;
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::AimLines(int channel, int regionLength, int flush)
{
    // The lines of block b > 0 feed block b - 1, which has read this
    // chunk's samples of its lines before block b runs, and whose write
    // cursor stays where the flush left it until the next: the new inputs
    // can go where the flush would copy them, and the filters of a line
    // can run there at the flush when the pending samples lie in one
    // piece. Block 0 feeds the last block, which reads after it: through
    // its regions. A node that processes all channels at once keeps the
    // regions too.
    LineTarget* const targets = lineTargets[channel].GetData();
    bool const direct = !this->multiChannel;
    // The ways of the lines change only with the node's settings: found
    // once after each Initialize (when the derived nodes have taken theirs).
    LineWay* const ways = lineWays.GetData();
    if (!waysFound)
    {
        for (int line = 0; line < lineWays.GetCount(); ++line)
            ways[line] = WayOf(line);
        waysFound = true;
    }
    float** const to = ringTo[channel].GetData();
    float const** const from = ringFrom[channel].GetData();
    float const** const gains = ringGains[channel].GetData();
    int* const until = ringUntil[channel].GetData();
    int clear = std::numeric_limits<int>::max();
    // Whether the lines of the block before run through their ends (as
    // their reads found, for their new inputs).
    bool ends[4] = {false, false, false, false};
    for (int b = 0; b < blockCount; ++b)
    {
        typename Block::Lines& own = blocks[b]->lines[channel];
        typename Block::Lines* const receiving = b > 0 ? &blocks[b - 1]->lines[channel] : nullptr;
        float const* const k = blocks[b]->stepGains[channel].begin();
        gains[b] = k;
        int first = std::numeric_limits<int>::max();
        for (int j = 0; j < 4; ++j)
        {
            int const line = 4 * b + j;
            LineWay const way = direct && b > 0 ? ways[line] : LineWay::Child;
            LineTarget& target = targets[line];
            bool const throughEnd = b > 0 && ends[j];
            target.mirrored = false;
            if (way == LineWay::Unchanged ||
                (way == LineWay::Filtered && ((*receiving)[j].WriteRun() >= flush || throughEnd)))
            {
                MDelaySeparateRead<float>& into = (*receiving)[j];
                target.base = into.WritePointer();
                target.run = into.WriteRun();
                // The ring's start only where the flush reaches it there:
                // taking it moves the samples a run left past the end back.
                target.wrap = throughEnd || target.run >= flush ? target.base : into.WriteBuffer();
                target.direct = true;
                if (throughEnd)
                {
                    target.run = std::numeric_limits<int>::max();
                    target.mirrored = true;
                }
            }
            else
            {
                float* const region = Region(channel, line, regionLength);
                target.base = region;
                target.wrap = region;
                target.run = std::numeric_limits<int>::max();
                target.direct = false;
            }
            MDelaySeparateRead<float>& read = own[j];
            target.readBase = read.ReadPointer();
            target.readRun = read.ReadRun();
            ends[j] = RunsThroughEnd(read, flush);
            target.readWrap = ends[j] || target.readRun >= flush ? target.readBase : read.GetBuffer().GetData();
            if (ends[j])
            {
                // The line's first samples the flush reads, after its end.
                read.MirrorStart(flush - target.readRun);
                target.readRun = std::numeric_limits<int>::max();
            }
            target.gains = k;
            // The cursors of the flush's first chunk (as Reaim sets them
            // for the pending sample 0).
            to[line] = target.base;
            from[line] = target.readBase;
            first = std::min({first, target.run, target.readRun});
        }
        until[b] = first;
        clear = std::min(clear, first);
    }
    until[blockCount] = clear;
}

template <class Block, class Base>
float* FDNSparseT<Block, Base>::FeedbackBuffer(int channel, int line, int regionLength) noexcept
{
    if (lineTargets.GetCount() > channel && lineTargets[channel].GetCount() > line)
    {
        LineTarget const& target = lineTargets[channel][line];
        if (target.direct)
            return target.base;
    }
    return Region(channel, line, regionLength);
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessAccumulator(int channel)
{
    SettleReads(channel);
    if (pendingCounts.GetCount() == 0 || channel >= pendingCounts.GetCount() || pendingCounts[channel] < 1 ||
        blockCount < 1 || blocks.GetCount() < blockCount)
        return;
    int const k = pendingCounts[channel];
    int const length = accumulators[channel].GetCount() / (4 * blockCount);
    // Every line's feedback first: it is computed from that line's samples
    // alone, so it does not matter that the writes into the lines follow.
    ProcessFeedbackLines(channel, length, k);
    // Lines whose new inputs went straight into the receiving lines only
    // move those lines' write cursors on.
    LineTarget const* const targets =
        lineTargets.GetCount() > channel && lineTargets[channel].GetCount() >= 4 * blockCount
            ? lineTargets[channel].GetData()
            : nullptr;
    for (int i = 1; i <= blockCount; ++i)
    {
        int const g = i % blockCount;
        int const b = i - 1;
        if (targets == nullptr)
        {
            blocks[b]->ProcessFeedbackSamples(channel, Region(channel, 4 * g, length),
                                              Region(channel, 4 * g + 1, length), Region(channel, 4 * g + 2, length),
                                              Region(channel, 4 * g + 3, length), k);
            continue;
        }
        typename Block::Lines& four = blocks[b]->lines[channel];
        for (int j = 0; j < 4; ++j)
        {
            if (targets[4 * g + j].mirrored)
                four[j].SkipWriteRun(k);
            else if (targets[4 * g + j].direct)
                four[j].SkipWrite(k);
            else
                four[j].Write(Region(channel, 4 * g + j, length), k);
        }
    }
    pendingCounts[channel] = 0;
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessFeedbackLines(int channel, int regionLength, int samples)
{
    for (int i = 1; i <= blockCount; ++i)
    {
        int const g = i % blockCount;
        for (int j = 0; j < 4; ++j)
            ProcessFeedbackChannel(channel, 4 * g + j, FeedbackBuffer(channel, 4 * g + j, regionLength), samples);
    }
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessAccumulator()
{
    SettleReads();
    if (processingMode == 1)
    {
        for (int ch = 0; ch < channelCount && ch < pendingCounts.GetCount(); ++ch)
            ProcessAccumulator(ch);
        return;
    }
    if (pendingCounts.GetCount() == 0 || pendingCounts[0] < 1 || blockCount < 1 || blocks.GetCount() < blockCount)
        return;
    int const k = pendingCounts[0];
    int const channels = std::min(channelCount, accumulators.GetCount());
    int const length = accumulators[0].GetCount() / (4 * blockCount);
    float** const pointers = tables.Get(2);
    for (int b = 0; b < blockCount; ++b)
    {
        int const g = (b + 1) % blockCount;
        for (int j = 0; j < 4; ++j)
        {
            for (int ch = 0; ch < channels; ++ch)
                pointers[ch] = Region(ch, 4 * g + j, length);
            ProcessFeedbackMultiChannel(4 * g + j, pointers, k, channels);
        }
        for (int ch = 0; ch < channels; ++ch)
            blocks[b]->ProcessFeedbackSamples(ch, Region(ch, 4 * g, length), Region(ch, 4 * g + 1, length),
                                              Region(ch, 4 * g + 2, length), Region(ch, 4 * g + 3, length), k);
    }
    pendingCounts[0] = 0;
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::Reaim(int channel, int b, int p) noexcept
{
    LineTarget const* const aim = lineTargets[channel].GetData() + 4 * b;
    float** const to = ringTo[channel].GetData() + 4 * b;
    float const** const from = ringFrom[channel].GetData() + 4 * b;
    // A line passes each ring's end at most once per flush (no flush is
    // longer than the shortest line): past it, the cursor lies at the
    // ring's start.
    int until = std::numeric_limits<int>::max();
    for (int j = 0; j < 4; ++j)
    {
        LineTarget const& t = aim[j];
        if (p < t.run)
        {
            to[j] = t.base + p;
            until = std::min(until, t.run);
        }
        else
            to[j] = t.wrap + (p - t.run);
        if (p < t.readRun)
        {
            from[j] = t.readBase + p;
            until = std::min(until, t.readRun);
        }
        else
            from[j] = t.readWrap + (p - t.readRun);
    }
    ringUntil[channel][b] = until;
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::AimThroughCopies(LineTarget const* aim, int p, int samples, float** to,
                                               float const** from, Copies& reads, Copies& writes) noexcept
{
    // Each line's read and new inputs pass a ring's end at most once (a
    // flush is no longer than the shortest line).
    for (int j = 0; j < 4; ++j)
    {
        LineTarget const& t = aim[j];
        if (p + samples <= t.readRun)
            from[j] = t.readBase + p;
        else if (p >= t.readRun)
            from[j] = t.readWrap + (p - t.readRun);
        else
        {
            // The ring and the copies on the stack lie apart: short
            // copies inline.
            int const first = t.readRun - p;
            MDelayCopySamples(t.readBase + p, reads[j], first);
            MDelayCopySamples(t.readWrap, reads[j] + first, samples - first);
            from[j] = reads[j];
        }
        if (p + samples <= t.run)
            to[j] = t.base + p;
        else if (p >= t.run)
            to[j] = t.wrap + (p - t.run);
        else
            to[j] = writes[j];
    }
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::PutBack(LineTarget const* aim, int p, int samples, Copies const& writes) noexcept
{
    for (int j = 0; j < 4; ++j)
    {
        LineTarget const& t = aim[j];
        if (p < t.run && p + samples > t.run)
        {
            int const first = t.run - p;
            MDelayCopySamples(writes[j], t.base + p, first);
            MDelayCopySamples(writes[j] + first, t.wrap, samples - first);
        }
    }
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::StepInPieces(LineTarget const* aim, int p, float const* in, float* out, int samples,
                                           char accumulate)
{
    if (samples <= StraddleLimit)
    {
        // A short step (the usual case at short blocks) in one piece: the
        // reads that pass a ring's end copied together first, the new
        // inputs that do put in place after.
        alignas(32) Copies reads;
        alignas(32) Copies writes;
        float* d[4];
        float const* v[4];
        AimThroughCopies(aim, p, samples, d, v, reads, writes);
        MDelayLines_FourLineStep_FloatPtr(out, d[0], d[1], d[2], d[3], v[0], v[1], v[2], v[3], in, aim[0].gains,
                                          samples, Block::DenseMatrix, accumulate);
        PutBack(aim, p, samples, writes);
        return;
    }
    // Else in pieces within which no line's read or new inputs pass a
    // ring's end.
    for (int at = 0; at < samples;)
    {
        int const position = p + at;
        int end = samples;
        float* d[4];
        float const* v[4];
        for (int j = 0; j < 4; ++j)
        {
            LineTarget const& t = aim[j];
            if (position < t.run)
            {
                end = std::min(end, t.run - p);
                d[j] = t.base + position;
            }
            else
                d[j] = t.wrap + (position - t.run);
            if (position < t.readRun)
            {
                end = std::min(end, t.readRun - p);
                v[j] = t.readBase + position;
            }
            else
                v[j] = t.readWrap + (position - t.readRun);
        }
        MDelayLines_FourLineStep_FloatPtr(out + at, d[0], d[1], d[2], d[3], v[0], v[1], v[2], v[3], in + at,
                                          aim[0].gains, end - at, Block::DenseMatrix, accumulate);
        at = end;
    }
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::SettleReads(int channel) noexcept
{
    if (channel >= readsOwed.GetCount() || readsOwed[channel] == 0)
        return;
    int const owed = readsOwed[channel];
    readsOwed[channel] = 0;
    for (Block* block : blocks)
        if (channel < block->lines.GetCount())
            for (MDelaySeparateRead<float>& line : block->lines[channel])
                line.SkipRead(owed);
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::SettleReads() noexcept
{
    for (int ch = 0; ch < readsOwed.GetCount(); ++ch)
        SettleReads(ch);
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    processingMode = 1;
    if (samples <= 0)
        return;
    int const n = blockCount;
    // The regions are as long as Initialize made the accumulator: a network
    // sized for processing all channels at once (their common, shortest
    // flush length) flushes this channel as often, which is never too late
    // for its feedback. The block never resizes anything.
    int const regionLength = n > 0 ? accumulators[channel].GetCount() / (4 * n) : 0;
    if (regionLength < 1)
    {
        ClearFloats(out, samples);
        return;
    }
    int const e = std::min(flushLengths[channel], regionLength);
    int const chunk = std::min(samples, ChunkLimit);
    // The copy of the input is needed only in place: a short block's on
    // the stack beside the chunk's copies (taking it from the arena cost
    // about as much as copying it), a longer one's from the scratch.
    alignas(32) float shortCopy[StraddleLimit];
    std::optional<Scratch> scratch;
    float* copy = nullptr;
    if (in == out)
        copy = chunk <= StraddleLimit ? shortCopy : scratch.emplace(chunk).Get();
    for (int done = 0; done < samples;)
    {
        int const p = pendingCounts[channel];
        int const k = std::min({samples - done, e - p, chunk});
        float const* input = in + done;
        if (in == out)
        {
            // The scratch lies apart from the block.
            MDelayCopySamples(input, copy, k);
            input = copy;
        }
        if (p == 0)
        {
            SettleReads(channel);
            AimLines(channel, regionLength, e);
        }
        pendingCounts[channel] = p + k;
        readsOwed[channel] += k;
        LineTarget const* const aim = lineTargets[channel].GetData();
        float** const to = ringTo[channel].GetData();
        float const** const from = ringFrom[channel].GetData();
        float const* const* const gains = ringGains[channel].GetData();
        int* const until = ringUntil[channel].GetData();
        // The blocks whose lines neither read nor receive past a ring's end
        // within the chunk (the usual case) run as one ring step, a run of
        // consecutive blocks per call, from their cursors (to, from), which
        // the step moves on. A block that does runs within the ring step
        // too, from copies (its cursors aimed at them for this chunk only),
        // where the chunk is short and there are copies left for it: a
        // network's new inputs are not read before the flush, and its reads
        // are not written before its step, so copying the reads before the
        // ring step and the new inputs after it gives the same samples. Any
        // other such block runs in pieces, in its place in the order of the
        // blocks. Either finds its cursors anew at the next chunk (Reaim).
        // Every read comes from where AimLines found the lines' read
        // cursors, p samples on: the cursors themselves move at the flush
        // (SettleReads).
        alignas(32) Copies reads[StraddlesInRing];
        alignas(32) Copies writes[StraddlesInRing];
        int straddling[StraddlesInRing];
        int straddles = 0;
        int b0 = 0;
        // Up to the pending count until which no block's lines need a
        // ring's end (lines that run through their ends never do; AimLines
        // keeps it after the blocks' own), no block needs looking at.
        int const looked = p + k <= until[n] ? 0 : n;
        for (int b = 0; b < looked; ++b)
        {
            if (p + k <= until[b])
                continue;
            if (p >= until[b])
                Reaim(channel, b, p);
            if (p + k <= until[b])
                continue;
            until[b] = p;
            if (k <= StraddleLimit && straddles < StraddlesInRing)
            {
                AimThroughCopies(aim + 4 * b, p, k, to + 4 * b, from + 4 * b, reads[straddles], writes[straddles]);
                straddling[straddles++] = b;
                continue;
            }
            if (b > b0)
                MDelayLines_FourLineRing_FloatPtr(out + done, input, to + 4 * b0, from + 4 * b0, gains + b0, b - b0, k,
                                                  Block::DenseMatrix, b0 != 0);
            StepInPieces(aim + 4 * b, p, input, out + done, k, b != 0);
            b0 = b + 1;
        }
        if (n > b0)
            MDelayLines_FourLineRing_FloatPtr(out + done, input, to + 4 * b0, from + 4 * b0, gains + b0, n - b0, k,
                                              Block::DenseMatrix, b0 != 0);
        for (int s = 0; s < straddles; ++s)
            PutBack(aim + 4 * straddling[s], p, k, writes[s]);
        if (pendingCounts[channel] >= e)
            ProcessAccumulator(channel);
        done += k;
    }
}

template <class Block, class Base>
void FDNSparseT<Block, Base>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!this->multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            this->ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    processingMode = 0;
    SettleReads();
    if (samples <= 0)
        return;
    int m = flushLengths[0];
    for (int ch = 1; ch < channels; ++ch)
        m = std::min(m, flushLengths[ch]);
    int const n = blockCount;
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(chunk * channels);
    float** const inputs = tables.Get(0);
    for (int done = 0; done < samples;)
    {
        int const p = pendingCounts[0];
        int k = std::min({samples - done, m - p, chunk});
        for (int ch = 0; ch < channels; ++ch)
        {
            inputs[ch] = in[ch] + done;
            if (in[0] == out[0])
            {
                CopyFloats(inputs[ch], scratch.Get() + chunk * ch, k);
                inputs[ch] = scratch.Get() + chunk * ch;
            }
        }
        pendingCounts[0] = p + k;
        bool flush = false;
        for (int ch = 0; ch < channels; ++ch)
        {
            accumulators[ch].SetCountZeroIfChanged(4 * n * m);
            for (int b = 0; b < n; ++b)
                blocks[b]->template ProcessLines<Block::DenseMatrix>(
                    ch, inputs[ch], out[ch] + done, Region(ch, 4 * b, m) + p, Region(ch, 4 * b + 1, m) + p,
                    Region(ch, 4 * b + 2, m) + p, Region(ch, 4 * b + 3, m) + p, k, b != 0);
            flush = flush || pendingCounts[0] >= flushLengths[ch];
        }
        done += k;
        if (flush)
            ProcessAccumulator();
    }
}

template <class Block, class Base>
void FDNSparseWithFilterT<Block, Base>::Reset()
{
    FDNSparseT<Block, Base>::Reset();
    for (auto& perChannel : dampStates)
        for (MStaticList<MFilterState, 0>& states : perChannel)
            for (MFilterState& state : states)
                state = MFilterState();
}

template <class Block, class Base>
bool FDNSparseWithFilterT<Block, Base>::CanTakeStateFrom(Processor const& previous) const noexcept
{
    if constexpr (!std::is_same_v<Base, Processor>)
        return false;
    using Self = FDNSparseWithFilterT<Block, Base>;
    if (typeid(*this) != typeid(Self) || typeid(previous) != typeid(*this) ||
        previous.multiChannel != this->multiChannel)
        return false;
    auto const& other = static_cast<Self const&>(previous);
    auto sameCounts = [](auto const& a, auto const& b) noexcept
    {
        if (a.GetCount() != b.GetCount())
            return false;
        for (int i = 0; i < a.GetCount(); ++i)
            if (a[i].GetCount() != b[i].GetCount())
                return false;
        return true;
    };
    if (this->blockCount != other.blockCount || this->channelCount != other.channelCount ||
        this->blocks.GetCount() != other.blocks.GetCount() ||
        this->pendingCounts.GetCount() != other.pendingCounts.GetCount() ||
        this->readsOwed.GetCount() != other.readsOwed.GetCount() ||
        this->lineWays.GetCount() != other.lineWays.GetCount() || !sameCounts(this->accumulators, other.accumulators) ||
        !sameCounts(this->lineTargets, other.lineTargets) || !sameCounts(this->ringTo, other.ringTo) ||
        !sameCounts(this->ringFrom, other.ringFrom) || !sameCounts(this->ringGains, other.ringGains) ||
        !sameCounts(this->ringUntil, other.ringUntil))
        return false;
    int const flushes = this->flushLengths.GetCount();
    if (other.flushLengths.GetCount() != flushes)
        return false;
    for (int ch = 0; ch < flushes; ++ch)
        if (this->flushLengths[ch] != other.flushLengths[ch])
            return false;
    for (int k = 0; k < 2; ++k)
        if (dampEnabled[k] != other.dampEnabled[k] || dampSparse[k] != other.dampSparse[k] ||
            !sameCounts(dampStates[k], other.dampStates[k]))
            return false;
    for (int b = 0; b < this->blocks.GetCount(); ++b)
    {
        Block const& mine = *this->blocks[b];
        Block const& theirs = *other.blocks[b];
        if (typeid(mine) != typeid(theirs) || mine.lines.GetCount() != theirs.lines.GetCount() ||
            mine.stepGains.GetCount() != mine.lines.GetCount())
            return false;
        for (int ch = 0; ch < mine.lines.GetCount(); ++ch)
            for (int j = 0; j < 4; ++j)
            {
                auto const& a = mine.lines[ch][j];
                auto const& c = theirs.lines[ch][j];
                if (a.GetLength() != c.GetLength() || a.GetSpare() != c.GetSpare())
                    return false;
            }
    }
    // The targets point at the blocks' step gains per channel.
    for (int ch = 0; ch < this->ringGains.GetCount(); ++ch)
        if (this->ringGains[ch].GetCount() < this->blockCount ||
            this->lineTargets[ch].GetCount() < 4 * this->blockCount || this->blocks.GetCount() < this->blockCount)
            return false;
    for (int b = 0; b < this->blockCount; ++b)
        if (this->blocks[b]->stepGains.GetCount() < this->ringGains.GetCount())
            return false;
    return true;
}

template <class Block, class Base>
void FDNSparseWithFilterT<Block, Base>::SwapStateWith(Processor& previous) noexcept
{
    auto& other = static_cast<FDNSparseWithFilterT<Block, Base>&>(previous);
    for (int b = 0; b < this->blocks.GetCount(); ++b)
        std::swap(this->blocks[b]->lines, other.blocks[b]->lines);
    std::swap(this->accumulators, other.accumulators);
    std::swap(this->pendingCounts, other.pendingCounts);
    std::swap(this->readsOwed, other.readsOwed);
    std::swap(this->lineTargets, other.lineTargets);
    std::swap(this->lineWays, other.lineWays);
    std::swap(this->waysFound, other.waysFound);
    std::swap(this->ringTo, other.ringTo);
    std::swap(this->ringFrom, other.ringFrom);
    std::swap(this->ringGains, other.ringGains);
    std::swap(this->ringUntil, other.ringUntil);
    std::swap(this->processingMode, other.processingMode);
    for (int k = 0; k < 2; ++k)
        std::swap(dampStates[k], other.dampStates[k]);
    // The flush under way reads each block's step gains: this node's own.
    auto repoint = [](FDNSparseWithFilterT<Block, Base>& node) noexcept
    {
        for (int ch = 0; ch < node.ringGains.GetCount(); ++ch)
            for (int b = 0; b < node.blockCount; ++b)
            {
                float const* const k = node.blocks[b]->stepGains[ch].begin();
                node.ringGains[ch][b] = k;
                for (int j = 0; j < 4; ++j)
                    node.lineTargets[ch][4 * b + j].gains = k;
            }
    };
    repoint(*this);
    repoint(other);
}

template <class Block, class Base>
void FDNSparseWithFilterT<Block, Base>::Initialize(int channel, Settings& settings)
{
    FDNSparseT<Block, Base>::Initialize(channel, settings);
    if (channel == 0)
        for (int k = 0; k < 2; ++k)
        {
            dampEnabled[k] = settings.dampEnabled[k];
            if (!dampEnabled[k])
                continue;
            dampFilters[k].Initialize(k == 0 ? MFilterType::LowShelf : MFilterType::HighShelf, settings.dampGain[k],
                                      settings.dampFrequency[k], settings.sampleRate, settings.dampQ[k]);
            // A spacing below one would leave the modulo test undefined.
            dampSparse[k] = std::max(settings.dampSparse[k], 1);
        }
    for (auto& perChannel : dampStates)
    {
        EnsureObject(perChannel, channel, MStaticList<MFilterState, 0>());
        perChannel[channel].SetCountZeroIfChanged(4 * this->blocks.GetCount());
    }
}

template <class Block, class Base>
typename FDNSparseT<Block, Base>::LineWay FDNSparseWithFilterT<Block, Base>::WayOf(int line)
{
    for (int k = 0; k < 2; ++k)
        if (dampEnabled[k] && line % dampSparse[k] == 0)
            return FDNSparseT<Block, Base>::LineWay::Filtered;
    return FDNSparseT<Block, Base>::LineWay::Unchanged;
}

template <class Block, class Base>
void FDNSparseWithFilterT<Block, Base>::ProcessFeedbackChannel(int channel, int line, float* buffer, int samples)
{
    for (int k = 0; k < 2; ++k)
        if (dampEnabled[k] && line % dampSparse[k] == 0)
            MFilterProcessSamplesFloatPtr(dampFilters[k], dampStates[k][channel][line], buffer, buffer, samples);
}

template <class Block, class Base>
void FDNSparseWithFilterT<Block, Base>::ProcessFeedbackMultiChannel(int line, float** buffers, int samples,
                                                                    int channels)
{
    for (int k = 0; k < 2; ++k)
        if (dampEnabled[k] && line % dampSparse[k] == 0)
            for (int ch = 0; ch < channels; ++ch)
                MFilterProcessSamplesFloatPtr(dampFilters[k], dampStates[k][ch][line], buffers[ch], buffers[ch],
                                              samples);
}

template <class Block, class Base>
void FDNSparseWithFilterT<Block, Base>::ProcessFeedbackLines(int channel, int regionLength, int samples)
{
    // At most 4 x 64 lines (the reverb's Complexity); more go through
    // ProcessFeedbackChannel line by line.
    constexpr int MaxLines = 256;
    int const lineCount = 4 * this->blockCount;
    if (lineCount > MaxLines)
    {
        FDNSparseT<Block, Base>::ProcessFeedbackLines(channel, regionLength, samples);
        return;
    }
    if (lineCount < 1)
        return;
    // A line that both filters dampen runs them in one pass, the low one
    // first as ever; the lines of one filter alone run it by themselves.
    // Each line's samples take the same operations in the same order
    // whichever lines share its call. Kind 0: the low filter's lines alone,
    // 1 the high one's, 2 both; the lines of a kind lie together in buffers
    // (their states likewise, both's low states then its high ones). The
    // lines of each kind are counted from the spacings (a filter takes the
    // multiples of its spacing below lineCount, both filters the multiples
    // of the two spacings' least common multiple, line 0 among them).
    bool const on[2] = {dampEnabled[0], dampEnabled[1]};
    int const spacing[2] = {dampSparse[0], dampSparse[1]};
    auto multiples = [lineCount](long long step)
    {
        return step >= lineCount ? 1 : static_cast<int>((lineCount + step - 1) / step);
    };
    int const common =
        on[0] && on[1] ? multiples(static_cast<long long>(spacing[0] / std::gcd(spacing[0], spacing[1])) * spacing[1])
                       : 0;
    int const counts[3] = {on[0] ? multiples(spacing[0]) - common : 0, on[1] ? multiples(spacing[1]) - common : 0,
                           common};
    int const first[3] = {0, counts[0], counts[0] + counts[1]};
    float* buffers[MaxLines];
    MFilterState* states[2 * MaxLines];
    int filled[3] = {0, 0, 0};
    auto place = [&](int kind, int line)
    {
        int const i = filled[kind]++;
        buffers[first[kind] + i] = this->FeedbackBuffer(channel, line, regionLength);
        if (kind < 2)
            states[first[kind] + i] = &dampStates[kind][channel][line];
        else
        {
            states[first[2] + i] = &dampStates[0][channel][line];
            states[first[2] + counts[2] + i] = &dampStates[1][channel][line];
        }
    };
    if (on[0])
        for (int line = 0; line < lineCount; line += spacing[0])
            place(on[1] && line % spacing[1] == 0 ? 2 : 0, line);
    if (on[1])
        for (int line = 0; line < lineCount; line += spacing[1])
            if (!on[0] || line % spacing[0] != 0)
                place(1, line);
    assert(filled[0] == counts[0] && filled[1] == counts[1] && filled[2] == counts[2]);
    if (counts[2] > 0)
        MFilterProcessSamplesFloatLinesSeriesPtr(dampFilters[0], dampFilters[1], states + first[2],
                                                 states + first[2] + counts[2], buffers + first[2], counts[2], samples);
    for (int k = 0; k < 2; ++k)
        if (counts[k] > 0)
            MFilterProcessSamplesFloatLinesPtr(dampFilters[k], states + first[k], buffers + first[k], counts[k],
                                               samples);
}

template <class Block>
void FDNSparseWithProcessorsT<Block>::ProcessFeedbackLines(int channel, int regionLength, int samples)
{
    FDNSparseT<Block, MultiProcessor<Processor>>::ProcessFeedbackLines(channel, regionLength, samples);
}

template <class Block>
typename FDNSparseT<Block, MultiProcessor<Processor>>::LineWay FDNSparseWithProcessorsT<Block>::WayOf(int line)
{
    if (line < this->processors.GetCount())
        return FDNSparseT<Block, MultiProcessor<Processor>>::LineWay::Child;
    return FDNSparseWithFilterT<Block, MultiProcessor<Processor>>::WayOf(line);
}

template <class Block>
void FDNSparseWithProcessorsT<Block>::ProcessFeedbackChannel(int channel, int line, float* buffer, int samples)
{
    FDNSparseWithFilterT<Block, MultiProcessor<Processor>>::ProcessFeedbackChannel(channel, line, buffer, samples);
    if (line < this->processors.GetCount())
        this->processors[line]->ProcessChannel(channel, buffer, buffer, samples);
}

template <class Block>
void FDNSparseWithProcessorsT<Block>::ProcessFeedbackMultiChannel(int line, float** buffers, int samples, int channels)
{
    FDNSparseWithFilterT<Block, MultiProcessor<Processor>>::ProcessFeedbackMultiChannel(line, buffers, samples,
                                                                                        channels);
    if (line < this->processors.GetCount())
        this->processors[line]->ProcessMultiChannel(buffers, buffers, samples, channels);
}

template class FDNSparseT<FDN4T<0>, Processor>;
template class FDNSparseT<FDN4DenseT<0>, Processor>;
template class FDNSparseT<FDN4T<0>, MultiProcessor<Processor>>;
template class FDNSparseT<FDN4DenseT<0>, MultiProcessor<Processor>>;
template class FDNSparseWithFilterT<FDN4T<0>, Processor>;
template class FDNSparseWithFilterT<FDN4DenseT<0>, Processor>;
template class FDNSparseWithFilterT<FDN4T<0>, MultiProcessor<Processor>>;
template class FDNSparseWithFilterT<FDN4DenseT<0>, MultiProcessor<Processor>>;
template class FDNSparseWithProcessorsT<FDN4T<0>>;
template class FDNSparseWithProcessorsT<FDN4DenseT<0>>;
} // namespace MRS
