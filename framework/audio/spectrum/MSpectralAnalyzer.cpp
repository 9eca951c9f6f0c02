/*
 * Turns a stream of samples into averaged or held spectra that another thread can read without
 * stopping the audio. Samples are decimated if the rate is high, gathered into overlapping frames,
 * windowed, transformed and passed to the block processors, whose outputs go through a triple
 * buffer to the reader. In multi-stage operation each stage hands a half-rate stream to the next,
 * and the reader joins the stages on one logarithmic axis. Set-up builds a complete core aside and
 * leaves it in a pending slot; the audio thread adopts it at its next block and puts the old one
 * on a list that is freed elsewhere. The engine must be initialised before a state can be, and the
 * engine lock is taken before the state lock.
 */
#include "spectrum/MSpectralAnalyzer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "fft/MFFT.h"
#include "filters/MFilter.h"
#include "kernels/MBlockMath.h"
#include "kernels/MFilterRunners.h"

using MAnalyzer = MSpectralAnalyzerT<float, 1024>;

namespace MSpectralAnalyzerPrivate
{
constexpr int Sections = 4;
// The ln of the noise level 1e-10: what an empty average reads.
constexpr float EmptyLog = -23.025850296f;
// Blocks whose largest value lies below ln 1e-4 (-80 dB) are too quiet for
// the long-term averages.
constexpr float QuietLog = -9.210340372f;
// Lies far below the ln of the noise level (-23.03), so the first block replaces it in each bin.
constexpr float HeldStart = -400.0f;
constexpr float NoiseLevel = 1e-10f;
// Decimation runs over chunks of this many input samples (a multiple of
// every factor up to it), so a stream is filtered and decimated the same
// however the host cuts it into blocks.
constexpr int DecimationChunk = 256;
// The fresh mark of a triple buffer's middle slot.
constexpr int Fresh = 4;

// A float's bits as an integer of the same order (negative floats have
// their magnitude bits flipped); the mapping is its own inverse.
inline std::int32_t OrderedBits(std::int32_t b) noexcept
{
    // For example -1 (BF800000) maps to C07FFFFF and -2 (C0000000) to BFFFFFFF, which is the
    // smaller integer, as it should be.
    return b ^ ((b >> 31) & 0x7FFFFFFF);
}

// The largest of n >= 1 values, compared as ordered integers so that the
// loop runs several values a step.
float MaximumOf(float const* v, int n) noexcept
{
    std::int32_t best = OrderedBits(std::bit_cast<std::int32_t>(v[0]));
    for (int i = 1; i < n; ++i)
    {
        std::int32_t const k = OrderedBits(std::bit_cast<std::int32_t>(v[i]));
        best = k > best ? k : best;
    }
    return std::bit_cast<float>(OrderedBits(best));
}

// ln(max(x, 1e-10)) in place, in integer selects and plain arithmetic so
// that the loop runs several bins a step: the exponent split off, the
// mantissa brought to [sqrt(1/2), sqrt(2)) and ln(1 + f) by the classic
// single-precision minimax polynomial (within about 1e-7 of the
// logarithm). Negative values and -0 compare below the floor as integers;
// every build of the library computes the same bits.
void LogOfFloored(float* v, int n) noexcept
{
    std::int32_t const floorBits = std::bit_cast<std::int32_t>(NoiseLevel);
    for (int i = 0; i < n; ++i)
    {
        std::int32_t b = std::bit_cast<std::int32_t>(v[i]);
        b = b > floorBits ? b : floorBits;
        std::int32_t const mantissa = b & 0x007FFFFF;
        // Above the mantissa of sqrt(2): halve, and count one more octave.
        std::int32_t const high = mantissa > 0x003504F3 ? 1 : 0;
        // Splits v into 2^e * (1 + f). For v = 3 the mantissa 400000 is above the limit, so high =
        // 1, e = 2 and 1 + f = 0.75, and the result is 2 * 0.6931 - 0.2877 = 1.0986.
        float const e = float((b >> 23) - 127 + high);
        float const f = std::bit_cast<float>(mantissa | (0x3F800000 - (high << 23))) - 1.0f;
        float const z = f * f;
        float y = 7.0376836292e-2f;
        y = y * f - 1.1514610310e-1f;
        y = y * f + 1.1676998740e-1f;
        y = y * f - 1.2420140846e-1f;
        y = y * f + 1.4249322787e-1f;
        y = y * f - 1.6668057665e-1f;
        y = y * f + 2.0000714765e-1f;
        y = y * f - 2.4999993993e-1f;
        y = y * f + 3.3333331174e-1f;
        y = y * f * z;
        // ln 2 is added in two parts, 0.693359375 and -0.000212194440. The large part has so few
        // bits that its product with e is exact; it is added last, so the small terms are summed
        // before they meet the big one.
        y += -2.12194440e-4f * e;
        y += -0.5f * z;
        v[i] = f + y + 0.693359375f * e;
    }
}

void DesignButterworth(MFilter* sections, double frequency, double rate)
{
    // The record holds one q for each section. All four sections share the frequency and differ
    // only in q, so they must run together as one cascade.
    MHigherOrderFilterDefinition const& record = MHigherOrderFilterDefinitions[Sections - 1];
    for (int k = 0; k < Sections; ++k)
        sections[k].Initialize(MFilterType::LowPass, 0.0, frequency, rate, record.q[k]);
    sections[0].pairable = 1;
}

// The fused blocks of the cascade are made in set-up, not on the audio
// thread's first block.
void PrepareCascade(MFilter* sections)
{
    // Sections are fused in pairs, 0 with 1 and 2 with 3. The two states are only scratch for the
    // call; the running states are kept by the core. This must follow the copying of the sections
    // into the core, since it works on the copies.
    for (int k = 0; k + 1 < Sections; k += 2)
    {
        MFilterState first, second;
        sections[k].InitializeFilterOrder4Optimization(sections[k + 1], first, second);
    }
}
} // namespace MSpectralAnalyzerPrivate

using namespace MSpectralAnalyzerPrivate;

// ---------------------------------------------------------------------------
// Block processors

