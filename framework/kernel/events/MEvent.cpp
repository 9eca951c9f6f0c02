#include "events/MEvent.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "runtime/MException.h"

namespace
{
// Empties slot i of an open-addressing table (linear probing, mask + 1
// slots), moving the later entries of its run back so that no tombstone is
// left: empty(slot) tells an empty slot, home(slot) the slot an entry hashes
// to.
template <class Slot, class Empty, class Home>
void EraseFromRun(Slot* slots, unsigned mask, unsigned i, Empty empty, Home home) noexcept
{
    slots[i] = Slot{};
    for (unsigned j = (i + 1) & mask; !empty(slots[j]); j = (j + 1) & mask)
    {
        // The entry at j may fill the hole at i unless its home lies
        // cyclically within (i, j].
        if (((j - home(slots[j])) & mask) >= ((j - i) & mask))
        {
            slots[i] = slots[j];
            slots[j] = Slot{};
            i = j;
        }
    }
}

// The handler runs active on this thread, innermost first. Per thread, so
// that a run needs no lock: only removals made on the running thread itself
// can reach into a run without racing with it. Initial-exec: read without
// a call, also in a loaded module.
[[gnu::tls_model("initial-exec")]] thread_local MEventBase::Run* ActiveRuns = nullptr;
} // namespace

// ---------------------------------------------------------------------------
// MEventTarget

// Open addressing over the positions in events (position + 1, 0 for an
// empty slot), keyed by the event at the position; at most half full.
struct MEventTarget::Index
{
    // Below this many events a scan is as fast as the index.
    static constexpr int From = 12;

    std::unique_ptr<int[]> slots;
    unsigned mask = 0;

    static unsigned Hash(MEventBase const* event) noexcept
    {
        auto const bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(event));
        return static_cast<unsigned>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32);
    }

    // The slot holding event, or the empty slot where it would go.
    unsigned Slot(Events const& events, MEventBase const* event) const noexcept
    {
        unsigned i = Hash(event) & mask;
        while (slots[i] != 0 && events[slots[i] - 1] != event)
            i = (i + 1) & mask;
        return i;
    }

    void Build(Events const& events)
    {
        unsigned capacity = 32;
        while (capacity < 2u * static_cast<unsigned>(events.GetCount()) + 2u)
            capacity *= 2;
        slots = std::make_unique<int[]>(capacity);
        mask = capacity - 1;
        for (int i = 0; i < events.GetCount(); ++i)
            slots[Slot(events, events[i])] = i + 1;
    }

    // Empties slot i, moving later entries of its run back (no tombstones).
    void Erase(Events const& events, unsigned i) noexcept
    {
        EraseFromRun(
            slots.get(), mask, i, [](int slot) { return slot == 0; },
            [&](int slot) { return Hash(events[slot - 1]) & mask; });
    }
};

void MEventTarget::Events::AddFar(MEventBase* event)
{
    std::uint32_t const count = static_cast<std::uint32_t>(GetCount());
    std::uint32_t const capacity = IsFar() ? Capacity() : 0;
    if (capacity == 0 || count == capacity)
    {
        std::uint32_t const grown = capacity == 0 ? 2 * Local : 2 * capacity;
        auto* const items = new MEventBase*[grown];
        static_assert(alignof(MEventBase*) > FarMark, "the storage's lowest address bit is free");
        Index* const index = GetIndex();
        if (capacity == 0)
            for (int i = 0; i < Local; ++i)
                items[i] = reinterpret_cast<MEventBase*>(words[i]);
        else
        {
            std::memcpy(items, Items(), static_cast<std::size_t>(count) * sizeof(MEventBase*));
            delete[] Items();
        }
        words[0] = reinterpret_cast<std::uintptr_t>(items) | FarMark;
        words[1] = reinterpret_cast<std::uintptr_t>(index);
        words[2] = static_cast<std::uintptr_t>(grown) << 32 | count;
    }
    Items()[count] = event;
    ++words[2];
}

void MEventTarget::Events::ReleaseFar() noexcept
{
    delete GetIndex();
    delete[] Items();
}

MEventTarget::~MEventTarget()
{
    Clear();
}

