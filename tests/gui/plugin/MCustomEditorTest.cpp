// The product editor: its size from the background and the DPI factor, the
// layout of its items at the window's scale, the background painting and
// the loading of the GUI definition's root and control elements.
#include "plugin/MCustomEditor.h"

#include <gtest/gtest.h>

#include <string>

#include "bitmap/MBitmapRepository.h"
#include "core/MCustomPluginData.h"
#include "drawer/MDrawerToMBitmap.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

namespace MCustomEditorTest
{
using V = MVector2DT<int>;

// A background of 2048 x 1536 whose pixels differ from row to row and
// column to column, registered once under its name.
void RegisterBackground(char const* name, V size)
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    if (repository.Get(MStringT<60>(name)) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    item->bitmap.Create(size);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            item->bitmap.PixelAt(x, y) =
                MColor(std::uint8_t(x * 7), std::uint8_t(y * 5), std::uint8_t((x ^ y) * 3), 255);
    item->loaded = 1;
    repository.Add(MStringT<60>(name), item);
}

void Set(MXmlItem& item, char const* name, char const* value)
{
    item.SetAttribute(MStringT<24>(name), MVariant(value));
}

MXmlItem& AddControl(MXmlItem& gui, char const* type, char const* target, char const* pos)
{
    MXmlItem& control = *gui.AddSubItem(MStringT<60>("control"));
    if (type != nullptr)
        Set(control, "type", type);
    if (target != nullptr)
        Set(control, "target", target);
    if (pos != nullptr)
        Set(control, "pos", pos);
    return control;
}

std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

class Fixture : public CoreTest
{
protected:
    Fixture()
    {
        RegisterBackground("EditorTestBackground", {2048, 1536});
        RegisterBackground("EditorTestTall", {768, 2048});
        Set(definition, "Background", "EditorTestBackground");
    }
    ~Fixture() override { delete editor; }
    MAudioPlugin::MCustomEditor& Make()
    {
        delete editor;
        editor = new MAudioPlugin::MCustomEditor(gui.root, MStringT<60>("Editor"), plugin);
        return *editor;
    }
    // The message of a failing load, empty when it loads.
    std::string LoadMessage()
    {
        try
        {
            editor->Load(&definition);
        }
        catch (MException const& failure)
        {
            return Text(failure.GetMessage());
        }
        return std::string();
    }

    MTestGui gui;
    CorePlugin plugin;
    MXmlItem definition{MStringT<60>("plugin")};
    MAudioPlugin::MCustomEditor* editor = nullptr;
};
} // namespace MCustomEditorTest

using CustomEditor = MCustomEditorTest::Fixture;
using MCustomEditorTest::AddControl;
using MCustomEditorTest::Set;
using MCustomEditorTest::V;

