// The list box under the real pointer (XTest on the test run's X server):
// a click, a Shift-click and a drag of the marked rows arrive as the
// headless tests expect, and the window on the server shows the pixels of
// the headless rig's render of the same list.
#include "lists/MListBoxPicture.h"

#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace X11ListBoxTest
{
using MListBoxPicture::RowCentre;

std::vector<std::string> Texts(MListBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Items->GetCount(); ++i)
        texts.push_back(MTestText::Str((*list.Items)[i]->Content.GetText()));
    return texts;
}

std::vector<int> Marks(MListBox& list)
{
    std::vector<int> marks;
    for (int i = 0; i < list.Items->GetCount(); ++i)
        if ((*list.Items)[i]->Selected)
            marks.push_back(i);
    return marks;
}

std::vector<std::string> const Dragged = {"Item 0", "Item 1", "Item 6", "Item 7", "Item 8",
                                          "Item 9", "Item 2", "Item 3", "Item 4", "Item 5"};

// The headless rig's picture of the list with its items in order, the rows
// of marks marked and current the current row (0x00RRGGBB per pixel).
std::vector<std::uint32_t> HeadlessPicture(std::vector<std::string> const& order, std::vector<int> const& marks,
                                           int current, int& width, int& height)
{
    std::vector<std::uint32_t> headless;
    MControlTestRig rig({120, 170});
    MListBoxPicture::RowStyle style;
    EXPECT_TRUE(style.LoadFonts());
    rig.Window.reset(new MListBoxPicture::Backdrop(rig.gui.root));
    rig.Window->SetStyle(&style);
    MListBox& list = MListBoxPicture::BuildList(*rig.Window);
    rig.Initialize();
    for (int i = 0; i < 10; ++i)
    {
        int const at = list.GetItemByID(MStringT<60>(order[std::size_t(i)].c_str()));
        list.MoveItem(at, i);
    }
    for (int i = 0; i < 10; ++i)
        (*list.Items)[i]->Selected = std::find(marks.begin(), marks.end(), i) != marks.end();
    list.SetSelected(current, 0);
    EXPECT_EQ(Texts(list), order);
    rig.Paint();
    width = rig.Bitmap.Width;
    height = rig.Bitmap.Height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            MColor const c = rig.Pixel(x, y);
            headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
        }
    rig.Window.reset();
    return headless;
}

// The number of pixels of the window's view on the server that differ from
// the headless picture (the first five reported).
int PixelsApart(MX11TestDisplay& display, MControl& window, std::vector<std::uint32_t> const& headless, int width,
                int height)
{
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    if (d == nullptr)
        return -1;
    std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, width, height);
    if (shown.size() != headless.size())
        return -1;
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::size_t const i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (shown[i] != headless[i] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": server " << std::hex << shown[i] << ", headless "
                              << headless[i];
        }
    return wrong;
}

// The list in the row style on the server, its window shown (the pointer
// out of its way first); whatever fails, the server's button and the modifier
// key the test holds (a keysym) end up released.
struct Scene
{
    explicit Scene(std::uint32_t modifier) : window(gui.root), modifier(modifier)
    {
        display.WarpPointer(0, 0);
        fonts = style.LoadFonts();
        window.SetStyle(&style);
        list = &MListBoxPicture::BuildList(window);
        gui.ShowTopWindow(window, "List");
        placed = gui.system.GetPositionAndSize(window);
    }
    ~Scene()
    {
        display.FakeButton(1, false);
        display.FakeKey(modifier, false);
    }
    // The pointer to the centre of a row, then a real click there.
    void Pointer(int row)
    {
        display.WarpPointer(placed.x1 + RowCentre(row).x, placed.y1 + RowCentre(row).y);
        gui.Settle();
    }
    void Click(int row)
    {
        Pointer(row);
        display.FakeButton(1, true);
        display.FakeButton(1, false);
    }

    MControlTestRig::FontSystem fontSystem;
    MX11TestDisplay display;
    MX11TestGui gui;
    MListBoxPicture::RowStyle style;
    MListBoxPicture::Backdrop window;
    std::uint32_t modifier;
    MListBox* list = nullptr;
    bool fonts = false;
    MRectT<int> placed;
};

class X11ListBox : public MX11Test
{
};

