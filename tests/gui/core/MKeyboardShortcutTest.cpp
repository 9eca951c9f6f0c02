#include "core/MKeyboardShortcut.h"

#include <gtest/gtest.h>

#include "kernel/events/MEventTestSupport.h"

#include <memory>
#include <vector>

#include "core/MControl.h"

namespace
{
// An attached object that tells when it is deleted.
class Attachment : public MTagObject
{
public:
    explicit Attachment(int& deletions) : m_Deletions(deletions) {}
    ~Attachment() override { ++m_Deletions; }

private:
    int& m_Deletions;
};

struct Seen
{
    int handler;
    int attachmentKind;
    MTagObject* attachment;
    MEventProcessor* processor;
    bool operator==(Seen const&) const = default;
};

class ShortcutTarget : public MControl
{
public:
    ShortcutTarget(std::vector<Seen>& seen, int id) : m_Seen(seen), m_Id(id) {}
    void OnShortcut(MOnKeyboardShortcutParams& p)
    {
        m_Seen.push_back({m_Id, p.AttachmentKind, p.Attachment, p.Processor});
    }

private:
    std::vector<Seen>& m_Seen;
    int m_Id;
};

using ShortcutEvent = MEvent<MOnKeyboardShortcutParams, MKeyboardShortcut>;

class KeyboardShortcutEvent : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        MEventProcessor::Global.ExecuteEvents();
    }
    void TearDown() override { MEventProcessor::Global.ExecuteEvents(); }

    MEventProcessor* const global = &MEventProcessor::Global;
    std::vector<Seen> seen;
};
} // namespace

TEST_F(KeyboardShortcutEvent, OnlyAMatchingShortcutQueuesTheRecord)
{
    struct Case
    {
        char const* what;
        MKeyboardShortcut shortcut;
        MOnKeyboardShortcutParams record;
        bool queued;
    };
    Case cases[] = {
        {"same key and modifiers", {65, 0x10}, {nullptr, 65, 0x10}, true},
        {"other key", {65, 0x10}, {nullptr, 66, 0x10}, false},
        {"low three modifier bits are ignored", {65, 0x10}, {nullptr, 65, 0x17}, true},
        {"extra modifier not allowed", {65, 0x10}, {nullptr, 65, 0x30}, false},
        {"extra modifier allowed", {65, 0x10, true}, {nullptr, 65, 0x30}, true},
        {"allowed extras still need the shortcut's own", {65, 0x30, true}, {nullptr, 65, 0x10}, false},
        {"extra byte must be equal", {65, 0x10, false, 2}, {nullptr, 65, 0x10, 1}, false},
        {"equal extra byte", {65, 0x10, false, 2}, {nullptr, 65, 0x10, 2}, true},
    };
    for (Case& c : cases)
    {
        ShortcutEvent event;
        ShortcutTarget target(seen, 1);
        event.Add(&target, &ShortcutTarget::OnShortcut, std::move(c.shortcut));
        EXPECT_EQ(event.Execute(global, c.record), c.queued) << c.what;
        EXPECT_EQ(event.GetProcessor(), global) << c.what; // set even when nothing matched
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), c.queued ? 1 : 0) << c.what;
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(seen.size(), c.queued ? 1u : 0u) << c.what;
        seen.clear();
    }
}

TEST_F(KeyboardShortcutEvent, EachMatchingHandlerSeesItsOwnAttachment)
{
    int deletions = 0;
    ShortcutEvent event;
    ShortcutTarget a(seen, 1), b(seen, 2), c(seen, 3);
    Attachment borrowed(deletions);
    MKeyboardShortcut first(65, 0x10);
    first.Attach(&borrowed, false);
    MKeyboardShortcut other(66, 0x10);
    other.Attach(new Attachment(deletions), true);
    MKeyboardShortcut third(65, 0x00, true);
    MTagObject* owned = new Attachment(deletions);
    third.Attach(owned, true);
    event.Add(&a, &ShortcutTarget::OnShortcut, std::move(first));
    event.Add(&b, &ShortcutTarget::OnShortcut, std::move(other));
    event.Add(&c, &ShortcutTarget::OnShortcut, std::move(third));
    EXPECT_EQ(third.GetAttachment(), nullptr); // the handler owns it now

    EXPECT_TRUE(event.Execute(global, MOnKeyboardShortcutParams(nullptr, 65, 0x11)));
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(seen, (std::vector<Seen>{{1, MKeyboardShortcut::Borrowed, &borrowed, global},
                                       {3, MKeyboardShortcut::Owned, owned, global}}));
    EXPECT_EQ(deletions, 0);
}

TEST_F(KeyboardShortcutEvent, OwnedAttachmentGoesWithItsHandler)
{
    int deletions = 0;
    ShortcutEvent event;
    Attachment borrowed(deletions);
    auto owner = std::make_unique<ShortcutTarget>(seen, 1);
    auto borrower = std::make_unique<ShortcutTarget>(seen, 2);
    MKeyboardShortcut owning(65, 0), borrowing(65, 0);
    owning.Attach(new Attachment(deletions), true);
    borrowing.Attach(&borrowed, false);
    event.Add(owner.get(), &ShortcutTarget::OnShortcut, std::move(owning));
    event.Add(borrower.get(), &ShortcutTarget::OnShortcut, std::move(borrowing));
    owner.reset(); // the control goes, and with it its handler
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(event.GetHandlerCount(), 1);
    borrower.reset();
    EXPECT_EQ(deletions, 1); // borrowed: not deleted
}

TEST_F(KeyboardShortcutEvent, ImmediateRunCallsOnlyMatchingHandlers)
{
    ShortcutEvent event;
    ShortcutTarget a(seen, 1), b(seen, 2);
    event.Add(&a, &ShortcutTarget::OnShortcut, MKeyboardShortcut(65, 0x10));
    event.Add(&b, &ShortcutTarget::OnShortcut, MKeyboardShortcut(66, 0x10));
    MOnKeyboardShortcutParams p(nullptr, 66, 0x10);
    EXPECT_TRUE(event.ExecuteImmediately(p));
    EXPECT_EQ(seen, (std::vector<Seen>{{2, 0, nullptr, nullptr}}));
}