class MAnalyzer::BlockProcessorAverage final : public BlockProcessor
{
public:
    // The third argument, the block rate, is not needed here because the length is already given
    // in blocks. An unchanged shape returns early and keeps the history.
    void Initialize(int newCount, int newSize, double) override
    {
        newCount = newCount < 1 ? 1 : newCount;
        if (newCount == count && newSize == size)
            return;
        count = newCount;
        size = newSize;
        ring.reset(new float[std::size_t(count) * std::size_t(size)]);
        sum.reset(new double[std::size_t(size)]);
        Reset(0);
    }
    void Reset(char) override
    {
        std::fill(ring.get(), ring.get() + std::size_t(count) * std::size_t(size), 0.0f);
        std::fill(sum.get(), sum.get() + size, 0.0);
        slot = 0;
        filled = 0;
    }
    // A running sum over the last count blocks: the block that leaves the ring is subtracted while
    // the new one is added, so the cost does not grow with count. Slots not yet written hold 0,
    // which makes the subtraction right from the first block on.
    void Process(float const* block) noexcept override
    {
        float* r = ring.get() + std::size_t(slot) * std::size_t(size);
        double* s = sum.get();
        for (int i = 0; i < size; ++i)
        {
            s[i] += double(block[i]) - double(r[i]);
            r[i] = block[i];
        }
        slot = slot + 1 < count ? slot + 1 : 0;
        filled = filled < count ? filled + 1 : count;
    }
    void Get(float* out) const noexcept override
    {
        if (filled == 0)
        {
            std::fill(out, out + size, EmptyLog);
            return;
        }
        // Divides by the blocks received so far, not by count, so the average is right before the
        // ring is full: after 3 of 10 blocks it is the mean of 3.
        double const k = 1.0 / filled;
        for (int i = 0; i < size; ++i)
            out[i] = float(sum[i] * k);
    }
    void CarryFrom(BlockProcessor const& other) noexcept override
    {
        // The cast holds because TakeOver pairs processors of the same type index. With another
        // count the ring would have a different layout, so the history is then dropped and this
        // processor starts empty.
        auto const& o = static_cast<BlockProcessorAverage const&>(other);
        if (o.size != size || o.count != count)
            return;
        std::memcpy(ring.get(), o.ring.get(), sizeof(float) * std::size_t(count) * std::size_t(size));
        std::memcpy(sum.get(), o.sum.get(), sizeof(double) * std::size_t(size));
        slot = o.slot;
        filled = o.filled;
    }
    Type GetType() const noexcept override { return MSpectralAnalyzerBlockProcessorType::Average; }

private:
    int count = 0;
    int slot = 0;
    int filled = 0;
    std::unique_ptr<float[]> ring;
    // Sums in double: a running sum of floats drifts over hours of frames.
    std::unique_ptr<double[]> sum;
};

// The mean of all blocks since the last reset that were loud enough. Skipping quiet blocks keeps
// pauses from pulling the average down. The limit is a logarithm and negative, so linear
// magnitudes, which start at 0, lie above it.
class MAnalyzer::BlockProcessorAverageInfinite final : public BlockProcessor
{
public:
    void Initialize(int, int newSize, double) override
    {
        if (newSize == size)
            return;
        size = newSize;
        sum.reset(new double[std::size_t(size)]);
        Reset(0);
    }
    void Reset(char) override
    {
        std::fill(sum.get(), sum.get() + size, 0.0);
        count = 0;
    }
    void Process(float const* block) noexcept override
    {
        if (size < 1 || MaximumOf(block, size) < QuietLog)
            return;
        for (int i = 0; i < size; ++i)
            sum[i] += block[i];
        ++count;
    }
    void Get(float* out) const noexcept override
    {
        if (count == 0)
        {
            std::fill(out, out + size, EmptyLog);
            return;
        }
        double const k = 1.0 / double(count);
        for (int i = 0; i < size; ++i)
            out[i] = float(sum[i] * k);
    }
    void CarryFrom(BlockProcessor const& other) noexcept override
    {
        auto const& o = static_cast<BlockProcessorAverageInfinite const&>(other);
        if (o.size != size)
            return;
        std::memcpy(sum.get(), o.sum.get(), sizeof(double) * std::size_t(size));
        count = o.count;
    }
    Type GetType() const noexcept override { return MSpectralAnalyzerBlockProcessorType::AverageInfinite; }

private:
    std::unique_ptr<double[]> sum;
    long long count = 0;
};

class MAnalyzer::BlockProcessorMaximum final : public BlockProcessor
{
public:
    void Initialize(int, int newSize, double rate) override
    {
        // Set before the early return, so a new block rate takes effect even when the size and the
        // held values stay.
        step = rate > 0.0 ? float(-1.0 / rate) : 0.0f;
        if (newSize == size)
            return;
        size = newSize;
        held.reset(new float[std::size_t(size)]);
        Reset(0);
    }
    void Reset(char) override { std::fill(held.get(), held.get() + size, HeldStart); }
    void Process(float const* block) noexcept override
    {
        float* h = held.get();
        for (int i = 0; i < size; ++i)
        {
            float const decayed = h[i] + step;
            h[i] = block[i] > decayed ? block[i] : decayed;
        }
    }
    void Get(float* out) const noexcept override { std::memcpy(out, held.get(), sizeof(float) * std::size_t(size)); }
    void CarryFrom(BlockProcessor const& other) noexcept override
    {
        auto const& o = static_cast<BlockProcessorMaximum const&>(other);
        if (o.size == size)
            std::memcpy(held.get(), o.held.get(), sizeof(float) * std::size_t(size));
    }
    Type GetType() const noexcept override { return MSpectralAnalyzerBlockProcessorType::Maximum; }

private:
    std::unique_ptr<float[]> held;
    float step = 0.0f;
};

class MAnalyzer::BlockProcessorMaximumInfinite final : public BlockProcessor
{
public:
    void Initialize(int, int newSize, double) override
    {
        if (newSize == size)
            return;
        size = newSize;
        held.reset(new float[std::size_t(size)]);
        Reset(0);
    }
    void Reset(char) override { std::fill(held.get(), held.get() + size, HeldStart); }
    void Process(float const* block) noexcept override
    {
        float* h = held.get();
        for (int i = 0; i < size; ++i)
            h[i] = block[i] > h[i] ? block[i] : h[i];
    }
    void Get(float* out) const noexcept override { std::memcpy(out, held.get(), sizeof(float) * std::size_t(size)); }
    void CarryFrom(BlockProcessor const& other) noexcept override
    {
        auto const& o = static_cast<BlockProcessorMaximumInfinite const&>(other);
        if (o.size == size)
            std::memcpy(held.get(), o.held.get(), sizeof(float) * std::size_t(size));
    }
    Type GetType() const noexcept override { return MSpectralAnalyzerBlockProcessorType::MaximumInfinite; }

private:
    std::unique_ptr<float[]> held;
};

