#include "delays/MDelayGrower.h"

#include <algorithm>

#include "runtime/MGlobals.h"

namespace
{
MThreadPool& GrowerPool()
{
    return MGlobalsInstance.GetThreadPool();
}
} // namespace

template <class Line>
MDelayGrowerT<Line>::MDelayGrowerT() = default;

template <class Line>
MDelayGrowerT<Line>::~MDelayGrowerT()
{
    if (poolReady)
    {
        GrowerPool().CancelTask(*this, 0);
        TaskWait(false);
    }
    Drain();
}

template <class Line>
void MDelayGrowerT<Line>::WaitForWorker()
{
    if (poolReady)
        TaskWait(false);
}

template <class Line>
void MDelayGrowerT<Line>::Drain() noexcept
{
    MStaticList<float, 0>* box = nullptr;
    while (returned.Pop(box))
        delete box;
    for (int i = 0; i < slotCount; ++i)
    {
        delete slots[i].ready.exchange(nullptr, std::memory_order_acq_rel);
        slots[i].wanted.store(0, std::memory_order_relaxed);
        slots[i].asked = 0;
    }
    asking = 0;
}

template <class Line>
void MDelayGrowerT<Line>::Bind(Line* const* lines, int count, bool synchronous_)
{
    if (!poolReady)
    {
        GrowerPool().Initialize(-1);
        poolReady = true;
    }
    WaitForWorker();
    Drain();
    count = std::max(count, 0);
    if (count != slotCount)
    {
        slots.reset(count > 0 ? new Slot[static_cast<std::size_t>(count)] : nullptr);
        slotCount = count;
        // Every slot's old storage can be on its way back at once, twice.
        returned.Reserve(2 * count + 2);
    }
    for (int i = 0; i < count; ++i)
        slots[i].line = lines[i];
    synchronous = synchronous_;
    postAgain.store(false, std::memory_order_relaxed);
}

template <class Line>
void MDelayGrowerT<Line>::Post() noexcept
{
    if (!GrowerPool().PostTask(*this, 2, 1))
        postAgain.store(true, std::memory_order_relaxed);
}

template <class Line>
bool MDelayGrowerT<Line>::Ask(int slotIndex, int length) noexcept
{
    if (slotIndex < 0 || slotIndex >= slotCount)
        return false;
    Slot& slot = slots[slotIndex];
    if (slot.line == nullptr)
        return false;
    Line& line = *slot.line;
    if (line.CanHold(length))
        return true;
    if (TakeReady(slot) && line.CanHold(length))
        return true;
    if (length > slot.asked)
    {
        if (slot.asked == 0)
            ++asking;
        slot.asked = length;
        slot.wanted.store(length, std::memory_order_release);
        Post();
    }
    else if (postAgain.exchange(false, std::memory_order_relaxed))
        Post();
    if (!synchronous)
        return false;
    // Offline: the render waits for the storage, so that it does not depend
    // on when the worker ran.
    TaskWait(true);
    return TakeReady(slot) && line.CanHold(length);
}

template <class Line>
bool MDelayGrowerT<Line>::TakeReady(Slot& slot) noexcept
{
    if (slot.ready.load(std::memory_order_acquire) == nullptr)
        return false;
    MStaticList<float, 0>* box = slot.ready.exchange(nullptr, std::memory_order_acq_rel);
    if (box == nullptr)
        return false;
    Line& line = *slot.line;
    if (!line.CanTake(*box))
    {
        // Smaller than what the line has meanwhile: let it go.
        if (returned.Push(box))
            Post();
        else
            slot.ready.store(box, std::memory_order_release);
        return false;
    }
    // The old storage goes back in the box (the worker frees the box once
    // it is queued, so the exchange comes first); without room to send it
    // back the exchange is undone and waits for the next block.
    line.ExchangeStorage(*box);
    if (!returned.Push(box))
    {
        line.ExchangeStorage(*box);
        slot.ready.store(box, std::memory_order_release);
        return false;
    }
    if (line.GetHoldableLength() >= slot.asked && slot.asked > 0)
    {
        slot.asked = 0;
        --asking;
    }
    Post();
    return true;
}

template <class Line>
void MDelayGrowerT<Line>::Adopt() noexcept
{
    if (postAgain.load(std::memory_order_relaxed) && postAgain.exchange(false, std::memory_order_relaxed))
        Post();
    if (asking == 0)
        return;
    for (int i = 0; i < slotCount; ++i)
        if (slots[i].asked > 0)
            TakeReady(slots[i]);
}

template <class Line>
void MDelayGrowerT<Line>::ProcessTask()
{
    MStaticList<float, 0>* box = nullptr;
    while (returned.Pop(box))
        delete box;
    for (int i = 0; i < slotCount; ++i)
    {
        Slot& slot = slots[i];
        int const length = slot.wanted.exchange(0, std::memory_order_acq_rel);
        if (length <= 0)
            continue;
        MStaticList<float, 0>* fresh = nullptr;
        try
        {
            fresh = new MStaticList<float, 0>();
            fresh->SetCountZeroIfChanged(Line::StorageFor(length));
        }
        catch (...)
        {
            // Out of memory: the line keeps the length it holds.
            delete fresh;
            continue;
        }
        delete slot.ready.exchange(fresh, std::memory_order_acq_rel);
    }
}

template class MDelayGrowerT<MDelay<float>>;
template class MDelayGrowerT<MDelayMod<float>>;
