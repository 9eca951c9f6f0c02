// A three-state check box in the built-in style on a real display (the
// Xvfb of the test run): in each state the window's pixels on the server
// equal the headless rig's picture of the same scene, the three states'
// pictures differ from each other, and a caller's char holding an unknown
// state paints as off.
#include "controls/MBuiltinStyleScene.h"
#include "controls/MCheckBox.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace X11CheckBoxTest
{
using Picture = std::vector<std::uint32_t>;
constexpr int Width = 60;
constexpr int Height = 24;

// A window of the style that fills itself with one grey, so that the
// pictures show the box alone.
class Backdrop : public MTestBackdrop
{
public:
    Backdrop(MControl& parent, MStyle& style) : MTestBackdrop(parent, MColor(128, 128, 128, 255))
    {
        Style = &style;
        Size = {Width, Height};
    }
};

// The box of the scene: empty content, 40 x 16 at (4, 4), three states,
// bound to the caller's char.
MCheckBox& Build(MControl& window, char& check)
{
    auto* box = new MCheckBox(window, MStringT<60>("B"), MContent(), MTypeStorage<char, char>(&check));
    box->ThreeState = true;
    box->Set(MControl::ControlFlag::AutoSize, false);
    box->Position = {4, 4};
    box->Size = {40, 16};
    return *box;
}

// The headless rig's pictures of the states, as 0xRRGGBB words.
std::vector<Picture> HeadlessPictures(std::vector<int> const& states)
{
    std::vector<Picture> pictures;
    MControlTestRig rig({Width, Height});
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(rig.gui.module);
    rig.Window.reset(new Backdrop(rig.gui.root, *style));
    char check = 0;
    MCheckBox& box = Build(*rig.Window, check);
    rig.Drawer.Style = style.get();
    rig.Initialize();
    for (int state : states)
    {
        check = char(state);
        box.Invalidate();
        rig.Paint();
        Picture picture;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                picture.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
        pictures.push_back(picture);
    }
    // The window goes before its style.
    rig.Window.reset();
    return pictures;
}

int Differences(Picture const& a, Picture const& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

class X11CheckBox : public MX11Test
{
};

TEST_F(X11CheckBox, EachStateOnTheServerEqualsTheHeadlessPicture)
{
    if (!std::filesystem::exists(MBuiltinStyleScene::BuiltinStylePath()))
        GTEST_SKIP() << "the built-in style was not built";
    std::vector<int> const states = {0, 1, 2, 7};
    // The headless pictures first: one GUI module at a time.
    std::vector<Picture> const headless = HeadlessPictures(states);
    EXPECT_GT(Differences(headless[0], headless[1]), 20) << "on shows its mark";
    EXPECT_GT(Differences(headless[1], headless[2]), 20) << "grayed differs from on";
    EXPECT_GT(Differences(headless[0], headless[2]), 20) << "grayed differs from off";
    EXPECT_EQ(Differences(headless[0], headless[3]), 0) << "an unknown state paints as off";

    MX11TestDisplay display;
    MX11TestGui gui;
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(gui.module);
    // The pointer away from the window: no hover highlight.
    display.WarpPointer(0, 0);
    {
        char check = 0;
        Backdrop window(gui.root, *style);
        MCheckBox& box = Build(window, check);
        // Without MakeWindow's caption band: the frame is the headless one.
        window.CreateSystemWindow(MStringT<60>("Check box"), 0, {40, 40}, window.Size, nullptr, 0);
        window.Show();
        gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->BackBuffer.Width, Width);
        ASSERT_EQ(d->BackBuffer.Height, Height);
        for (std::size_t i = 0; i < states.size(); ++i)
        {
            check = char(states[i]);
            box.Invalidate();
            gui.Tick();
            gui.Settle();
            Picture const shown = display.ReadPixels(d->View, Width, Height);
            ASSERT_EQ(shown.size(), headless[i].size());
            int wrong = 0;
            for (std::size_t p = 0; p < shown.size(); ++p)
                if (shown[p] != headless[i][p] && ++wrong <= 5)
                    ADD_FAILURE() << "state " << states[i] << ", pixel " << p % Width << "," << p / Width << ": server "
                                  << std::hex << shown[p] << ", headless " << headless[i][p];
            EXPECT_EQ(wrong, 0) << "state " << states[i];
        }
        window.DestroySystemWindow();
    }
}
} // namespace X11CheckBoxTest