int MEventTarget::Find(MEventBase* event) const noexcept
{
    if (Index const* const index = events.GetIndex())
    {
        int const slot = index->slots[index->Slot(events, event)];
        return slot - 1;
    }
    for (int i = events.GetCount() - 1; i >= 0; --i)
        if (events[i] == event)
            return i;
    return -1;
}

void MEventTarget::RemoveAt(int position)
{
    int const last = events.GetCount() - 1;
    if (Index* const index = events.GetIndex())
    {
        index->Erase(events, index->Slot(events, events[position]));
        if (position != last)
            index->slots[index->Slot(events, events[last])] = position + 1;
    }
    if (position != last)
        events.Set(position, events[last]);
    events.RemoveLast();
    if (last == 0)
        events.Release();
}

void MEventTarget::RegisterEventBeyondPlace(MEventBase* event)
{
    // Its one caller, an event adding a handler, holds the event lock.
    if (Find(event) >= 0)
        return;
    events.Add(event);
    int const count = events.GetCount();
    Index* const index = events.GetIndex();
    if (index == nullptr)
    {
        if (count >= Index::From)
        {
            auto fresh = std::make_unique<Index>();
            fresh->Build(events);
            events.SetIndex(fresh.release());
        }
        return;
    }
    if (2u * static_cast<unsigned>(count) + 2u > index->mask + 1u)
        index->Build(events);
    else
        index->slots[index->Slot(events, event)] = count;
}

void MEventTarget::UnRegisterEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    int const position = Find(event);
    if (position >= 0)
        RemoveAt(position);
}

void MEventTarget::Clear()
{
    int const count = events.GetCount();
    if (count == 0)
        return;
    MEventSynchronizer lock;
    // Forgetting runs no handler and touches no target: the set stays as it
    // is until it goes as a whole. Each event's first bytes are asked for a
    // few events ahead of their turn, so that their misses overlap.
    constexpr int Ahead = 4;
    for (int i = 0; i < count && i < Ahead; ++i)
        __builtin_prefetch(events[i]);
    for (int i = 0; i < count; ++i)
    {
        if (i + Ahead < count)
            __builtin_prefetch(events[i + Ahead]);
        events[i]->Forget(this);
    }
    events.Release();
}

// ---------------------------------------------------------------------------
// MEventBase

MEventBase::~MEventBase()
{
    // A handler may destroy the event whose handlers are running; the runs on
    // this thread end when that handler returns.
    for (Run* run = ActiveRuns; run != nullptr; run = run->outer)
        if (run->Event == this)
            run->Event = nullptr;
}

void MEventBase::BeginRun(Run& run, int count)
{
    run.Event = this;
    run.next = 0;
    run.end = count;
    run.outer = ActiveRuns;
    ActiveRuns = &run;
}

void MEventBase::EndRun(Run& run)
{
    ActiveRuns = run.outer;
}

void MEventBase::HandlerRemoved(int index)
{
    for (Run* run = ActiveRuns; run != nullptr; run = run->outer)
    {
        if (run->Event != this)
            continue;
        if (index < run->next)
        {
            --run->next;
            --run->end;
        }
        else if (index < run->end)
            --run->end;
    }
}

void MEventBase::HandlerFailed(char const* place)
{
    try
    {
        throw;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException(place);
    }
}

void MEventBase::Queue(MEventProcessor* theProcessor)
{
    theProcessor->ExecuteEvent(this);
}

void MEventBase::Detach(MEventProcessor* theProcessor)
{
    if (theProcessor != nullptr)
        theProcessor->UnRegisterEvent(this);
}

// ---------------------------------------------------------------------------
// MHandlerCall

namespace
{
// The calls of the process: the first ones in static storage (untouched
// pages cost nothing), past them one by one on the heap; an open-addressing
// table over them by their bytes, at most half full, in static storage
// until it grows. Nothing is ever freed: a handler of any event may point
// to a call as long as the module is loaded. Changed and read under the
// event lock; a call's bytes never change once it is made, so a handler
// run reads them without the lock.
struct HandlerCalls
{
    static constexpr unsigned Room = 1024;

