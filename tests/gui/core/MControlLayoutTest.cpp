// Layout execution and sizing of the control tree against the test style
// (fixed borders, caption band and conversions) and the two test layouts,
// so that every expected rectangle and size is a closed form.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "runtime/MException.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestLayouts.h"
#include "support/gui/MTestStyle.h"
#include "support/realtime/MAllocationTrap.h"
#include "text/MStringCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MControlLayoutTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using V = MVector2DT<int>;
using R = MRectT<int>;

// A control whose own content needs a fixed client size.
class Sized : public MControl
{
public:
    Sized(MControl& parent, char const* id, V content) : MControl(parent, MStringT<60>(id)), content(content) {}
    void GetMinimalClientAreaSize(int& width, int& height) override
    {
        width = content.x;
        height = content.y;
    }
    V content;
};

// A plastic control twice as wide as it is high (client lengths).
class Plastic : public Sized
{
public:
    using Sized::Sized;
    int GetPlasticClientSize(char axis, int size) override { return axis == 0 ? size / 2 : size * 2; }
};

// A control that reports its size changes and answers a fixed resizability.
class Reporting : public MControl
{
public:
    Reporting(MControl& parent, char const* id) : MControl(parent, MStringT<60>(id)) {}
    void AfterChangeSize(V oldSize, V newSize) override { changes.push_back({oldSize, newSize}); }
    int DetectResizability() override { return resizability; }
    std::vector<std::pair<V, V>> changes;
    int resizability = 0;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlLayoutTest::CF;
    using WF = MControlLayoutTest::WF;
    using V = MControlLayoutTest::V;
    using R = MControlLayoutTest::R;
    using Sized = MControlLayoutTest::Sized;

    Fixture()
    {
        style.Border = {2, 3};
        style.CaptionHeight = 10;
        module.DefaultStyle = &style;
        root.Module = &module;
    }

    // A window of its own size that is not resized by its pass.
    MControl& Window(V size)
    {
        auto* window = new MControl(root, MStringT<60>("Window"));
        windows.emplace_back(window);
        window->Size = size;
        window->Set(CF::AutoSize, false);
        return *window;
    }

    MTestStyle style;
    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
    MWindowsModule module;
    MControl root;
    std::vector<std::unique_ptr<MControl>> windows;
};
} // namespace MControlLayoutTest

using ControlLayout = MControlLayoutTest::Fixture;

