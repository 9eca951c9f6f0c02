// The links between a parameter and its editor control: refreshes queued
// once per servicing against changes queued once per call, and what
// MParameter::RegisterEditor connects for each flag.
#include "controls/MCheckBox.h"
#include "core/MControl.h"
#include "events/MSystemEventParams.h"
#include "kernel/events/MEventTestSupport.h"
#include "parameters/MParameter.h"
#include "plugin/MEditorWindowInstall.h"

#include <gtest/gtest.h>

#include <memory>

namespace MEditorRefreshTest
{

// A control that counts its refreshes.
class CountingControl : public MControl
{
public:
    explicit CountingControl(MControl& parent) : MControl(parent, MStringT<60>("Knob")) {}
    // Counting here stands in for a redraw, so a test can tell one refresh from several that were
    // merged.
    void Actualise() override { ++actualised; }
    int actualised = 0;
};

// Counts what reaches a parameter's host-side events.
class Listener : public MEventTarget
{
public:
    // Subscribes to the parameter's own events, not the control's, so a count rises only when the
    // parameter passes a change or touch on.
    explicit Listener(MParameter& parameter)
    {
        parameter.OnChangeEdited.Add(this, &Listener::OnEdited);
        parameter.OnTouch.Add(this, &Listener::OnTouch);
    }
    void OnEdited(MOnNotifyParams&) { ++edits; }
    void OnTouch(MOnSystemEventParams& params)
    {
        if (params.Event != nullptr)
            touches.push_back(params.Event->type);
    }
    int edits = 0;
    std::vector<int> touches;
};

class EditorRefresh : public EventLockTest
{
protected:
    // The services must be installed before a test calls ApplyEditorState or ApplySwitchState.
    // Running the events last empties the global queue, since the first test expects a queued
    // count of zero.
    void SetUp() override
    {
        EventLockTest::SetUp();
        InstallEditorWindowServices();
        MEventProcessor::Global.ExecuteEvents();
    }
    void TearDown() override { MEventProcessor::Global.ExecuteEvents(); }

    // Scans all 16 slots instead of stopping at the first match, so a tag stored twice gives 2.
    int TagSlots(MControl& control, std::int32_t tag)
    {
        int n = 0;
        for (int i = 0; i < 16; ++i)
            n += control.GetTagSet().GetSlot(i).tag == tag ? 1 : 0;
        return n;
    }

    MControl root;
};

TEST_F(EditorRefresh, ChangesQueueOncePerCallRefreshesOncePerService)
{
    CountingControl control(root);
    control.ExecuteOnChange();
    EXPECT_EQ(control.OnChange.GetPendingCount(), 0) << "no subscriber, nothing queued";
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);

    MParameter parameter;
    Listener listener(parameter);
    parameter.RegisterEditor(control);
    // Changes are not merged: three calls leave three pending entries, and each will run the
    // parameter's handler.
    for (int i = 0; i < 3; ++i)
        control.ExecuteOnChange();
    EXPECT_EQ(control.OnChange.GetPendingCount(), 3);
    MEventProcessor::Global.ExecuteEvents();
    // Each queued change ran the parameter's handler, which queued one
    // refresh between them all, run at the next service.
    EXPECT_EQ(listener.edits, 3);
    EXPECT_EQ(parameter.OnChange.GetPendingCount(), 1);
    // A second service is needed because the refresh was queued while the first was running; until
    // then the control has not been refreshed.
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(control.actualised, 1);