// The first load opens the editor at half the background at DPI factor 1
// (twice that at 2), at least half of that; the layout scales each item by
// width over design width, and a drag keeps the background's aspect.
TEST_F(CustomEditor, OpensAtTheScaledBackgroundAndLaysItemsOutByWidth)
{
    struct Row
    {
        double dpi;
        V size, minimal, position, controlSize;
        double scale;
    } const rows[] = {
        {1.0, {1024, 768}, {512, 384}, {200, 120}, {48, 16}, 0.5},
        {2.0, {2048, 1536}, {1024, 768}, {400, 240}, {96, 32}, 1.0},
    };
    // The items' scale pair outlives the loop: the last editor keeps using it.
    double pair[2] = {1.0, 1.0};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.dpi);
        gui.system.dpiFactor = r.dpi;
        plugin.pendingWindowWidth = plugin.pendingWindowHeight = 0;
        MAudioPlugin::MCustomEditor& e = Make();
        EXPECT_EQ(e.scale[0], 0.0);
        ASSERT_EQ(LoadMessage(), "");
        EXPECT_EQ(e.scale[0], r.dpi * 0.5);
        EXPECT_EQ(e.scale[1], r.dpi * 0.5);
        EXPECT_EQ(e.Size, r.size);
        EXPECT_EQ(e.MinimalSize, r.minimal);
        EXPECT_TRUE(e.Has(MControl::WindowFlag::ResizableX) && e.Has(MControl::WindowFlag::ResizableY));
        EXPECT_EQ(e.DetectResizability(), 3);

        MXmlItem element(MStringT<60>("control"));
        auto* control = new MControl(e, MStringT<60>("item"));
        Set(element, "size", "96;32");
        pair[0] = pair[1] = 1.0;
        e.AddLoadedControl(element, *control, pair, nullptr, {400, 240});
        e.InitializeControl();
        EXPECT_EQ(control->Position, r.position);
        EXPECT_EQ(control->Size, r.controlSize);
        EXPECT_EQ(pair[0], r.scale);
        EXPECT_EQ(pair[1], r.scale);
        EXPECT_EQ(e.backgroundBottomRight, V(r.size.x - 1, r.size.y - 1));
        EXPECT_EQ(plugin.pendingWindowWidth, r.size.x);
        EXPECT_EQ(plugin.pendingWindowHeight, r.size.y);
    }

    // A drag to 1600 x 1000 of the wider-than-high background.
    MAudioPlugin::MCustomEditor& e = *editor;
    V const dragged = e.ModifyResize({1600, 1000});
    EXPECT_EQ(dragged, V(1600, 1200));
    e.Size = dragged;
    e.InitializeControl();
    MControl* const control = e.items[0].control;
    // 400 * 0.78125 = 312.5 and 96 * 0.78125 = 75: ties go to even.
    EXPECT_EQ(control->Position, V(312, 188));
    EXPECT_EQ(control->Size, V(75, 25));
    EXPECT_EQ(e.items[0].scale[0], 0.78125);
    EXPECT_EQ(plugin.pendingWindowWidth, 1600);
    EXPECT_EQ(plugin.pendingWindowHeight, 1200);

    // A background higher than wide keeps the height.
    Set(definition, "Background", "EditorTestTall");
    ASSERT_EQ(LoadMessage(), "");
    EXPECT_EQ(e.ModifyResize({1000, 1000}), V(375, 1000));
}

// A size off the background's aspect (a host's few pixels): where the
// background fills the window the items follow each axis's own scale, so
// that they stay on the picture; with stretched bottom rows the width's
// scale serves both.
TEST_F(CustomEditor, ItemsFollowBothAxesOfASizeOffTheAspect)
{
    struct Row
    {
        char const* stretch;
        V size, position, controlSize;
        double sy;
    } const rows[] = {
        // 240 * 700 / 1536 = 109.375, 32 * 700 / 1536 = 14.58
        {"0", {1024, 700}, {200, 109}, {48, 15}, 700.0 / 1536},
        // 240 * 800 / 1536 = 125, 32 * 800 / 1536 = 16.67
        {"0", {1024, 800}, {200, 125}, {48, 17}, 800.0 / 1536},
        {"32", {1024, 700}, {200, 120}, {48, 16}, 0.5},
    };
    double pair[2] = {1.0, 1.0};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.size.y) + " stretch " + r.stretch);
        Set(definition, "BottomStretch", r.stretch);
        MAudioPlugin::MCustomEditor& e = Make();
        ASSERT_EQ(LoadMessage(), "");
        MXmlItem element(MStringT<60>("control"));
        auto* control = new MControl(e, MStringT<60>("item"));
        Set(element, "size", "96;32");
        e.AddLoadedControl(element, *control, pair, nullptr, {400, 240});
        e.Size = r.size;
        e.InitializeControl();
        EXPECT_EQ(control->Position, r.position);
        EXPECT_EQ(control->Size, r.controlSize);
        EXPECT_EQ(pair[0], 0.5);
        EXPECT_DOUBLE_EQ(pair[1], r.sy);
    }
}

// The proportion rule applied to its own result gives that result again
// (rounding included), for a wide and a tall background, so that a host
// that checks a size it was given through it gets the same size back.
TEST_F(CustomEditor, TheProportionRuleIsIdempotent)
{
    for (char const* background : {"EditorTestBackground", "EditorTestTall"})
    {
        SCOPED_TRACE(background);
        Set(definition, "Background", background);
        MAudioPlugin::MCustomEditor& e = Make();
        ASSERT_EQ(LoadMessage(), "");
        for (int x = 300; x <= 2100; x += 7)
            for (int y = 200; y <= 1700; y += 101)
            {
                V const once = e.ModifyResize({x, y});
                ASSERT_EQ(e.ModifyResize(once), once) << x << "x" << y;
            }
    }
}

