/*
 * Checks the MIDI event queue from three sides: arrival order, behaviour when full, and handing
 * events from a producer thread to a consumer. Append reports whether the event fitted, while Take
 * returns a count and points the caller at the events it hands over.
 */
#include "vst2/MVST2MIDIQueue.h"

#include <gtest/gtest.h>

#include <thread>

using Vst2::MVST2MIDIQueue;
using Vst2::VstMidiEvent;

namespace
{
VstMidiEvent Note(int delta, int key)
{
    VstMidiEvent e{};
    e.type = 1;
    e.byteSize = sizeof(e);
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(0x90);
    e.midiData[1] = static_cast<char>(key);
    return e;
}
} // namespace

TEST(Vst2MIDIQueue, TakeHandsOverEverythingInOrder)
{
    MVST2MIDIQueue queue;
    queue.Append(Note(5, 60));
    queue.Append(Note(5, 61));
    // Delta 0 arrives after two events with delta 5 and is still expected last, so the queue keeps
    // arrival order and does not sort by deltaFrames.
    queue.Append(Note(0, 62));
    VstMidiEvent* events = nullptr;
    ASSERT_EQ(3, queue.Take(&events));
    EXPECT_EQ(60, events[0].midiData[1]);
    EXPECT_EQ(61, events[1].midiData[1]);
    EXPECT_EQ(62, events[2].midiData[1]);
    // What was taken stays valid while new events arrive.
    queue.Append(Note(1, 70));
    EXPECT_EQ(61, events[1].midiData[1]);
    EXPECT_EQ(1, queue.GetCount());
    ASSERT_EQ(1, queue.Take(&events));
    EXPECT_EQ(70, events[0].midiData[1]);
    EXPECT_EQ(0, queue.Take(&events));
}

TEST(Vst2MIDIQueue, FullQueueDropsAndCounts)
{
    MVST2MIDIQueue queue;
    for (int i = 0; i < MVST2MIDIQueue::Capacity; ++i)
        ASSERT_TRUE(queue.Append(Note(i, 1)));
    EXPECT_FALSE(queue.Append(Note(0, 2)));
    EXPECT_FALSE(queue.Append(Note(0, 3)));
    EXPECT_EQ(2, queue.GetDropped());
    VstMidiEvent* events = nullptr;
    ASSERT_EQ(MVST2MIDIQueue::Capacity, queue.Take(&events));
    // Deltas run from 0 to Capacity - 1, so this value in the last slot shows that the refused
    // events overwrote nothing.
    EXPECT_EQ(MVST2MIDIQueue::Capacity - 1, events[MVST2MIDIQueue::Capacity - 1].deltaFrames);
    EXPECT_TRUE(queue.Append(Note(0, 4)));
}

TEST(Vst2MIDIQueue, ProducerAndConsumerThreadsLoseNothing)
{
    MVST2MIDIQueue queue;
    constexpr int Total = 20000;
    std::thread producer(
        [&]
        {
            // A refused event is tried again until it fits, so a full queue only delays the
            // producer here.
            for (int i = 0; i < Total; ++i)
                while (!queue.Append(Note(i, 0)))
                    std::this_thread::yield();
        });
    int received = 0;
    int next = 0;
    bool ordered = true;
    while (received < Total)
    {
        VstMidiEvent* events = nullptr;
        int n = queue.Take(&events);
        // Once ordered is false the && skips next++, so one mismatch is enough to fail the test
        // for good.
        for (int i = 0; i < n; ++i)
            ordered = ordered && events[i].deltaFrames == next++;
        received += n;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(Total, received);
}