// The placement rules of LayoutItself, each row a rectangle, the control's
// state before, and where it lands.
TEST_F(ControlLayout, LayoutItselfPlacesByRatioPlacementBorderAndKeptProportion)
{
    enum Keep
    {
        None = 0,
        X = 1,
        Y = 2,
        Both = 3
    };
    struct Case
    {
        R rect;
        V size, ratio;
        int placement;
        V border;
        int keep;
        V minimal;
        bool collapsed;
        V position, expectedSize;
    } const cases[] = {
        // right,bottom with a border; then stretched across by ratio x.
        {{0, 0, 99, 49}, {20, 10}, {0, 0}, 2 + 8, {4, 4}, None, {}, false, {76, 36}, {20, 10}},
        {{0, 0, 99, 49}, {20, 10}, {100, 0}, 2 + 8, {4, 4}, None, {}, false, {4, 36}, {92, 10}},
        // Centred placement ignores the border.
        {{0, 0, 99, 49}, {21, 10}, {0, 0}, 0, {4, 4}, None, {}, false, {39, 20}, {21, 10}},
        {{10, 20, 109, 69}, {20, 10}, {0, 0}, 1 + 4, {3, 2}, None, {}, false, {13, 22}, {20, 10}},
        {{0, 0, 99, 49}, {20, 10}, {100, 100}, 1, {4, 4}, None, {}, false, {4, 4}, {92, 42}},
        // The kept proportion of the minimal size, centred.
        {{0, 0, 99, 99}, {1, 1}, {0, 0}, 1, {0, 0}, Both, {40, 20}, false, {0, 24}, {100, 50}},
        {{0, 0, 99, 99}, {1, 1}, {0, 0}, 1, {5, 5}, Both, {40, 20}, false, {5, 26}, {90, 45}},
        // One kept axis, placement 16, or no usable minimal size: fill.
        {{10, 20, 59, 39}, {1, 1}, {0, 0}, 16, {2, 3}, None, {}, false, {12, 23}, {46, 14}},
        {{10, 20, 59, 39}, {1, 1}, {0, 0}, 1, {2, 3}, X, {40, 20}, false, {12, 23}, {46, 14}},
        {{10, 20, 59, 39}, {1, 1}, {0, 0}, 1, {2, 3}, Both, {0, 20}, false, {12, 23}, {46, 14}},
        // Collapsed: the collapsed width if larger, the height kept.
        {{0, 0, 99, 49}, {20, 10}, {0, 0}, 1 + 4, {0, 0}, None, {}, true, {0, 0}, {30, 10}},
        {{0, 0, 99, 49}, {20, 10}, {100, 100}, 1 + 4, {0, 0}, None, {}, true, {0, 0}, {100, 10}},
        // An empty rectangle gives an empty control: nothing is clamped.
        {{10, 10, 5, 5}, {20, 10}, {100, 100}, 1, {0, 0}, None, {}, false, {10, 10}, {-4, -4}},
        {{0, 0, 3, 3}, {20, 10}, {100, 100}, 1, {4, 4}, None, {}, false, {4, 4}, {-4, -4}},
    };
    MControl& window = Window({200, 200});
    MControl parent(window, MStringT<60>("Parent"));
    parent.WindowPosition = {7, 9};
    for (auto const& c : cases)
    {
        MControl control(parent, MStringT<60>("Placed"));
        control.Set(CF::IsClientControl, true);
        control.Size = c.size;
        control.LayoutRatio = c.ratio;
        control.LayoutPlacement = std::uint8_t(c.placement);
        control.EffectiveLayoutBorder = c.border;
        control.Set(CF::KeepRatioX, (c.keep & X) != 0);
        control.Set(CF::KeepRatioY, (c.keep & Y) != 0);
        control.MinimalSize = c.minimal;
        control.CollapsedSize = {30, 6};
        control.SetCollapsed(MTypeStorage<char, char>(char(c.collapsed ? 1 : 0)));
        control.LayoutItself(c.rect);
        EXPECT_EQ(control.Position, c.position) << c.rect.x1 << "," << c.rect.y1 << " placement " << c.placement;
        EXPECT_EQ(control.Size, c.expectedSize) << c.rect.x1 << "," << c.rect.y1 << " placement " << c.placement;
        EXPECT_EQ(control.WindowPosition, (V{7 + c.position.x, 9 + c.position.y}));
    }
}

// The style's client rectangle (border 2, 3 and the caption band of 10),
// the layouts in creation order on what the previous left, the client
// control in the rest; a freely placed control counts from the rest's
// corner and is clipped to it.
TEST_F(ControlLayout, ExecuteLayoutHandsTheClientAreaThroughTheLayoutsToTheClientControl)
{
    MControl& window = Window({200, 150});
    window.CaptionType = MCaptionType::Normal;
    std::vector<std::string> log;
    auto* strip = new MTestStripLayout(window, "strip", 4);
    auto* fill = new MTestFillLayout(window, "fill");
    auto* after = new MTestStripLayout(window, "after", 0);
    strip->Log = fill->Log = after->Log = &log;
    MControl first(window, MStringT<60>("First"));
    MControl second(window, MStringT<60>("Second"));
    MControl client(window, MStringT<60>("Client"));
    MControl free(window, MStringT<60>("Free"));
    first.MinimalSize = {10, 20};
    second.MinimalSize = {10, 30};
    strip->Add(first);
    strip->Add(second);
    window.SetClientLayout(&client);
    free.Position = {5, 5};
    free.Size = {300, 10};

    // The fill layout takes the rest; the strip after it gets nothing.
    window.ExecuteLayout();
    EXPECT_EQ(window.FullClientRect, (R{2, 13, 197, 146}));
    EXPECT_EQ(log, (std::vector<std::string>{"strip 2,13,197,146", "fill 2,71,197,146", "after 0,0,-1,-1"}));
    EXPECT_EQ(window.ClientRect, (R{0, 0, -1, -1}));
    EXPECT_EQ(first.Position, (V{2, 13}));
    EXPECT_EQ(first.Size, (V{196, 20}));
    EXPECT_EQ(second.Position, (V{2, 37}));
    EXPECT_EQ(second.Size, (V{196, 30}));

    // Without the fill layout the client control gets what the strips left.
    window.Layouts.Delete(1);
    log.clear();
    window.ExecuteLayout();
    EXPECT_EQ(log, (std::vector<std::string>{"strip 2,13,197,146", "after 2,71,197,146"}));
    EXPECT_EQ(window.ClientRect, (R{2, 71, 197, 146}));
    EXPECT_EQ(window.SensitiveRect, (R{2, 71, 197, 146}));
    EXPECT_EQ(client.Position, (V{2, 71}));
    EXPECT_EQ(client.Size, (V{196, 76}));
    EXPECT_EQ(client.WindowPosition, (V{2, 71}));
    EXPECT_EQ(second.WindowPosition, (V{2, 37}));
    EXPECT_EQ(free.GetRect(), (R{7, 76, 306, 85}));

    // The pass computes the visible parts: the free control clipped to the
    // rest, the laid-out ones to the whole client area.
    window.Set(CF::Initialized, true);
    window.InitializeAllControls();
    EXPECT_EQ(window.VisibleRect, (R{0, 0, 199, 149}));
    EXPECT_EQ(free.VisibleRect, (R{0, 0, 190, 9}));
    EXPECT_EQ(first.VisibleRect, (R{0, 0, 195, 19}));
    EXPECT_EQ(client.VisibleRect, (R{0, 0, 195, 75}));
}