// The stored size is the window's divided by the zoom: taken back at a
// zoom above 1 (where a stored pixel spans more than one window pixel) it
// gives the size it came from, and a stored size applied once stays as it
// is applied again, so that opening the editor asks the host for nothing
// new.
TEST_F(CustomEditor, TheStoredSizeTakenBackIsIdempotentAtEveryZoom)
{
    MAudioPlugin::MCustomEditor& e = Make();
    ASSERT_EQ(LoadMessage(), "");
    plugin.pluginWindow = &e;
    double const saved = gui.style.ResizeFactor;
    for (double zoom : {0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        for (int width = 1001; width <= 1012; ++width)
        {
            SCOPED_TRACE(std::to_string(zoom) + " at " + std::to_string(width));
            gui.style.ResizeFactor = zoom;
            V const size{width, width * 3 / 4};
            e.Size = size;
            e.InitializeControl();
            plugin.ActualisePluginWindowSize(false);
            EXPECT_EQ(e.Size, size) << "the window's own size";
            // A stored size of its own: applied, stored, applied again.
            plugin.pendingWindowWidth = width / 2;
            plugin.pendingWindowHeight = width / 3;
            plugin.ActualisePluginWindowSize(false);
            V const applied = e.Size;
            e.InitializeControl();
            plugin.ActualisePluginWindowSize(false);
            EXPECT_EQ(e.Size, applied);
        }
    gui.style.ResizeFactor = saved;
    plugin.pluginWindow = nullptr;
}

// A saved size is limited to the screen (1920 x 1080 here) and then to the
// background's aspect before it is applied and stored back.
TEST_F(CustomEditor, ASavedSizeIsKeptToTheScreenThenToTheAspect)
{
    struct Row
    {
        V saved, applied;
    } const rows[] = {
        {{5000, 5000}, {1920, 1440}},
        {{800, 100}, {800, 600}},
        {{1000, 2000}, {1000, 750}},
    };
    for (auto const& r : rows)
    {
        SCOPED_TRACE(r.saved.x);
        plugin.pendingWindowWidth = r.saved.x;
        plugin.pendingWindowHeight = r.saved.y;
        MAudioPlugin::MCustomEditor& e = Make();
        ASSERT_EQ(LoadMessage(), "");
        EXPECT_EQ(e.Size, r.applied);
        EXPECT_EQ(plugin.pendingWindowWidth, r.applied.x);
        EXPECT_EQ(plugin.pendingWindowHeight, r.applied.y);
        EXPECT_EQ(e.MinimalSize, V(512, 384)) << "from the natural size";
    }
}

// The painted window equals the chosen variant drawn by
// StretchBltBottomStretch into the whole window, before and after a
// resize and when painted again from the cache. Without stretched rows and
// with a transparent bottom colour the variant is stretched over the whole
// window instead: a size off the image's aspect (as hosts give) shows
// neither a strip left unpainted nor the image cut off.
TEST_F(CustomEditor, PaintsTheBackgroundAsTheBottomStretchingBlit)
{
    struct Row
    {
        char const* stretch;
        char const* color;
        V size;
        int rows;     // stretched rows of the variant for size
        int halfRows; // and of the half-size copy, shown at 1024 x 768
    } const rows[] = {
        {"32", nullptr, {1024, 900}, 16, 16}, // 32 * 768 / 1536
        {"32", nullptr, {2048, 1700}, 32, 16}, {"0", "00000000", {1024, 900}, 0, 0},
        {"0", "00000000", {1024, 700}, 0, 0},  {"0", "00000000", {1027, 768}, 0, 0},
        {"0", "10203040", {1024, 900}, 0, 0},  {"1", nullptr, {1024, 800}, 1, 1}, // 1 * 768 / 1536 is 0: at least 1
        {"32", nullptr, {1024, 500}, 16, 16},                                     // shorter than the image
    };
    MBitmap& design = MGlobalBitmapRepository().Get(MStringT<60>("EditorTestBackground"))->bitmap;
    MBitmap half;
    half.CreateHalfSized(design);
    for (auto const& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.size.x) + "x" + std::to_string(r.size.y) + " stretch " + r.stretch);
        Set(definition, "BottomStretch", r.stretch);
        if (r.color != nullptr)
            Set(definition, "BottomColor", r.color);
        else
            definition.DeleteAttribute(MStringT<24>("BottomColor"));
        MAudioPlugin::MCustomEditor& e = Make();
        ASSERT_EQ(LoadMessage(), "");
        for (V const size : {V(1024, 768), r.size})
        {
            e.Size = size;
            e.InitializeControl();
            MColor const marker(1, 2, 3, 4);
            MBitmap expected, painted;
            expected.Create(size);
            painted.Create(size);
            expected.Fill(marker);
            painted.Fill(marker);
            MDrawerToMBitmap reference(&expected);
            bool const isHalf = size.x <= 1024;
            int const stretched = size == r.size ? r.rows : r.halfRows;
            MBitmap& variant = isHalf ? half : design;
            if (stretched == 0 && e.bottomColor.A == 0)
                reference.StretchBlt(MRectT<int>(0, 0, size.x - 1, size.y - 1), variant,
                                     MRectT<int>(0, 0, variant.Width - 1, variant.Height - 1), 255, MColorOp::Copy);
            else
                reference.StretchBltBottomStretch(MRectT<int>(0, 0, size.x - 1, size.y - 1), variant, stretched,
                                                  e.bottomColor, 255, MColorOp::Copy);
            for (int pass = 0; pass < 2; ++pass)
            {
                MDrawerToMBitmap drawer(&painted);
                e.Paint(drawer);
                int wrong = 0;
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                        wrong += painted.PixelAt(x, y).GetWord() != expected.PixelAt(x, y).GetWord();
                EXPECT_EQ(wrong, 0) << "pass " << pass << " at " << size.x << "x" << size.y;
            }
        }
    }
}