// Shows how far each bin's maximum rises above its own long-term average, which flattens a steady
// spectral slope. Both parts come from the same blocks, except that quiet ones count for the
// maximum only.
class MAnalyzer::BlockProcessorMaximumMinusAverageInfinite final : public BlockProcessor
{
public:
    void Initialize(int, int newSize, double) override
    {
        if (newSize == size)
            return;
        size = newSize;
        held.reset(new float[std::size_t(size)]);
        sum.reset(new double[std::size_t(size)]);
        Reset(0);
    }
    void Reset(char) override
    {
        std::fill(held.get(), held.get() + size, HeldStart);
        std::fill(sum.get(), sum.get() + size, 0.0);
        count = 0;
    }
    void Process(float const* block) noexcept override
    {
        if (size < 1)
            return;
        float* h = held.get();
        for (int i = 0; i < size; ++i)
            h[i] = block[i] > h[i] ? block[i] : h[i];
        if (MaximumOf(block, size) < QuietLog)
            return;
        for (int i = 0; i < size; ++i)
            sum[i] += block[i];
        ++count;
    }
    void Get(float* out) const noexcept override
    {
        if (size < 1)
            return;
        float const* h = held.get();
        if (count > 0)
        {
            double const k = 1.0 / double(count);
            double const* a = sum.get();
            for (int i = 0; i < size; ++i)
                out[i] = h[i] - float(a[i] * k);
        }
        else
            for (int i = 0; i < size; ++i)
                out[i] = h[i] - EmptyLog;
        // Shifts the difference so that its highest value equals the highest held maximum. Held -2
        // and -5 with averages -3 and -9 give differences 1 and 4; the lift is -2 - 4 = -6, and
        // the result is -5 and -2.
        float const lift = MaximumOf(h, size) - MaximumOf(out, size);
        for (int i = 0; i < size; ++i)
            out[i] += lift;
    }
    void CarryFrom(BlockProcessor const& other) noexcept override
    {
        auto const& o = static_cast<BlockProcessorMaximumMinusAverageInfinite const&>(other);
        if (o.size != size)
            return;
        std::memcpy(held.get(), o.held.get(), sizeof(float) * std::size_t(size));
        std::memcpy(sum.get(), o.sum.get(), sizeof(double) * std::size_t(size));
        count = o.count;
    }
    Type GetType() const noexcept override { return MSpectralAnalyzerBlockProcessorType::MaximumMinusAverageInfinite; }

private:
    std::unique_ptr<float[]> held;
    std::unique_ptr<double[]> sum;
    long long count = 0;
};

std::unique_ptr<MAnalyzer::BlockProcessor> MAnalyzer::BlockProcessorType::Create(Type type)
{
    // A value without a case of its own gives the plain average, so the result is never null.
    switch (type)
    {
    case MSpectralAnalyzerBlockProcessorType::AverageInfinite:
        return std::make_unique<BlockProcessorAverageInfinite>();
    case MSpectralAnalyzerBlockProcessorType::Maximum:
        return std::make_unique<BlockProcessorMaximum>();
    case MSpectralAnalyzerBlockProcessorType::MaximumInfinite:
        return std::make_unique<BlockProcessorMaximumInfinite>();
    case MSpectralAnalyzerBlockProcessorType::MaximumMinusAverageInfinite:
        return std::make_unique<BlockProcessorMaximumMinusAverageInfinite>();
    default:
        return std::make_unique<BlockProcessorAverage>();
    }
}

// ---------------------------------------------------------------------------
// Set-up and cores

// What Initialize computes; shared, read-only, by the cores built from it
// (the converters' scratch is used by readers only, under the reader lock).
struct MAnalyzer::Setup
{
    // The rate the host delivers and the rate after decimation. Frame lengths, the window and the
    // frequency axes are all computed from the second one.
    double inputRate = 0.0;
    double rate = 0.0;
    int decimation = 1;
    int fftSize = 0;
    // At most fftSize; the rest of a frame is filled with zeros before the transform.
    int windowLength = 0;
    // One over the sum of the window, so that a level does not depend on the window's length or
    // shape.
    float scale = 1.0f;
    MStaticList<float, 0> window;
    MFilter antiAlias[Sections];
    MFilter halfBand[Sections];
    // Mutable because readers reach the set-up through a const reference while the conversion
    // writes the converter's scratch buffer.
    mutable MLogScaleConvertor<float> main;
    mutable MLogScaleConvertor<float> stages[StageCount];
};

// Everything the audio thread runs for one state. Built on the main thread
// and handed over whole; from then on only the audio thread writes it,
// except the readers' side of the triple buffers.
struct MAnalyzer::State::Core
{
    struct Stage
    {
        bool used = false;
        std::unique_ptr<float[]> buffer;
        // Samples waiting in buffer. It stays below fftSize between calls, because a full buffer
        // is analysed at once and cut back to the overlap.
        int fill = 0;
        MFilterState halfBandStates[Sections];
        // The half-band output of the frame being handed down.
        std::unique_ptr<float[]> filtered;
        std::unique_ptr<BlockProcessor> processors[TypeCount];
        int blockCount = 0;
        double blockRate = 0.0;
        // Triple buffer of the processors' outputs: three slots of one
        // region of N/2 values per type with processors.
        int region[TypeCount] = {-1, -1, -1, -1, -1};
        int stride = 0;
        std::unique_ptr<float[]> slots;
        // Holds a slot number in the low two bits and the Fresh mark above them. The audio thread
        // owns the back slot, the reader owns the front slot, and the numbers in back, middle and
        // front are always three different ones; that is what keeps the two threads off the same
        // memory.
        std::atomic<int> middle{1};
        int back = 0;
        int front = 2;
    };

    std::shared_ptr<Setup> setup;
    StateSettings settings;
    int fftSize = 0;
    int half = 0;
    int overlap = 0;
    char multiStage = 0;
    char logarithmic = 0;
    // What to take over from the running core when this one is adopted.
    bool carryProcessors = true;
    // A new set-up keeps the averages and starts the frames anew; a reset does the opposite, so it
    // clears the results without a gap in the stream.
    bool carryStages = false;
    MFFT<float> fft;
    std::unique_ptr<float[]> work;
    std::unique_ptr<float[]> magnitudes;
    std::unique_ptr<float[]> marks;
    // Own copies, since preparing the cascade works on the sections while the shared set-up has to
    // stay unchanged.
    MFilter halfBand[Sections];
    Stage stages[StageCount];
    int decimation = 1;
    MFilter antiAlias[Sections];
    MFilterState antiAliasStates[Sections];
    std::unique_ptr<float[]> chunk;
    int chunkFill = 0;
    // Index in the next chunk of the first sample to keep.
    int phase = 0;
    Core* nextRetired = nullptr;

    // Writes all outputs of a stage into the back slot and swaps it with the middle one. Called by
    // the audio thread, and by set-up while no other thread can see the core.
    void Publish(int s) noexcept
    {
        Stage& st = stages[s];
        if (st.stride == 0)
            return;
        float* slot = st.slots.get() + std::size_t(st.back) * std::size_t(st.stride);
        for (int t = 0; t < TypeCount; ++t)
        {
            if (st.region[t] < 0)
                continue;
            float* out = slot + st.region[t];
            st.processors[t]->Get(out);
            // Linear maxima start below zero and decay below it: a linear
            // result never reads negative.
            if (!logarithmic)
                for (int i = 0; i < half; ++i)
                    out[i] = out[i] > 0.0f ? out[i] : 0.0f;
        }
        // With back 0 and middle 1 this stores 4 (slot 0, fresh) and continues with back 1. The
        // release half makes the values written above visible to the reader that takes the slot. A
        // result nobody read is simply overwritten later.
        st.back = st.middle.exchange(st.back | Fresh, std::memory_order_acq_rel) & 3;
    }