// A control too small for its frame has an empty client area: its client
// control gets a negative size, not one pixel.
TEST_F(ControlLayout, AnEmptyClientAreaLaysOutAnEmptyClientControl)
{
    MControl& window = Window({3, 4});
    MControl client(window, MStringT<60>("Client"));
    window.SetClientLayout(&client);
    window.ExecuteLayout();
    EXPECT_EQ(window.ClientRect, (R{2, 3, 0, 0}));
    EXPECT_EQ(client.Size, (V{-1, -2}));
    EXPECT_FALSE(client.IsShowing());
}

// Minimal sizes as closed forms of the test style: frame 2 + 2 across,
// 3 + 3 (+ 10 with a caption) down, the style's minimal client size (4, 2).
TEST_F(ControlLayout, DetectMinimalSizeCombinesLayoutsClientAndFreeControlsThroughTheFrame)
{
    style.MinimalClient = {4, 2};
    struct Case
    {
        char const* what;
        int caption;
        bool strip, client, free;
        V expected;
    } const cases[] = {
        // Nothing inside: the style's minimal client size in the frame.
        {"empty", 0, false, false, false, {8, 8}},
        {"empty with caption", 1, false, false, false, {8, 18}},
        // Strips of 16 and 26 with their spaces of 4; the last space is a
        // gap that nothing fills, so it goes: 54 x (20 + 30 - 4).
        {"strips", 0, true, false, false, {58, 52}},
        // A client control of 34 x 16 and borders 3, 1 fills the rest.
        {"client", 0, false, true, false, {44, 24}},
        // 54 + 6 across; 50 + 16 + 2 down, the gap kept.
        {"strips and client", 1, true, true, false, {64, 84}},
        // A free control at (10, 5) of 70 x 8.
        {"free", 0, false, false, true, {84, 19}},
    };
    for (auto const& c : cases)
    {
        MControl& window = Window({1, 1});
        window.CaptionType = c.caption;
        if (c.strip)
        {
            auto* strip = new MTestStripLayout(window, "strip", 4);
            auto* a = new Sized(window, "a", {30, 10});
            auto* b = new Sized(window, "b", {50, 20});
            strip->Add(*a);
            strip->Add(*b);
        }
        if (c.client)
        {
            auto* client = new Sized(window, "client", {30, 10});
            client->LayoutBorder = {3, 1};
            window.SetClientLayout(client);
        }
        if (c.free)
        {
            auto* free = new MControl(window, MStringT<60>("free"));
            free->Set(CF::AutoSize, false);
            free->Position = {10, 5};
            free->Size = {70, 8};
        }
        window.DetectMinimalSize();
        EXPECT_EQ(window.MinimalSize, c.expected) << c.what;
        EXPECT_EQ(window.Size, (V{1, 1})) << c.what << ": not AutoSize";
    }
}