// An editor without a background paints opaque black all over.
TEST_F(CustomEditor, WithoutABackgroundPaintsBlack)
{
    MAudioPlugin::MCustomEditor& e = Make();
    e.Size = {40, 30};
    MBitmap painted;
    painted.Create({40, 30});
    MDrawerToMBitmap drawer(&painted);
    e.Paint(drawer);
    EXPECT_EQ(painted.PixelAt(0, 0).GetWord(), MColor(0, 0, 0, 255).GetWord());
    EXPECT_EQ(painted.PixelAt(39, 29).GetWord(), MColor(0, 0, 0, 255).GetWord());
}

// The GUI element chosen, the messages of failing elements, the elements
// skipped, and a load after a failed one.
TEST_F(CustomEditor, LoadsTheChosenGuiAndReportsFailingElements)
{
    struct Row
    {
        char const* what;
        int guiCount;       // 0: no "GUICount"
        int configured;     // -1: no "GUI" in the global configuration
        bool children;      // GUI0 and GUI1 (BottomStretch 10 and 11)
        char const* type;   // of one control element of the chosen GUI
        char const* target; // (both null: no element)
        char const* pos;
        int index;
        int stretch;
        char const* message;
    } const rows[] = {
        {"GUI 3 of 2 is GUI1", 2, 3, true, nullptr, nullptr, nullptr, 1, 11, ""},
        {"no GUI is GUI0", 2, -1, true, nullptr, nullptr, nullptr, 0, 10, ""},
        {"no GUIn child: the root", 2, 3, false, nullptr, nullptr, nullptr, 1, 5, ""},
        {"a count below 1 counts as 1", -2, 3, true, nullptr, nullptr, nullptr, 0, 10, ""},
        {"pos with a semicolon", 0, -1, false, "slider", "", "12;40", 0, 5,
         "Error loading control  of type slider.\n\nError: Control at position 12,40 has no target."},
        {"pos with a comma", 0, -1, false, "", "", "12,40", 0, 5,
         "Error loading control  of type .\n\nError: Control at position 12,40 has no target."},
        {"pos of one number", 0, -1, false, "", "", "12", 0, 5,
         "Error loading control  of type .\n\nError: Control at position 12,0 has no target."},
        {"neither type nor target", 0, -1, false, "", nullptr, nullptr, 0, 5,
         "Error loading control  of type .\n\nError: Control at position 0,0 has no target."},
        {"lock without a target", 0, -1, false, "lock", nullptr, "3,4", 0, 5,
         "Error loading control  of type lock.\n\nError: Control at position 3,4 has no target."},
        {"knob is no kind: skipped", 0, -1, false, "knob", "3", "1,1", 0, 5, ""},
        // Past the target: a text then needs its size.
        {"text needs no target", 0, -1, false, "text", nullptr, "1,1", 0, 5,
         "Error loading control  of type text.\n\nError: Could not find required attribute (size)."},
        {"analyzer needs no target but a source", 0, -1, false, "analyzer", nullptr, "1,1", 0, 5,
         "Error loading control  of type analyzer.\n\nError: Could not find required attribute (source)."},
        {"kinds are case-sensitive", 0, -1, false, "Text", nullptr, "7;8", 0, 5,
         "Error loading control  of type Text.\n\nError: Control at position 7,8 has no target."},
    };
    for (auto const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MXmlItem root(MStringT<60>("plugin"));
        Set(root, "Background", "EditorTestBackground");
        Set(root, "BottomStretch", "5");
        if (r.guiCount != 0)
            root.SetAttribute(MStringT<24>("GUICount"), MVariant(static_cast<long long>(r.guiCount)));
        if (r.children)
            for (int i = 0; i < 2; ++i)
            {
                MXmlItem& child = *root.AddSubItem(MStringT<60>(i == 0 ? "GUI0" : "GUI1"));
                Set(child, "Background", "EditorTestBackground");
                child.SetAttribute(MStringT<24>("BottomStretch"), MVariant(static_cast<long long>(10 + i)));
            }
        if (r.type != nullptr || r.target != nullptr || r.pos != nullptr)
            AddControl(root, r.type, r.target, r.pos);
        MXmlItem configuration(MStringT<60>("Configuration"));
        if (r.configured >= 0)
            configuration.SetAttribute(MStringT<24>("GUI"), MVariant(static_cast<long long>(r.configured)));
        plugin.SaveGlobalConfiguration(configuration);
        definition = root;
        Make();
        EXPECT_EQ(LoadMessage(), r.message);
        ASSERT_NE(plugin.customPluginData, nullptr);
        EXPECT_EQ(plugin.customPluginData->guiIndex, r.index);
        EXPECT_EQ(editor->bottomStretch, r.stretch);
        EXPECT_EQ(plugin.customEditorLoading, 0);
    }

    // A missing background is reported as it is; the next load works.
    MXmlItem configuration(MStringT<60>("Configuration"));
    plugin.SaveGlobalConfiguration(configuration);
    definition.Clear();
    Set(definition, "Background", "EditorTestNoSuchImage");
    Make();
    EXPECT_EQ(LoadMessage(), "Main image is not available.");
    EXPECT_EQ(plugin.customEditorLoading, 0);
    Set(definition, "Background", "EditorTestBackground");
    EXPECT_EQ(LoadMessage(), "");
    EXPECT_EQ(editor->Size, V(1024, 768));
}

