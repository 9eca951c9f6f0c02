#pragma once

#include <type_traits>
#include <typeinfo>

#include "containers/MList.h"
#include "reverb_network/MRSSettings.h"
#include "text/MString.h"

namespace MRS
{
// A node of a reverb network. Nodes are built from an algorithm text
// (Construct), count what they need from the generator in
// UpdateRequirements, take exactly those values in tree order in Initialize,
// and then process blocks. A node owns the children it accepted in Add and
// destroys them with itself.
//
// Threads: building, UpdateRequirements, Initialize and Reset run on one
// thread at a time and never at the same time as processing of the same
// network. ProcessChannel and ProcessMultiChannel run on the audio thread:
// they allocate nothing and take no lock. Input and output buffers may be the
// same. A network shares no mutable state with another network.
class Processor
{
public:
    Processor() = default;
    Processor(Processor const&) = delete;
    Processor& operator=(Processor const&) = delete;

    // Set in UpdateRequirements by nodes that mix channels and by every
    // container above one; never cleared again.
    bool multiChannel = false;

    virtual ~Processor();
    // Offers a child; true when this node took ownership of it.
    virtual bool Add(Processor& child);
    // The text between the parentheses after the node's keyword.
    virtual void LoadParameters(MStringT<60> parameters);
    virtual void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements);
    // Clears all signal state; nodes with delay lines also free them, so the
    // host follows every Reset with Initialize for every channel.
    virtual void Reset();
    // The node's power gain.
    virtual double GetLevelSqr();
    // Whole samples between the node's input and output for the channel.
    virtual int GetDelay(int channel);
    virtual void Initialize(int channel, Settings& settings);
    // Whether Initialize, called again with settings of the same counts and
    // delay lengths as the last ones, allocates nothing, frees nothing,
    // takes no lock and starts no thread or task, so that a running network
    // may be given new coefficients between two blocks on the audio
    // thread. Only node kinds known to hold it answer true; containers only
    // when every child does.
    virtual bool ReinitializesInPlace() const noexcept;
    // Hands the signal state of previous (a running node, built from the
    // same text at the same delay lengths) to this node, which then goes on
    // from where previous was with its own coefficients; previous gets this
    // node's state. True only when previous is a node of the very same kind
    // whose lines and per-channel lists have the same lengths and counts
    // everywhere (CanTakeStateFrom, checked over the whole tree before
    // anything moves); then the state is exchanged by swapping storage:
    // nothing allocated or freed, no lock, so the audio thread may do it
    // between two blocks (the plain all-pass also takes a line of another
    // length, resampled into its own storage). Nodes not known to hold it
    // answer false.
    bool TakeStateFrom(Processor& previous) noexcept
    {
        if (!CanTakeStateFrom(previous))
            return false;
        SwapStateWith(previous);
        return true;
    }
    virtual bool CanTakeStateFrom(Processor const& previous) const noexcept;
    // Exchanges the signal state; only after CanTakeStateFrom held.
    virtual void SwapStateWith(Processor& previous) noexcept;
    virtual void ProcessChannel(int channel, float* in, float* out, int samples) = 0;
    virtual void ProcessMultiChannel(float** in, float** out, int samples, int channels) = 0;

    // Copies a block when the buffers differ and there is something to copy:
    // what a node that passes its signal through does.
    static void PassThrough(float const* in, float* out, int samples) noexcept;
    static void PassThrough(float** in, float** out, int samples, int channels) noexcept;
};

// A node type T with an owned, ordered list of children run as a serial
// chain: the first child from the input to the output, every further child
// in place on the output. With T = Processor it is the serial container ("s"
// or an unnamed bracket group); other T add their own part to the
// requirements (before the children), Initialize (after them) and Reset
// (before them).
template <class T>
class MultiProcessor : public T
{
public:
    using T::T;

    MList<Processor, 0> processors;

    bool Add(Processor& child) override
    {
        processors.Add(&child);
        return true;
    }

    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override
    {
        T::UpdateRequirements(generator, requirements);
        for (Processor* child : processors)
        {
            child->UpdateRequirements(generator, requirements);
            if (child->multiChannel)
                this->multiChannel = true;
        }
    }

    void Initialize(int channel, Settings& settings) override
    {
        for (Processor* child : processors)
            child->Initialize(channel, settings);
        T::Initialize(channel, settings);
    }

    // The container itself holds it; a kind derived from it adds its own
    // Initialize and answers for itself (false unless it says otherwise).
    bool ReinitializesInPlace() const noexcept override
    {
        if (typeid(*this) != typeid(MultiProcessor<T>))
            return false;
        if constexpr (!std::is_same_v<T, Processor>)
            if (!T::ReinitializesInPlace())
                return false;
        for (Processor const* child : processors)
            if (!child->ReinitializesInPlace())
                return false;
        return true;
    }

    // The serial container alone: the same number of children, each taking
    // the state of the child in its place.
    bool CanTakeStateFrom(Processor const& previous) const noexcept override
    {
        if constexpr (!std::is_same_v<T, Processor>)
            return false;
        if (typeid(*this) != typeid(MultiProcessor<T>) || typeid(previous) != typeid(*this) ||
            previous.multiChannel != this->multiChannel)
            return false;
        auto const& other = static_cast<MultiProcessor<T> const&>(previous);
        int const count = processors.GetCount();
        if (other.processors.GetCount() != count)
            return false;
        for (int i = 0; i < count; ++i)
            if (!processors[i]->CanTakeStateFrom(*other.processors[i]))
                return false;
        return true;
    }

    void SwapStateWith(Processor& previous) noexcept override
    {
        auto& other = static_cast<MultiProcessor<T>&>(previous);
        int const count = processors.GetCount();
        for (int i = 0; i < count; ++i)
            processors[i]->SwapStateWith(*other.processors[i]);
    }

    void Reset() override
    {
        T::Reset();
        for (Processor* child : processors)
            child->Reset();
    }

    int GetDelay(int channel) override
    {
        int delay = 0;
        for (Processor* child : processors)
            delay += child->GetDelay(channel);
        return delay;
    }

    void ProcessChannel(int channel, float* in, float* out, int samples) override
    {
        int const count = processors.GetCount();
        if (count == 0)
        {
            Processor::PassThrough(in, out, samples);
            return;
        }
        processors[0]->ProcessChannel(channel, in, out, samples);
        for (int i = 1; i < count; ++i)
            processors[i]->ProcessChannel(channel, out, out, samples);
    }

    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        if (!this->multiChannel)
        {
            for (int ch = 0; ch < channels; ++ch)
                this->ProcessChannel(ch, in[ch], out[ch], samples);
            return;
        }
        int const count = processors.GetCount();
        if (count == 0)
        {
            Processor::PassThrough(in, out, samples, channels);
            return;
        }
        processors[0]->ProcessMultiChannel(in, out, samples, channels);
        for (int i = 1; i < count; ++i)
            processors[i]->ProcessMultiChannel(out, out, samples, channels);
    }
};

extern template class MultiProcessor<Processor>;
} // namespace MRS