// The cap is in standard units (here 2 pixels each); the declared minimal
// client size too, less what the layouts take.
TEST_F(ControlLayout, MaximalAndMinimalClientSizesAreStandardUnits)
{
    style.StandardScale = 2;
    MControl& window = Window({1, 1});
    auto* strip = new MTestStripLayout(window, "strip", 0);
    auto* wide = new Sized(window, "wide", {300, 10});
    strip->Add(*wide);
    window.DetectMinimalSize();
    EXPECT_EQ(window.MinimalSize, (V{308, 22}));
    window.MaximalSize = {50, 50};
    window.DetectMinimalSize();
    EXPECT_EQ(window.MinimalSize, (V{100, 22}));
    window.MaximalSize = {2147483647, 2147483647};
    // 100 units = 200 pixels of client height, of which the strip takes 16.
    window.MinimalClientSize = {0, 100};
    window.DetectMinimalSize();
    EXPECT_EQ(window.MinimalSize, (V{308, 206}));
}

// The sub-controls first (their sizes feed the parent's), a collapsed
// client by its collapsed size, and the lower bound of a visible
// sub-control that ignores its parent's enabling.
TEST_F(ControlLayout, SubControlsAreMeasuredFirstAndBoundTheParent)
{
    style.CollapsedSize = {25, 7};
    MControl& window = Window({1, 1});
    auto* client = new Sized(window, "client", {30, 10});
    window.SetClientLayout(client);
    window.DetectMinimalSize();
    EXPECT_EQ(client->MinimalSize, (V{34, 16}));
    EXPECT_EQ(client->Size, (V{34, 16})) << "AutoSize takes the minimal size";
    EXPECT_EQ(window.MinimalSize, (V{38, 22}));

    client->SetCollapsed(MTypeStorage<char, char>(char(1)));
    window.DetectMinimalSize();
    EXPECT_EQ(client->CollapsedSize, (V{25, 7}));
    EXPECT_EQ(client->MinimalSize, (V{34, 16}));
    EXPECT_EQ(window.MinimalSize, (V{29, 13}));

    auto* caption = new Sized(window, "caption", {90, 40});
    caption->Set(CF::IgnoreParentEnable, true);
    caption->Set(CF::OverlayControl, true);
    window.DetectMinimalSize();
    EXPECT_EQ(window.MinimalSize, (V{94, 46}));
}

// With AutoSize the size grows to the minimal size and keeps any larger
// one unless the axis is minimal; a window's axes that its content cannot
// resize snap to the minimal size.
TEST_F(ControlLayout, AutoSizeGrowsToTheMinimalSizeAndSnapsAxesThatCannotResize)
{
    struct Case
    {
        V size;
        bool widthIsMinimal, snap;
        int resizability;
        V expected;
    } const cases[] = {
        {{10, 10}, false, false, 0, {38, 22}},   {{100, 100}, false, false, 0, {100, 100}},
        {{100, 100}, true, false, 0, {38, 100}}, {{100, 100}, false, true, 0, {38, 22}},
        {{100, 100}, false, true, 1, {100, 22}}, {{100, 100}, false, true, 3, {100, 100}},
    };
    for (auto const& c : cases)
    {
        MControl& window = Window(c.size);
        window.Set(CF::AutoSize, true);
        window.Set(CF::WidthIsMinimal, c.widthIsMinimal);
        window.Set(WF::AutoDetectResizability, c.snap);
        auto* client = new Sized(window, "client", {30, 10});
        window.SetClientLayout(client);
        auto* fill = new MTestFillLayout(window, "fill");
        fill->Resizability = c.resizability;
        window.DetectMinimalSize();
        EXPECT_EQ(window.Size, c.expected) << c.size.x << " " << c.widthIsMinimal << c.snap << c.resizability;
    }
}

TEST_F(ControlLayout, ConstantSizeKeepsItsMinimalSizeWhateverTheContent)
{
    MControl& window = Window({1, 1});
    auto* client = new Sized(window, "client", {300, 200});
    window.SetClientLayout(client);
    window.SetConstantSize({77, 33});
    EXPECT_EQ(window.Size, (V{77, 33}));
    EXPECT_EQ(window.MinimalSize, (V{77, 33}));
    EXPECT_FALSE(window.Has(WF::ResizableX) || window.Has(WF::ResizableY) || window.Has(WF::AutoDetectResizability));
    window.DetectMinimalSize();
    EXPECT_EQ(window.MinimalSize, (V{77, 33}));
    window.Set(CF::RatioFromMinimalSize, true);
    window.DetectMinimalSize();
    EXPECT_EQ(window.LayoutRatio, (V{77, 33}));
}

