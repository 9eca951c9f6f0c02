// A file dropped onto a file parameter's editor on a real X server (the
// display of DISPLAY) by an XDND source of the test's own: the editor
// takes the first file of the URI list as the parameter's value. Without a
// display the test is skipped with the reason.
#include "plugin/MParameterTextEditors.h"

#include "containers/MPtr.h"
#include "core/MControl.h"
#include "parameters/MParameterText.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace X11ParameterTextEditorsTest
{
namespace fs = std::filesystem;

// A drag source (XDND version 5) offering a URI list; true when the
// target reported the drop as accepted.
bool Drop(MX11TestDisplay& display, MX11TestGui& gui, xcb_window_t target, std::string const& data)
{
    xcb_window_t const source = display.CreateHostParent(8, 8);
    xcb_set_selection_owner(display.Get(), source, display.Atom("XdndSelection"), XCB_CURRENT_TIME);
    display.Sync();
    display.SendClientMessage(target, display.Atom("XdndEnter"),
                              {source, 5u << 24, display.Atom("text/uri-list"), 0, 0});
    display.SendClientMessage(target, display.Atom("XdndPosition"),
                              {source, 0, (40u << 16) | 40u, 0, display.Atom("XdndActionCopy")});
    gui.Settle();
    display.WaitForClientMessage(display.Atom("XdndStatus"));
    display.SendClientMessage(target, display.Atom("XdndDrop"), {source, 0, 0, 0, 0});
    gui.Settle();
    xcb_generic_event_t* const event = display.WaitForEvent(
        [](xcb_generic_event_t const& e) { return (e.response_type & 0x7f) == XCB_SELECTION_REQUEST; });
    if (event == nullptr)
        return false;
    auto const request = *reinterpret_cast<xcb_selection_request_event_t const*>(event);
    std::free(event);
    xcb_change_property(display.Get(), XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                        std::uint32_t(data.size()), data.data());
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.time = request.time;
    notify.property = request.property;
    xcb_send_event(display.Get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<char const*>(&notify));
    display.Sync();
    gui.Settle();
    std::vector<std::uint32_t> finished;
    gui.WaitFor(
        [&]
        {
            finished = display.WaitForClientMessage(display.Atom("XdndFinished"));
            return true;
        });
    return finished.size() == 5 && (finished[1] & 1) != 0;
}

MStringT<60> Text(std::string const& text)
{
    MStringT<60> out;
    out << text.c_str();
    return out;
}
} // namespace X11ParameterTextEditorsTest

TEST(X11ParameterTextEditors, AFileDroppedOntoTheFileEditorBecomesTheValue)
{
    using namespace X11ParameterTextEditorsTest;
    std::string const why = MX11TestDisplay::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    MX11TestDisplay display;
    MX11TestGui gui;
    std::string const root = gui.dataHome.Root() + "/Lib/Sounds";
    fs::create_directories(root + "/Kick");
    for (char const* name : {"Kick/k1.wav", "Kick/k2.wav"})
        std::ofstream(root + "/" + name) << "x";
    MParameterText parameter;
    parameter.SetT(nullptr, MStringT<4>("Sample"), MStringT<4>("Sample"), MStringT<4>(""), MStringT<60>(),
                   MParameterText::TypeFilePath, nullptr);
    parameter.SetBaseFolder(Text(root));
    InstallParameterTextEditorHooks();
    auto window = std::make_unique<MControl>(gui.root, MStringT<60>("Drop"));
    window->Set(MControl::ControlFlag::AutoSize, false);
    window->Size = {500, 300};
    window->MakeWindow(nullptr, MStringT<60>("Drop test"), 1, {20, 20}, {0, 0}, 0);
    MPtr<MControl, false> slot;
    MControl* const editor = parameter.CreateParameterEditorNoLabel(*window, slot, nullptr);
    ASSERT_NE(dynamic_cast<ParameterEditCustomFileSelector*>(editor), nullptr);
    window->SetClientLayout(editor);
    window->Show();
    gui.Settle();
    xcb_window_t const view = MWindowSystemX11::GetDescriptor(*window)->View;
    MVector2DT<int> const origin = display.OnRoot(*window);
    display.WarpPointer(origin.x + 250, origin.y + 150);
    EXPECT_TRUE(Drop(display, gui, view, "file://" + root + "/Kick/k2.wav\r\nfile://" + root + "/Kick/k1.wav\r\n"));
    ASSERT_TRUE(gui.WaitFor([&] { return parameter.GetText() == MStringT<60>("Kick/k2.wav"); }));
    EXPECT_FALSE(parameter.HasCustomPath());
    display.WarpPointer(0, 0);
    parameter.RemoveEditorReferences();
    window->DestroySystemWindow();
}
