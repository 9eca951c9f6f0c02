#pragma once

#include <type_traits>
#include <typeinfo>

#include "containers/MList.h"
#include "filters/MFilter.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSFDN4.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// A ring of `complexity` four-line networks (the blocks, Block = FDN4T<0>
// or FDN4DenseT<0>): every block hears the node's input (scaled by
// 1/sqrt(complexity)) and adds to its output, but the new line inputs its
// matrix makes go into the lines of the previous block, so the signal
// passes all 4 x complexity lines before it returns. The feedback is
// collected per channel and flushed into the receiving lines whenever as
// many samples as the shortest line holds have gathered, so filters and
// children (slots ProcessFeedbackChannel and ProcessFeedbackMultiChannel)
// work on whole chunks. Base is Processor, or MultiProcessor<Processor>
// when the node holds children. Owns its blocks; the accumulators are sized
// in Initialize, so processing (audio thread) allocates nothing.
template <class Block, class Base>
class FDNSparseT : public Base
{
public:
    MList<Block, 0> blocks;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> accumulators;
    MStaticList<int, 2> pendingCounts;
    int processingMode = -1; // 1 channel by channel, 0 all channels together
    int channelCount = 0;
    int blockCount = 0;
    MStaticList<int, 2> flushLengths;

    ~FDNSparseT() override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
    // What happens to the signal that leaves line `line` on its way to the
    // receiving block, in place on buffer.
    virtual void ProcessFeedbackChannel(int channel, int line, float* buffer, int samples);
    virtual void ProcessFeedbackMultiChannel(int line, float** buffers, int samples, int channels);

    // Flushes what is pending into the receiving lines: every channel, or one.
    void ProcessAccumulator();
    void ProcessAccumulator(int channel);
    // How the signal leaving line `line` reaches the receiving block:
    // unchanged, through filters that run in place over the pending
    // samples, or through a child. Channel by channel, the new inputs of
    // the first two go straight into the receiving line (the filtered ones
    // where the pending samples do not wrap there, the filters then running
    // over them in the line) instead of through the accumulator.
    enum class LineWay
    {
        Unchanged,
        Filtered,
        Child
    };
    virtual LineWay WayOf(int line);

protected:
    // Where a line's new inputs of the pending samples go from the first
    // pending sample on: run samples from base, then from wrap on (the
    // receiving line's ring, at its write cursor, when direct; else the
    // line's accumulator region, whose run never ends).
    // The same for the samples its own block reads from the line: run
    // samples from readBase, then from readWrap (the ring's start) on; and
    // the block's step coefficients.
    struct LineTarget
    {
        float* base;
        float* wrap;
        int run;
        bool direct;
        float const* readBase;
        float const* readWrap;
        int readRun;
        float const* gains;
        // The new inputs run on past the receiving ring's end (base, run
        // never ending): the flush moves them to its start.
        bool mirrored;
    };
    // Whether a flush of `flush` samples that passes the line's end runs on
    // past it in one run, its reads and new inputs alike (the line's
    // MirrorStart and SkipWriteRun): where the line's read and write
    // cursors agree (the owner's block reads each sample of the chunk
    // before the feeding block writes it, in the ring's past-end samples
    // as in its own) and it has room for the part past the end.
    static bool RunsThroughEnd(MDelaySeparateRead<float> const& line, int flush) noexcept
    {
        int const run = line.ReadRun();
        return run < flush && line.GetReadCursor() == line.GetWriteCursor() && line.GetSpare() >= flush - run;
    }
    // The most samples a line holds past its end for that.
    static constexpr int MirrorLimit = 1024;
    // Per channel, set when the first sample of a flush is processed
    // channel by channel, read until the flush (sized in Initialize).
    MListT<MStaticList<LineTarget, 0>, MItemType::Object, 0, 2> lineTargets;
    // The ways of the lines (WayOf), found at the first aim after each
    // Initialize.
    MStaticList<LineWay, 0> lineWays;
    bool waysFound = false;
    // Sets the channel's line targets for a flush of at most `flush`
    // samples that starts now, and where the blocks read their lines.
    void AimLines(int channel, int regionLength, int flush);
    // Channel by channel, the blocks read their lines where AimLines found
    // them and move the lines' read cursors only here, by the samples read
    // since (readsOwed): at the flush, before the next aim, and before
    // anything else looks at the cursors.
    MStaticList<int, 2> readsOwed;
    void SettleReads(int channel) noexcept;
    void SettleReads() noexcept;
    // Per channel, the cursors of the ring step (sized in Initialize, set
    // by AimLines and Reaim): where each line's new inputs and reads of the
    // next chunk lie (4 per block), each block's step coefficients, and the
    // pending count up to which its cursors need no ring's end (and, after
    // the blocks', the least of those AimLines found).
    MListT<MStaticList<float*, 0>, MItemType::Object, 0, 2> ringTo;
    MListT<MStaticList<float const*, 0>, MItemType::Object, 0, 2> ringFrom;
    MListT<MStaticList<float const*, 0>, MItemType::Object, 0, 2> ringGains;
    MListT<MStaticList<int, 0>, MItemType::Object, 0, 2> ringUntil;
    // Sets block b's cursors for the pending sample p. It and
    // AimThroughCopies run in line in the chunk loop, which at short host
    // blocks takes them a few times every chunk (their calls saved and
    // restored the loop's registers each time).
    [[gnu::always_inline]] inline void Reaim(int channel, int b, int p) noexcept;
    // One block's step over samples that reach a ring's end, the reads and
    // new inputs p samples on from the block's targets (aim): up to
    // StraddleLimit samples through copies of the lines' two pieces (on the
    // stack), longer steps in pieces.
    static constexpr int StraddleLimit = 64;
    void StepInPieces(LineTarget const* aim, int p, float const* in, float* out, int samples, char accumulate);
    // A step of at most StraddleLimit samples through copies: each line's
    // cursors (to, from) aimed p samples on from its target, a read that
    // passes a ring's end copied into reads[j] first, new inputs that pass
    // one aimed at writes[j], which PutBack places after the step.
    using Copies = float[4][StraddleLimit];
    [[gnu::always_inline]] static inline void AimThroughCopies(LineTarget const* aim, int p, int samples, float** to,
                                                               float const** from, Copies& reads,
                                                               Copies& writes) noexcept;
    static void PutBack(LineTarget const* aim, int p, int samples, Copies const& writes) noexcept;
    // Up to this many blocks of a chunk (of at most StraddleLimit samples)
    // that pass a ring's end run within the chunk's ring step through
    // copies; any more run in pieces in their place.
    static constexpr int StraddlesInRing = 4;
    // Where the pending samples of a line's new inputs lie at a channel's
    // flush: the receiving line's ring or the line's region.
    float* FeedbackBuffer(int channel, int line, int regionLength) noexcept;