// A plastic client twice as wide as high, borders 2, 3: candidate A takes
// the client's minimal height and the width that goes with it, B its
// minimal width and the height that goes with it; the one that grows the
// client area less wins (B on a tie).
TEST_F(ControlLayout, APlasticClientTakesTheCandidateThatGrowsLess)
{
    struct Case
    {
        V content;
        V expected;
    } const cases[] = {
        // Minimal 28 x 20. A: 20 high, client 14 -> 28 wide -> 32 (growth
        // 52); B: 28 wide, client 24 -> 12 high -> 18 (46).
        {{24, 14}, {32, 24}},
        // Minimal 44 x 16. A: 16 high, client 10 -> 20 -> 24 wide (40);
        // B: 44 wide, client 40 -> 20 -> 26 high (70).
        {{40, 10}, {28, 22}},
        // Minimal 34 x 26. A: 26 -> 20 -> 40 -> 44 (70); B: 34 -> 30 ->
        // 15 -> 21 (55).
        {{30, 20}, {38, 27}},
    };
    for (auto const& c : cases)
    {
        MControl& window = Window({1, 1});
        auto* client = new MControlLayoutTest::Plastic(window, "plastic", c.content);
        client->Set(CF::Plastic, true);
        window.SetClientLayout(client);
        window.DetectMinimalSize();
        EXPECT_EQ(window.MinimalSize, c.expected) << c.content.x << " x " << c.content.y;
    }
}

TEST_F(ControlLayout, PlasticSizingWithoutItsComputationThrowsTheServiceMessage)
{
    for (bool adapt : {false, true})
    {
        MControl& window = Window({1, 1});
        auto* client = new MControl(window, MStringT<60>("client"));
        if (adapt)
            window.Set(CF::AdaptPlasticSize, true);
        else
        {
            client->Set(CF::Plastic, true);
            window.SetClientLayout(client);
        }
        try
        {
            window.DetectMinimalSize();
            ADD_FAILURE() << "no exception";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(e.GetCode(), MException::NotImplemented);
            MStringT<60> const expected("Service \"compute plastic control size\" is not implemented.");
            EXPECT_EQ(MStringCompare::CompareStrings(e.GetMessage(), 0, expected, 0, MStringCompare::MaximumCount), 0);
        }
        EXPECT_FALSE(window.Has(CF::Plastic)) << "cleared after the computation";
    }
}

// On a 1920 x 1080 screen at DPI factor 1 (s = 1080, K = 1), a control
// twice as wide as high without a frame, whose content answers (0, 0):
// current (0, 0), candidate t = 1080 / 2 = 540, u = 1080. The four passes
// (x = round((Hc + t) K) / 2, y = x / 2, z = 2 y, deviations Hc K / Wc and
// t K / u inverted below 1): x 270 makes the current (270, 135) (its
// deviation is infinite); then 337, 151 and 105 replace the candidate,
// whose deviation equals the current's, by (336, 168), (150, 75) and
// (104, 52).
TEST_F(ControlLayout, PlasticAdaptSizeFollowsTheScreensProportion)
{
    style.Border = {0, 0};
    MControl& window = Window({1, 1});
    MControlLayoutTest::Plastic plastic(window, "plastic", {0, 0});
    int width = 10, height = 5;
    plastic.PlasticAdaptSize(width, height);
    EXPECT_EQ(width, 104);
    EXPECT_EQ(height, 52);
    EXPECT_FALSE(plastic.Has(CF::Plastic));
    width = 2000, height = 600;
    plastic.Set(CF::Plastic, true);
    plastic.PlasticAdaptSize(width, height);
    EXPECT_EQ(width, 2000);
    EXPECT_EQ(height, 600);
    EXPECT_FALSE(plastic.Has(CF::Plastic)) << "clear whatever it was before";
    system.dpiFactor = 1.5;
    EXPECT_EQ(plastic.GetScreenSizeDPI(), (V{1280, 720}));
}

