// The style-aware drawer over both bases: every style slot asks its style
// with the drawer's control and state (the metrics and conversions with the
// argument alone) and returns the style's answer; the control's own font
// stands in for MStdFont::ControlFont; the drawing slots stay the base's.
#include "core/MDrawerUsingStyle.h"

#include "core/MControl.h"
#include "bitmap/MBitmap.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "support/gui/MTestStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MDrawerUsingStyleTest
{
// A style that writes down every question of the drawer's slots and answers
// from fields. The font is never a real one (fonts are not this test's
// business): only its address is compared.
class RecordingStyle : public MTestStyle
{
public:
    // One call as the drawer made it. The enum, packed colour or coordinate all go into the single
    // int value, so calls of different slots fit in one list and can be compared in order.
    struct Question
    {
        std::string what;
        int value;
        MControl* control;
        int state;
        // Memberwise equality lets a whole vector of questions be compared with one EXPECT_EQ.
        friend bool operator==(Question const&, Question const&) = default;
    };

    MAlphaMask& GetIcon(MStdIcon::Enum icon, MControl* control, MControlState::Set state) override
    {
        asked.push_back({"GetIcon", icon, control, state});
        return icon_;
    }
    MBitmap& GetBitmap(MStdBitmap::Enum bitmap, MControl* control, MControlState::Set state) override
    {
        asked.push_back({"GetBitmap", bitmap, control, state});
        return bitmap_;
    }
    MFont& GetFont(MStdFont::Enum font, MControl* control, MControlState::Set state) override
    {
        asked.push_back({"GetFont", font, control, state});
        return *reinterpret_cast<MFont*>(&fontStandIn);
    }
    MColor GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state) override
    {
        asked.push_back({"GetColor", color, control, state});
        // The asked colour comes back in the last component, so the answer depends on the
        // question: Green, whose value is 3, gives (1, 2, 3, 3).
        return MColor(1, 2, 3, std::uint8_t(color));
    }
    MColor AdjustColor(MColor color, MControl* control, MControlState::Set state) override
    {
        asked.push_back({"AdjustColor", int(color.GetWord()), control, state});
        // Swapping B and R and fixing the last component at 9 makes the answer differ from the
        // input, so a drawer that returned its argument unasked would be noticed: (10, 20, 30, 40)
        // becomes (30, 20, 10, 9).
        return MColor(color.B, color.G, color.R, 9);
    }
    int GetMetrics(MStyleMetrics::Enum metric) override
    {
        // This call has no control or state parameter; nullptr and -1 fill those fields, here and
        // in the two conversions.
        asked.push_back({"GetMetrics", metric, nullptr, -1});
        // One metric fails on purpose, after the question is recorded, to show how the drawer
        // treats a throwing style.
        if (metric == MStyleMetrics::WindowBorderSizeY)
            throw MException(MStringT<60>("no such metric"));
        return 100 + metric;
    }
    int ConvertStandardX(int x) override
    {
        asked.push_back({"ConvertStandardX", x, nullptr, -1});
        // X doubles and Y triples, so a drawer that mixed up the two conversions would give a
        // wrong number.
        return 2 * x;
    }
    int ConvertStandardY(int y) override
    {
        asked.push_back({"ConvertStandardY", y, nullptr, -1});
        return 3 * y;
    }

    std::vector<Question> asked;
    MAlphaMask icon_;
    MBitmap bitmap_;
    int fontStandIn = 0;
};

// Runs the same tests over each drawer base. The drawer gets plain pointers to the style and the
// control, which are declared before it and therefore outlive it.
template <class Drawer>
class MDrawerUsingStyleOver : public ::testing::Test
{
protected:
    MDrawerUsingStyleOver()
    {
        drawer.Style = &style;
        drawer.Control = &control;
        drawer.ControlState = MControlState::Enabled | MControlState::Focused;
    }
    RecordingStyle style;
    MControl control;
    Drawer drawer;
};

using Drawers = ::testing::Types<MDrawerUsingStyle<MDrawer>, MDrawerUsingStyle<MDrawerToMBitmap>>;
TYPED_TEST_SUITE(MDrawerUsingStyleOver, Drawers);

TYPED_TEST(MDrawerUsingStyleOver, EveryStyleSlotIsOneQuestionToTheStyle)
{
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    auto& d = this->drawer;
    auto& s = this->style;
    MControl* const c = &this->control;
    int const state = MControlState::Enabled | MControlState::Focused;
    using Q = RecordingStyle::Question;

    EXPECT_EQ(&d.GetIcon(MStdIcon::Enum(17)), &s.icon_);
    EXPECT_EQ(&d.GetBitmap(MStdBitmap::Enum(2)), &s.bitmap_);
    EXPECT_EQ(static_cast<void*>(&d.GetFont(MStdFont::Small)), static_cast<void*>(&s.fontStandIn));
    EXPECT_EQ(d.GetColor(MStdColor::Green), MColor(1, 2, 3, 3));
    EXPECT_EQ(d.AdjustColor(MColor(10, 20, 30, 40)), MColor(30, 20, 10, 9));
    // LabelSpace has the value 7, hence 100 + 7.
    EXPECT_EQ(d.GetMetrics(MStyleMetrics::LabelSpace), 107);
    EXPECT_EQ(d.ConvertStandardX(21), 42);
    EXPECT_EQ(d.ConvertStandardY(-5), -15);
    std::vector<Q> const expected = {
        {"GetIcon", 17, c, state},
        {"GetBitmap", 2, c, state},
        {"GetFont", MStdFont::Small, c, state},
        {"GetColor", MStdColor::Green, c, state},
        {"AdjustColor", int(MColor(10, 20, 30, 40).GetWord()), c, state},
        {"GetMetrics", MStyleMetrics::LabelSpace, nullptr, -1},
        {"ConvertStandardX", 21, nullptr, -1},
        {"ConvertStandardY", -5, nullptr, -1},
    };
    // Compares order and number as well as content, so a slot that asked twice or asked another
    // slot's question on the way would fail.
    EXPECT_EQ(s.asked, expected);
}

