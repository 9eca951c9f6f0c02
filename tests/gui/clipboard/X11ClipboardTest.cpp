// The clipboard on the CLIPBOARD selection of a real X server (the display
// of DISPLAY), against xclip as the other client: text both ways as UTF-8
// (characters beyond the basic plane included), the targets we offer, an
// image-only owner, no owner, our own data read directly, trees in both
// forms, 10 MiB by INCR both ways, an owner that never answers, and the
// failures at their X11 causes. Waits are bounded waits on the X
// connection and on xclip's output, never sleeps.
#include "clipboard/MClipboard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/MWindows.h"
#include "linux/MX11Connection.h"
#include "linux/MX11Selection.h"
#include "runtime/MException.h"
#include "support/gui/MTestChildProcess.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEncoding.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

namespace X11ClipboardTest
{
using Child = MTestChildProcess;

std::string Str(MStringT<60> const& text)
{
    MBuffer const bytes = MEncoding::UTF8Codec::EncodeText(text, 0);
    return std::string(reinterpret_cast<char const*>(bytes.GetData()), std::size_t(bytes.GetSize()));
}

MStringT<60> Text(std::string const& utf8)
{
    return MEncoding::UTF8Codec::DecodeText(utf8.data(), (long long)utf8.size());
}

std::string Thrown(std::function<void()> const& call)
{
    try
    {
        call();
    }
    catch (MException const& e)
    {
        return Str(e.GetMessage());
    }
    return "<nothing>";
}

class Fixture : public MX11GuiTest
{
protected:
    using Child = MTestChildProcess;

    void SetUpOnDisplay() override
    {
        if (std::system("command -v xclip >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xclip is not installed";
        OpenDisplayAndGui();
        clipboard = display->Atom("CLIPBOARD");
        // Nobody owns the clipboard when a test starts.
        xcb_set_selection_owner(display->Get(), XCB_NONE, clipboard, XCB_CURRENT_TIME);
        display->Sync();
    }
    void TearDown() override
    {
        CloseDisplayAndGui();
        for (std::string const& f : files)
            std::remove(f.c_str());
    }

    MX11Selection& Selection() { return *gui->system.GetSelection(); }

    // Pumps the window system until done() holds, waiting on the X
    // connection and on child's output up to seconds.
    bool Await(std::function<bool()> const& done, Child* child = nullptr, int seconds = 5)
    {
        return MAwaitWithChild([this] { gui->system.Pump(); }, gui->system.GetConnection()->GetFd(), done, child,
                               seconds);
    }

    // xclip -o of the clipboard as target, read while we serve it.
    std::string ReadWithXclip(char const* target)
    {
        Child child({"xclip", "-o", "-selection", "clipboard", "-t", target});
        EXPECT_TRUE(Await([&child] { return child.ended && child.exited; }, &child)) << target;
        EXPECT_TRUE(child.Succeeded()) << target;
        return child.output;
    }

    // xclip -i of the bytes as target; returns once xclip owns the clipboard
    // (we own it first, so its taking it over is an event here).
    std::unique_ptr<Child> OwnWithXclip(std::string const& bytes, char const* target)
    {
        MClipboard::Set(MStringT<60>("placeholder"));
        std::string const path =
            ::testing::TempDir() + "x11clipboard_" + std::to_string(::getpid()) + "_" + std::to_string(files.size());
        files.push_back(path);
        std::ofstream(path, std::ios::binary) << bytes;
        auto child = std::make_unique<Child>(
            std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", target, path});
        EXPECT_TRUE(Await([this] { return !Selection().IsOwner(); })) << "xclip did not take the clipboard";
        return child;
    }

    // True once the server has seen an ended owner's connection go and so
    // reports no owner of the clipboard (up to 5 s of round trips).
    bool AwaitNoOwner()
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do
        {
            xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
                display->Get(), xcb_get_selection_owner(display->Get(), clipboard), nullptr);
            bool const none = reply != nullptr && reply->owner == XCB_NONE;
            std::free(reply);
            if (none)
                return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    xcb_atom_t clipboard = 0;
    std::vector<std::string> files;
};
} // namespace X11ClipboardTest

using X11Clipboard = X11ClipboardTest::Fixture;

TEST_F(X11Clipboard, TextSetHereIsReadByAnotherClient)
{
    MClipboard::Set(X11ClipboardTest::Text("Hall \xc3\xa9 \xf0\x9f\x98\x80 end"));
    EXPECT_EQ(ReadWithXclip("UTF8_STRING"), "Hall \xc3\xa9 \xf0\x9f\x98\x80 end");
    EXPECT_EQ(ReadWithXclip("text/plain;charset=utf-8"), "Hall \xc3\xa9 \xf0\x9f\x98\x80 end");
    // ISO Latin-1, a character outside it as "?".
    EXPECT_EQ(ReadWithXclip("STRING"), "Hall \xe9 ? end");
    // Our own type carries the UTF-16 units and the 0 unit as stored.
    std::string const units = ReadWithXclip("public.utf16-plain-text");
    ASSERT_EQ(units.size(), 2u * (13 + 1));
    EXPECT_EQ(units.substr(14, 4), std::string("\x3d\xd8\x00\xde", 4));
    std::string const targets = ReadWithXclip("TARGETS");
    for (char const* name : {"TARGETS", "TIMESTAMP", "MULTIPLE", "public.utf16-plain-text", "UTF8_STRING",
                             "text/plain;charset=utf-8", "STRING"})
        EXPECT_NE(targets.find(name), std::string::npos) << name << " in " << targets;
}

TEST_F(X11Clipboard, TextOfAnotherClientIsReadHereUnitForUnit)
{
    auto const owner = OwnWithXclip("caf\xc3\xa9 \xf0\x9f\x8e\xb5", "UTF8_STRING");
    MStringT<60> const text = MClipboard::Get();
    ASSERT_EQ(text.GetLength(), 7);
    EXPECT_EQ(char16_t(text[3]), u'\u00e9');
    EXPECT_EQ(char16_t(text[5]), char16_t(0xD83C));
    EXPECT_EQ(char16_t(text[6]), char16_t(0xDFB5));
}

TEST_F(X11Clipboard, OnlyAnImageIsAnEmptyClipboardAndNoOwnerAnEmptySystemClipboard)
{
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Get(); }), "System clipboard is empty.");
    {
        auto const owner = OwnWithXclip(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
        EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Get(); }), "Clipboard is empty.");
        MBuffer png;
        MClipboard::Get(MStringT<60>("image/png"), png);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(png.GetData()), std::size_t(png.GetSize())),
                  std::string("\x89PNG\r\n\x1a\n", 8));
    }
    // The owner went away with its selection.
    ASSERT_TRUE(AwaitNoOwner());
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Get(); }), "System clipboard is empty.");
}

