// The window renderer on the control test rig: what an invalidation adds
// to the control's and the window's repaint areas, and which of a
// control's painting steps run.
#include "core/MRenderer.h"

#include "core/MControl.h"
#include "core/MControlType.h"
#include "support/gui/MControlTestRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MRendererTest
{
using CF = MControl::ControlFlag;
using R = MRectT<int>;

std::string Text(R const& r)
{
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

// Writes down its painting steps.
class Steps : public MControl
{
public:
    Steps(MControl& parent, std::vector<std::string>& log) : MControl(parent, MStringT<60>("S")), log(log)
    {
        Set(CF::AutoSize, false);
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        log.push_back("bg " + std::to_string(drawer.GetWidth()) + "x" + std::to_string(drawer.GetHeight()));
        return true;
    }
    void Paint(MDrawer&) override { log.push_back("fg"); }
    std::vector<std::string>& log;
};
} // namespace MRendererTest

// Each row invalidates one rectangle of a control at (10, 5) in a 40 x 30
// window whose client area is (0, 0, 39, 29), after the previous rows.
TEST(Renderer, InvalidationGrowsTheControlsAndTheWindowsAreas)
{
    using MRendererTest::Text;
    using R = MRendererTest::R;
    MControlTestRig rig({40, 30});
    std::vector<std::string> log;
    auto& c = *new MRendererTest::Steps(*rig.Window, log);
    c.Position = {10, 5};
    c.Size = {20, 20};
    rig.Initialize();
    ASSERT_NE(rig.Window->Renderer, nullptr);
    MRenderer& renderer = *rig.Window->Renderer;
    c.PaintingInfo = MControl::MPaintingInfo();
    MControl::MPaintingInfo& root = rig.Window->PaintingInfo;
    root = MControl::MPaintingInfo();
    rig.Window->ClientRect = R(0, 0, 39, 29);
    struct Row
    {
        R rect;
        bool answer;
        char const* control;
        char const* window;
        bool windowFlag;
    } const rows[] = {
        {R(0, 0, 9, 9), true, "0,0,9,9", "10,5,19,14", true},
        {R(0, 0, 9, 9), false, "0,0,9,9", "10,5,19,14", true},
        {R(2, 2, 4, 4), false, "0,0,9,9", "10,5,19,14", true},
        {R(5, 5, 12, 12), true, "0,0,12,12", "10,5,22,17", true},
        // Outside the client area: the window's area stays.
        {R(40, 40, 50, 50), true, "0,0,50,50", "10,5,22,17", true},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(Text(r.rect));
        root.RepaintFlag = false;
        EXPECT_EQ(renderer.InvalidateControl(c, r.rect), r.answer);
        EXPECT_TRUE(c.PaintingInfo.RepaintFlag);
        EXPECT_EQ(Text(c.PaintingInfo.RepaintRect), r.control);
        EXPECT_EQ(Text(root.RepaintRect), r.window);
        EXPECT_EQ(root.RepaintFlag, r.answer && r.windowFlag);
    }
}

// A collapsed control gets its background only, in the collapsed size; a
// control of type "empty" nothing; a drawer lent for measuring is 0 x 0.
TEST(Renderer, PaintControlRunsTheStepsThatTheControlsStateAllows)
{
    MControlTestRig rig({40, 30});
    rig.gui.style.CollapsedSize = {8, 4};
    std::vector<std::string> log;
    auto& c = *new MRendererTest::Steps(*rig.Window, log);
    c.Position = {1, 1};
    c.Size = {20, 10};
    c.CollapsedSize = {24, 4};
    rig.Initialize();
    MRenderer& renderer = *rig.Window->Renderer;
    renderer.PaintControl(c, MRectT<int>(0, 0, 19, 9));
    EXPECT_EQ(log, (std::vector<std::string>{"bg 20x10", "fg"}));
    log.clear();
    c.OwnCollapsed = 1;
    renderer.PaintControl(c, MRectT<int>(0, 0, 19, 9));
    EXPECT_EQ(log, (std::vector<std::string>{"bg 24x4"}));
    log.clear();
    c.OwnCollapsed = 0;
    c.ControlType = MControlType::Empty;
    renderer.PaintControl(c, MRectT<int>(0, 0, 19, 9));
    EXPECT_TRUE(log.empty());
    MDrawer* const measuring = renderer.GetControlDrawer(c);
    EXPECT_EQ(measuring->GetWidth(), 0);
    EXPECT_EQ(measuring->GetHeight(), 0);
    renderer.ReleaseControlDrawer(c, *measuring);
}