// The children end ordered by sort index, equal ones in their order; a
// loaded control's "static", "sortindex" and "size" (or its own size).
TEST_F(CustomEditor, SortsChildrenStablyAndAppliesCommonAttributes)
{
    MAudioPlugin::MCustomEditor& e = Make();
    char const* const sortIndices[] = {"1", nullptr, "1", "-3"};
    MControl* made[4];
    for (int i = 0; i < 4; ++i)
    {
        MXmlItem element(MStringT<60>("control"));
        if (sortIndices[i] != nullptr)
            Set(element, "sortindex", sortIndices[i]);
        if (i == 1)
            Set(element, "static", "1");
        if (i != 2)
            Set(element, "size", "30,20");
        made[i] = new MControl(e, MStringT<60>("c"));
        made[i]->Size = {7, 9};
        e.AddLoadedControl(element, *made[i], nullptr, nullptr, {10 * i, 5});
    }
    ASSERT_EQ(LoadMessage(), "");
    ASSERT_EQ(e.SubControls.GetCount(), 4);
    EXPECT_EQ(e.SubControls[0], made[3]);
    EXPECT_EQ(e.SubControls[1], made[1]);
    EXPECT_EQ(e.SubControls[2], made[0]);
    EXPECT_EQ(e.SubControls[3], made[2]);
    EXPECT_TRUE(made[1]->Has(MControl::ControlFlag::MouseTransparent));
    EXPECT_FALSE(made[0]->Has(MControl::ControlFlag::MouseTransparent));
    EXPECT_EQ(e.items[0].bottomRight, V(29, 24));
    EXPECT_EQ(e.items[2].topLeft, V(20, 5));
    EXPECT_EQ(e.items[2].bottomRight, V(26, 13)) << "its own size";
}
