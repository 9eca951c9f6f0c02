// The shipped editor's controls in a musician's hands, headless: the "Mode"
// menu shows what the host sets, also across a close and reopen of the
// editor, and the horizontal "X" slider under the pad follows a horizontal
// drag.
#include <gtest/gtest.h>

#include <string>

#include "custom/MCustomMenu.h"
#include "custom/MCustomPlugin.h"
#include "custom/MCustomSlider.h"
#include "events/MDeferredNotification.h"
#include "events/MSystemEventParams.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "plugin/core/CoreTestSupport.h"
#include "product/custom/MProductEditorRender.h"

namespace MProductEditorControlsTest
{
class Fixture : public CoreTest
{
};

// The multiparameters of the definition's controls (numbered from 1).
constexpr int ModeNumber = 10;
constexpr int XNumber = 11;

template <class Kind>
Kind* BoundControl(MCustomPlugin& plugin, int number)
{
    auto& controls = plugin.multiParameters[number - 1]->activeControls;
    for (int i = 0; i < controls.GetCount(); ++i)
        if (auto* const found = dynamic_cast<Kind*>(controls[i]))
            return found;
    return nullptr;
}

// The host sets a multiparameter's published value (0..1) as a block's
// parameter change does (on a real-time thread), and the main thread then
// serves what it queued as the GUI's timer does between blocks.
void SetFromHost(MCustomPlugin& plugin, int number, double value)
{
    MAudioPlugin::MMultiParameter& multi = *plugin.multiParameters[number - 1];
    int const index = plugin.GetParameterIndex(multi.GetParameter());
    ASSERT_GE(index, 0);
    plugin.ProcessHostAutomationRequest(MAudioPluginBase::NoOffset, index, value);
    for (int i = 0; i < 3; ++i)
    {
        MDeferredNotification::ServicePending();
        MEventProcessor::Global.ExecuteEvents();
    }
}

std::string Shown(MCustomMenu const& menu)
{
    return menu.Value != nullptr ? Text(menu.Value->GetText()) : "(no value)";
}

int Drag(MControl& editor, MVector2DT<int> from, MVector2DT<int> to)
{
    MSystemEventParams event;
    event.type = MSystemEventParams::LeftPress;
    event.pos = from;
    event.flags = MSystemEventParams::FlagLeftButton;
    editor.EventDispatcher(event);
    event.type = MSystemEventParams::MouseMove;
    event.pos = to;
    editor.EventDispatcher(event);
    event.type = MSystemEventParams::LeftRelease;
    event.flags = 0;
    return editor.EventDispatcher(event);
}
} // namespace MProductEditorControlsTest

using ProductEditorControls = MProductEditorControlsTest::Fixture;
using namespace MProductEditorControlsTest;

TEST_F(ProductEditorControls, TheModeMenuShowsTheBankTheHostSets)
{
    MProductEditorRender render;
    ASSERT_NE(render.Editor(), nullptr);
    struct Case
    {
        double value;
        char const* shown;
    };
    // The three banks span 0..1 (no cyclic mode): bank k at k / 2. Every
    // step leaves the bank shown before it.
    Case const cases[] = {{0.0, "Classic"}, {1.0, "Cosmic"}, {0.5, "Modern"}, {0.0, "Classic"}, {1.0, "Cosmic"}};
    for (int round = 0; round < 2; ++round)
    {
        MCustomMenu* const menu = BoundControl<MCustomMenu>(render.Plugin(), ModeNumber);
        ASSERT_NE(menu, nullptr);
        for (Case const& c : cases)
        {
            SetFromHost(render.Plugin(), ModeNumber, c.value);
            EXPECT_EQ(Shown(*menu), c.shown) << "host value " << c.value << (round == 0 ? "" : " after reopening");
        }
        // Changed while the editor is closed, shown when it opens again.
        render.Reopen();
        ASSERT_NE(render.Editor(), nullptr);
        EXPECT_EQ(Shown(*BoundControl<MCustomMenu>(render.Plugin(), ModeNumber)), "Cosmic");
        SetFromHost(render.Plugin(), ModeNumber, 0.0);
    }
}

TEST_F(ProductEditorControls, TheXSliderFollowsAHorizontalDragAndNotAVerticalOne)
{
    MProductEditorRender render({{XNumber, 0.5}});
    ASSERT_NE(render.Editor(), nullptr);
    MCustomSlider* const slider = BoundControl<MCustomSlider>(render.Plugin(), XNumber);
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->Parent, render.Editor());
    ASSERT_GT(slider->Size.x, slider->Size.y) << "drawn horizontally";
    MAudioPlugin::MMultiParameter::MParameterMultiParameter& x =
        render.Plugin().multiParameters[XNumber - 1]->GetParameter();
    MVector2DT<int> const centre{slider->Position.x + slider->Size.x / 2, slider->Position.y + slider->Size.y / 2};
    int const step = slider->Size.x / 4;

    double const before = x.GetParameterEdited();
    Drag(*render.Editor(), centre, {centre.x + step, centre.y});
    double const right = x.GetParameterEdited();
    EXPECT_GT(right, before + 0.05) << "dragged right";
    Drag(*render.Editor(), centre, {centre.x - 2 * step, centre.y});
    double const left = x.GetParameterEdited();
    EXPECT_LT(left, right - 0.1) << "dragged left";
    Drag(*render.Editor(), centre, {centre.x, centre.y - 3 * step});
    EXPECT_DOUBLE_EQ(x.GetParameterEdited(), left) << "dragged up only";
}

// Every text of the editor fits the box it is drawn in, at the default size,
// at the settings menu's 50 % (a quarter of the 2048 x 768 design at DPI
// factor 1, which is also the smallest size the corner allows, half the
// natural size) and between: the texts scale with the editor, so a text
// that fits at one size fits at all, never cut by its box. The size each
// text takes is the font's own measure of it.
TEST_F(ProductEditorControls, EveryTextFitsItsBoxAtEverySize)
{
    MProductEditorRender render;
    ASSERT_NE(render.Editor(), nullptr);
    EXPECT_EQ(render.Editor()->MinimalSize, MVector2DT<int>(512, 192)) << "the smallest size is the 50 % one";
    for (MVector2DT<int> const size : {MVector2DT<int>(1024, 384), MVector2DT<int>(512, 192), MVector2DT<int>(614, 230),
                                       MVector2DT<int>(768, 288), MVector2DT<int>(1536, 576)})
    {
        render.Resize(size);
        ASSERT_EQ(render.Editor()->Size, size);
        render.Paint();
        std::vector<MTextRecordingDrawer::Text> const& texts = render.Texts();
        // The preset name, the 19 value displays and the "Mode" menu.
        EXPECT_EQ(texts.size(), 21u) << size.x;
        for (MTextRecordingDrawer::Text const& t : texts)
        {
            MRectT<int> const box(std::max(t.rect.x1, t.clip.x1), std::max(t.rect.y1, t.clip.y1),
                                  std::min(t.rect.x2, t.clip.x2), std::min(t.rect.y2, t.clip.y2));
            EXPECT_GT(t.size.y, 0) << Text(t.text);
            EXPECT_LE(t.size.x, box.GetWidth()) << "\"" << Text(t.text) << "\" at " << size.x << " wide";
            EXPECT_LE(t.size.y, box.GetHeight()) << "\"" << Text(t.text) << "\" at " << size.x << " wide";
        }
    }
}
