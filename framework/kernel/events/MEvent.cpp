#include "events/MEvent.h"

#include "runtime/MException.h"

namespace
{
// The handler runs active on this thread, innermost first. Per thread, so
// that a run needs no lock: only removals made on the running thread itself
// can reach into a run without racing with it.
thread_local MEventBase::Run* ActiveRuns = nullptr;
} // namespace

// ---------------------------------------------------------------------------
// MEventTarget

MEventTarget::~MEventTarget()
{
    Clear();
}

void MEventTarget::RegisterEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    for (int i = 0; i < events.GetCount(); ++i)
        if (events[i] == event)
            return;
    events.Add(event);
}

void MEventTarget::UnRegisterEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    for (int i = 0; i < events.GetCount(); ++i)
        if (events[i] == event)
        {
            events.Delete(i, 0, 1);
            return;
        }
}

void MEventTarget::Clear()
{
    if (events.GetCount() == 0)
        return;
    MEventSynchronizer lock;
    while (events.GetCount() > 0)
    {
        MEventBase* first = events[0];
        first->Delete(this);
        // An event registered without a handler of this target would not
        // unregister itself; forget it here so the loop ends.
        if (events.GetCount() > 0 && events[0] == first)
            events.Delete(0, 0, 1);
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
