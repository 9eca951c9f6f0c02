// The horizontal tracker on the control test rig, with the test style's
// scripted track (ratio = x / 100 on a tracker at the window's left edge,
// handle at x 40..50): jump and follow, the handle's text edit, the fine
// vertical drag, the interval tracker's right button and Option keys, and
// Escape's release.
#include "controls/MTracker.h"

#include "core/MWindows.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MTrackerTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using Ints = std::vector<int>;
using Ratios = std::vector<double>;

class RecordingTracker : public MTracker
{
public:
    using MTracker::MTracker;
    void ShowEditText(char second) override { requests.push_back(second ? "text1" : "text0"); }
    bool DefaultMenu() override
    {
        requests.push_back("default");
        return true;
    }
    std::vector<std::string> requests;
};

struct Fixture
{
    explicit Fixture(bool interval)
        : rig({200, 60}), low(new MStandInValue(0, false, 0.2)),
          high(interval ? new MStandInValue(0, false, 0.8) : nullptr),
          tracker(*new RecordingTracker(*rig.Window, MStringT<60>("T"), low, 1, high, 1))
    {
        tracker.Set(MControl::ControlFlag::AutoSize, false);
        tracker.Position = {0, 10};
        tracker.Size = {120, 20};
        rig.gui.style.TrackerRatioAnswer = [](int x)
        {
            return x / 100.0;
        };
        rig.gui.style.TrackerButton = MRectT<int>(40, 0, 50, 19);
        rig.Initialize();
        tracker.SetFocus();
    }
    ~Fixture()
    {
        rig.gui.style.TrackerRatioAnswer = nullptr;
        rig.gui.style.TrackerButton = MRectT<int>(0, 0, -1, -1);
    }
    int Send(int type, V pos, std::uint8_t flags = 0, int key = 0)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.key = key;
        return rig.Inject(e);
    }
    MControlTestRig rig;
    MStandInValue* low;
    MStandInValue* high;
    RecordingTracker& tracker;
};

TEST(Tracker, TrackPressJumpsAndFollowsClampedToTheTrack)
{
    Fixture f(false);
    f.Send(Ev::LeftPress, {20, 20}, Ev::FlagLeftButton);
    f.Send(Ev::MouseMove, {70, 50}, Ev::FlagLeftButton);  // vertical position does not matter
    f.Send(Ev::MouseMove, {150, 20}, Ev::FlagLeftButton); // past the end: 1
    f.Send(Ev::LeftRelease, {150, 20});
    f.Send(Ev::MouseMove, {30, 20});
    EXPECT_EQ(f.low->ratios, (Ratios{0.2, 0.7, 1.0}));
    EXPECT_EQ(f.tracker.TrackerFlags, 0);
}

TEST(Tracker, HandlePressDoesNotJumpAndItsReleaseEdits)
{
    for (bool editing : {true, false})
    {
        Fixture f(false);
        f.tracker.TextEditing = editing;
        f.Send(Ev::LeftPress, {45, 20}, Ev::FlagLeftButton);
        f.Send(Ev::LeftRelease, {45, 20});
        EXPECT_EQ(f.low->ratios, editing ? Ratios{} : Ratios{0.45});
        EXPECT_EQ(f.tracker.requests, editing ? std::vector<std::string>{"text0"} : std::vector<std::string>{});
    }
}

// Command + left press: vertical fine drag, 4 increments per point, x
// ignored; the anchor follows the pointer when it cannot be put back.
TEST(Tracker, CommandDragIsFineAndVerticalOnly)
{
    Fixture f(false);
    f.Send(Ev::LeftPress, {20, 20}, Ev::FlagLeftButton | Ev::FlagCommand);
    f.Send(Ev::MouseMove, {20, 19}, Ev::FlagLeftButton | Ev::FlagCommand);
    f.Send(Ev::MouseMove, {90, 19}, Ev::FlagLeftButton | Ev::FlagCommand);
    f.Send(Ev::MouseMove, {90, 22}, Ev::FlagLeftButton);
    EXPECT_EQ(f.low->increases, (Ints{4, -12}));
    EXPECT_TRUE(f.low->ratios.empty());
    EXPECT_EQ(f.tracker.GetCursor({20, 10}, nullptr), MStdCursor::Hollow);
}

TEST(Tracker, IntervalRightButtonMovesTheTopLimit)
{
    Fixture f(true);
    f.Send(Ev::RightPress, {90, 20}, Ev::FlagRightButton);
    f.Send(Ev::MouseMove, {95, 20}, Ev::FlagRightButton);
    f.Send(Ev::RightRelease, {95, 20});
    EXPECT_EQ(f.high->ratios, (Ratios{0.9, 0.95}));
    EXPECT_TRUE(f.low->ratios.empty());
    // Shift + right click on the handle edits the top limit as text.
    f.Send(Ev::RightPress, {45, 20}, Ev::FlagRightButton | Ev::FlagShift);
    f.Send(Ev::RightRelease, {45, 20}, Ev::FlagShift);
    EXPECT_EQ(f.tracker.requests, (std::vector<std::string>{"text1"}));
}