TEST_F(ControlLayout, DetectResizabilityTakesTheClientsAnswerFirst)
{
    MControl& window = Window({1, 1});
    auto* client = new MControlLayoutTest::Reporting(window, "client");
    auto* strip = new MTestStripLayout(window, "strip", 0);
    auto* fill = new MTestFillLayout(window, "fill");
    strip->Resizability = 1;
    EXPECT_EQ(window.DetectResizability(), 1) << "no client control: the layouts";
    window.SetClientLayout(client);
    client->resizability = 2;
    fill->Resizability = 0;
    EXPECT_EQ(window.DetectResizability(), 3);
    client->resizability = 3;
    strip->ResizabilityAsked = fill->ResizabilityAsked = 0;
    EXPECT_EQ(window.DetectResizability(), 3);
    EXPECT_EQ(strip->ResizabilityAsked + fill->ResizabilityAsked, 0) << "3 from the client ends the question";
    client->SetVisible(0);
    client->resizability = 3;
    EXPECT_EQ(window.DetectResizability(), 1) << "a hidden client does not count";
    MControl& empty = Window({1, 1});
    EXPECT_EQ(empty.DetectResizability(), 0);
}

// A window with a system window stays within its screen unless windows may
// be larger; a control's own size change before the window's first pass
// lays out nothing.
TEST_F(ControlLayout, SetSizeKeepsASystemWindowWithinItsScreen)
{
    struct Case
    {
        bool systemWindow, allowBigger;
        V expected;
    } const cases[] = {
        {true, false, {1920, 900}},
        {true, true, {2500, 900}},
        {false, false, {2500, 900}},
    };
    for (auto const& c : cases)
    {
        MControl& window = Window({100, 100});
        window.Set(CF::HasSystemWindow, c.systemWindow);
        MWindows::AllowWindowsBiggerThanScreen = c.allowBigger;
        window.SetSize({2500, 900});
        EXPECT_EQ(window.Size, c.expected) << c.systemWindow << c.allowBigger;
        window.Set(CF::HasSystemWindow, false);
    }
    MWindows::AllowWindowsBiggerThanScreen = false;
}

// Once the window is initialised, a client control's new size lays its
// parent out again; another control only repaints.
TEST_F(ControlLayout, SetSizeOfAClientControlLaysTheParentOutAgain)
{
    MControl& window = Window({200, 100});
    MControl panel(window, MStringT<60>("Panel"));
    panel.Set(CF::AutoSize, false);
    std::vector<std::string> log;
    auto* strip = new MTestStripLayout(panel, "strip", 0);
    strip->Log = &log;
    window.SetClientLayout(&panel);
    panel.SetSize({50, 50});
    EXPECT_TRUE(log.empty()) << "nothing before the first pass";
    window.FirstInitialize();
    EXPECT_EQ(panel.Size, (V{196, 94}));
    log.clear();
    panel.SetSize({60, 60});
    EXPECT_EQ(log, (std::vector<std::string>{"strip 2,3,193,90"}));
    EXPECT_EQ(panel.Size, (V{196, 94})) << "laid out again in the window's client area";
}

TEST_F(ControlLayout, DPIChangeScalesTheSizeTruncatingAndReportsIt)
{
    struct Case
    {
        double from, to;
        V size, expected;
    } const cases[] = {
        {1.0, 2.0, {101, 51}, {202, 102}},
        {2.0, 1.0, {101, 51}, {50, 25}},
        {1.0, 1.5, {101, 51}, {151, 76}},
        {0.0, 2.0, {101, 51}, {101, 51}},
    };
    for (auto const& c : cases)
    {
        MControl& window = Window({1, 1});
        MControlLayoutTest::Reporting control(window, "Reporting");
        control.Set(CF::AutoSize, false);
        control.Size = c.size;
        control.Set(CF::StyleInitialized, true);
        control.Set(CF::MinimalSizeDetected, true);
        style.Destroyed.clear();
        control.DPIChanged(c.from, c.to);
        EXPECT_EQ(control.Size, c.expected) << c.from << " to " << c.to;
        EXPECT_FALSE(control.Has(CF::MinimalSizeDetected));
        ASSERT_EQ(control.changes.size(), 1u);
        EXPECT_EQ(control.changes[0].first, c.size);
        EXPECT_EQ(control.changes[0].second, c.expected);
        EXPECT_EQ(style.Destroyed, (std::vector<MControl*>{&control})) << "the style is dropped first";
    }
}

