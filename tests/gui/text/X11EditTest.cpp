// The text entry field on the test run's X server: real typing through
// XTest with the US international keymap (a plain letter, a dead acute
// then e, the compose key then s s, Tab and Shift+Tab between two fields,
// Return clicking the default button), the clipboard both ways with xclip
// as the other client, and the window's pixels against the headless rig's.
// Waits are bounded waits on the X connection, never sleeps.
#include "text/MEdit.h"

#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "drawer/MDrawer.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "linux/MX11Connection.h"
#include "linux/MX11Selection.h"
#include "streams/MFileStream.h"
#include "clipboard/MClipboard.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestChildProcess.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEncoding.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace X11EditTest
{
using E = MSystemEventParams;
using MContentReference::Place;

// Elements are copied one by one, so a character outside the BMP stays two units: U+1D11E compares
// equal to the surrogate pair in a u"" literal.
std::u16string Units(MStringT<60> const& text)
{
    std::u16string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char16_t(text[i]);
    return out;
}

// The length comes from the buffer and not from a terminator, so the result can be compared byte
// for byte with what xclip printed.
std::string Utf8(MStringT<60> const& text)
{
    MBuffer const bytes = MEncoding::UTF8Codec::EncodeText(text, 0);
    return std::string(reinterpret_cast<char const*>(bytes.GetData()), std::size_t(bytes.GetSize()));
}

// A window painted black, so that the field's inversions show.
class Backdrop : public MControl
{
public:
    using MControl::MControl;
    void Paint(MDrawer& drawer) override
    {
        // Rectangles include their last pixel: a 240 by 80 window fills 0..239 and 0..79. Black
        // inverts to 0xffffff, the value the pixel test counts.
        drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), MColor(0, 0, 0, 255), MColorOp::Copy);
    }
};

// The keymap the typing tests need, put back to plain US afterwards.
struct Keymap
{
    // The empty -option clears the options already set before compose:rctrl is added. This member
    // must stay above ok, which is initialised from it.
    MX11TestKeymap keymap{"us -variant intl -option '' -option compose:rctrl"};
    bool const ok = keymap.Ok();
};