    // Edits with 0, 0.25 and 0.5 before any service share one pending refresh, so the count goes
    // from 1 to 2, not to 4.
    for (int i = 0; i < 3; ++i)
        parameter.SetParameterEdited(0.25 * i);
    EXPECT_EQ(parameter.OnChange.GetPendingCount(), 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(control.actualised, 2);
}

TEST_F(EditorRefresh, RegisteringConnectsWhatTheFlagsAskFor)
{
    struct Case
    {
        std::uint32_t flags;
        int edits;
        std::vector<int> touches;
    };
    using E = MSystemEventParams;
    // Bit 0x10000 lets touches through and bit 0x20000 lets edits through; the last row shows that
    // neither blocks the other.
    Case const cases[] = {
        {0, 0, {}},
        {0x10000, 0, {E::LeftPress, E::LeftRelease, E::RightRelease}},
        {0x20000, 1, {}},
        {0x30000, 1, {E::LeftPress, E::LeftRelease, E::RightRelease}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.flags);
        CountingControl control(root);
        MParameter parameter;
        // A new parameter already passes edits on, as the first test relies on, so both flags are
        // cleared before the row's own are set. This has to come before RegisterEditor, which
        // picks its links by them.
        parameter.SetFlag(MParameter::FlagFollowsEditor | MParameter::FlagReportsTouch, false);
        parameter.SetFlag(c.flags, true);
        ASSERT_EQ(parameter.GetFlags() & 0x30000u, c.flags);
        Listener listener(parameter);
        parameter.RegisterEditor(control);

        // Runs the handlers inside the call, so the edit count can be read without servicing the
        // queue.
        control.ExecuteOnChangeImmediately();
        EXPECT_EQ(listener.edits, c.edits);
        // Presses and releases become touches; a move does not.
        for (int type : {E::LeftPress, E::MouseMove, E::LeftRelease, E::RightRelease})
        {
            E event;
            event.type = static_cast<E::Type>(type);
            MOnSystemEventParams params(nullptr, &control, 0, &event);
            // The event is a local of this pass, so it is delivered at once and not left in a
            // queue that could outlive it.
            control.OnSystemEvent.ExecuteImmediately(params);
        }
        EXPECT_EQ(listener.touches, c.touches);

        // The refresh link is there whatever the flags.
        parameter.SetParameterEdited(0.5);
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(control.actualised, 1) << "one refresh for the change and the edit";
        EXPECT_EQ(control.GetTagSet().Get(MParameter::EditorTag), static_cast<MTagObject*>(&parameter));
        // The slot must be borrowed: the parameter is a local destroyed before the control, and an
        // owning slot would delete it.
        EXPECT_EQ(control.GetTagSet().GetSlot(2).kind, MTagSet<16>::Borrowed);
    }
}

TEST_F(EditorRefresh, TagTakesOneSlotFromSlotTwo)
{
    CountingControl control(root);
    MParameter first;
    MParameter second;
    // 0x00000002: its bytes' exclusive or is 2, as that of "PARA" is.
    control.GetTagSet().Attach(0x00000002, nullptr, false);
    // Slot 2 is already taken by the tag above, so the parameter's tag moves on to slot 3.
    first.RegisterEditor(control);
    EXPECT_EQ(control.GetTagSet().GetSlot(3).tag, MParameter::EditorTag);
    // Registering another parameter, even twice, replaces the tag's object in place: one slot
    // remains and it holds the latest parameter.
    second.RegisterEditor(control);
    second.RegisterEditor(control);
    EXPECT_EQ(TagSlots(control, MParameter::EditorTag), 1);
    EXPECT_EQ(control.GetTagSet().Get(MParameter::EditorTag), static_cast<MTagObject*>(&second));

    CountingControl fresh(root);
    second.RegisterEditor(fresh);
    // Read from the low byte up, 0x41524150 is 50 41 52 41, the letters "PARA". Their exclusive or
    // is 2, so on an empty set the tag lands in slot 2.
    EXPECT_EQ(fresh.GetTagSet().GetSlot(2).tag, 0x41524150);
}

TEST_F(EditorRefresh, LinksEndWithEitherSide)
{
    // Both sides are held by pointers so that either can be destroyed first while the other is
    // still there to be inspected.
    auto parameter = std::make_unique<MParameter>();
    auto control = std::make_unique<CountingControl>(root);
    parameter->RegisterEditor(*control);
    EXPECT_EQ(parameter->OnChange.GetHandlerCount(), 1);
    control.reset();
    EXPECT_EQ(parameter->OnChange.GetHandlerCount(), 0);

    // The parameter outlives its first control and can be registered again. With its default flags
    // it adds one handler to each of the control's two events.
    control = std::make_unique<CountingControl>(root);
    parameter->RegisterEditor(*control);
    EXPECT_EQ(control->OnChange.GetHandlerCount(), 1);
    EXPECT_EQ(control->OnSystemEvent.GetHandlerCount(), 1);
    parameter.reset();
    EXPECT_EQ(control->OnChange.GetHandlerCount(), 0);
    EXPECT_EQ(control->OnSystemEvent.GetHandlerCount(), 0);
}

TEST_F(EditorRefresh, StateShowsOnTheControlAndItsLabel)
{
    struct Case
    {
        bool enabled;
        bool visible;
    };
    // All four combinations are tried, so swapped or coupled arguments would show up.
    for (Case const c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}})
    {
        MControl window(root, MStringT<60>("Panel"));
        CountingControl control(window);
        MControl label(window, MStringT<60>("Label"));
        control.LabelControl = &label;
        MParameterEditorControls::Installed.Get()->ApplyEditorState(control, c.enabled, c.visible);
        for (MControl* shown : {static_cast<MControl*>(&control), &label})
        {
            EXPECT_EQ(shown->Has(MControl::ControlFlag::Enabled), c.enabled);
            EXPECT_EQ(shown->Has(MControl::ControlFlag::Visible), c.visible);
        }
        // The label is declared after the control and so destroyed first; clearing the pointer
        // keeps the control from holding a dead label.
        control.LabelControl = nullptr;
    }

    // The box starts at 0, so reading 1 after the first call proves that the call changed it.
    MCheckBox box(root, MStringT<60>("Switch"), MContent(), MTypeStorage<char, char>(char(0)));
    MParameterEditorControls::Installed.Get()->ApplySwitchState(box, true);
    EXPECT_EQ(box.GetCheck(), 1);
    MParameterEditorControls::Installed.Get()->ApplySwitchState(box, false);
    EXPECT_EQ(box.GetCheck(), 0);
}

} // namespace MEditorRefreshTest