    // Reader: the newest published values of a type at a stage.
    float const* Read(int s, int t) noexcept
    {
        // Without a fresh mark the front slot is still the newest, and swapping would bring back
        // an older one. After a swap the middle has no mark. The pointer stays good until the next
        // read at this stage, and the type must have a processor, or its region is -1. Only one
        // reader at a time may call this, which the state lock ensures.
        Stage& st = stages[s];
        if (st.middle.load(std::memory_order_acquire) & Fresh)
            st.front = st.middle.exchange(st.front, std::memory_order_acq_rel) & 3;
        return st.slots.get() + std::size_t(st.front) * std::size_t(st.stride) + st.region[t];
    }

    // Audio thread, at adoption: what this core keeps of the one it
    // replaces. Copies only; nothing is allocated.
    void TakeOver(Core const& old) noexcept
    {
        // Both cores create the processor at index t from the same type, so each pair has the same
        // class. A type that only one of the cores has is passed over.
        if (carryProcessors)
            for (int s = 0; s < StageCount; ++s)
                for (int t = 0; t < TypeCount; ++t)
                {
                    BlockProcessor* p = stages[s].processors[t].get();
                    BlockProcessor const* q = old.stages[s].processors[t].get();
                    if (p != nullptr && q != nullptr)
                        p->CarryFrom(*q);
                }
        if (carryStages && old.fftSize == fftSize)
            for (int s = 0; s < StageCount; ++s)
            {
                Stage& st = stages[s];
                Stage const& o = old.stages[s];
                if (!st.used || !o.used)
                    continue;
                std::memcpy(st.buffer.get(), o.buffer.get(), sizeof(float) * std::size_t(fftSize));
                // Leaves room for at least one sample, which the feeding loops rely on.
                st.fill = o.fill < fftSize ? o.fill : fftSize - 1;
                std::copy(o.halfBandStates, o.halfBandStates + Sections, st.halfBandStates);
            }
        // The filter memory and the waiting samples fit only if the factor is the same; otherwise
        // decimation starts from silence.
        if (decimation > 1 && old.decimation == decimation)
        {
            std::copy(old.antiAliasStates, old.antiAliasStates + Sections, antiAliasStates);
            std::memcpy(chunk.get(), old.chunk.get(), sizeof(float) * DecimationChunk);
            chunkFill = old.chunkFill;
            phase = old.phase;
        }
        // Until now the slots held the start state. Publishing the carried values at once keeps
        // the display from dropping to empty until the next frame is complete.
        for (int s = 0; s < StageCount; ++s)
            Publish(s);
    }
};

// A copy of the listener list that is not changed once published, so the audio thread can walk it
// without a lock.
struct MAnalyzer::State::ListenerSnapshot
{
    int count = 0;
    std::unique_ptr<Listener*[]> items;
};

// ---------------------------------------------------------------------------
// Listener and State

MAnalyzer::Listener::~Listener()
{
    RemoveFromAllStates();
}

void MAnalyzer::Listener::RemoveState(int index)
{
    if (index < 0 || index >= states.GetCount())
        states.Delete(index); // raises "Index out of range."
    states[index]->Detach(*this);
}

// Ends because each removal also deletes the matching entry from this listener's own list; going
// from the end leaves the other indices valid.
void MAnalyzer::Listener::RemoveFromAllStates()
{
    while (states.GetCount() > 0)
        RemoveState(states.GetCount() - 1);
}

// Frees the active core directly, so no thread may still be processing or reading this state.
// Listeners go first, while the snapshot machinery they use still exists.
MAnalyzer::State::~State()
{
    while (listeners.GetCount() > 0)
        RemoveListener(listeners.GetCount() - 1);
    CollectRetired();
    delete pending.exchange(nullptr);
    delete active.exchange(nullptr);
    delete snapshot.exchange(nullptr);
}

// Links both sides, so that either one can be destroyed first and still undo the connection.
void MAnalyzer::State::RegisterListener(Listener& listener)
{
    MLockerT<1> locker(lock);
    listeners.Add(&listener);
    listener.states.Add(this);
    PublishListeners();
}

void MAnalyzer::State::RemoveListener(int index)
{
    MLockerT<1> locker(lock);
    if (index < 0 || index >= listeners.GetCount())
        listeners.Delete(index); // raises "Index out of range."
    Listener* listener = listeners[index];
    listeners.Delete(index);
    // Removes one entry only, so a listener registered twice keeps its other registration.
    for (int i = listener->states.GetCount() - 1; i >= 0; --i)
        if (listener->states[i] == this)
        {
            listener->states.Delete(i);
            break;
        }
    PublishListeners();
}

void MAnalyzer::State::RemoveListener(Listener& listener)
{
    // The indexed removal takes the same lock again, so the lock has to allow nested locking by
    // one thread. A listener that is not registered is ignored.
    MLockerT<1> locker(lock);
    for (int i = listeners.GetCount() - 1; i >= 0; --i)
        if (listeners[i] == &listener)
        {
            RemoveListener(i);
            return;
        }
}

void MAnalyzer::State::Detach(Listener& listener)
{
    RemoveListener(listener);
}

// Replaces the audio thread's list by a fresh copy. It must not be reached from inside
// BlockProcessed: the wait below ends only when that very call has returned.
void MAnalyzer::State::PublishListeners()
{
    auto* next = new ListenerSnapshot;
    next->count = listeners.GetCount();
    next->items.reset(new Listener*[std::size_t(next->count > 0 ? next->count : 1)]);
    for (int i = 0; i < next->count; ++i)
        next->items[i] = listeners[i];
    ListenerSnapshot* old = snapshot.exchange(next);
    // The audio thread may still be calling the old list: wait until it has
    // left it (the main thread may wait; the audio thread never does).
    while (old != nullptr && snapshotInUse.load() == old)
        std::this_thread::yield();
    delete old;
}

void MAnalyzer::State::Notify() noexcept
{
    ListenerSnapshot* s;
    do
    {
        // Announces the list before using it, then checks that it is still the current one. If it
        // was replaced in between, its owner may not have seen the announcement and may free it,
        // so the loop tries again. This needs the default sequentially consistent order: either
        // the writer sees the announcement or this thread sees the new list.
        s = snapshot.load();
        snapshotInUse.store(s);
    } while (snapshot.load() != s);
    if (s != nullptr)
        for (int i = 0; i < s->count; ++i)
            s->items[i]->BlockProcessed(*this);
    snapshotInUse.store(nullptr);
}