TYPED_TEST(MDrawerUsingStyleOver, ControlFontIsTheControlsOwnOrNormalWithoutAControl)
{
    auto& d = this->drawer;
    auto& s = this->style;
    // Set after the fixture has handed the control to the drawer, so the expected Large2 requires
    // the font to be read from the control at the time of the question.
    this->control.SetFont(MStdFont::Large2);
    int const state = MControlState::Enabled | MControlState::Focused;
    using Q = RecordingStyle::Question;
    d.GetFont(MStdFont::ControlFont);
    d.GetFont(MStdFont::Small);
    // Without a control, ControlFont falls back to Normal while an explicitly named font such as
    // Bold stays as asked; the style then receives a null control but still the drawer's state.
    d.Control = nullptr;
    d.GetFont(MStdFont::ControlFont);
    d.GetFont(MStdFont::Bold);
    std::vector<Q> const expected = {
        {"GetFont", MStdFont::Large2, &this->control, state},
        {"GetFont", MStdFont::Small, &this->control, state},
        {"GetFont", MStdFont::Normal, nullptr, state},
        {"GetFont", MStdFont::Bold, nullptr, state},
    };
    EXPECT_EQ(s.asked, expected);
}

TYPED_TEST(MDrawerUsingStyleOver, SetControlStateChangesWhatLaterQuestionsHandOn)
{
    auto& d = this->drawer;
    auto& s = this->style;
    d.SetControlState(MControlState::Pressed | MControlState::Highlighted);
    EXPECT_EQ(d.GetControlState(), MControlState::Pressed | MControlState::Highlighted);
    EXPECT_TRUE(s.asked.empty()) << "the state is the drawer's own";
    d.GetColor(MStdColor::Text);
    ASSERT_EQ(s.asked.size(), 1u);
    // The new state replaces the fixture's Enabled and Focused instead of being added to them.
    EXPECT_EQ(s.asked[0].state, MControlState::Pressed | MControlState::Highlighted);
}

TYPED_TEST(MDrawerUsingStyleOver, ExceptionsOfTheStylePassUnchanged)
{
    EXPECT_THROW(this->drawer.GetMetrics(MStyleMetrics::WindowBorderSizeY), MException);
}

TEST(MDrawerUsingStyle, OverABitmapItPaintsIntoTheBitmapAndDestroyingItLeavesEverythingUsable)
{
    RecordingStyle style;
    MControl control;
    MBitmap bitmap(MVector2DT<int>(6, 4));
    {
        // The inner scope destroys the drawer before the checks below, which then use the bitmap,
        // control and style it pointed to.
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&bitmap);
        drawer.Style = &style;
        drawer.Control = &control;
        EXPECT_EQ(drawer.GetWidth(), 6);
        EXPECT_EQ(drawer.GetHeight(), 4);
        drawer.FillRectangle(MRectT<int>(1, 1, 2, 2), MColor(5, 6, 7, 255), MColorOp::Copy);
    }
    EXPECT_EQ(bitmap.PixelAt(1, 1), MColor(5, 6, 7, 255));
    // A pixel outside the filled rectangle keeps the opaque white of a new bitmap.
    EXPECT_EQ(bitmap.PixelAt(0, 0), MColor(255, 255, 255, 255));
    EXPECT_EQ(bitmap.Width, 6);
    control.SetFont(MStdFont::Italic);
    EXPECT_EQ(control.Font, MStdFont::Italic);
    EXPECT_EQ(style.ConvertStandardX(1), 2);
}

TEST(MDrawerUsingStyle, AsAViewItHandsItsDrawingToTheParentWithItsOrigin)
{
    RecordingStyle style;
    MBitmap bitmap(MVector2DT<int>(8, 8));
    MDrawerToMBitmap window(&bitmap);
    MDrawerUsingStyle<MDrawer> view(&window, MVector2DT<int>(3, 2));
    view.Style = &style;
    // The view covers what is left of the 8 by 8 parent beyond its origin (3, 2): 8 - 3 = 5 wide
    // and 8 - 2 = 6 high.
    EXPECT_EQ(view.GetWidth(), 5);
    EXPECT_EQ(view.GetHeight(), 6);
    // Right and bottom are inclusive, so this fills two pixels, (0, 0) and (1, 0) of the view,
    // which land at (3, 2) and (4, 2) of the bitmap.
    view.FillRectangle(MRectT<int>(0, 0, 1, 0), MColor(9, 9, 9, 255), MColorOp::Copy);
    EXPECT_EQ(bitmap.PixelAt(3, 2), MColor(9, 9, 9, 255));
    EXPECT_EQ(bitmap.PixelAt(4, 2), MColor(9, 9, 9, 255));
    EXPECT_EQ(bitmap.PixelAt(2, 2), MColor(255, 255, 255, 255));
    // The style slots are the view's own, not its parent's (which has none).
    EXPECT_EQ(view.GetMetrics(MStyleMetrics::XSpaceInMContent), 100);
    // The parent is a plain bitmap drawer, whose own metrics slot throws; the view's answer above
    // therefore cannot have come through it.
    EXPECT_THROW(window.GetMetrics(MStyleMetrics::XSpaceInMContent), MException);
}

} // namespace MDrawerUsingStyleTest
