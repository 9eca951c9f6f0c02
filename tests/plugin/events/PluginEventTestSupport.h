#pragma once

// What the plug-in tests share of the event hand-off.

#include "events/MDeferredNotification.h"
#include "events/MEvent.h"

// Runs what the GUI timer runs: the hand-off of real-time requests, then the
// global processor's queue.
inline void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}
