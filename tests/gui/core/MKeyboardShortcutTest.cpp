// The keyboard-shortcut record and its match rule, and the shortcut event's
// deferred run: the buttons dropped from a key down, every matching handler
// called with its own value and data, failing handlers contained.
#include "core/MKeyboardShortcut.h"

#include <gtest/gtest.h>

#include "kernel/events/MEventTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"

#include <string>
#include <vector>

namespace MKeyboardShortcutTest
{
struct Seen
{
    int handler;
    std::int32_t value;
    std::int64_t data;
    MEventProcessor* processor;
    bool operator==(Seen const&) const = default;
};

class Target : public MEventTarget
{
public:
    Target(std::vector<Seen>& seen, int id, int fail = 0) : seen(seen), id(id), fail(fail) {}
    void OnShortcut(MOnKeyboardShortcutParams& p)
    {
        seen.push_back({id, p.value, p.data, p.Processor});
        if (fail == 1)
            throw 1;
        if (fail == 2)
            throw MException(MStringT<60>("quiet"));
    }
    std::vector<Seen>& seen;
    int id;
    int fail;
};

MOnKeyboardShortcutParams Record(std::int32_t key, std::uint8_t flags, std::uint8_t beforeFocused)
{
    MOnKeyboardShortcutParams p;
    p.key = key;
    p.flags = flags;
    p.beforeFocused = beforeFocused;
    return p;
}

using ShortcutEvent = EventLockTest;
} // namespace MKeyboardShortcutTest

using KeyboardShortcutEvent = MKeyboardShortcutTest::ShortcutEvent;

// Each row: a shortcut, a record, whether they match.
TEST(KeyboardShortcut, MatchesItsKeyItsSideOfTheFocusAndItsModifiers)
{
    struct Row
    {
        MKeyboardShortcut shortcut;
        std::int32_t key;
        std::uint8_t flags;
        std::uint8_t beforeFocused;
        bool matches;
    } const rows[] = {
        {{65, 0x10, 0, 0, 0, 0}, 65, 0x10, 0, true},   {{65, 0x10, 0, 0, 0, 0}, 65, 0x50, 0, false}, // Shift as well
        {{65, 0x10, 1, 0, 0, 0}, 65, 0x50, 0, true},                                                 // others allowed
        {{65, 0x10, 1, 0, 0, 0}, 65, 0x40, 0, false},                                                // Command missing
        {{65, 0x10, 0, 0, 0, 0}, 66, 0x10, 0, false},                                                // another key
        {{65, 0x10, 0, 1, 0, 0}, 65, 0x10, 0, false}, // before the focus only
        {{65, 0x10, 0, 1, 0, 0}, 65, 0x10, 1, true},   {{300, 0x00, 0, 0, 0, 0}, 300, 0x00, 0, true}, // no modifiers
        {{300, 0x00, 0, 0, 0, 0}, 300, 0x01, 0, false} // a button as it stands
    };
    for (auto const& row : rows)
        EXPECT_EQ(row.shortcut.Matches(MKeyboardShortcutTest::Record(row.key, row.flags, row.beforeFocused)),
                  row.matches)
            << row.key << " " << int(row.flags);
}

// A key down with mouse buttons held matches as without them and is
// queued; the deferred run calls every matching handler in order, each
// with its own value and data; no match queues nothing.
TEST_F(KeyboardShortcutEvent, ExecuteQueuesAMatchAndTheRunCallsEveryMatchingHandler)
{
    MEventProcessor::Global.ExecuteEvents();
    std::vector<MKeyboardShortcutTest::Seen> seen;
    MKeyboardShortcutTest::Target a(seen, 1), b(seen, 2), c(seen, 3);
    MOnKeyboardShortcut event;
    event.Add(&a, &MKeyboardShortcutTest::Target::OnShortcut, MKeyboardShortcut{65, 0x10, 0, 0, 7, 70});
    event.Add(&b, &MKeyboardShortcutTest::Target::OnShortcut, MKeyboardShortcut{66, 0x10, 0, 0, 8, 80});
    event.Add(&c, &MKeyboardShortcutTest::Target::OnShortcut, MKeyboardShortcut{65, 0x00, 1, 0, 9, 90});
    EXPECT_FALSE(event.Execute(&MEventProcessor::Global, MKeyboardShortcutTest::Record(67, 0x10, 0)));
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_TRUE(event.Execute(&MEventProcessor::Global, MKeyboardShortcutTest::Record(65, 0x15, 0)));
    EXPECT_TRUE(seen.empty()) << "handlers run later";
    EXPECT_FALSE(event.HasMatchingHandler(MKeyboardShortcutTest::Record(66, 0x11, 0))) << "a key up keeps its buttons";
    EXPECT_TRUE(event.HasMatchingHandler(MKeyboardShortcutTest::Record(66, 0x10, 0)));
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(seen, (std::vector<MKeyboardShortcutTest::Seen>{{1, 7, 70, &MEventProcessor::Global},
                                                              {3, 9, 90, &MEventProcessor::Global}}));
}

// A handler's MException is dropped, anything else reported as "SYSTEM
// EXCEPTION! MEvent::ExecutePendingEvent"; the next handler runs.
TEST_F(KeyboardShortcutEvent, AFailingHandlerDoesNotStopTheNext)
{
    MEventProcessor::Global.ExecuteEvents();
    MFatalExceptionLog fatal;
    std::vector<MKeyboardShortcutTest::Seen> seen;
    MKeyboardShortcutTest::Target a(seen, 1, 1), b(seen, 2, 2), c(seen, 3);
    MOnKeyboardShortcut event;
    for (auto* t : {&a, &b, &c})
        event.Add(t, &MKeyboardShortcutTest::Target::OnShortcut, MKeyboardShortcut{9, 0, 0, 0, t->id, 0});
    ASSERT_TRUE(event.Execute(&MEventProcessor::Global, MKeyboardShortcutTest::Record(9, 0, 0)));
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(fatal.Texts(), (std::vector<std::string>{"SYSTEM EXCEPTION! MEvent::ExecutePendingEvent"}));
}