TEST_F(ControlLayout, TheSystemWindowGivesPositionAndSize)
{
    MControl& window = Window({10, 10});
    window.MinimalSize = {300, 50};
    window.UpdateWindowPositionAndSize(1);
    EXPECT_EQ(window.Size, (V{10, 10})) << "nothing without a system window";
    window.Set(CF::HasSystemWindow, true);
    system.SetPositionAndSize(window, R{40, 30, 239, 129});
    window.UpdateWindowPositionAndSize(0);
    EXPECT_EQ(window.Position, (V{40, 30}));
    EXPECT_EQ(window.Size, (V{10, 10}));
    window.UpdateWindowPositionAndSize(1);
    EXPECT_EQ(window.Size, (V{300, 100}));
    style.CollapsedSize = {20, 5};
    window.SetCollapsed(MTypeStorage<char, char>(char(1)));
    window.UpdateWindowPositionAndSize(1);
    EXPECT_EQ(window.CollapsedSize, (V{200, 100}));
    EXPECT_EQ(window.Size, (V{300, 100}));
    window.Set(CF::HasSystemWindow, false);
}

// SetupDefaultSize empties laid-out AutoSize controls; the redetection
// measures with the window marked uninitialised and restores the mark.
TEST_F(ControlLayout, RedetectionSetsTheSizeToTheMinimumWithoutLayingOut)
{
    MControl& window = Window({500, 500});
    window.Set(CF::AutoSize, true);
    auto* client = new Sized(window, "client", {30, 10});
    auto* kept = new Sized(window, "kept", {30, 10});
    kept->Size = {70, 70};
    window.SetClientLayout(client);
    client->Size = {90, 90};
    window.SetupDefaultSize();
    EXPECT_EQ(client->Size, (V{0, 0}));
    EXPECT_EQ(kept->Size, (V{70, 70})) << "not laid out: keeps its size";
    window.Set(CF::Initialized, true);
    std::vector<std::string> log;
    auto* fill = new MTestFillLayout(window, "fill");
    fill->Log = &log;
    window.RedetectMinimalSizeAndSetSizeToMinimum();
    EXPECT_TRUE(window.Has(CF::Initialized));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window.Size, window.MinimalSize);
    EXPECT_EQ(window.Size, (V{74, 76}));
}

// The whole pass of a window (minimal sizes, then every control's layout)
// allocates nothing once the tree is built.
TEST_F(ControlLayout, ALayoutPassAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocation trap is not available in this build";
    MControl& window = Window({400, 300});
    auto* strip = new MTestStripLayout(window, "strip", 2);
    for (int i = 0; i < 10; ++i)
    {
        auto* panel = new MControl(window, MStringT<60>("Panel"));
        strip->Add(*panel);
        auto* inner = new MTestStripLayout(*panel, "inner", 1);
        for (int j = 0; j < 5; ++j)
            inner->Add(*new Sized(*panel, "leaf", {20, 4}));
    }
    window.Set(CF::Initialized, true);
    window.DetectMinimalSize();
    window.InitializeAllControls();
    style.Initialized.reserve(style.Initialized.size() + 1000);
    MAllocationTrap trap;
    window.DetectMinimalSize();
    window.InitializeAllControls();
    EXPECT_EQ(trap.GetCount(), 0);
}

// A client control that goes leaves no pointer in its parent, which lays
// out without it.
TEST_F(ControlLayout, ADeletedClientControlIsNoLongerTheParentsClient)
{
    MControl& window = Window({100, 100});
    auto* client = new MControl(window, MStringT<60>("Client"));
    window.SetClientLayout(client);
    delete client;
    EXPECT_EQ(window.ClientControl, nullptr);
    window.ExecuteLayout();
    MControl elsewhere(root, MStringT<60>("Elsewhere"));
    auto* other = new MControl(window, MStringT<60>("Other"));
    window.SetClientLayout(other);
    other->SetParent(&elsewhere);
    EXPECT_EQ(window.ClientControl, nullptr);
    EXPECT_FALSE(other->Has(CF::IsClientControl));
}
