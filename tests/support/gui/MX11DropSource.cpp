#include "support/gui/MX11DropSource.h"

#include "support/gui/MX11TestDisplay.h"

#include <cstdint>
#include <cstdlib>

MX11DropSource::MX11DropSource(MX11TestDisplay& display, MX11TestGui& gui) : display(display), gui(gui)
{
    window = display.CreateHostParent(8, 8);
    xcb_set_selection_owner(display.Get(), window, display.Atom("XdndSelection"), XCB_CURRENT_TIME);
    display.Sync();
}

MX11DropSource::Result MX11DropSource::Drop(xcb_window_t target, std::string const* data,
                                            std::vector<std::string> const& types, int x, int y)
{
    std::vector<std::uint32_t> enter{window, 5u << 24, 0, 0, 0};
    for (std::size_t i = 0; i < types.size() && i < 3; ++i)
        enter[2 + i] = display.Atom(types[i].c_str());
    display.SendClientMessage(target, display.Atom("XdndEnter"), enter);
    std::uint32_t const position = std::uint32_t(x) << 16 | (std::uint32_t(y) & 0xffffu);
    display.SendClientMessage(target, display.Atom("XdndPosition"),
                              {window, 0, position, 0, display.Atom("XdndActionCopy")});
    gui.Settle();
    Result result;
    std::vector<std::uint32_t> const status = display.WaitForClientMessage(display.Atom("XdndStatus"));
    result.accepted = status.size() == 5 && (status[1] & 1) != 0;
    display.SendClientMessage(target, display.Atom("XdndDrop"), {window, 0, 0, 0, 0});
    gui.Settle();
    if (result.accepted)
        Answer(data);
    gui.Settle();
    std::vector<std::uint32_t> finished;
    gui.WaitFor(
        [&]
        {
            finished = display.WaitForClientMessage(display.Atom("XdndFinished"));
            return true;
        });
    result.finished = finished.size() == 5 && (finished[1] & 1) != 0;
    return result;
}

// The data when the target asks for it; no property (a refusal) without
// data. Nothing when the target never asks.
void MX11DropSource::Answer(std::string const* data)
{
    xcb_generic_event_t* const event = display.WaitForEvent(
        [](xcb_generic_event_t const& e) { return (e.response_type & 0x7f) == XCB_SELECTION_REQUEST; });
    if (event == nullptr)
        return;
    auto const request = *reinterpret_cast<xcb_selection_request_event_t const*>(event);
    std::free(event);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.time = request.time;
    notify.property = XCB_NONE;
    if (data != nullptr)
    {
        xcb_change_property(display.Get(), XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target,
                            8, std::uint32_t(data->size()), data->data());
        notify.property = request.property;
    }
    xcb_send_event(display.Get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<char const*>(&notify));
    display.Sync();
}