TEST(Tracker, OptionPointsTheKeysAtTheTopLimit)
{
    struct Row
    {
        int key;
        std::uint8_t flags;
        Ints low, high;
    } const rows[] = {
        {Ev::KeyArrowUp, 0, {10}, {}},
        {Ev::KeyArrowUp, Ev::FlagOption, {}, {10}},
        {Ev::KeyArrowDown, Ev::FlagOption | Ev::FlagCommand, {}, {-1}},
        {Ev::KeyArrowLeft, Ev::FlagCommand, {-1}, {}},
    };
    for (Row const& r : rows)
    {
        Fixture f(true);
        EXPECT_EQ(f.Send(Ev::KeyDown, {0, 0}, r.flags, r.key), 1);
        EXPECT_EQ(f.Send(Ev::KeyUp, {0, 0}, r.flags, r.key), 1);
        EXPECT_EQ(f.low->increases, r.low);
        EXPECT_EQ(f.high->increases, r.high);
    }
}

// Escape in a position drag restores the ratio of the press; the release
// of Escape is not swallowed then (only fine drags swallow it).
TEST(Tracker, EscapeRestoresThePressRatio)
{
    Fixture f(false);
    f.Send(Ev::LeftPress, {70, 20}, Ev::FlagLeftButton);
    EXPECT_EQ(f.Send(Ev::KeyDown, {70, 20}, 0, Ev::KeyEscape), 1);
    EXPECT_EQ(f.low->ratios, (Ratios{0.7, 0.2}));
    // Backspace (which nothing else takes) shows the release passed on.
    EXPECT_EQ(f.Send(Ev::KeyDown, {70, 20}, 0, Ev::KeyBackspace), 1);
    EXPECT_EQ(f.Send(Ev::KeyUp, {70, 20}, 0, Ev::KeyBackspace), 0);
    f.Send(Ev::LeftRelease, {70, 20});
    f.Send(Ev::LeftPress, {70, 20}, Ev::FlagLeftButton | Ev::FlagCommand);
    EXPECT_EQ(f.Send(Ev::KeyDown, {70, 20}, 0, Ev::KeyBackspace), 1);
    EXPECT_EQ(f.Send(Ev::KeyUp, {70, 20}, 0, Ev::KeyBackspace), 1);
    EXPECT_EQ(f.low->ratios, (Ratios{0.7, 0.2, 0.2, 0.2}));
}

// Each value restores its own start: Escape while the top limit is dragged
// restores the top limit's ratio at the drag start, also after a middle
// press.
TEST(Tracker, EscapeRestoresTheDraggedLimitsOwnStart)
{
    Fixture f(true);
    f.Send(Ev::RightPress, {90, 20}, Ev::FlagRightButton);
    f.Send(Ev::KeyDown, {90, 20}, Ev::FlagOption, Ev::KeyEscape);
    EXPECT_EQ(f.high->ratios, (Ratios{0.9, 0.8}));
    EXPECT_TRUE(f.low->ratios.empty());
    f.Send(Ev::RightRelease, {90, 20});
    f.high->ratio = 0.6;
    f.Send(Ev::MiddlePress, {90, 20}, Ev::FlagMiddleButton);
    f.Send(Ev::MouseMove, {90, 10}, Ev::FlagMiddleButton | Ev::FlagOption);
    f.Send(Ev::KeyDown, {90, 10}, Ev::FlagOption, Ev::KeyEscape);
    EXPECT_EQ(f.high->increases, (Ints{40}));
    EXPECT_EQ(f.high->ratios.back(), 0.6);
}

// A plain tracker's right press: the default menu or the reset at the press.
TEST(Tracker, PlainRightPressOpensTheMenuOrResets)
{
    for (std::uint8_t flags : {std::uint8_t(0), std::uint8_t(Ev::FlagCommand)})
    {
        Fixture f(false);
        f.Send(Ev::RightPress, {90, 20}, Ev::FlagRightButton | flags);
        EXPECT_EQ(f.low->defaults, flags ? 1 : 0);
        EXPECT_EQ(f.tracker.requests, flags ? std::vector<std::string>{} : std::vector<std::string>{"default"});
    }
}

TEST(Tracker, WheelStepsTheFirstValueByFourPerNotch)
{
    Fixture f(true);
    for (int wheel : {360, 50, -50})
    {
        Ev e;
        e.type = Ev::Wheel;
        e.pos = {20, 20};
        e.wheel = wheel;
        f.rig.Inject(e);
    }
    EXPECT_EQ(f.low->increases, (Ints{12, 4, -4}));
    EXPECT_TRUE(f.high->increases.empty());
}
} // namespace MTrackerTest