// The compose table of a UTF-8 locale while the window system starts.
struct Locale
{
    Locale()
    {
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned.
        if (char const* value = std::getenv("LC_ALL"))
            saved = value, had = true;
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    ~Locale()
    {
        // had tells an unset LC_ALL from one set to an empty string, so each is put back as it
        // was.
        if (had)
            ::setenv("LC_ALL", saved.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    std::string saved;
    bool had = false;
};

// Member order matters: locale comes first, so LC_ALL is set before display and gui are built, and
// is restored only after window, gui and display are gone.
struct Scene
{
    Scene() : window(gui.root, MStringT<60>("W"))
    {
        fonts = MControlTestRig::LoadFonts(gui.style);
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {240, 80};
    }
    void Show() { gui.ShowTopWindow(window, "Edit"); }
    // Two focuses are needed for typing: the X server's, set on the frame so that keys reach this
    // window, and the GUI's, set on the control inside it. Show() must have run, since the
    // window's descriptor is read here.
    void Focus(MControl& control)
    {
        display.SetInputFocus(MWindowSystemX11::GetDescriptor(window)->Frame);
        gui.Settle();
        control.SetFocus();
    }
    // Press and release are sent without pumping in between; nothing shows in a control until the
    // caller pumps, usually through Await.
    void Tap(std::uint32_t keysym)
    {
        display.FakeKey(keysym, true);
        display.FakeKey(keysym, false);
    }
    // Pumps the window system until done() holds, waiting on the X
    // connection and on child's output up to five seconds.
    bool Await(std::function<bool()> const& done, MTestChildProcess* child = nullptr)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;)
        {
            // Pumping comes before the poll because events already read into the connection's
            // queue would not make its descriptor readable. done() is then tested on fresh state,
            // and once more after the last poll, so a condition met right at the deadline still
            // counts.
            gui.system.Pump();
            if (child != nullptr)
                child->Drain();
            if (done())
                return true;
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            // This return also keeps a negative timeout from poll, which would wait without end.
            if (left <= 0)
                return false;
            // poll skips entries whose descriptor is -1, so the array keeps three entries with or
            // without a child.
            pollfd fds[3] = {{gui.system.GetConnection()->GetFd(), POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
            // A pipe at its end stays ready, so once the output has ended it is left out;
            // otherwise poll would return at once and the loop would spin.
            if (child != nullptr && !child->ended)
                fds[1].fd = child->out;
            if (child != nullptr && !child->exited)
                fds[2].fd = child->exitFd;
            ::poll(fds, 3, int(left));
        }
    }
    Locale locale;
    MX11TestDisplay display;
    MX11TestGui gui;
    Backdrop window;
    bool fonts = false;
};

class Counter : public MEventTarget
{
public:
    void OnClick(MOnClickParams&) { ++clicks; }
    int clicks = 0;
};

class X11Edit : public MX11Test
{
};

TEST_F(X11Edit, RealKeysTypeComposeAndMoveTheFocus)
{
    // Declared before the scene, so the keymap is in place when the window system starts and is
    // put back after the scene has closed.
    Keymap keymap;
    if (!keymap.ok)
        GTEST_SKIP() << "setxkbmap (x11-xkb-utils) could not set the keymap";
    Scene s;
    auto& first = Place(*new MEdit(s.window, MStringT<60>("A"), MStringT<60>(), 0), MRectT<int>(0, 0, 199, 19));
    auto& second = Place(*new MEdit(s.window, MStringT<60>("B"), MStringT<60>(), 0), MRectT<int>(0, 25, 199, 44));
    auto& button = Place(*new MButton(s.window, MStringT<60>("OK")), MRectT<int>(120, 50, 179, 69));
    button.SetDefault();
    Counter counter;
    button.OnClick.Add(&counter, &Counter::OnClick);
    s.Show();
    ASSERT_TRUE(s.gui.system.GetKeyboard() != nullptr && s.gui.system.GetKeyboard()->HasCompose())
        << "no compose table";
    s.Focus(first);
    s.Tap(0x61); // a
    // One plain letter is checked first, so a failure here means that no keys arrive at all rather
    // than that composing is broken.
    ASSERT_TRUE(s.Await([&] { return first.GetText().GetLength() == 1; })) << "no key arrived";
    s.Tap(0xfe51);                   // dead_acute
    s.Tap(0x65);                     // e
    s.display.FakeKey(0xff20, true); // Multi_key (compose:rctrl)
    s.display.FakeKey(0xff20, false);
    s.Tap(0x73); // s
    s.Tap(0x73); // s
    // Five further keys add just two characters, so the length goes from 1 to 3. Uncomposed input
    // could also pass through 3, which is why the text itself is compared next.
    EXPECT_TRUE(s.Await([&] { return first.GetText().GetLength() == 3; }));
    EXPECT_EQ(u"a\u00e9\u00df", Units(first.GetText()));

    s.Tap(0xff09); // Tab
    EXPECT_TRUE(s.Await([&] { return s.window.FocusControl == &second; })) << "Tab did not move the focus";
    s.display.FakeKey(0xffe1, true); // Shift_L
    s.Tap(0xff09);
    s.display.FakeKey(0xffe1, false);
    EXPECT_TRUE(s.Await([&] { return s.window.FocusControl == &first; })) << "Shift+Tab did not move back";
    // Neither Tab may have left a character in either field.
    EXPECT_EQ(u"a\u00e9\u00df", Units(first.GetText()));
    EXPECT_TRUE(second.GetText().IsEmpty());

    // Return is held until the pushed state is seen; a press and release handled in one pump could
    // pass unnoticed.
    s.display.FakeKey(0xff0d, true); // Return
    ASSERT_TRUE(s.Await([&] { return button.IsPushed(); })) << "Return did not reach the default button";
    s.display.FakeKey(0xff0d, false);
    ASSERT_TRUE(s.Await([&] { return !button.IsPushed(); }));
    // The click is queued on release and runs in the tick, so the counter is read only after it.
    s.gui.Tick();
    EXPECT_EQ(1, counter.clicks);
    EXPECT_EQ(u"a\u00e9\u00df", Units(first.GetText()));
    s.display.SetInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    s.window.DestroySystemWindow();
}

TEST_F(X11Edit, TheClipboardRoundTripsWithAnotherClient)
{
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xclip is not installed";
    Scene s;
    auto& field = Place(*new MEdit(s.window, MStringT<60>("A"), MStringT<60>(), 0), MRectT<int>(0, 0, 199, 19));
    s.Show();
    // The clef takes four bytes in UTF-8 and two UTF-16 units. The space after \x9e also ends the
    // hex escape, which would otherwise swallow the c of "clef".
    std::string const text = "Gr\xc3\xbc\xc3\x9f \xf0\x9d\x84\x9e clef"; // with U+1D11E
    field.SetText(MEncoding::UTF8Codec::DecodeText(text.data(), (long long)text.size()));
    // One event is reused with only its key changed: A selects all, C copies and, further down, V
    // pastes. It goes straight to the field, so no X focus is needed.
    E key;
    key.type = E::KeyDown;
    key.flags = E::FlagCommand;
    key.key = 'A';
    field.Event(key);
    key.key = 'C';
    field.Event(key);
    {
        MTestChildProcess out({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        // xclip gets the text from this process, so the window system must be pumped while the
        // child runs; a plain blocking wait would leave both sides waiting.
        ASSERT_TRUE(s.Await([&] { return out.ended && out.exited; }, &out));
        EXPECT_TRUE(out.Succeeded());
        EXPECT_EQ(text, out.output);
    }

    std::vector<std::string> files;
    auto own = [&](std::string const& bytes)
    {
        // The number is taken before the path is stored, so the first file ends in _0 and the
        // second in _1.
        std::string const path =
            ::testing::TempDir() + "x11edit_" + std::to_string(::getpid()) + "_" + std::to_string(files.size());
        files.push_back(path);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before xclip opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
        auto child = std::make_unique<MTestChildProcess>(
            std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", path});
        // Losing the ownership is the sign that xclip took over, so this process must own the
        // clipboard before each call. With -quiet xclip stays in the foreground, and the caller
        // keeps the child alive while pasting from it.
        EXPECT_TRUE(s.Await([&] { return !s.gui.system.GetSelection()->IsOwner(); })) << "xclip did not take it";
        return child;
    };
    {
        auto const child = own(text);
        // Emptied first, so that the text compared below can only come from the paste.
        field.SetText(MStringT<60>());
        key.key = 'V';
        field.Event(key);
        EXPECT_EQ(text, Utf8(field.GetText()));
        EXPECT_EQ(u"Gr\u00fc\u00df \U0001D11E clef", Units(field.GetText()));
    }
    {
        MClipboard::Set(MStringT<60>("mine")); // ours again, so that xclip's taking it shows
        auto const child = own(std::string(100000, 'w'));
        field.SetText(MStringT<60>());
        field.Event(key);
        // Of the 100000 letters offered, the field ends up with 65536.
        EXPECT_EQ(65536, field.GetText().GetLength());
    }
    for (std::string const& f : files)
        std::remove(f.c_str());
    s.window.DestroySystemWindow();
}

// The selection and the caret inverted on the server equal the headless
// rig's picture of the same field, pixel for pixel.
TEST_F(X11Edit, TheInvertedSelectionAndCaretEqualTheHeadlessRender)
{
    MVector2DT<int> const size{240, 80};
    auto build = [](MControl& window) -> MEdit&
    {
        auto& field = Place(*new MEdit(window, MStringT<60>("A"), MStringT<60>("selected text"), 0),
                            MRectT<int>(10, 10, 209, 29));
        return field;
    };
    // Both renders go through the same steps, with the caret phase set by hand so that blinking
    // does not decide the result. The caret at 11 lies outside the selection from 2 to 8, so the
    // two inversions stay apart.
    auto prepare = [](MEdit& field)
    {
        field.SetFocus();
        field.SetSelection(2, 8);
        field.SetTextCursorPos(11);
        field.CaretPhase = 1;
        field.Stop();
        field.Invalidate();
    };
    std::vector<std::uint32_t> headless;
    {
        MControlTestRig rig(size);
        ASSERT_TRUE(rig.LoadFonts());
        rig.Window.reset(new Backdrop(rig.gui.root, MStringT<60>("W")));
        rig.Window->Set(MControl::ControlFlag::AutoSize, false);
        rig.Window->Size = size;
        MEdit& field = build(*rig.Window);
        rig.Initialize();
        prepare(field);
        rig.Paint();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                // Packed as 0xRRGGBB without alpha, row by row, to match the order and form of the
                // server's pixels.
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
    }
    Scene s;
    ASSERT_TRUE(s.fonts);
    s.window.Size = size;
    MEdit& field = build(s.window);
    s.Show();
    s.Focus(field);
    prepare(field);
    s.gui.Tick();
    s.gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(s.window);
    ASSERT_NE(d, nullptr);
    std::vector<std::uint32_t> const shown = s.display.ReadPixels(d->View, size.x, size.y);
    // The loop indexes both pictures by the size of shown, so differing sizes must stop the test
    // here.
    ASSERT_EQ(shown.size(), headless.size());
    int wrong = 0;
    int inverted = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        inverted += headless[i] == 0xffffff ? 1 : 0;
        // Every mismatch is counted but only the first five are reported. The index splits by the
        // width: 2650 is x 10, y 11, as 11 * 240 + 10.
        if (shown[i] != headless[i] && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << i % std::size_t(size.x) << "," << i / std::size_t(size.x) << ": server "
                          << std::hex << shown[i] << ", headless " << headless[i];
    }
    EXPECT_EQ(0, wrong);
    // Two pictures that both lack the selection would match too; this count rules that out.
    EXPECT_GT(inverted, 100) << "the selection shows";
    // The focus is handed back first, so that it does not rest on a window about to be destroyed.
    s.display.SetInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    s.window.DestroySystemWindow();
}
} // namespace X11EditTest
