// The file window and the file selector on a real X server (the display of
// DISPLAY): a save window typed into through XTest and confirmed with
// Return (its picture on the server first compared with the software
// drawer's), the overwrite question answered "Yes" by a click, and a file
// dropped onto the selector by an XDND source of the test's own. The
// user's steps run from the GUI timer's ticks inside the modal loops.
// Without a display every test is skipped with the reason.
#include "files/MFileDialog.h"

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "controls/MButton.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "support/gui/MX11DropSource.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace X11FileDialogTest
{
namespace fs = std::filesystem;
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;

constexpr std::uint32_t KeyReturn = 0xff0d;

// The innermost modal window of type T that is mapped; null for none.
template <class T>
T* MappedModal(MX11TestDisplay& display)
{
    MWindows* const registry = MWindows::Instance;
    for (int i = registry->Windows.GetCount() - 1; i >= 0; --i)
        if (auto* const window = dynamic_cast<T*>(registry->Windows[i]); window != nullptr && window->Has(CF::Modal))
        {
            MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
            return d != nullptr && display.IsMapped(d->Frame) ? window : nullptr;
        }
    return nullptr;
}

// The user's steps, one per modal window as it appears.
struct User : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        if (++waited > 400)
        {
            stalled = true;
            if (auto* const question = MappedModal<MMessageDialogWindow>(*display))
                question->EndModal(MModalValue::Cancel);
            else if (auto* const window = MappedModal<MFileDialog>(*display))
                window->EndModal(MModalValue::Cancel);
            return;
        }
        if (step == 0)
            if (MFileDialog* const window = MappedModal<MFileDialog>(*display); window != nullptr && ++shownTicks > 3)
            {
                ++step;
                Compare(*window);
                // Without a window manager nobody gives the new window the
                // keyboard focus: the test does, as a window manager would.
                MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
                xcb_set_input_focus(display->Get(), XCB_INPUT_FOCUS_PARENT, d->Frame, XCB_CURRENT_TIME);
                display->Sync();
                for (char const c : std::string("take"))
                {
                    display->FakeKey(std::uint32_t(c), true);
                    display->FakeKey(std::uint32_t(c), false);
                }
                display->FakeKey(KeyReturn, true);
                display->FakeKey(KeyReturn, false);
                return;
            }
        if (step == 1)
            if (MMessageDialogWindow* const question = MappedModal<MMessageDialogWindow>(*display))
            {
                ++step;
                MRectT<int> const r = question->Buttons[0]->GetRect();
                display->WarpPointer(question->Position.x + (r.x1 + r.x2) / 2,
                                     question->Position.y + (r.y1 + r.y2) / 2);
                display->FakeButton(1, true);
                display->FakeButton(1, false);
            }
    }
    // The window's view on the server against the software drawer's back
    // buffer, exactly (alpha aside).
    void Compare(MControl& window)
    {
        MBitmap const& back = MWindowSystemX11::GetDescriptor(window)->BackBuffer;
        std::vector<std::uint32_t> const shown =
            display->ReadPixels(MWindowSystemX11::GetDescriptor(window)->View, back.Width, back.Height);
        compared = shown.size() == std::size_t(back.Width) * std::size_t(back.Height) && !shown.empty();
        for (int y = 0; compared && y < back.Height; ++y)
            for (int x = 0; x < back.Width; ++x)
            {
                MColor const c = back.PixelAt(x, y);
                std::uint32_t const expected = std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B;
                std::uint32_t const got = shown[std::size_t(y) * std::size_t(back.Width) + std::size_t(x)];
                differing += got != expected ? 1 : 0;
                colours.insert(expected);
            }
    }
    MX11TestDisplay* display = nullptr;
    int shownTicks = 0;
    bool compared = false;
    int differing = 0;
    std::set<std::uint32_t> colours;
    int step = 0;
    int waited = 0;
    bool stalled = false;
};

MStringT<60> Text(std::string const& text)
{
    MStringT<60> out;
    out << text.c_str();
    return out;
}
} // namespace X11FileDialogTest

class X11FileDialog : public MX11Test
{
};

TEST_F(X11FileDialog, ASaveWindowTypedIntoAndConfirmedOverAFileReturnsItsPath)
{
    using namespace X11FileDialogTest;
    MX11TestDisplay display;
    MX11TestGui gui;
    std::string const root = gui.dataHome.Root() + "/takes";
    fs::create_directories(root);
    std::ofstream(root + "/take.wav") << "x";
    auto owner = std::make_unique<MControl>(gui.root, MStringT<60>("Main"));
    owner->Set(CF::AutoSize, false);
    owner->Size = {300, 200};
    gui.ShowTopWindow(*owner, "Owner", {0, 0}, {100, 100});
    User user;
    user.display = &display;
    MWindows::Instance->OnNotify.Add(&user, &User::OnTick);
    MFileFilter wav;
    wav.Add(MStringT<60>("Wave files"), MStringT<60>("wav"));
    {
        MFileDialog dialog(*owner, MStringT<60>("X11Save"), 1, MStringT<60>("Save take"), wav, Text(root), 62);
        EXPECT_EQ(dialog.DoModal(), MModalValue::Ok);
        EXPECT_EQ(user.step, 2);
        EXPECT_TRUE(user.compared);
        EXPECT_EQ(user.differing, 0) << "the server shows the software drawer's picture";
        EXPECT_GE(user.colours.size(), 2u) << "the window was painted";
        EXPECT_FALSE(user.stalled);
        MStringT<60> const path = dialog.GetFilePath();
        std::string chosen;
        for (int i = 0; i < path.GetLength(); ++i)
            chosen += char(path[i]);
        EXPECT_EQ(chosen, root + "/take.wav");
    }
    display.WarpPointer(0, 0);
    owner->DestroySystemWindow();
}

TEST_F(X11FileDialog, AFileDroppedOntoTheSelectorSelectsIt)
{
    using namespace X11FileDialogTest;
    MX11TestDisplay display;
    MX11TestGui gui;
    std::string const root = gui.dataHome.Root() + "/kit";
    fs::create_directories(root + "/drums");
    for (char const* name : {"drums/kick.wav", "drums/snare.wav", "pad.wav"})
        std::ofstream(root + "/" + name) << "x";
    auto window = std::make_unique<MControl>(gui.root, MStringT<60>("Drop"));
    window->Set(CF::AutoSize, false);
    window->Size = {400, 300};
    window->MakeWindow(nullptr, MStringT<60>("Drop test"), 1, {20, 20}, {0, 0}, 0);
    auto* const selector = new MFileSelector(*window, MStringT<60>("selector"), Text(root), nullptr, 64);
    window->SetClientLayout(selector);
    window->Show();
    gui.Settle();
    xcb_window_t const view = MWindowSystemX11::GetDescriptor(*window)->View;
    V const origin = display.OnRoot(*window);
    display.WarpPointer(origin.x + 200, origin.y + 150);
    MX11DropSource source(display, gui);
    std::string const list = "file://" + root + "/drums/snare.wav\r\nfile://" + root + "/pad.wav\r\n";
    EXPECT_TRUE(source.Drop(view, &list).finished);
    ASSERT_TRUE(gui.WaitFor([&] { return selector->FileList->GetSelectedFileName() == MStringT<60>("snare.wav"); }));
    EXPECT_EQ(selector->FileList->GetItemCount(), 2);
    display.WarpPointer(0, 0);
    window->DestroySystemWindow();
}
