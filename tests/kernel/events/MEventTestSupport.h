#pragma once

#include <gtest/gtest.h>

#include "threads/MLock.h"

// The process globals attach the event lock once they are initialised.
// Tests of events and threads run without the globals, so their fixtures
// attach a lock of their own before every test (other tests of the same
// process may have detached it), and the event lists are guarded as in the
// running system.
inline MLock TestEventLock;

class EventLockTest : public ::testing::Test
{
protected:
    void SetUp() override { MEventSynchronizer::AttachEventLock(&TestEventLock); }
};
