// The note buttons' handler: the note of the button's tag 0, the velocity
// from where the pointer is in the button, on or off from the button's
// value, the transport position as the note's time, and a plug-in asleep on
// silence woken with every plug-in it sits in. The button is read through
// the GUI's hooks, stood in for here.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "MPluginServices.h"
#include "core/CoreTestSupport.h"
#include "midi/MMIDINoteParams.h"

namespace MAudioPluginNoteButtonTestFile
{

struct Button
{
    static inline bool tagged = true;
    static inline long long tag = 0;
    static inline MEditorServices::ControlPointer pointer;
    static bool Tag(MControl&, int key, long long& value)
    {
        if (!tagged || key != 0)
            return false;
        value = tag;
        return true;
    }
    static bool Pointer(MControl&, MEditorServices::ControlPointer& state)
    {
        state = pointer;
        return true;
    }
};

struct ButtonControls final : MPluginControlServices
{
    bool GetControlTag(MControl& control, int key, long long& value) override
    {
        return Button::Tag(control, key, value);
    }
};
struct ButtonEditor final : MEditorServices
{
    bool GetControlPointer(MControl& control, ControlPointer& pointer) override
    {
        return Button::Pointer(control, pointer);
    }
};

class NotePlugin : public CorePlugin
{
public:
    struct Played
    {
        MMIDINoteParams params;
        bool perform;
        bool locked;
    };
    void ProcessNotePerform(MMIDINoteParams& params, char perform) override
    {
        played.push_back({params, perform != 0, GetAutomationLock().IsOwnedByCurrentThread()});
    }
    std::vector<Played> played;
};

class NoteButtonTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        installedControls.emplace(MPluginControlServices::Installed, controls);
        installedEditor.emplace(MEditorServices::Installed, editor);
    }
    void TearDown() override
    {
        installedEditor.reset();
        installedControls.reset();
        CoreTest::TearDown();
    }
    void Click(NotePlugin& plugin)
    {
        MOnNotifyParams params(nullptr, reinterpret_cast<MControl*>(&buttonBytes));
        plugin.OnClickGenerateNote(params);
    }

    ButtonControls controls;
    ButtonEditor editor;
    std::optional<MScopedService<MPluginControlServices>> installedControls;
    std::optional<MScopedService<MEditorServices>> installedEditor;
    alignas(8) char buttonBytes[8] = {};
};

} // namespace MAudioPluginNoteButtonTestFile

using NoteButton = MAudioPluginNoteButtonTestFile::NoteButtonTest;
using MAudioPluginNoteButtonTestFile::Button;
using MAudioPluginNoteButtonTestFile::NotePlugin;

// velocity = (h - y) / max(h, 1), then at most 1 and at least 0.
TEST_F(NoteButton, VelocityFollowsThePointerAndTheValueChoosesOnOrOff)
{
    struct Row
    {
        char const* what;
        bool tagged;
        long long tag;
        int height;
        int y;
        double ratio;
        int played;
        int note;
        int kind;
        double velocity;
    } const rows[] = {
        {"top row", true, 60, 40, 0, 1.0, 1, 60, MMIDINoteParams::NoteOn, 1.0},
        {"mid-height", true, 60, 40, 20, 1.0, 1, 60, MMIDINoteParams::NoteOn, 0.5},
        {"bottom edge", true, 60, 40, 40, 1.0, 1, 60, MMIDINoteParams::NoteOn, 0.0},
        {"below the button", true, 60, 40, 55, 1.0, 1, 60, MMIDINoteParams::NoteOn, 0.0},
        {"above the button", true, 60, 40, -7, 1.0, 1, 60, MMIDINoteParams::NoteOn, 1.0},
        {"a quarter down", true, 72, 40, 10, 0.5, 1, 72, MMIDINoteParams::NoteOn, 0.75},
        {"no height", true, 60, 0, 0, 1.0, 1, 60, MMIDINoteParams::NoteOn, 0.0},
        {"released: the same note off", true, 60, 40, 20, 0.0, 1, 60, MMIDINoteParams::NoteOff, 0.5},
        {"value just under a half is off", true, 60, 40, 20, 0.49, 1, 60, MMIDINoteParams::NoteOff, 0.5},
        {"the tag as an 8-bit number", true, 300, 40, 0, 1.0, 1, 44, MMIDINoteParams::NoteOn, 1.0},
        {"no tag 0: no note", false, 60, 40, 0, 1.0, 0, 0, 0, 0.0},
    };
    for (auto const& r : rows)
    {
        SCOPED_TRACE(r.what);
        NotePlugin plugin;
        plugin.midiState.position = 12.5;
        Button::tagged = r.tagged;
        Button::tag = r.tag;
        Button::pointer = {r.height, r.y, r.ratio};
        Click(plugin);
        ASSERT_EQ(int(plugin.played.size()), r.played);
        if (r.played == 0)
            continue;
        MMIDINoteParams const& p = plugin.played[0].params;
        EXPECT_EQ(int(p.note), r.note);
        EXPECT_EQ(int(p.kind), r.kind);
        EXPECT_DOUBLE_EQ(p.velocity, r.velocity);
        EXPECT_DOUBLE_EQ(p.position, 12.5);
        EXPECT_EQ(int(p.channel), 0);
        EXPECT_EQ(p.sampleOffset, 0);
        EXPECT_EQ(p.noteCount, 0);
        EXPECT_EQ(p.channelCount, 0);
        EXPECT_FALSE(p.heldBack);
        EXPECT_TRUE(plugin.played[0].perform);
        EXPECT_TRUE(plugin.played[0].locked) << "under the automation lock";
    }
    Button::tagged = true;
}

TEST_F(NoteButton, ANoteWakesASleepingPluginAndItsHostsForTwoSecondsOfSamples)
{
    NotePlugin host;
    NotePlugin plugin;
    plugin.parent = &host;
    struct Rate
    {
        NotePlugin* plugin;
        double rate;
        int samples;
    } const rates[] = {{&plugin, 44100.0, 88200}, {&host, 48000.3, 96001}};
    for (auto const& r : rates)
    {
        r.plugin->interfaceSampleRate = r.rate;
        r.plugin->asleep = 1;
        r.plugin->silenceCountdown = 5;
        r.plugin->countdownPhase = true;
    }
    Button::pointer = {40, 0, 1.0};
    Click(plugin);
    for (auto const& r : rates)
    {
        EXPECT_EQ(r.plugin->asleep, 0);
        EXPECT_EQ(r.plugin->silenceCountdown, r.samples);
        EXPECT_FALSE(r.plugin->countdownPhase);
    }
    EXPECT_EQ(plugin.played.size(), 1u);
    EXPECT_TRUE(host.played.empty()) << "the note goes to the button's plug-in";
    plugin.parent = nullptr;
}
