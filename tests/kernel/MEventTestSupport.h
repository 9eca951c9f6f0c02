#pragma once

#include "MLock.h"

// The process globals attach the event lock once they are initialised;
// tests of events and threads, which run without the globals, attach one
// of their own before main so that the event lists are guarded as in the
// running system.
inline MLock TestEventLock;
inline bool const TestEventLockAttached = (MEventSynchronizer::AttachEventLock(&TestEventLock), true);