// Takes a waiting core over at the start of a block and returns the one to run. The plain load
// first spares the exchange in the usual case that nothing is waiting. Null means that no set-up
// has been made yet.
MAnalyzer::State::Core* MAnalyzer::State::Adopt() noexcept
{
    Core* current = active.load(std::memory_order_relaxed);
    if (pending.load(std::memory_order_relaxed) == nullptr)
        return current;
    Core* next = pending.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return current;
    // Done before the core becomes active, so its state is complete when it starts to run.
    if (current != nullptr)
        next->TakeOver(*current);
    else
        for (int s = 0; s < StageCount; ++s)
            next->Publish(s);
    active.store(next, std::memory_order_release);
    if (current != nullptr)
    {
        // The old core goes onto a lock-free list, because deleting it here would free memory on
        // the audio thread. A failed exchange reloads the list head into nextRetired, so the loop
        // body has nothing to do.
        current->nextRetired = retired.load(std::memory_order_relaxed);
        while (!retired.compare_exchange_weak(current->nextRetired, current, std::memory_order_release,
                                              std::memory_order_relaxed))
        {
        }
    }
    return next;
}

// A waiting core comes before the running one, so queries answer for the latest set-up even while
// no audio is running to adopt it.
MAnalyzer::State::Core* MAnalyzer::State::Newest() const noexcept
{
    Core* c = pending.load(std::memory_order_acquire);
    return c != nullptr ? c : active.load(std::memory_order_acquire);
}

// Takes ownership of the core. The caller holds the state lock, since a core freed here could
// otherwise still be in a reader's hands.
void MAnalyzer::State::Install(Core* core)
{
    CollectRetired();
    // A core the audio thread never took is freed at once.
    delete pending.exchange(core, std::memory_order_acq_rel);
}

// Detaches the whole list in one step and then frees it at leisure; the audio thread may go on
// adding to the emptied list. Apart from the destructor, callers hold the state lock, which keeps
// readers away from the cores being freed.
void MAnalyzer::State::CollectRetired() noexcept
{
    Core* c = retired.exchange(nullptr, std::memory_order_acquire);
    while (c != nullptr)
    {
        Core* next = c->nextRetired;
        delete c;
        c = next;
    }
}

bool MAnalyzer::State::IsInitialized() const
{
    return Newest() != nullptr;
}

int MAnalyzer::State::GetOverlapLength() const
{
    Core const* c = Newest();
    return c != nullptr ? c->overlap : 0;
}

bool MAnalyzer::State::IsMultiStage() const
{
    Core const* c = Newest();
    return c != nullptr && c->multiStage;
}

bool MAnalyzer::State::IsLogarithmic() const
{
    Core const* c = Newest();
    return c != nullptr && c->logarithmic;
}

// Out-of-range stages and types give false, as does a state without a core; the two queries below
// give 0 in these cases.
bool MAnalyzer::State::HasProcessors(int stage, Type type) const
{
    Core const* c = Newest();
    return c != nullptr && stage >= 0 && stage < StageCount && int(type) >= 0 && int(type) < TypeCount &&
           c->stages[stage].processors[type] != nullptr;
}

int MAnalyzer::State::GetBlockCount(int stage) const
{
    Core const* c = Newest();
    return c != nullptr && stage >= 0 && stage < StageCount ? c->stages[stage].blockCount : 0;
}

double MAnalyzer::State::GetBlockRate(int stage) const
{
    Core const* c = Newest();
    return c != nullptr && stage >= 0 && stage < StageCount ? c->stages[stage].blockRate : 0.0;
}

// ---------------------------------------------------------------------------
// Engine set-up

MAnalyzer::MSpectralAnalyzerT() = default;
MAnalyzer::~MSpectralAnalyzerT() = default;

// Computes everything that depends on rate, size and window into a new set-up. Running cores keep
// a shared pointer to the one they were built from, so nothing changes for a state until it is
// initialised again.
void MAnalyzer::Initialize(double sampleRate, int fftSize, int topFrequency, double timeResolution)
{
    MLockerT<1> locker(readerLock);
    auto next = std::make_shared<Setup>();
    next->inputRate = sampleRate;
    int d = 1;
    if (sampleRate > 100000.0)
    {
        // Picks a factor that leaves at least 50000 Hz, a power of two. For 192000 the quotient is
        // 3, rounded up to 4; 48000 would be too low, so it becomes 2 and the analysis runs at
        // 96000. For 120000 it is 2 at once, giving 60000.
        double const whole = std::floor(sampleRate);
        d = int(std::min(whole, 1e9)) / 50000;
        if (whole >= 150000.0)
            d = int(std::bit_ceil(unsigned(d)));
        if (sampleRate / d < 50000.0)
            d /= 2;
        d = d < 1 ? 1 : d;
        // The corner lies just under 25000 Hz, half of the lowest rate that decimation can leave.
        DesignButterworth(next->antiAlias, 24900.0, double(float(sampleRate)));
    }
    next->decimation = d;
    next->rate = sampleRate / d;
    int n = fftSize < 16 ? 16 : (fftSize > (1 << 20) ? (1 << 20) : fftSize);
    // Rounds up to a power of two: 5000 becomes 8192. The overlap and the stage hand-over rely on
    // n being a multiple of 4.
    n = int(std::bit_ceil(unsigned(n)));
    next->fftSize = n;
    double const fs = next->rate;
    // The window shrinks from the full frame at resolution 0 to 20 ms at 1. At 48000 Hz and n =
    // 8192 the short end is 960 samples; a resolution of 0.5 gives 0.25 * 7232 + 960 = 2768. The
    // clamp covers resolutions outside 0..1.
    int const l20 = std::min(n, int(std::floor(0.02 * fs)));
    double const keep = 1.0 - timeResolution;
    int length = int(std::floor(keep * keep * double(n - l20))) + l20;
    length = std::clamp(length, l20, n);
    window.kaiserAttenuation = 170;
    window.Actualise(length, windowType, 0);
    next->windowLength = length;
    next->window.SetCountZeroIfChanged(length);
    // Copied, because the window object is recomputed by the next call while older cores still
    // read these values.
    std::memcpy(next->window.GetData(), window.GetValues(), sizeof(float) * std::size_t(length));
    next->scale = window.GetSum() > 0.0f ? 1.0f / window.GetSum() : 1.0f;
    next->main.Initialize(n, Points, fs, 20.0, double(topFrequency));
    // Only the ratio matters: a corner at a quarter of the rate suits each stage, whatever rate it
    // runs at.
    DesignButterworth(next->halfBand, 1.0, 4.0);
    // The stage converters carry their stage's stretch of the main axis.
    MLogScaleFrequencyConvertor<float> axis;
    axis.Initialize(Points, 20.0, double(topFrequency));
    float const* f = axis.GetFrequencies();
    for (int s = 0; s < StageCount; ++s)
    {
        // Both end points belong to the stage, hence the + 1. Stage s runs at the rate divided by
        // 2^s, so with the same n its bins are 2^s times narrower.
        int const first = StageFirstPoint[s], last = StageLastPoint[s];
        next->stages[s].Initialize(n, last - first + 1, fs / double(1 << s), f[first], f[last]);
    }
    setup = std::move(next);
}

