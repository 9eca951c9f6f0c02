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
    for (int i = 0; i < m_Events.GetCount(); ++i)
        if (m_Events[i] == event)
            return;
    m_Events.Add(event);
}

void MEventTarget::UnRegisterEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    for (int i = 0; i < m_Events.GetCount(); ++i)
        if (m_Events[i] == event)
        {
            m_Events.Delete(i, 0, 1);
            return;
        }
}

void MEventTarget::Clear()
{
    if (m_Events.GetCount() == 0)
        return;
    MEventSynchronizer lock;
    while (m_Events.GetCount() > 0)
    {
        MEventBase* first = m_Events[0];
        first->Delete(this);
        // An event registered without a handler of this target would not
        // unregister itself; forget it here so the loop ends.
        if (m_Events.GetCount() > 0 && m_Events[0] == first)
            m_Events.Delete(0, 0, 1);
    }
}

// ---------------------------------------------------------------------------
// MEventBase

MEventBase::~MEventBase()
{
    // A handler may destroy the event whose handlers are running; the runs on
    // this thread end when that handler returns.
    for (Run* run = ActiveRuns; run != nullptr; run = run->Outer)
        if (run->Event == this)
            run->Event = nullptr;
}

void MEventBase::BeginRun(Run& run, int count)
{
    run.Event = this;
    run.Next = 0;
    run.End = count;
    run.Outer = ActiveRuns;
    ActiveRuns = &run;
}

void MEventBase::EndRun(Run& run)
{
    ActiveRuns = run.Outer;
}

void MEventBase::HandlerRemoved(int index)
{
    for (Run* run = ActiveRuns; run != nullptr; run = run->Outer)
    {
        if (run->Event != this)
            continue;
        if (index < run->Next)
        {
            --run->Next;
            --run->End;
        }
        else if (index < run->End)
            --run->End;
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

void MEventBase::Queue(MEventProcessor* processor)
{
    processor->ExecuteEvent(this);
}

void MEventBase::Detach()
{
    if (m_Processor != nullptr)
        m_Processor->UnRegisterEvent(this);
}

// ---------------------------------------------------------------------------
// MEventProcessor

MEventProcessor MEventProcessor::Global;

MEventProcessor::~MEventProcessor() = default;

void MEventProcessor::ExecuteEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    m_Queue.Add(event);
}

void MEventProcessor::UnRegisterEvent(MEventBase* event)
{
    MEventSynchronizer lock;
    for (int i = m_Queue.GetCount() - 1; i >= 0; --i)
        if (m_Queue[i] == event)
            m_Queue.Delete(i, 0, 0);
}

void MEventProcessor::ExecuteEvents()
{
    int count;
    {
        MEventSynchronizer lock;
        count = m_Queue.GetCount();
    }
    for (int i = 0; i < count; ++i)
    {
        MEventBase* event;
        {
            MEventSynchronizer lock;
            if (m_Queue.GetCount() == 0)
                return;
            event = m_Queue[0];
            m_Queue.Delete(0, 0, 0);
        }
        event->ExecutePendingEvent();
    }
}

int MEventProcessor::GetQueuedCount() const
{
    MEventSynchronizer lock;
    return m_Queue.GetCount();
}