TEST_F(X11Clipboard, OurOwnDataIsReadDirectlyWhileWeOwnIt)
{
    std::string const bytes("\x01\x00\x02 drift", 8);
    MBuffer data;
    data.Allocate((long long)bytes.size());
    std::memcpy(data.GetData(), bytes.data(), bytes.size());
    MClipboard::Set(MStringT<60>("application/x-drift-test"), data);
    EXPECT_TRUE(Selection().IsOwner());
    // Nothing is pumped here: no request goes through the server.
    MBuffer back;
    MClipboard::Get(MStringT<60>("application/x-drift-test"), back);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(back.GetData()), std::size_t(back.GetSize())), bytes);
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Get(); }), "Clipboard is empty.");
    // Others get the bytes as stored.
    EXPECT_EQ(ReadWithXclip("application/x-drift-test"), bytes);
}

TEST_F(X11Clipboard, TreesRoundTripThroughAnotherClientInBothForms)
{
    MXmlItem tree(MStringT<60>("Preset"));
    tree.SetAttribute(MStringAndHashT<24>(MStringT<24>("name")), MVariant(X11ClipboardTest::Text("Pl\xc3\xa4te")));
    tree.AddSubItem(MStringT<60>("Band"))->SetAttribute(MStringAndHashT<24>(MStringT<24>("gain")), MVariant(7));
    for (char asBase64 : {char(0), char(1)})
    {
        MClipboard::Set(tree, asBase64);
        std::string const text = ReadWithXclip("UTF8_STRING");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0] == '$', asBase64 != 0);
        auto const owner = OwnWithXclip(text, "UTF8_STRING");
        MXmlItem back;
        MClipboard::Get(back);
        EXPECT_EQ(back.CompareTheEntireXML(tree), 0) << int(asBase64);
    }
}

TEST_F(X11Clipboard, LargeTextGoesByIncrBothWays)
{
    std::string big(10u << 20, 'a');
    for (std::size_t i = 0; i < big.size(); i += 4099)
        big[i] = char('A' + i % 26);
    MClipboard::Set(X11ClipboardTest::Text(big));
    EXPECT_TRUE(ReadWithXclip("UTF8_STRING") == big);

    auto const owner = OwnWithXclip(big, "UTF8_STRING");
    MStringT<60> const text = MClipboard::Get();
    ASSERT_EQ(text.GetLength(), int(big.size()));
    EXPECT_TRUE(X11ClipboardTest::Str(text) == big);
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersTimesOut)
{
    xcb_connection_t* const other = display->Get();
    xcb_window_t const silent = display->CreateHostParent(10, 10);
    xcb_set_selection_owner(other, silent, clipboard, XCB_CURRENT_TIME);
    display->Sync();
    Selection().SetTimeout(200);
    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Get(); }), "Error getting data from system clipboard.");
    // The wait is bounded (a generous limit: no timing is measured here).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(X11Clipboard, FailuresAtTheirX11Causes)
{
    // The hidden window cannot be made: its parent does not exist.
    xcb_window_t const gone = display->CreateHostParent(10, 10);
    display->Destroy(gone);
    Selection().SetWindowParent(gone);
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Set(MStringT<60>("x")); }), "Error opening system clipboard.");
}