void MAnalyzer::InitializeState(State& state, StateSettings const& settings)
{
    BuildState(state, settings, false);
}

void MAnalyzer::ResetState(State& state)
{
    MLockerT<1> engineLocker(readerLock);
    MLockerT<1> locker(state.lock);
    State::Core const* c = state.Newest();
    if (c == nullptr)
        return;
    BuildState(state, c->settings, true);
}

// Builds a core for the state and leaves it for the audio thread. All allocation happens here.
// Without an initialised engine it does nothing. The locks are taken engine first, as in the other
// methods that need both.
void MAnalyzer::BuildState(State& state, StateSettings const& settings, bool reset)
{
    MLockerT<1> engineLocker(readerLock);
    MLockerT<1> locker(state.lock);
    State::Core const* old = state.Newest();
    // A reset keeps the set-up the stages were filled under.
    std::shared_ptr<Setup> base = reset && old != nullptr ? old->setup : setup;
    if (base == nullptr)
        return;
    auto core = std::make_unique<State::Core>();
    State::Core& c = *core;
    c.setup = base;
    c.settings = settings;
    int const n = base->fftSize;
    c.fftSize = n;
    c.half = n / 2;
    // At least four new samples per frame: a whole-frame overlap would
    // analyse the same frame for ever.
    double const overlap = std::clamp(settings.overlap, 0.0, 1.0 - 4.0 / n);
    // Rounded down to a multiple of 4: with n = 4096 an overlap of 0.7 gives 2867, then 2864. As n
    // is a multiple of 4 too, each frame brings an even number of new samples, and taking every
    // second one needs no phase carried between frames.
    c.overlap = int(std::floor(n * overlap)) & ~3;
    c.multiStage = settings.multiStage ? 1 : 0;
    c.logarithmic = settings.logarithmic ? 1 : 0;
    c.carryProcessors = !reset;
    c.carryStages = reset;
    c.fft.SetSize(n);
    c.work.reset(new float[std::size_t(n)]());
    c.magnitudes.reset(new float[std::size_t(c.half)]());
    c.marks.reset(new float[std::size_t(c.half)]());
    for (int k = 0; k < Sections; ++k)
        c.halfBand[k] = base->halfBand[k];
    PrepareCascade(c.halfBand);
    c.decimation = base->decimation;
    if (c.decimation > 1)
    {
        for (int k = 0; k < Sections; ++k)
            c.antiAlias[k] = base->antiAlias[k];
        PrepareCascade(c.antiAlias);
        c.chunk.reset(new float[DecimationChunk]());
    }
    int const stagesUsed = c.multiStage ? StageCount : 1;
    for (int s = 0; s < stagesUsed; ++s)
    {
        State::Core::Stage& st = c.stages[s];
        st.used = true;
        st.buffer.reset(new float[std::size_t(n)]());
        if (c.multiStage && s < StageCount - 1)
            st.filtered.reset(new float[std::size_t(n)]());
        // At 48000 Hz, n = 4096 and overlap 0.75, stage 0 gets 46.875 blocks per second and stage
        // 1 half of that. An averaging time of 1 second is then 46 and 23 blocks, so each stage
        // averages over about the same time.
        st.blockRate = (base->rate / double(1 << s)) / ((1.0 - overlap) * n);
        st.blockCount = std::max(1, int(std::floor(settings.time * st.blockRate)));
        int regions = 0;
        for (int t = 0; t < TypeCount; ++t)
        {
            if (!settings.enabled[t])
                continue;
            st.processors[t] = BlockProcessorType::Create(Type(t));
            st.processors[t]->Initialize(st.blockCount, c.half, st.blockRate);
            // Types without a processor keep region -1 and take no space in the slots.
            st.region[t] = regions++ * c.half;
        }
        st.stride = regions * c.half;
        if (st.stride > 0)
        {
            st.slots.reset(new float[3 * std::size_t(st.stride)]);
            // Every slot starts as the processors' start state.
            for (int i = 0; i < 3; ++i)
            {
                st.back = i;
                st.middle.store(1);
                c.Publish(s);
            }
            // Publishing moved the back slot and set the fresh mark. The three numbers are set
            // back to different slots, with nothing fresh.
            st.back = 0;
            st.middle.store(1);
            st.front = 2;
        }
    }
    // Must come last: on a reset, settings can refer to the very core that this call frees.
    state.Install(core.release());
}

// Takes effect at the next frame without a new set-up. The two values are stored one after the
// other, so a frame in between may see the new amount with the old threshold. An amount up to
// 1e-10 turns the detection off.
void MAnalyzer::SetPeakDetection(double amount, double thresholddB) noexcept
{
    peakAmount.store(amount, std::memory_order_relaxed);
    peakThreshold.store(thresholddB, std::memory_order_relaxed);
}

// This and the queries below describe the engine's latest set-up, which a state built earlier may
// not use yet. Before the first set-up they give neutral values.
double MAnalyzer::GetSampleRate() const
{
    return setup ? setup->inputRate : 0.0;
}

int MAnalyzer::GetDecimation() const
{
    return setup ? setup->decimation : 1;
}

double MAnalyzer::GetEffectiveRate() const
{
    return setup ? setup->rate : 0.0;
}

int MAnalyzer::GetFFTSize() const
{
    return setup ? setup->fftSize : 0;
}

int MAnalyzer::GetWindowLength() const
{
    return setup ? setup->windowLength : 0;
}

float MAnalyzer::GetMagnitudeScale() const
{
    return setup ? setup->scale : 1.0f;
}

MLogScaleConvertor<float> const* MAnalyzer::GetConvertor() const
{
    return setup ? &setup->main : nullptr;
}

MLogScaleConvertor<float> const* MAnalyzer::GetStageConvertor(int stage) const
{
    return setup && stage >= 0 && stage < StageCount ? &setup->stages[stage] : nullptr;
}

// ---------------------------------------------------------------------------
// Audio side

