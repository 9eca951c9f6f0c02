// The folder browser on a real display (the Xvfb of the test run): a folder
// of the directory window clicked and "Ok" pressed with the real pointer
// (XTest) makes the window end with that folder, and a tree whose folder
// asks for a bold label shows on the server what the headless software
// drawer paints. Without a display every test is skipped with the reason.
#include "files/MDirectoryDialog.h"
#include "files/MDirectoryTreeControl.h"

#include "controls/MButton.h"
#include "controls/MScrollBar.h"
#include "core/MWindows.h"
#include "lists/MTreeControlFixture.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace X11DirectoryDialogTest
{
namespace fs = std::filesystem;
using V = MVector2DT<int>;
using CF = MControl::ControlFlag;

V const WindowSize(200, 120);

// A folder of its own below TMPDIR for the test's life (the GUI modules'
// data homes come and go within it).
struct Folder
{
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "drift-x11-tree-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
        for (char const* name : {"Bold one", "plain", "zeta"})
            fs::create_directories(path + "/" + name);
        std::ofstream(path + "/Bold one/.dirsettings") << "<dirsettings font=\"bold\"/>";
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// A window that fills itself with one colour, so that both pictures start
// from the same pixels.
class Backdrop : public MTestBackdrop
{
public:
    explicit Backdrop(MControl& parent) : MTestBackdrop(parent, MColor(60, 10, 90, 255)) { Size = WindowSize; }
};

MDirectoryTreeControl* BuildTree(MControl& window, MTreeControlFixture::TreePaintStyle& style, Folder const& folder)
{
    style.Metrics[MStyleMetrics::DefaultTreeItemHeight] = 16;
    window.SetStyle(&style);
    auto* const tree = new MDirectoryTreeControl(window, MStringT<60>("tree"), MTestText::Owned(folder.path), 0, 1);
    tree->Set(CF::AutoSize, false);
    tree->Size = WindowSize;
    tree->ScrollBar->MinimalClientSize = V(12, 0);
    tree->DetectMinimalSize();
    return tree;
}

// The largest difference of one channel of two 0xRRGGBB words.
int Apart(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u)));
    return most;
}

std::uint32_t Word(MColor c)
{
    return std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B;
}

// Runs the user's steps from the GUI timer's ticks inside the window's
// modal loop, one a tick once the window is mapped; ends the window with
// cancel when it never comes.
struct Steps : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        if (window == nullptr || next >= steps.size())
            return;
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
        if (d == nullptr || !display->IsMapped(d->Frame) || !window->Has(CF::Modal))
        {
            if (++waited > 300)
            {
                stalled = true;
                next = steps.size();
                window->EndModal(MModalValue::Cancel);
            }
            return;
        }
        steps[next++]();
    }
    MX11TestDisplay* display = nullptr;
    MControl* window = nullptr;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int waited = 0;
    bool stalled = false;
};

void ClickAt(MX11TestDisplay& display, V at)
{
    display.WarpPointer(at.x, at.y);
    display.FakeButton(1, true);
    display.FakeButton(1, false);
}
} // namespace X11DirectoryDialogTest

class X11DirectoryDialog : public MX11Test
{
};

TEST_F(X11DirectoryDialog, AFolderClickedAndOkPressedIsTheWindowsChoice)
{
    namespace T = X11DirectoryDialogTest;
    T::Folder folder;
    ASSERT_FALSE(folder.path.empty());
    MX11TestDisplay display;
    MX11TestGui gui;
    MDirectoryDialog window(gui.root, MStringT<60>("X11"), MStringT<60>("Choose"), MTestText::Owned(folder.path), 1);
    T::Steps steps;
    steps.display = &display;
    steps.window = &window;
    MWindows::Instance->OnNotify.Add(&steps, &T::Steps::OnTick);
    auto const centre = [&](MControl& control)
    {
        T::V const origin = display.OnRoot(window);
        return T::V(origin.x + control.WindowPosition.x + control.Size.x / 2,
                    origin.y + control.WindowPosition.y + control.Size.y / 2);
    };
    steps.steps = {
        [&]
        {
            MDirectoryTreeDynamic* const plain = window.Tree->GetSubPathItem(MStringT<60>("plain"), 0);
            ASSERT_NE(plain, nullptr);
            MRectT<int> row;
            window.Tree->GetItemRect(plain, row);
            T::V const origin = display.OnRoot(window);
            T::ClickAt(display, T::V(origin.x + window.Tree->WindowPosition.x + window.Tree->ClientRect.x1 + 60,
                                     origin.y + window.Tree->WindowPosition.y + (row.y1 + row.y2) / 2));
        },
        [] {},
        [&] { T::ClickAt(display, centre(*MDialogScript::FindButton(window, "Ok"))); },
    };
    EXPECT_EQ(window.DoModal(), MModalValue::Ok);
    EXPECT_FALSE(steps.stalled);
    EXPECT_EQ(MTestText::Str(window.GetPath()), folder.path + "/plain");
    display.WarpPointer(0, 0);
    window.DestroySystemWindow();
}

TEST_F(X11DirectoryDialog, ATreeWithABoldFolderShowsTheHeadlessRender)
{
    namespace T = X11DirectoryDialogTest;
    T::Folder folder;
    ASSERT_FALSE(folder.path.empty());

    // The headless picture: one GUI module at a time.
    std::vector<std::uint32_t> headless;
    {
        MControlTestRig rig(T::WindowSize);
        MTreeControlFixture::TreePaintStyle style;
        if (!MControlTestRig::LoadFonts(style))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        rig.Window.reset(new T::Backdrop(rig.gui.root));
        MDirectoryTreeControl* const tree = T::BuildTree(*rig.Window, style, folder);
        rig.Initialize();
        MDirectoryTreeDynamic* const bold = tree->GetSubPathItem(MStringT<60>("Bold one"), 0);
        ASSERT_NE(bold, nullptr);
        EXPECT_EQ(bold->Font, MStdFont::Bold);
        rig.Paint();
        for (int y = 0; y < T::WindowSize.y; ++y)
            for (int x = 0; x < T::WindowSize.x; ++x)
                headless.push_back(T::Word(rig.Pixel(x, y)));
        rig.Window.reset();
    }

    MControlTestRig::FontSystem fonts;
    MX11TestDisplay display;
    MX11TestGui gui;
    MTreeControlFixture::TreePaintStyle style;
    ASSERT_TRUE(MControlTestRig::LoadFonts(style));
    {
        T::Backdrop window(gui.root);
        T::BuildTree(window, style, folder);
        gui.ShowTopWindow(window, "Tree");
        gui.Tick();
        gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, T::WindowSize.x, T::WindowSize.y);
        ASSERT_EQ(shown.size(), headless.size());
        // Blended edges (antialiased text, the icons' soft borders) are
        // rounded differently by the window system's back buffer, by up to
        // two levels; everything else is exact.
        int wrong = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (T::Apart(shown[i], headless[i]) > 2 && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << i % std::size_t(T::WindowSize.x) << "," << i / std::size_t(T::WindowSize.x)
                              << ": server " << std::hex << shown[i] << ", headless " << headless[i];
        EXPECT_EQ(wrong, 0);
        // The rows were painted: text pixels other than the rows' fill.
        int text = 0;
        for (std::uint32_t pixel : headless)
            text += pixel != 0x141414u && pixel != 0x3c0a5au && pixel != 0x2850a0u;
        EXPECT_GT(text, 50);
        window.DestroySystemWindow();
    }
}