TEST_F(X11ListBox, RealClicksAndADragSelectAndReorderAsTheHeadlessRigShowsThem)
{
    if (!std::filesystem::exists(MControlTestRig::DejaVuSansPath()))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";

    // The headless picture of the final state first: one GUI module at a
    // time.
    std::vector<std::uint32_t> headless;
    int width = 0;
    int height = 0;
    {
        MControlTestRig rig({120, 170});
        MListBoxPicture::RowStyle style;
        ASSERT_TRUE(style.LoadFonts());
        rig.Window.reset(new MListBoxPicture::Backdrop(rig.gui.root));
        rig.Window->SetStyle(&style);
        MListBox& list = MListBoxPicture::BuildList(*rig.Window);
        rig.Initialize();
        for (int i = 0; i < 10; ++i)
        {
            int const at = list.GetItemByID(MStringT<60>(Dragged[std::size_t(i)].c_str()));
            list.MoveItem(at, i);
            (*list.Items)[i]->Selected = i >= 6;
        }
        list.SetSelected(9, 0);
        ASSERT_EQ(Texts(list), Dragged);
        rig.Paint();
        width = rig.Bitmap.Width;
        height = rig.Bitmap.Height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
        rig.Window.reset();
    }

    Scene s(0xffe1);
    ASSERT_TRUE(s.fonts);

    s.Click(2);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 2 && !s.list->Pressed; })) << "no click arrived";
    ASSERT_EQ(s.list->RowHeight, 16);
    EXPECT_EQ(Marks(*s.list), std::vector<int>{2});
    s.display.FakeKey(0xffe1, true); // Shift
    s.Click(5);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 5 && !s.list->Pressed; })) << "no Shift-click arrived";
    s.display.FakeKey(0xffe1, false);
    EXPECT_EQ(Marks(*s.list), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(s.list->Anchor, 2);

    // The drag starts on another marked row (the same row again would be a
    // double click, which does not drag); the marks stay.
    s.Pointer(4);
    s.display.FakeButton(1, true);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Pressed; })) << "no press arrived";
    EXPECT_EQ(Marks(*s.list), (std::vector<int>{2, 3, 4, 5}));
    s.Pointer(6);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 6; })) << "no drag step arrived";
    s.Pointer(9);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 9; }))
        << s.list->Current << " pressed " << s.list->Pressed << " start " << s.list->MoveStart << " end "
        << s.list->MoveEnd << " first " << s.list->FirstVisible << " fully " << s.list->FullyVisibleCount << " client "
        << s.list->ClientRect.y2 << " size " << s.list->Size.y << " wp " << s.list->WindowPosition.y << " row "
        << s.list->RowHeight;
    s.display.FakeButton(1, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return !s.list->Pressed; }));
    EXPECT_EQ(Texts(*s.list), Dragged);
    EXPECT_EQ(Marks(*s.list), (std::vector<int>{6, 7, 8, 9}));
    s.display.WarpPointer(0, 0);
    s.gui.Tick();
    s.gui.Settle();

    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(s.window);
    ASSERT_NE(d, nullptr);
    std::vector<std::uint32_t> const shown = s.display.ReadPixels(d->View, width, height);
    ASSERT_EQ(shown.size(), headless.size());
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::size_t const i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (shown[i] != headless[i] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": server " << std::hex << shown[i] << ", headless "
                              << headless[i];
        }
    EXPECT_EQ(wrong, 0);
    // The selected rows are blue on both.
    std::size_t const row9 = std::size_t(RowCentre(9).y) * std::size_t(width) + std::size_t(RowCentre(9).x + 40);
    EXPECT_EQ(headless[row9], 0x285ac8u);
    s.window.DestroySystemWindow();
}
// Control-clicks mark two rows apart; a real drag of the pair from the
// first to row 5 moves both by the same steps, the last one stopping at the
// end, and the server shows the headless picture of that state.
TEST_F(X11ListBox, ControlClicksMarkTwoRowsThatADragMovesTogether)
{
    if (!std::filesystem::exists(MControlTestRig::DejaVuSansPath()))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::vector<std::string> const order = {"Item 0", "Item 1", "Item 3", "Item 4", "Item 5",
                                            "Item 2", "Item 7", "Item 8", "Item 9", "Item 6"};
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> const headless = HeadlessPicture(order, {5, 9}, 5, width, height);

    Scene s(0xffe3);
    ASSERT_TRUE(s.fonts);

    s.Click(2);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 2 && !s.list->Pressed; })) << "no click arrived";
    s.display.FakeKey(0xffe3, true); // Control, the Command modifier
    s.Click(6);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 6 && !s.list->Pressed; })) << "no Control-click arrived";
    s.Click(8);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 8 && !s.list->Pressed; }));
    s.Click(8);
    ASSERT_TRUE(s.gui.WaitFor([&] { return Marks(*s.list) == std::vector<int>{2, 6}; })) << "the second one unmarks";
    s.display.FakeKey(0xffe3, false);
    EXPECT_EQ(s.list->Anchor, 8);

    s.Pointer(2);
    s.display.FakeButton(1, true);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Pressed; })) << "no press arrived";
    EXPECT_EQ(Marks(*s.list), (std::vector<int>{2, 6})) << "a press on a marked row keeps the marks";
    s.Pointer(5);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.list->Current == 5; })) << "no drag step arrived";
    s.display.FakeButton(1, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return !s.list->Pressed; }));
    EXPECT_EQ(Texts(*s.list), order);
    EXPECT_EQ(Marks(*s.list), (std::vector<int>{5, 9}));
    s.display.WarpPointer(0, 0);
    s.gui.Tick();
    s.gui.Settle();
    EXPECT_EQ(PixelsApart(s.display, s.window, headless, width, height), 0);
    s.window.DestroySystemWindow();
}
} // namespace X11ListBoxTest