void MAnalyzer::ProcessSamples(State& state, float const* samples, int count) noexcept
{
    if (samples == nullptr || count <= 0)
        return;
    // The core is chosen once per call, so a set-up never changes in the middle of a block.
    State::Core* core = state.Adopt();
    // An uninitialised state would have to allocate here: it analyses
    // nothing until its set-up.
    if (core == nullptr)
        return;
    State::Core& c = *core;
    if (spectralInput.load(std::memory_order_relaxed))
    {
        // Each call is one finished spectrum of real and imaginary pairs. It skips decimation,
        // window and transform and goes to stage 0 alone; values past the FFT size are ignored and
        // missing ones count as zero.
        int const n = count < c.fftSize ? count : c.fftSize;
        std::memcpy(c.work.get(), samples, sizeof(float) * std::size_t(n));
        std::fill(c.work.get() + n, c.work.get() + c.fftSize, 0.0f);
        Analyse(c, 0, c.setup->scale);
        c.Publish(0);
        state.Notify();
        return;
    }
    if (c.decimation <= 1)
    {
        FeedFirstStage(state, c, samples, count);
        return;
    }
    float* chunk = c.chunk.get();
    int const d = c.decimation;
    while (count > 0)
    {
        // Nothing is passed on until 256 samples have gathered, so output can lag the input by up
        // to one chunk.
        int const take = std::min(count, DecimationChunk - c.chunkFill);
        std::memcpy(chunk + c.chunkFill, samples, sizeof(float) * std::size_t(take));
        c.chunkFill += take;
        samples += take;
        count -= take;
        if (c.chunkFill < DecimationChunk)
            break;
        MFilterMultiProcessSamplesPtr(c.antiAlias, c.antiAliasStates, Sections, chunk, chunk, DecimationChunk, 1);
        int kept = 0;
        int i = c.phase;
        // Compacting in place works because kept never runs ahead of i. A factor of 4 keeps 64
        // samples per chunk and leaves phase 0; a factor of 512 leaves phase 256, so the next
        // chunk keeps none.
        for (; i < DecimationChunk; i += d)
            chunk[kept++] = chunk[i];
        c.phase = i - DecimationChunk;
        c.chunkFill = 0;
        FeedFirstStage(state, c, chunk, kept);
    }
}

// Fills the frame and analyses it whenever it is full. A block longer than a frame runs several
// frames; each step takes at least one sample, as the overlap is always shorter than the frame.
void MAnalyzer::FeedFirstStage(State& state, State::Core& c, float const* samples, int count) noexcept
{
    State::Core::Stage& st = c.stages[0];
    while (count > 0)
    {
        int const take = std::min(count, c.fftSize - st.fill);
        std::memcpy(st.buffer.get() + st.fill, samples, sizeof(float) * std::size_t(take));
        st.fill += take;
        samples += take;
        count -= take;
        if (st.fill == c.fftSize)
            RunFrame(state, c, 0);
    }
}

// Analyses one full frame of a stage. The lower stages run first, inside the loop: they use the
// same work and magnitude buffers, so this stage may fill those only after the hand-down. The new
// samples must also be filtered before the frame is shifted.
void MAnalyzer::RunFrame(State& state, State::Core& c, int s) noexcept
{
    State::Core::Stage& st = c.stages[s];
    int const n = c.fftSize, e = c.overlap;
    float* buffer = st.buffer.get();
    if (c.multiStage && s < StageCount - 1 && n - e >= 2)
    {
        // The samples that arrived since the last frame, low-passed at a
        // quarter of the rate, every second one down to the next stage.
        int const m = n - e;
        float* f = st.filtered.get();
        MFilterMultiProcessSamplesPtr(c.halfBand, st.halfBandStates, Sections, buffer + e, f, m, 1);
        State::Core::Stage& next = c.stages[s + 1];
        // With n = 4096 and overlap 3072, 1024 new samples send 512 down, so the next stage
        // completes a frame half as often.
        for (int i = 0; i < m; i += 2)
        {
            next.buffer[next.fill++] = f[i];
            if (next.fill == n)
                RunFrame(state, c, s + 1);
        }
    }
    Setup const& setupUsed = *c.setup;
    float* w = c.work.get();
    float const* shape = setupUsed.window.GetData();
    int const l = setupUsed.windowLength;
    for (int i = 0; i < l; ++i)
        w[i] = buffer[i] * shape[i];
    std::fill(w + l, w + n, 0.0f);
    c.fft.Forward(w);
    Analyse(c, s, 0.5f * setupUsed.scale);
    // The newest e samples become the start of the next frame. The ranges overlap when e is more
    // than half of n, which memcpy does not allow.
    std::memmove(buffer, buffer + (n - e), sizeof(float) * std::size_t(e));
    st.fill = e;
    c.Publish(s);
    // By now the lower stages have published too, so a listener finds all results of this frame in
    // place. Lower stages do not notify by themselves.
    if (s == 0)
        state.Notify();
}

// Turns the spectrum in the work buffer into scaled magnitudes, weakens what is not a peak if
// asked to, and feeds the result to each processor of the stage.
void MAnalyzer::Analyse(State::Core& c, int s, float factor) noexcept
{
    int const half = c.half;
    float const* w = c.work.get();
    float* m = c.magnitudes.get();
    // The Nyquist value in the slot of bin 0's imaginary part is left out.
    m[0] = std::fabs(w[0]) * factor;
    for (int i = 1; i < half; ++i)
    {
        float const re = w[2 * i], im = w[2 * i + 1];
        m[i] = std::sqrt(re * re + im * im) * factor;
    }
    double const amount = peakAmount.load(std::memory_order_relaxed);
    if (amount > 1e-10)
    {
        // The threshold is relative to the loudest bin of this frame: -40 dB means a hundredth of
        // it.
        float const threshold =
            float(MaximumOf(m, half) * std::pow(10.0, peakThreshold.load(std::memory_order_relaxed) / 20.0));
        // This is 10^(-6 * amount): amount 1 lowers the other bins by 120 dB, amount 0.5 by 60 dB.
        float const attenuation = float(std::exp2(-19.931568569324174 * amount));
        float* peak = c.marks.get();
        std::fill(peak, peak + half, 0.0f);
        if (c.fftSize >= 10)
        {
            int const end = std::max(half, 5) - 2;
            // A peak must fall on both sides over two bins. Peaks are only marked here and the
            // rest is lowered afterwards, since lowering a bin now would spoil the comparisons of
            // its neighbours.
            for (int i = 2; i < end; ++i)
                if (m[i] > threshold && m[i] > m[i - 1] && m[i] > m[i + 1] && m[i - 1] > m[i - 2] &&
                    m[i + 1] > m[i + 2])
                    peak[i] = 1.0f;
        }
        for (int i = 0; i < half; ++i)
            if (peak[i] == 0.0f)
                m[i] *= attenuation;
    }
    // Follows the peak detection, which compares and scales linear magnitudes.
    if (c.logarithmic)
        LogOfFloored(m, half);
    State::Core::Stage& st = c.stages[s];
    for (int t = 0; t < TypeCount; ++t)
        if (st.processors[t] != nullptr)
            st.processors[t]->Process(m);
}