    // What happens to the k pending samples of every line on their way to
    // the receiving blocks (before ProcessAccumulator(channel) writes them
    // into the lines): ProcessFeedbackChannel for each line, in the order
    // of the receiving blocks. A ring whose lines are independent of each
    // other may take them all at once.
    virtual void ProcessFeedbackLines(int channel, int regionLength, int samples);
    // The number of blocks, at least 1.
    void SetBlockCount(int count);
    float* Region(int channel, int region, int regionLength) noexcept
    {
        return accumulators[channel].GetData() + static_cast<long long>(region) * regionLength;
    }

    NodeSupport::ChannelTables tables;
};

// The ring with low- and high-shelf dampening on every dampSparse-th line
// ("r", "rd"). Same ownership and threading as FDNSparseT.
template <class Block, class Base>
class FDNSparseWithFilterT : public FDNSparseT<Block, Base>
{
public:
    bool dampEnabled[2] = {false, false};
    int dampSparse[2] = {1, 1};
    MFilter dampFilters[2];
    MListT<MStaticList<MFilterState, 0>, MItemType::Object, 0, 2> dampStates[2];

    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    // Without children: the blocks' lines keep their lengths (and their
    // storage, its spare room included), the per-channel lists their
    // counts, and the filters are coefficients. A kind derived from this
    // one answers for itself.
    bool ReinitializesInPlace() const noexcept override
    {
        return std::is_same_v<Base, Processor> && typeid(*this) == typeid(FDNSparseWithFilterT<Block, Base>);
    }
    // Without children as well: the blocks' lines, the pending feedback
    // (accumulators, counts, the aimed targets and cursors of the flush
    // under way, the reads owed), the filter states and the processing mode
    // are the signal state; gains and filters stay this node's (the aimed
    // gains are pointed at them again). The same dampening lines are asked
    // for, since the flush under way was aimed for them.
    bool CanTakeStateFrom(Processor const& previous) const noexcept override;
    void SwapStateWith(Processor& previous) noexcept override;
    void ProcessFeedbackChannel(int channel, int line, float* buffer, int samples) override;
    void ProcessFeedbackMultiChannel(int line, float** buffers, int samples, int channels) override;
    typename FDNSparseT<Block, Base>::LineWay WayOf(int line) override;

protected:
    // Each filter over all the lines it dampens at once (the lines pass
    // their filters one after the other, as ProcessFeedbackChannel runs
    // them).
    void ProcessFeedbackLines(int channel, int regionLength, int samples) override;
};

// The ring with dampening and one child per line after the filters ("rp",
// "rpd"); children take their settings first. Owns its children.
template <class Block>
class FDNSparseWithProcessorsT : public FDNSparseWithFilterT<Block, MultiProcessor<Processor>>
{
public:
    void ProcessFeedbackChannel(int channel, int line, float* buffer, int samples) override;
    void ProcessFeedbackMultiChannel(int line, float** buffers, int samples, int channels) override;
    typename FDNSparseT<Block, MultiProcessor<Processor>>::LineWay WayOf(int line) override;

protected:
    // Line by line: each line's filters, then its child.
    void ProcessFeedbackLines(int channel, int regionLength, int samples) override;
};

extern template class FDNSparseWithFilterT<FDN4T<0>, Processor>;
extern template class FDNSparseWithFilterT<FDN4DenseT<0>, Processor>;
extern template class FDNSparseWithProcessorsT<FDN4T<0>>;
extern template class FDNSparseWithProcessorsT<FDN4DenseT<0>>;
} // namespace MRS