    MHandlerCall room[Room];
    unsigned used;
    unsigned count;
    MHandlerCall const* firstSlots[2 * Room];
    // Null while the table is firstSlots.
    MHandlerCall const** grownSlots;
    unsigned grownMask;

    MHandlerCall const** Slots() noexcept { return grownSlots != nullptr ? grownSlots : firstSlots; }
    unsigned Mask() const noexcept { return grownSlots != nullptr ? grownMask : 2 * Room - 1; }

    static unsigned Hash(MHandlerCall::Stub caller, void const* member) noexcept
    {
        std::uint64_t words[3];
        std::memcpy(&words[0], &caller, sizeof caller);
        std::memcpy(&words[1], member, sizeof words - sizeof words[0]);
        std::uint64_t const mixed = (words[0] >> 4) * 0x9E3779B97F4A7C15ull ^ words[1] * 0xC2B2AE3D27D4EB4Full ^
                                    words[2] * 0x165667B19E3779F9ull;
        return static_cast<unsigned>(mixed >> 32) ^ static_cast<unsigned>(mixed);
    }

    static bool Same(MHandlerCall const& call, MHandlerCall::Stub caller, void const* member) noexcept
    {
        return call.Caller == caller && std::memcmp(call.member, member, sizeof call.member) == 0;
    }

    // The slot holding the pair, or the empty slot where it would go.
    unsigned Slot(MHandlerCall::Stub caller, void const* member) noexcept
    {
        MHandlerCall const** const slots = Slots();
        unsigned const mask = Mask();
        unsigned i = Hash(caller, member) & mask;
        while (slots[i] != nullptr && !Same(*slots[i], caller, member))
            i = (i + 1) & mask;
        return i;
    }

    // Room for one more call in the table at most half full.
    void Reserve()
    {
        unsigned const capacity = Mask() + 1;
        if (2 * (count + 1) <= capacity)
            return;
        unsigned const grown = 2 * capacity;
        auto* const slots = new MHandlerCall const* [grown] {
        };
        MHandlerCall const** const old = Slots();
        for (unsigned i = 0; i < capacity; ++i)
            if (MHandlerCall const* const call = old[i])
            {
                unsigned j = Hash(call->Caller, call->member) & (grown - 1);
                while (slots[j] != nullptr)
                    j = (j + 1) & (grown - 1);
                slots[j] = call;
            }
        if (grownSlots != nullptr)
            delete[] grownSlots;
        grownSlots = slots;
        grownMask = grown - 1;
    }
};

constinit HandlerCalls Calls{};
} // namespace

MHandlerCall const* MHandlerCall::Find(Stub caller, void const* member)
{
    MEventSynchronizer lock;
    unsigned slot = Calls.Slot(caller, member);
    if (MHandlerCall const* const found = Calls.Slots()[slot])
        return found;
    Calls.Reserve();
    MHandlerCall* const made = Calls.used < HandlerCalls::Room ? &Calls.room[Calls.used++] : new MHandlerCall;
    made->Caller = caller;
    std::memcpy(made->member, member, sizeof made->member);
    slot = Calls.Slot(caller, member);
    Calls.Slots()[slot] = made;
    ++Calls.count;
    return made;
}

// ---------------------------------------------------------------------------
// MEventRecordSides

namespace
{
// Open addressing over the events that have a side, at most half full,
// entries moved back on removal (no tombstones). Under the event lock.
struct RecordSides
{
    struct Slot
    {
        MEventBase const* event;
        void* side;
    };

    Slot* slots;
    unsigned mask;
    unsigned count;

    static unsigned Hash(MEventBase const* event) noexcept
    {
        auto const bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(event));
        return static_cast<unsigned>((bits >> 3) * 0x9E3779B97F4A7C15ull >> 32);
    }

    // The slot holding event, or the empty slot where it would go; slots
    // exist.
    unsigned SlotOf(MEventBase const* event) const noexcept
    {
        unsigned i = Hash(event) & mask;
        while (slots[i].event != nullptr && slots[i].event != event)
            i = (i + 1) & mask;
        return i;
    }
};

constinit RecordSides Sides{};
} // namespace

