// The product editor as a top-level window on the test run's X server: what
// the server shows is the background scaled by the software drawer's
// bottom-stretching blit, pixel for pixel, before and after a resize, and
// the controls lie where the layout script (custom_editor_layout.py) puts
// the definition's rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DriftBuildPaths.h"
#include "core/MControlType.h"

#include "bitmap/MBitmapRepository.h"
#include "drawer/MDrawerToMBitmap.h"
#include "plugin/MCustomEditor.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MStringFormatter.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

namespace X11CustomEditorTest
{
using V = MVector2DT<int>;

// 400 x 240, every pixel its own opaque colour.
MBitmap& Background()
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    MStringT<60> const name("X11EditorTestBackground");
    if (repository.Get(name) == nullptr)
    {
        auto* item = new MBitmapOnDemand;
        item->bitmap.Create({400, 240});
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 400; ++x)
                item->bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y * 3), std::uint8_t(x + y), 255);
        item->loaded = 1;
        repository.Add(name, item);
    }
    return repository.Get(name)->bitmap;
}

// The reference: the variant a window of that width shows, drawn by
// StretchBltBottomStretch over the whole window (bottom stretch 16 design
// rows), as 0xRRGGBB words.
std::vector<std::uint32_t> Expected(V size)
{
    MBitmap& design = Background();
    MBitmap half;
    half.CreateHalfSized(design);
    bool const isHalf = size.x <= 200 + 2;
    MBitmap& variant = isHalf ? half : design;
    MBitmap picture;
    picture.Create(size);
    picture.Fill(MColor(0, 0, 0, 255));
    MDrawerToMBitmap drawer(&picture);
    drawer.StretchBltBottomStretch(MRectT<int>(0, 0, size.x - 1, size.y - 1), variant, 16 * variant.Height / 240,
                                   MColor(0, 0, 0, 0), 255, MColorOp::Copy);
    std::vector<std::uint32_t> words;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            MColor const c = picture.PixelAt(x, y);
            words.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
        }
    return words;
}

// Per window width, the rectangles (x, y, w, h) of the controls in order.
std::map<int, std::vector<MRectT<int>>> Layout()
{
    std::map<int, std::vector<MRectT<int>>> layout;
    std::ifstream in(DRIFT_CUSTOM_EDITOR_LAYOUT);
    int width = 0, index = 0;
    MRectT<int> r;
    while (in >> width >> index >> r.x1 >> r.y1 >> r.x2 >> r.y2)
        layout[width].push_back(r);
    return layout;
}

class Fixture : public MX11Fixture<CoreTest>
{
};
} // namespace X11CustomEditorTest

using X11CustomEditor = X11CustomEditorTest::Fixture;
using X11CustomEditorTest::V;

TEST_F(X11CustomEditor, TheServerShowsTheScaledBackgroundBeforeAndAfterAResize)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    CorePlugin plugin;
    X11CustomEditorTest::Background();
    std::map<int, std::vector<MRectT<int>>> const layout = X11CustomEditorTest::Layout();
    ASSERT_EQ(layout.size(), 3u) << DRIFT_CUSTOM_EDITOR_LAYOUT;
    MXmlItem definition;
    MAudioPlugin::MCustomEditor editor(gui.root, MStringT<60>("Editor"), plugin);
    try
    {
        definition.Load(MStringT<60>(DRIFT_CUSTOM_EDITOR_DEFINITION));
        editor.Load(&definition);
    }
    catch (MException const& failure)
    {
        std::string text;
        for (int i = 0; i < failure.GetMessage().GetLength(); ++i)
            text += static_cast<char>(failure.GetMessage()[i]);
        FAIL() << text;
    }
    {
        // The elements are of no kind ("knob" is none: the knob is the empty
        // type), so Load skips them: each one gets a plain control that
        // paints nothing, placed as a made one would be.
        std::vector<MControl*> controls;
        for (MXmlItem* element = definition.GetFirstSubItem(); element != nullptr; element = element->GetNext())
        {
            MStringT<60> const pos = element->GetAttribute(MStringT<24>("pos"), MStringT<60>());
            int x = 0, y = 0;
            MStringScanner comma(MStringT<60>("{0},{1}"), pos);
            comma.arg(x).arg(y);
            if (comma.GetFieldsReached() < 2)
            {
                x = y = 0;
                MStringScanner(MStringT<60>("{0};{1}"), pos).arg(x).arg(y);
            }
            auto* control = new MControl(editor, MStringT<60>("Item"));
            control->ControlType = MControlType::NoBackground;
            controls.push_back(control);
            editor.AddLoadedControl(*element, *control, nullptr, nullptr, {x, y});
        }
        ASSERT_EQ(editor.Size, V(200, 120));
        V const opened = editor.Size;
        gui.ShowTopWindow(editor, "Editor", opened, {40, 40}, 1);
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(editor);
        ASSERT_NE(d, nullptr);
        for (V const size : {opened, V(400, 277), V(317, 190)})
        {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
            editor.SetSize(size);
            editor.InitializeControl();
            editor.Invalidate();
            gui.Tick();
            gui.Settle();
            ASSERT_EQ(editor.Size, size);
            std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, size.x, size.y);
            ASSERT_EQ(shown.size(), std::size_t(size.x) * std::size_t(size.y));
            std::vector<std::uint32_t> const expected = X11CustomEditorTest::Expected(size);
            int wrong = 0;
            for (std::size_t i = 0; i < shown.size(); ++i)
                wrong += (shown[i] & 0xFFFFFFu) != expected[i];
            EXPECT_EQ(wrong, 0);

            ASSERT_EQ(layout.count(size.x), 1u);
            std::vector<MRectT<int>> const& placed = layout.at(size.x);
            ASSERT_EQ(placed.size(), controls.size());
            for (std::size_t i = 0; i < controls.size(); ++i)
            {
                EXPECT_EQ(controls[i]->Position, V(placed[i].x1, placed[i].y1)) << "control " << i;
                EXPECT_EQ(controls[i]->Size, V(placed[i].x2, placed[i].y2)) << "control " << i;
            }
        }
        editor.DestroySystemWindow();
    }
}
