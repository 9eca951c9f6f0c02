#include "events/MEvent.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "runtime/MException.h"

namespace
{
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
        slots[i] = 0;
        for (unsigned j = (i + 1) & mask; slots[j] != 0; j = (j + 1) & mask)
        {
            unsigned const home = Hash(events[slots[j] - 1]) & mask;
            // The entry at j may fill the hole at i unless its home lies
            // cyclically within (i, j].
            if (((j - home) & mask) >= ((j - i) & mask))
            {
                slots[i] = slots[j];
                slots[j] = 0;
                i = j;
            }
        }
    }
};

void MEventTarget::Events::AddFar(MEventBase* event)
{
    if (capacity == 0 || count == capacity)
    {
        int const grown = capacity == 0 ? 2 * Local : 2 * capacity;
        auto* const items = new MEventBase*[static_cast<std::size_t>(grown)];
        Index* const index = GetIndex();
        if (capacity == 0)
            std::memcpy(items, local, sizeof local);
        else
        {
            std::memcpy(items, far.items, static_cast<std::size_t>(count) * sizeof(MEventBase*));
            delete[] far.items;
        }
        far.items = items;
        far.index = index;
        capacity = grown;
    }
    far.items[count++] = event;
}

void MEventTarget::Events::ReleaseFar() noexcept
{
    delete far.index;
    delete[] far.items;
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
        events[position] = events[last];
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
    if (events.GetCount() == 0)
        return;
    MEventSynchronizer lock;
    // From the end: each event leaves without moving the others.
    while (events.GetCount() > 0)
    {
        int const last = events.GetCount() - 1;
        MEventBase* const event = events[last];
        event->Delete(this);
        // An event registered without a handler of this target would not
        // unregister itself; forget it here so the loop ends.
        if (events.GetCount() > last && events[last] == event)
            RemoveAt(last);
    }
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

void MEventBase::Detach()
{
    if (processor != nullptr)
        processor->UnRegisterEvent(this);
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