void* MEventRecordSides::Find(MEventBase const* event) noexcept
{
    if (Sides.count == 0)
        return nullptr;
    return Sides.slots[Sides.SlotOf(event)].side;
}

void MEventRecordSides::Insert(MEventBase const* event, void* side)
{
    unsigned const capacity = Sides.slots != nullptr ? Sides.mask + 1 : 0;
    if (2 * (Sides.count + 1) > capacity)
    {
        unsigned const grown = capacity == 0 ? 16 : 2 * capacity;
        auto* const slots = new RecordSides::Slot[grown]{};
        RecordSides::Slot* const old = Sides.slots;
        Sides.slots = slots;
        Sides.mask = grown - 1;
        for (unsigned i = 0; i < capacity; ++i)
            if (old[i].event != nullptr)
                slots[Sides.SlotOf(old[i].event)] = old[i];
        delete[] old;
    }
    Sides.slots[Sides.SlotOf(event)] = {event, side};
    ++Sides.count;
    count.store(Sides.count, std::memory_order_relaxed);
}

void* MEventRecordSides::Take(MEventBase const* event) noexcept
{
    if (Sides.count == 0)
        return nullptr;
    unsigned const i = Sides.SlotOf(event);
    void* const side = Sides.slots[i].side;
    if (side == nullptr)
        return nullptr;
    unsigned const mask = Sides.mask;
    EraseFromRun(
        Sides.slots, mask, i, [](RecordSides::Slot const& slot) { return slot.event == nullptr; },
        [mask](RecordSides::Slot const& slot) { return RecordSides::Hash(slot.event) & mask; });
    --Sides.count;
    count.store(Sides.count, std::memory_order_relaxed);
    if (Sides.count == 0)
    {
        // The last side gone: the table goes too, so that a module let go
        // with all its events (a host unloading it) leaves nothing behind.
        delete[] Sides.slots;
        Sides.slots = nullptr;
        Sides.mask = 0;
    }
    return side;
}

// ---------------------------------------------------------------------------
// MEventHandlerStorage

void* MEventHandlerStorage::Grow(void const* from, unsigned count, unsigned capacity, std::size_t size)
{
    void* const block = ::operator new(static_cast<std::size_t>(capacity) * size);
    if (count > 0)
        std::memcpy(block, from, static_cast<std::size_t>(count) * size);
    return block;
}

void MEventHandlerStorage::Free(void* block) noexcept
{
    ::operator delete(block);
}

MEventHandlerStorage::Counted* MEventHandlerStorage::GrowCounted(Counted const* from, unsigned capacity,
                                                                 std::size_t size)
{
    static_assert(sizeof(Counted) == Counted::Slots);
    void* const memory = ::operator new(Counted::Slots + static_cast<std::size_t>(capacity) * size);
    Counted* const block = ::new (memory) Counted{from != nullptr ? from->count : 0u, capacity};
    if (block->count > 0)
        std::memcpy(static_cast<unsigned char*>(memory) + Counted::Slots,
                    reinterpret_cast<unsigned char const*>(from) + Counted::Slots,
                    static_cast<std::size_t>(block->count) * size);
    return block;
}

// ---------------------------------------------------------------------------
// MEventProcessor

MEventProcessor MEventProcessor::Global;

MEventProcessor::~MEventProcessor() = default;

void MEventProcessor::ExecuteEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    queue.Add(event);
}

void MEventProcessor::UnRegisterEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    for (int i = queue.GetCount() - 1; i >= 0; --i)
        if (queue[i] == event)
            queue.Delete(i, 0, 0);
}

void MEventProcessor::ExecuteEvents()
{
    int count;
    {
        MEventSynchronizer lock;
        count = queue.GetCount();
    }
    for (int i = 0; i < count; ++i)
    {
        MEventBase* event;
        {
            MEventSynchronizer lock;
            if (queue.GetCount() == 0)
                return;
            event = queue[0];
            queue.Delete(0, 0, 0);
        }
        event->ExecutePendingEvent();
    }
}

int MEventProcessor::GetQueuedCount() const
{
    MEventSynchronizer lock;
    return queue.GetCount();
}