TEST_F(X11Clipboard, OwnershipNotObtainedFailsTheCopy)
{
    MClipboard::Set(MStringT<60>("first"));
    // Another client destroys our hidden window: the server cannot give it
    // the selection again.
    xcb_destroy_window(display->Get(), Selection().GetWindow());
    display->Sync();
    Selection().SetTimeout(200);
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Set(MStringT<60>("second")); }),
              "Error copying data to system clipboard.");
}

TEST_F(X11Clipboard, WithoutTheDisplayTheClipboardCannotBeReached)
{
    gui.reset();
    EXPECT_EQ(X11ClipboardTest::Thrown([] { MClipboard::Get(); }), "Error accessing system clipboard.");
}

namespace X11ClipboardTest
{
// A clipboard manager on a connection of its own, in a thread: it owns
// CLIPBOARD_MANAGER and answers SAVE_TARGETS by reading the clipboard's
// UTF8_STRING (and an image) from its owner through MULTIPLE, then
// confirming. Its waits are bounded.
class Manager
{
public:
    Manager() : thread([this] { Run(); }) { ready.wait(); }
    ~Manager() { Join(); }
    // The results may be read after this.
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }

    std::string saved;
    bool asked = false;
    // Whether MULTIPLE answered the text's pair and refused the image's.
    std::pair<bool, bool> answered{false, false};

private:
    xcb_atom_t Atom(xcb_connection_t* c, char const* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t const a = r != nullptr ? r->atom : 0;
        std::free(r);
        return a;
    }
    xcb_generic_event_t* Next(xcb_connection_t* c, std::chrono::steady_clock::time_point end)
    {
        for (;;)
        {
            if (xcb_generic_event_t* e = xcb_poll_for_event(c))
                return e;
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(c))
                return nullptr;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }
    void Run()
    {
        xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
        xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_window_t const w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_atom_t const manager = Atom(c, "CLIPBOARD_MANAGER");
        xcb_atom_t const saveTargets = Atom(c, "SAVE_TARGETS");
        xcb_atom_t const clipboard = Atom(c, "CLIPBOARD");
        xcb_atom_t const utf8 = Atom(c, "UTF8_STRING");
        xcb_atom_t const property = Atom(c, "MANAGER_DATA");
        xcb_atom_t const pairsProperty = Atom(c, "MANAGER_PAIRS");
        xcb_atom_t const multiple = Atom(c, "MULTIPLE");
        xcb_atom_t const atomPair = Atom(c, "ATOM_PAIR");
        xcb_set_selection_owner(c, w, manager, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        ready.count_down();
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (xcb_generic_event_t* e = Next(c, end))
        {
            bool done = false;
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            {
                auto const request = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                asked = request.target == saveTargets && request.selection == manager;
                // Both targets at once: the text, and an image that we do not
                // have (its property must come back as None).
                xcb_atom_t const pairs[] = {utf8, property, Atom(c, "image/png"), Atom(c, "MANAGER_PNG")};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pairsProperty, atomPair, 32, 4, pairs);
                xcb_convert_selection(c, w, clipboard, multiple, pairsProperty, XCB_CURRENT_TIME);
                xcb_flush(c);
                while (xcb_generic_event_t* n = Next(c, end))
                {
                    bool const notified = (n->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                    std::free(n);
                    if (notified)
                        break;
                }
                xcb_get_property_reply_t* r = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
                if (r != nullptr)
                    saved.assign(static_cast<char const*>(xcb_get_property_value(r)),
                                 std::size_t(xcb_get_property_value_length(r)));
                std::free(r);
                r = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, w, pairsProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
                if (r != nullptr && xcb_get_property_value_length(r) == 16)
                {
                    auto const* back = static_cast<xcb_atom_t const*>(xcb_get_property_value(r));
                    answered = {back[1] == property, back[3] == XCB_NONE};
                }
                std::free(r);
                xcb_selection_notify_event_t reply{};
                reply.response_type = XCB_SELECTION_NOTIFY;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.property = request.property;
                reply.time = request.time;
                xcb_send_event(c, 0, request.requestor, 0, reinterpret_cast<char const*>(&reply));
                // A round trip before the connection goes: the server has
                // taken the confirmation.
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                done = true;
            }
            std::free(e);
            if (done)
                break;
        }
        xcb_disconnect(c);
    }

    std::latch ready{1};
    std::thread thread;
};
} // namespace X11ClipboardTest

TEST_F(X11Clipboard, ARunningClipboardManagerTakesOurTextWhenWeGo)
{
    MClipboard::Set(X11ClipboardTest::Text("kept after us \xc3\xa9"));
    {
        X11ClipboardTest::Manager manager;
        // The window system goes, as with the last module: the manager is
        // asked to save our targets and reads them from us meanwhile.
        gui.reset();
        manager.Join();
        EXPECT_TRUE(manager.asked);
        EXPECT_TRUE(manager.answered.first);
        EXPECT_TRUE(manager.answered.second);
        EXPECT_EQ(manager.saved, "kept after us \xc3\xa9");
    }
}