// ---------------------------------------------------------------------------
// Reader side

void MAnalyzer::GetResults(State& state, Spectrum& out, Type type, double deharmonize)
{
    // The engine lock also guards the read buffers and the converters' scratch, which all states
    // share. The state lock keeps the core alive while it is read.
    MLockerT<1> engineLocker(readerLock);
    MLockerT<1> locker(state.lock);
    state.CollectRetired();
    // The first read of a state sets it up with default settings, since the audio thread cannot
    // allocate. Without an initialised engine there is still no core afterwards, and the result is
    // all zeros.
    if (state.Newest() == nullptr)
        InitializeState(state, StateSettings());
    State::Core* core = state.Newest();
    int const t = int(type) >= 0 && int(type) < TypeCount ? int(type) : 0;
    // Checking stage 0 is enough, because the used stages all get the same processors.
    if (core == nullptr || core->stages[0].processors[t] == nullptr)
    {
        std::fill(out.values, out.values + Points, 0.0f);
        return;
    }
    State::Core& c = *core;
    Setup const& su = *c.setup;
    int const half = c.half;
    if (readBins.GetCount() < half)
        readBins.SetCountZeroIfChanged(half);
    float* bins = readBins.GetData();
    // Copies one stage's values and makes them linear, whatever the core stores. Working on a copy
    // leaves the published slot as it is for the next read.
    auto take = [&](int s)
    {
        std::memcpy(bins, c.Read(s, t), sizeof(float) * std::size_t(half));
        if (c.logarithmic)
            MBlockExpF(bins, bins, half);
        PerformDeharmonize(bins, half, deharmonize);
    };
    if (!c.multiStage)
    {
        take(0);
        su.main.ConvertMagnitudes<float, float>(bins, out.values, 1, 0);
        return;
    }
    std::fill(out.values, out.values + Points, 0.0f);
    float* scratch = readScratch.values;
    // The stages are added up as weighted logarithms and turned back at the end, so a cross-fade
    // is a geometric blend: equal parts of 1 and 0.01 give 0.1. The stage ranges must cover the
    // whole axis, as a point that no stage adds to would come out as exp(0) = 1.
    for (int s = 0; s < StageCount; ++s)
    {
        take(s);
        std::fill(scratch, scratch + Points, 0.0f);
        int const first = StageFirstPoint[s], last = StageLastPoint[s];
        su.stages[s].ConvertMagnitudes<float, float>(bins, scratch + first, 1, 0);
        for (int i = 0; i < Points; ++i)
            scratch[i] = scratch[i] < NoiseLevel ? NoiseLevel : scratch[i];
        MBlockLogF(scratch, scratch, Points);
        // Each further stage is raised by 0.316 nepers, about 2.75 dB; stage 2 gets twice that.
        if (s >= 1)
            for (int i = first; i <= last; ++i)
                scratch[i] += float(s) * 0.31622776f;
        PerformStageCrossFade(s, readScratch);
        for (int i = first; i <= last; ++i)
            out.values[i] += scratch[i];
    }
    MBlockExpF(out.values, out.values, Points);
}

void MAnalyzer::PerformStageCrossFade(int s, Spectrum& spectrum) noexcept
{
    if (s < 0 || s >= StageCount)
        return;
    float* v = spectrum.values;
    int const* table = CrossFadePoints;
    if (s <= 3)
    {
        // Adjacent stages fade over the same points: this rising ramp of stage s spans the range
        // that stage s + 1 uses for its falling ramp below. With 4 points the weights are 0, 0.25,
        // 0.5, 0.75 against 1, 0.75, 0.5, 0.25, so they add up to 1. Stage 0 keeps its upper end,
        // and stages above 3 keep their lower end.
        int const from = table[s + 2], n = table[s + 1] - table[s + 2] + 1;
        for (int k = 0; k < n; ++k)
            v[from + k] *= float(k) / float(n);
    }
    if (s >= 1)
    {
        int const from = table[s + 1], n = table[s] - table[s + 1] + 1;
        for (int k = 0; k < n; ++k)
            v[from + k] *= 1.0f - float(k) / float(n);
    }
}

// Favours bins that have energy at twice and three times their frequency and weakens the rest,
// then restores the old maximum. Expects linear magnitudes; a spectrum whose maximum is at most
// 1e-5 is left alone.
void MAnalyzer::PerformDeharmonize(float* x, int n, double amount)
{
    if (!(amount > 1e-10) || n <= 0)
        return;
    float const oldMaximum = MaximumOf(x, n);
    if (!(oldMaximum > 1e-5f))
        return;
    if (readCopy.GetCount() < n)
        readCopy.SetCountZeroIfChanged(n);
    float* c = readCopy.GetData();
    // Both passes read the harmonics from this copy, since the first pass has already changed x
    // when the second one runs.
    std::memcpy(c, x, sizeof(float) * std::size_t(n));
    // Harmonic bins past the input count as silent.
    auto at = [c, n](int i)
    {
        return i < n ? c[i] : 0.0f;
    };
    double const a = amount > 1.0 ? 1.0 : amount;
    // The share of the old value that remains: amount 0.1 leaves 0.9^16 = 0.185, amount 1 leaves
    // nothing but the product with the harmonics.
    float const g = float(std::pow(1.0 - a, 16.0));
    // The last bin with a harmonic in range. For n = 8 it is 4, which reads bins 7 and 8, the
    // latter silent. Bins above it have no harmonic, so only their share g remains.
    int const k2 = (n - 2) / 2 + 1;
    for (int k = 1; k <= k2 && k < n; ++k)
    {
        float const u = x[k] * (at(2 * k - 1) + at(2 * k));
        x[k] = (x[k] - u) * g + u;
    }
    x[0] *= g;
    for (int k = k2 + 1; k < n; ++k)
        x[k] *= g;
    // The same with the third harmonic, on top of the result of the first pass. For n = 8 the last
    // bin is 3, reading bins 7, 8 and 9.
    int const k3 = (n - 2) / 3 + 1;
    for (int k = 1; k <= k3 && k < n; ++k)
    {
        float const u = x[k] * (at(3 * k - 2) + at(3 * k - 1) + at(3 * k));
        x[k] = (x[k] - u) * g + u;
    }
    x[0] *= g;
    for (int k = k3 + 1; k < n; ++k)
        x[k] *= g;
    float const newMaximum = MaximumOf(x, n);
    // Multiplying magnitudes changes the overall level, so the spectrum is scaled back to its old
    // maximum. If almost nothing is left, the division is skipped.
    if (newMaximum > 1e-20f)
    {
        float const k = oldMaximum / newMaximum;
        for (int i = 0; i < n; ++i)
            x[i] *= k;
    }
}
