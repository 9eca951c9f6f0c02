#include "windowsystem/MWindowSystemX11.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/eventfd.h>
#include <unistd.h>

#include "core/MControl.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "linux/MPollRunLoop.h"
#include "linux/MX11Cursors.h"
#include "linux/MX11GLX.h"
#include "linux/MX11Image.h"
#include "linux/MX11Selection.h"
#include "runtime/MException.h"
#include "styles/MCursor.h"
#include "windowsystem/MX11OpenGLLayer.h"

namespace MWindowSystemX11Detail
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

constexpr std::uint32_t XdndVersion = 5;

// XEmbed messages and flags.
constexpr std::uint32_t XEmbedEmbeddedNotify = 0;
constexpr std::uint32_t XEmbedWindowActivate = 1;
constexpr std::uint32_t XEmbedWindowDeactivate = 2;
constexpr std::uint32_t XEmbedMapped = 1;
// _NET_WM_MOVERESIZE's move.
constexpr std::uint32_t MoveResizeMove = 8;
// ICCCM's iconic state in WM_STATE.
constexpr std::uint32_t IconicState = 3;

// The theme names of the standard cursors and the core cursor font's
// shapes where a theme lacks them.
struct StandardCursorName
{
    char const* name;
    char const* second;
    int coreShape;
};
constexpr int CoreLeftPtr = 68, CoreWatch = 150, CoreCrosshair = 34, CoreXterm = 152, CoreHand2 = 60, CoreFleur = 52,
              CoreHorizontal = 108, CoreVertical = 116;
constexpr StandardCursorName StandardCursors[16] = {{"left_ptr", nullptr, CoreLeftPtr},
                                                    {"watch", nullptr, CoreWatch},
                                                    {"crosshair", nullptr, CoreCrosshair},
                                                    {"xterm", nullptr, CoreXterm},
                                                    {"hand2", nullptr, CoreHand2},
                                                    {"closedhand", "grabbing", CoreFleur},
                                                    {"left_ptr", nullptr, CoreLeftPtr},
                                                    {"left_ptr", nullptr, CoreLeftPtr},
                                                    {"left_ptr", nullptr, CoreLeftPtr},
                                                    {"left_ptr", nullptr, CoreLeftPtr},
                                                    {"sb_h_double_arrow", nullptr, CoreHorizontal},
                                                    {"sb_v_double_arrow", nullptr, CoreVertical},
                                                    {"sb_h_double_arrow", nullptr, CoreHorizontal},
                                                    {"left_ptr", nullptr, CoreLeftPtr},
                                                    {"left_ptr", nullptr, CoreLeftPtr},
                                                    {"left_ptr", nullptr, CoreLeftPtr}};

MRectT<int> Whole(MControl& window)
{
    MVector2DT<int> const size = window.GetEffectiveSize();
    return {0, 0, size.x - 1, size.y - 1};
}

MRectT<int> Union(MRectT<int> const& a, MRectT<int> const& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

MRectT<int> Intersection(MRectT<int> const& a, MRectT<int> const& b)
{
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool Holds(MRectT<int> const& r, MVector2DT<int> const& p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

// The caption as UTF-8 (the units are UTF-16).
std::string Utf8(MStringT<60> const& text)
{
    std::string out;
    int const n = text.GetLength();
    for (int i = 0; i < n; ++i)
    {
        unsigned c = unsigned(text[i]);
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < n && unsigned(text[i + 1]) >= 0xdc00 && unsigned(text[i + 1]) < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (unsigned(text[++i]) - 0xdc00);
        else if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
        else
        {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

void WriteToErrorLog(char const* text)
{
    std::fprintf(stderr, "X11 window system: %s\n", text);
}

xcb_window_t IdOf(void* handle)
{
    return xcb_window_t(reinterpret_cast<std::uintptr_t>(handle));
}

void* HandleOf(xcb_window_t window)
{
    return reinterpret_cast<void*>(std::uintptr_t(window));
}

// MDrawerOpenGL::ReleaseGlobals's last step: the shared context's textures
// deleted with it current, then the context itself.
void ReleaseSharedContext()
{
    MX11GLX::ReleaseShared(&MDrawerOpenGL::ReleaseTextures);
}
} // namespace MWindowSystemX11Detail

namespace X11Detail = MWindowSystemX11Detail;

// --- Descriptor and cursor ----------------------------------------------------

MX11WindowDescriptor::MX11WindowDescriptor(MWindowSystemX11* system) : system(system)
{
    if (system != nullptr)
        system->descriptors.push_back(this);
}

MX11WindowDescriptor::~MX11WindowDescriptor()
{
    if (ViewObject != nullptr)
        ViewObject->Destroy();
    if (PanelObject != nullptr)
        PanelObject->SetControl(nullptr);
    if (system != nullptr)
    {
        system->ReleaseX(*this);
        system->Forget(*this);
    }
}

MX11Cursor::~MX11Cursor()
{
    if (std::shared_ptr<MX11Connection> const c = connection.lock(); c != nullptr && Cursor != 0)
    {
        xcb_free_cursor(c->GetConnection(), Cursor);
        xcb_flush(c->GetConnection());
    }
}

// --- Life -----------------------------------------------------------------------

MWindowSystemX11::MWindowSystemX11() = default;

MWindowSystemX11::~MWindowSystemX11()
{
    if (selection != nullptr)
    {
        MCatchAll("MWindowSystemX11::~MWindowSystemX11", [this] { selection->HandOver(); });
        selection.reset();
    }
    AttachToRunLoop(nullptr);
    for (MX11WindowDescriptor* d : descriptors)
    {
        ReleaseX(*d);
        d->system = nullptr;
    }
    descriptors.clear();
    // The shared context lives on this connection's display, which closes
    // with it.
    X11Detail::ReleaseSharedContext();
    if (MDrawerOpenGL::ReleaseSharedContext == &X11Detail::ReleaseSharedContext)
        MDrawerOpenGL::ReleaseSharedContext = nullptr;
    if (connection != nullptr)
    {
        for (xcb_cursor_t& cursor : standardCursors)
            if (cursor != 0)
                xcb_free_cursor(connection->GetConnection(), cursor);
        connection->Flush();
    }
    if (wakeFd >= 0)
        ::close(wakeFd);
}

MWindowSystem* MWindowSystemX11::Create()
{
    return new MWindowSystemX11;
}

int MWindowSystemX11::GetCapabilities() const
{
    return ReportsMouseLeave | LiveMoveResize;
}

MWindowSystem::Info MWindowSystemX11::GetInfo() const
{
    Info info;
    info.Version = 0;
    info.Name = MStringT<60>("X11 window-system");
    if (connection != nullptr)
        info.Description << connection->GetVendor().c_str();
    return info;
}

void MWindowSystemX11::Initialize(MWindows& windows)
{
    registry = &windows;
    eventSwitches = 3;
    // No display is the caller's to handle: the registry keeps no window
    // system then, and its next start tries again.
    connection = std::make_shared<MX11Connection>();
    keyboard = std::make_unique<MX11Keyboard>(connection->GetConnection());
    MDrawerOpenGL::ReleaseSharedContext = &X11Detail::ReleaseSharedContext;
    dpiFactor = 1.0;
    MCatchAll("MWindowSystemX11::Initialize",
              [this]
              {
                  if (MWindows::EnableHDPI)
                  {
                      double const dpi = connection->GetXftDpi();
                      if (dpi > 0.0)
                          dpiFactor = std::max(1.0, dpi / 96.0);
                  }
                  wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
                  AttachToRunLoop(MRunLoop::GetCurrent());
              });
}

void MWindowSystemX11::AttachToRunLoop(MRunLoop* target)
{
    if (loop != nullptr && connection != nullptr)
    {
        loop->RemoveFd(connection->GetFd());
        if (wakeFd >= 0)
            loop->RemoveFd(wakeFd);
    }
    loop = target;
    if (loop != nullptr && connection != nullptr)
    {
        loop->AddFd(connection->GetFd(), [this] { Pump(); });
        if (wakeFd >= 0)
            loop->AddFd(wakeFd, [this] { Pump(); });
    }
}

std::vector<int> MWindowSystemX11::GetFds() const
{
    std::vector<int> fds;
    if (connection != nullptr)
        fds.push_back(connection->GetFd());
    if (wakeFd >= 0)
        fds.push_back(wakeFd);
    return fds;
}

void MWindowSystemX11::Wake()
{
    if (wakeFd < 0 || wakePending)
        return;
    std::uint64_t const one = 1;
    if (::write(wakeFd, &one, sizeof one) == ssize_t(sizeof one))
        wakePending = true;
}

int MWindowSystemX11::Pump()
{
    if (connection == nullptr)
        return 0;
    if (wakeFd >= 0)
    {
        std::uint64_t count = 0;
        if (::read(wakeFd, &count, sizeof count) < 0)
            count = 0;
        wakePending = false;
    }
    int read = 0;
    while (xcb_generic_event_t* event = connection->PollEvent())
    {
        Dispatch(*event);
        std::free(event);
        ++read;
    }
    // A host that drives the GUI from its idle calls has no loop for the
    // GUI timer: its tick runs here when due, before the painting.
    MWindows::PumpIfDue();
    PaintPending();
    connection->Flush();
    return read;
}

MX11Selection* MWindowSystemX11::GetSelection()
{
    if (connection == nullptr || connection->HasError())
        return nullptr;
    if (selection == nullptr)
    {
        selection = std::make_unique<MX11Selection>(*connection);
        selection->OnDeferred = [this]
        {
            Wake();
        };
    }
    return selection.get();
}

MX11WindowDescriptor* MWindowSystemX11::GetDescriptor(MControl& window)
{
    return dynamic_cast<MX11WindowDescriptor*>(window.Tags.Get(MX11WindowDescriptor::Key));
}

void MWindowSystemX11::Forget(MX11WindowDescriptor& descriptor)
{
    if (grabHolder == &descriptor)
        ReleaseInput();
    if (activePopup == &descriptor)
        activePopup = nullptr;
    descriptors.erase(std::remove(descriptors.begin(), descriptors.end(), &descriptor), descriptors.end());
}

MX11WindowDescriptor* MWindowSystemX11::FindByWindow(xcb_window_t window) const
{
    if (window == 0)
        return nullptr;
    for (MX11WindowDescriptor* d : descriptors)
        if (d->Frame == window || d->View == window || d->HostParent == window)
            return d;
    return nullptr;
}

// --- X windows ----------------------------------------------------------------

xcb_window_t MWindowSystemX11::CreateView(MX11WindowDescriptor& d, xcb_window_t parent, int width, int height)
{
    xcb_connection_t* const c = connection->GetConnection();
    xcb_screen_t* const screen = connection->GetScreen();
    xcb_window_t const view = xcb_generate_id(c);
    // Depth, visual and colour map of our own: a host's window may have
    // another visual.
    std::uint32_t const values[] = {
        XCB_BACK_PIXMAP_NONE, 0,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
            XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
            XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE,
        screen->default_colormap};
    xcb_create_window(c, screen->root_depth, view, parent, 0, 0, std::uint16_t(std::clamp(width, 1, 32767)),
                      std::uint16_t(std::clamp(height, 1, 32767)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    d.View = view;
    d.gc = xcb_generate_id(c);
    std::uint32_t const gcValues[] = {0};
    xcb_create_gc(c, d.gc, view, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    d.image = std::make_unique<MX11Image>(*connection, useSharedMemory);
    d.Pending = d.Control != nullptr ? X11Detail::Whole(*d.Control) : MRectT<int>(0, 0, width - 1, height - 1);
    return view;
}

void MWindowSystemX11::DestroyViewPart(MX11WindowDescriptor& d)
{
    if (d.ViewObject != nullptr)
        d.ViewObject->OpenGLLayer = nullptr;
    d.Layer.reset();
    d.OpenGLTried = false;
    d.OpenGLDrawer.Clear();
    xcb_connection_t* const c = connection != nullptr ? connection->GetConnection() : nullptr;
    if (c != nullptr && d.gc != 0)
        xcb_free_gc(c, d.gc);
    d.gc = 0;
    d.image.reset();
    if (c != nullptr && d.View != 0)
        xcb_destroy_window(c, d.View);
    d.View = 0;
    if (c != nullptr && d.HostParent != 0)
    {
        std::uint32_t const none[] = {XCB_EVENT_MASK_NO_EVENT};
        xcb_change_window_attributes(c, d.HostParent, XCB_CW_EVENT_MASK, none);
    }
    d.HostParent = 0;
}

void MWindowSystemX11::ReleaseX(MX11WindowDescriptor& d)
{
    if (grabHolder == &d)
        ReleaseInput();
    if (activePopup == &d)
        activePopup = nullptr;
    if (connection == nullptr)
        return;
    DestroyViewPart(d);
    if (d.Frame != 0)
        xcb_destroy_window(connection->GetConnection(), d.Frame);
    d.Frame = 0;
    connection->Flush();
}

xcb_window_t MWindowSystemX11::TopLevelOf(xcb_window_t window) const
{
    xcb_connection_t* const c = connection->GetConnection();
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        xcb_query_tree_reply_t* const tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr)
            return 0;
        xcb_window_t const parent = tree->parent;
        std::free(tree);
        if (parent == connection->GetRoot() || parent == 0)
            return window;
        window = parent;
    }
    return 0;
}

void MWindowSystemX11::SendToRoot(xcb_atom_t type, xcb_window_t window, std::uint32_t d0, std::uint32_t d1,
                                  std::uint32_t d2, std::uint32_t d3, std::uint32_t d4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = d0;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    xcb_send_event(connection->GetConnection(), 0, connection->GetRoot(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<char const*>(&message));
}

void MWindowSystemX11::CreateWindowControl(MControl& window, MStringT<60> const& caption, char,
                                           MVector2DT<int> const& position, MVector2DT<int> const& size, char viewOnly)
{
    auto* const d = new MX11WindowDescriptor(this);
    if (window.Tags.Attach(MX11WindowDescriptor::Key, d, true) < 0)
    {
        delete d;
        throw MException(MStringT<60>("Could not create the window."));
    }
    d->InsideHost = viewOnly != 0;
    d->Scale = d->InsideHost ? 1.0 : dpiFactor;
    if (!viewOnly && connection != nullptr)
    {
        xcb_connection_t* const c = connection->GetConnection();
        xcb_screen_t* const screen = connection->GetScreen();
        int const w = std::clamp(size.x, 1, 32767), h = std::clamp(size.y, 1, 32767);
        d->Frame = xcb_generate_id(c);
        // A menu is a pop-up the window manager leaves alone: it appears
        // exactly where it is put, undecorated and without taking the focus.
        d->Popup = window.ControlType == MControlType::Menu;
        std::uint32_t const values[] = {XCB_BACK_PIXMAP_NONE, 0, d->Popup ? 1u : 0u,
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                            XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS |
                                            XCB_EVENT_MASK_KEY_RELEASE,
                                        screen->default_colormap};
        xcb_create_window(
            c, screen->root_depth, d->Frame, screen->root, std::int16_t(position.x), std::int16_t(position.y),
            std::uint16_t(w), std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
            values);
        xcb_atom_t const deleteWindow = connection->GetAtom(MX11Atom::WmDeleteWindow);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, connection->GetAtom(MX11Atom::WmProtocols),
                            XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        // No decorations: the style draws the caption.
        std::uint32_t const motif[5] = {2, 0, 0, 0, 0};
        xcb_atom_t const motifAtom = connection->GetAtom(MX11Atom::MotifWmHints);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, motifAtom, motifAtom, 32, 5, motif);
        xcb_atom_t const type =
            connection->GetAtom(d->Popup ? MX11Atom::NetWmWindowTypePopupMenu : MX11Atom::NetWmWindowTypeDialog);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, connection->GetAtom(MX11Atom::NetWmWindowType),
                            XCB_ATOM_ATOM, 32, 1, &type);
        // The position is the program's: window managers keep it.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2 | 4 | 8; // USPosition, USSize, PPosition, PSize
        hints[1] = std::uint32_t(position.x);
        hints[2] = std::uint32_t(position.y);
        hints[3] = std::uint32_t(w);
        hints[4] = std::uint32_t(h);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            18, hints);
        char const windowClass[] = "driftchamber\0Driftchamber";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof windowClass, windowClass);
        CreateView(*d, d->Frame, w, h);
        xcb_map_window(c, d->View);
        connection->Flush();
    }
    d->Control = &window;
    d->ViewObject = std::make_unique<MX11View>(&window, this);
    if (d->Frame != 0)
        d->PanelObject = std::make_unique<MX11Panel>(&window);
    if (d->View != 0 || d->Frame != 0)
        d->Pending = X11Detail::Whole(window);
    window.Set(X11Detail::CF::Active, true);
    if (d->Frame != 0 && !caption.IsEmpty())
        SetCaption(window);
}

void MWindowSystemX11::DestroyWindowControl(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return;
    if (d->ViewObject != nullptr)
        d->ViewObject->Destroy();
    if (d->PanelObject != nullptr)
        d->PanelObject->SetControl(nullptr);
    ReleaseX(*d);
    window.Tags.Attach(MX11WindowDescriptor::Key, nullptr, false);
}

void MWindowSystemX11::InitializeWindowControl(MControl&) {}

double MWindowSystemX11::GetDPIFactor(MControl& window)
{
    if (!MWindows::EnableHDPI)
        return dpiFactor;
    MX11WindowDescriptor* const d = GetDescriptor(window);
    return d != nullptr ? d->Scale : dpiFactor;
}

void MWindowSystemX11::UpdateDPIFactor(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (!MWindows::EnableHDPI || d == nullptr)
        return;
    // Inside a host only the host's factor counts (1 until it gives one);
    // stand-alone windows and panels take the desktop's.
    double const scale = d->ContentScale > 0.0 ? d->ContentScale : d->InsideHost ? 1.0 : dpiFactor;
    if (std::abs(scale - d->Scale) < 1e-10)
        return;
    double const old = d->Scale;
    d->Scale = scale;
    window.DPIChanged(old, scale);
}

void MWindowSystemX11::PrepareChangeStyle(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->View == 0 || connection == nullptr)
        return;
    std::uint32_t const arrow[] = {StandardCursor(0)};
    xcb_change_window_attributes(connection->GetConnection(), d->View, XCB_CW_CURSOR, arrow);
}

void MWindowSystemX11::SetParent(MControl& window, MControl* owner, char)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return;
    xcb_window_t top = 0;
    if (owner != nullptr)
        if (MX11WindowDescriptor* const o = GetDescriptor(*owner))
            top = o->Frame != 0 ? o->Frame : TopLevelOf(o->View);
    xcb_connection_t* const c = connection->GetConnection();
    if (top != 0)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &top);
    else
        xcb_delete_property(c, d->Frame, XCB_ATOM_WM_TRANSIENT_FOR);
    connection->Flush();
}

void MWindowSystemX11::SetSystemParent(MControl& window, void* view, void*)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || connection == nullptr)
        return;
    xcb_window_t const parent = X11Detail::IdOf(view);
    if (parent != 0 && d->View != 0 && d->HostParent == parent)
        return;
    // A view taken out is destroyed, and a new one made at the next attach:
    // it never waits under the root.
    DestroyViewPart(*d);
    if (parent != 0)
    {
        xcb_connection_t* const c = connection->GetConnection();
        d->HostParent = parent;
        std::uint32_t const mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(c, parent, XCB_CW_EVENT_MASK, mask);
        MRectT<int> const whole = X11Detail::Whole(window);
        CreateView(*d, parent, whole.GetWidth(), whole.GetHeight());
        std::uint32_t const info[2] = {0, X11Detail::XEmbedMapped};
        xcb_atom_t const infoAtom = connection->GetAtom(MX11Atom::XEmbedInfo);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->View, infoAtom, infoAtom, 32, 2, info);
        xcb_map_window(c, d->View);
    }
    // Hosts move and resize the view right after attaching it.
    connection->Flush();
}

void* MWindowSystemX11::GetSystemHandle(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    return d != nullptr ? X11Detail::HandleOf(d->Frame) : nullptr;
}

void* MWindowSystemX11::GetSystemViewHandle(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return nullptr;
    if (d->View == 0 && connection != nullptr)
    {
        MRectT<int> const whole = X11Detail::Whole(window);
        CreateView(*d, d->Frame != 0 ? d->Frame : connection->GetRoot(), whole.GetWidth(), whole.GetHeight());
        connection->Flush();
    }
    return X11Detail::HandleOf(d->View);
}

char MWindowSystemX11::IsVisible(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return 0;
    xcb_connection_t* const c = connection->GetConnection();
    xcb_get_window_attributes_reply_t* const reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, d->Frame), nullptr);
    if (reply == nullptr)
        return 0;
    bool const mapped = reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped ? 1 : 0;
}

void MWindowSystemX11::SetCaption(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return;
    std::string const text = X11Detail::Utf8(window.GetCaptionText());
    xcb_connection_t* const c = connection->GetConnection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, connection->GetAtom(MX11Atom::NetWmName),
                        connection->GetAtom(MX11Atom::Utf8String), 8, std::uint32_t(text.size()), text.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, XCB_ATOM_WM_NAME, connection->GetAtom(MX11Atom::Utf8String),
                        8, std::uint32_t(text.size()), text.data());
    connection->Flush();
}

void MWindowSystemX11::SetPosition(MControl& window, MVector2DT<int> const& position)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d != nullptr && d->Frame != 0)
    {
        std::uint32_t const values[] = {std::uint32_t(position.x), std::uint32_t(position.y)};
        xcb_configure_window(connection->GetConnection(), d->Frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        connection->Flush();
    }
    window.Position = position;
}

void MWindowSystemX11::SetPositionAndSize(MControl& window, MRectT<int> const& rect)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || connection == nullptr)
        return;
    xcb_connection_t* const c = connection->GetConnection();
    std::uint32_t const w = std::uint32_t(std::clamp(rect.GetWidth(), 1, 32767));
    std::uint32_t const h = std::uint32_t(std::clamp(rect.GetHeight(), 1, 32767));
    if (d->Frame != 0)
    {
        if (GetPositionAndSize(window) == rect)
            return;
        std::uint32_t const values[] = {std::uint32_t(rect.x1), std::uint32_t(rect.y1), w, h};
        xcb_configure_window(
            c, d->Frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
    }
    if (d->View != 0)
    {
        std::uint32_t const size[] = {w, h};
        xcb_configure_window(c, d->View, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    }
    connection->Flush();
}

MRectT<int> MWindowSystemX11::GetPositionAndSize(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return X11Detail::Whole(window);
    xcb_connection_t* const c = connection->GetConnection();
    xcb_get_geometry_cookie_t const geometryCookie = xcb_get_geometry(c, d->Frame);
    xcb_translate_coordinates_cookie_t const placeCookie =
        xcb_translate_coordinates(c, d->Frame, connection->GetRoot(), 0, 0);
    xcb_get_geometry_reply_t* const geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* const place = xcb_translate_coordinates_reply(c, placeCookie, nullptr);
    MRectT<int> r = X11Detail::Whole(window);
    if (geometry != nullptr && place != nullptr)
        r = MRectT<int>(place->dst_x, place->dst_y, place->dst_x + geometry->width - 1,
                        place->dst_y + geometry->height - 1);
    std::free(geometry);
    std::free(place);
    return r;
}

char MWindowSystemX11::StartWindowMoving(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0 || d->Press.Button == 0 || !connection->HasWindowManager())
        return 0;
    // The window manager takes the pointer: our implicit grab goes first.
    xcb_ungrab_pointer(connection->GetConnection(), XCB_CURRENT_TIME);
    SendToRoot(connection->GetAtom(MX11Atom::NetWmMoveResize), d->Frame, std::uint32_t(d->Press.RootX),
               std::uint32_t(d->Press.RootY), X11Detail::MoveResizeMove, std::uint32_t(d->Press.Button), 1);
    connection->Flush();
    return 1;
}

void MWindowSystemX11::Maximize(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0 || d->Maximized)
        return;
    d->Maximized = true;
    d->RestoreRect = GetPositionAndSize(window);
    MRectT<int> const screen = window.Window != nullptr ? GetControlScreenRect(*window.Window) : GetScreenRect(nullptr);
    window.SetWindowPositionAndSize(screen);
}

void MWindowSystemX11::UnMaximize(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return;
    if (IsMinimized(window))
    {
        xcb_map_window(connection->GetConnection(), d->Frame);
        connection->Flush();
        d->Maximized = false;
        return;
    }
    if (!d->Maximized)
        return;
    d->Maximized = false;
    if (!d->RestoreRect.IsEmpty())
        window.SetWindowPositionAndSize(d->RestoreRect);
}

void MWindowSystemX11::Minimize(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return;
    connection->Iconify(d->Frame);
}

char MWindowSystemX11::IsMaximized(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    return d != nullptr && d->Maximized ? 1 : 0;
}

char MWindowSystemX11::IsMinimized(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return 0;
    std::vector<std::uint8_t> const state =
        connection->GetProperty(d->Frame, connection->GetAtom(MX11Atom::WmState), 1);
    std::uint32_t value = 0;
    if (state.size() >= 4)
        std::memcpy(&value, state.data(), sizeof value);
    return value == X11Detail::IconicState ? 1 : 0;
}

void MWindowSystemX11::Show(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || connection == nullptr)
        return;
    xcb_connection_t* const c = connection->GetConnection();
    if (window.Has(X11Detail::WF::AcceptsFiles))
    {
        // Drop sources look for the top-level window's XdndAware: the
        // panel's frame has it as well as the view.
        std::uint32_t const version = X11Detail::XdndVersion;
        for (xcb_window_t target : {d->View, d->Frame})
            if (target != 0)
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, target, connection->GetAtom(MX11Atom::XdndAware),
                                    XCB_ATOM_ATOM, 32, 1, &version);
        connection->Flush();
    }
    if (d->Frame == 0)
        return;
    xcb_atom_t const stateAtom = connection->GetAtom(MX11Atom::NetWmState);
    bool const modal = window.Has(X11Detail::CF::Modal);
    MVector2DT<int> const position = window.Position;
    if (modal)
    {
        xcb_atom_t const modalAtom = connection->GetAtom(MX11Atom::NetWmStateModal);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, stateAtom, XCB_ATOM_ATOM, 32, 1, &modalAtom);
    }
    else
        xcb_delete_property(c, d->Frame, stateAtom);
    std::uint32_t const above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, d->Frame, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_map_window(c, d->Frame);
    if (d->Popup)
    {
        // No window manager maps an override-redirect window: it is
        // viewable once the server has the map, so the grab can follow it.
        activePopup = d;
        // A menu bar's menu is shown without a modal loop: it takes the
        // grab all the same when no pop-up holds it, so that its keys and a
        // press outside come to it while the pointer still moves over the
        // bar (owner events). Sub-menus leave the grab with their root.
        if (modal || grabHolder == nullptr)
            GrabInput(*d);
    }
    else
        SendToRoot(connection->GetAtom(MX11Atom::NetActiveWindow), d->Frame, 1, XCB_CURRENT_TIME, 0, 0, 0);
    if (modal)
        window.SetWindowPosition(position);
    d->Pending = X11Detail::Whole(window);
    Wake();
    connection->Flush();
}

void MWindowSystemX11::Hide(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Frame == 0)
        return;
    xcb_connection_t* const c = connection->GetConnection();
    if (grabHolder == d)
        ReleaseInput();
    if (activePopup == d)
        activePopup = grabHolder;
    xcb_unmap_window(c, d->Frame);
    if (d->Popup)
    {
        connection->Flush();
        return;
    }
    // Withdrawn for the window manager as well (ICCCM 4.1.4).
    xcb_unmap_notify_event_t unmap{};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = connection->GetRoot();
    unmap.window = d->Frame;
    xcb_send_event(c, 0, connection->GetRoot(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<char const*>(&unmap));
    connection->Flush();
}

void MWindowSystemX11::Activate(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d != nullptr && d->Frame != 0 && d->Popup)
        // A pop-up takes no X focus: while the grab holds the keyboard, the
        // keys go to the pop-up activated last.
        activePopup = d;
    else if (d != nullptr && d->Frame != 0)
    {
        xcb_connection_t* const c = connection->GetConnection();
        SendToRoot(connection->GetAtom(MX11Atom::NetActiveWindow), d->Frame, 1, XCB_CURRENT_TIME, 0, 0, 0);
        std::uint32_t const above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, d->Frame, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_map_window(c, d->Frame);
        connection->Flush();
    }
    MSystemEventParams activated;
    activated.control = &window;
    activated.type = MSystemEventParams::ActivationChanged;
    activated.data1 = 1;
    window.EventDispatcher(activated);
}

MControl* MWindowSystemX11::GetActiveWindow()
{
    return nullptr;
}

int MWindowSystemX11::FlushMessages(MControl&)
{
    if (MWindows::FlushMessagesEnabled <= 0 || connection == nullptr)
        return 0;
    int dispatched = 0;
    while (dispatched < 100)
    {
        xcb_generic_event_t* const event = connection->PollEvent();
        if (event == nullptr)
            break;
        Dispatch(*event);
        std::free(event);
        ++dispatched;
    }
    return dispatched;
}

void MWindowSystemX11::DoModal(MControl& window)
{
    if (connection == nullptr)
        return;
    // The nested loop watches the X connection and the wake-up descriptor
    // and runs the GUI tick at the clamped period (an FPS of 0 read from a
    // hand-edited settings file must not divide by zero).
    MPollRunLoop nested;
    for (int fd : GetFds())
        nested.AddFd(fd, [this] { Pump(); });
    MWindows* const windows = registry;
    nested.AddTimer(MWindows::GetTimerPeriod(),
                    [windows]
                    {
                        if (windows != nullptr)
                            windows->OnTimer();
                    });
    Pump();
    std::vector<MControl*> const shown = ShownWindowsOfModalRun(window);
    while (window.ModalResult == MModalValue::None && ModalRunCanGoOn(shown))
        nested.RunOnce(-1);
    // A run nothing can end any more ends as cancelled.
    if (window.ModalResult == MModalValue::None)
        window.ModalResult = MModalValue::Cancel;
}

std::vector<MControl*> MWindowSystemX11::ShownWindowsOfModalRun(MControl& window)
{
    std::vector<MControl*> shown;
    for (MControl* w = &window; w != nullptr && shown.size() < 64; w = w->OwnerWindow)
    {
        if (w->Has(X11Detail::CF::HasSystemWindow) && GetDescriptor(*w) != nullptr)
            shown.push_back(w);
        if (w->OwnerWindow == w)
            break;
    }
    return shown;
}

bool MWindowSystemX11::ModalRunCanGoOn(std::vector<MControl*> const& shown) const
{
    if (connection == nullptr || connection->HasError())
        return false;
    // The window and those it is modal above, as far as they were on the
    // server when the run began, are still there: a host that closed the
    // editor or destroyed its window took them, and with them every way
    // of ending the run.
    for (MControl* w : shown)
    {
        if (!w->Has(X11Detail::CF::HasSystemWindow))
            return false;
        MX11WindowDescriptor const* const d = GetDescriptor(*w);
        if (d == nullptr || (d->Frame == 0 && d->View == 0))
            return false;
    }
    return true;
}

void MWindowSystemX11::EndModal(MControl& window, MModalValue::Enum value)
{
    if (window.ModalResult != MModalValue::None)
        return;
    window.ModalResult = value;
    Wake();
}

void MWindowSystemX11::DoMWindows()
{
    if (connection == nullptr)
        return;
    MPollRunLoop main;
    MRunLoop* const previous = MRunLoop::GetCurrent();
    MRunLoop* const previousAttached = loop;
    MRunLoop::SetCurrent(&main);
    AttachToRunLoop(&main);
    bool quit = false;
    bool* const outer = mainLoopQuit;
    mainLoopQuit = &quit;
    while (!quit && !connection->HasError())
        main.RunOnce(-1);
    mainLoopQuit = outer;
    AttachToRunLoop(previousAttached);
    MRunLoop::SetCurrent(previous);
}

void MWindowSystemX11::EndMWindows()
{
    if (mainLoopQuit != nullptr)
        *mainLoopQuit = true;
    Wake();
}

void MWindowSystemX11::DrawResizeRect(MControl&, int, int, int, int, char) {}

void MWindowSystemX11::Invalidate(MControl& window, MRectT<int> rect)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return;
    MRectT<int> const whole = X11Detail::Whole(window);
    MRectT<int> const area = window.Has(X11Detail::CF::FullRepaint) ? whole : X11Detail::Intersection(rect, whole);
    if (area.IsEmpty())
        return;
    d->Pending = X11Detail::Union(d->Pending, area);
    Wake();
}

void MWindowSystemX11::Update(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->Pending.IsEmpty())
        return;
    MRectT<int> const area = d->Pending;
    d->Pending = MRectT<int>(0, 0, -1, -1);
    PaintWindow(window, area);
    if (connection != nullptr)
        connection->Flush();
}

void MWindowSystemX11::PaintPending()
{
    std::vector<MX11WindowDescriptor*> const list = descriptors;
    for (MX11WindowDescriptor* d : list)
    {
        if (std::find(descriptors.begin(), descriptors.end(), d) == descriptors.end())
            continue; // gone with a window an earlier paint closed
        if (d->Control == nullptr || d->View == 0 || d->Pending.IsEmpty())
            continue;
        MRectT<int> const area = d->Pending;
        d->Pending = MRectT<int>(0, 0, -1, -1);
        PaintWindow(*d->Control, area);
    }
}

void MWindowSystemX11::PaintWindow(MControl& window, MRectT<int> rect)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return;
    MRectT<int> const whole = X11Detail::Whole(window);
    if (whole.IsEmpty())
        return;
    if (MWindows::EnableGPU != 0 && d->View != 0)
    {
        if (d->Layer == nullptr && !d->OpenGLTried)
        {
            // No context: this view paints in software.
            d->OpenGLTried = true;
            d->Layer.reset(MX11OpenGLLayer::Create(window, *this));
            if (d->ViewObject != nullptr)
                d->ViewObject->OpenGLLayer = d->Layer.get();
        }
        if (d->Layer != nullptr)
        {
            d->OpenGLInitialized = true;
            d->PaintingOpenGL = true;
            bool const painted = d->Layer->Paint(d->View, d->OpenGLDrawer);
            d->PaintingOpenGL = false;
            if (painted)
                return;
        }
    }
    if (d->BackBuffer.Width != whole.GetWidth() || d->BackBuffer.Height != whole.GetHeight() ||
        d->BackBuffer.Pixels == nullptr)
    {
        d->BackBuffer.Create({whole.GetWidth(), whole.GetHeight()});
        d->BitmapDrawer.Bitmap = &d->BackBuffer;
        window.InvalidateControl();
        rect = whole;
    }
    window.PerformPaintDispatch();
    if (d->View != 0 && d->image != nullptr)
        d->image->Put(d->View, d->gc, d->BackBuffer.Pixels, d->BackBuffer.Width, d->BackBuffer.Height,
                      X11Detail::Intersection(rect, whole));
}

MDrawer* MWindowSystemX11::GetDrawer(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return nullptr;
    if (d->PaintingOpenGL)
        return &d->OpenGLDrawer;
    MDrawer& drawer = d->BitmapDrawer;
    drawer.SetClipRect({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

char MWindowSystemX11::GetScreenshot(MControl& window, MBitmap& bitmap)
{
    window.Invalidate();
    window.Update();
    window.Invalidate();
    window.Update();
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr)
        return 0;
    bitmap = d->BackBuffer;
    bitmap.SetAlpha(255);
    return 1;
}

void MWindowSystemX11::SetMouseCapture(MControl&, char) {}

void MWindowSystemX11::ShowArrowCursor(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->View == 0 || connection == nullptr)
        return;
    std::uint32_t const arrow[] = {StandardCursor(0)};
    xcb_change_window_attributes(connection->GetConnection(), d->View, XCB_CW_CURSOR, arrow);
    connection->Flush();
}

void MWindowSystemX11::ReportDropFailure()
{
    X11Detail::WriteToErrorLog("Paste Error: Sorry, the drag & drop operation failed.");
}

xcb_cursor_t MWindowSystemX11::StandardCursor(int standard)
{
    if (standard < 0 || standard > 15 || connection == nullptr)
        return 0;
    if (standardCursors[standard] == 0)
    {
        X11Detail::StandardCursorName const& entry = X11Detail::StandardCursors[standard];
        xcb_cursor_t cursor = 0;
        if (entry.second != nullptr)
        {
            cursor = MX11Cursors::LoadThemed(*connection, entry.name, -1);
            if (cursor == 0)
                cursor = MX11Cursors::LoadThemed(*connection, entry.second, entry.coreShape);
        }
        else
            cursor = MX11Cursors::LoadThemed(*connection, entry.name, entry.coreShape);
        standardCursors[standard] = cursor;
    }
    return standardCursors[standard];
}

void MWindowSystemX11::SetMouseCursor(MControl& window, MCursor& cursor, MStdCursor::Enum standard)
{
    MControl& top = window.Window != nullptr ? *window.Window : window;
    MX11WindowDescriptor* const d = GetDescriptor(top);
    if (d == nullptr || d->View == 0 || connection == nullptr)
        return;
    auto* native = dynamic_cast<MX11Cursor*>(cursor.Tags.Get(MX11Cursor::Key));
    if (native == nullptr)
    {
        xcb_cursor_t made = 0;
        if (cursor.Image != nullptr && cursor.Image->Pixels != nullptr && !cursor.Image->Palletized)
            made = MX11Cursors::MakeFromPixels(*connection, cursor.Image->Pixels, cursor.Image->Width,
                                               cursor.Image->Height, cursor.HotSpotX, cursor.HotSpotY);
        native = new MX11Cursor(connection, made);
        if (cursor.Tags.Attach(MX11Cursor::Key, native, true) < 0)
        {
            delete native;
            native = nullptr;
        }
    }
    xcb_cursor_t shown = native != nullptr ? native->Cursor : 0;
    if (shown == 0)
        shown = StandardCursor(int(standard));
    if (shown == 0)
        return;
    if (d->ViewObject != nullptr)
        d->ViewObject->CurrentCursor = shown;
    std::uint32_t const values[] = {shown};
    xcb_change_window_attributes(connection->GetConnection(), d->View, XCB_CW_CURSOR, values);
    connection->Flush();
}

MVector2DT<int> MWindowSystemX11::GetMouseCursorPos()
{
    if (connection == nullptr)
        return {0, 0};
    xcb_connection_t* const c = connection->GetConnection();
    xcb_query_pointer_reply_t* const p =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->GetRoot()), nullptr);
    MVector2DT<int> result{0, 0};
    if (p != nullptr)
        result = {p->root_x, p->root_y};
    std::free(p);
    return result;
}

MVector2DT<int> MWindowSystemX11::GetWindowMouseCursorPos(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    MVector2DT<int> result{0, 0};
    if (d != nullptr && d->View != 0)
    {
        xcb_connection_t* const c = connection->GetConnection();
        xcb_query_pointer_reply_t* const p = xcb_query_pointer_reply(c, xcb_query_pointer(c, d->View), nullptr);
        if (p != nullptr)
            result = {p->win_x, p->win_y};
        std::free(p);
    }
    else
    {
        MVector2DT<int> const screen = GetMouseCursorPos();
        result = {screen.x - window.Position.x, screen.y - window.Position.y};
    }
    if (result.x < -10000 || result.x > 10000)
        return {0, 0};
    return result;
}

char MWindowSystemX11::SetWindowMouseCursorPos(MControl&, MVector2DT<int>)
{
    return 0;
}

void MWindowSystemX11::ProcessMouseEnterLeave(MControl&, char) {}

int MWindowSystemX11::GetButtons()
{
    if (connection == nullptr)
        return 0;
    xcb_connection_t* const c = connection->GetConnection();
    xcb_query_pointer_reply_t* const p =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->GetRoot()), nullptr);
    if (p == nullptr)
        return 0;
    std::uint16_t const mask = p->mask;
    std::free(p);
    int flags = 0;
    if (mask & XCB_MOD_MASK_CONTROL)
        flags |= MSystemEventParams::FlagCommand;
    if (mask & XCB_MOD_MASK_1)
        flags |= MSystemEventParams::FlagOption;
    if (mask & XCB_MOD_MASK_SHIFT)
        flags |= MSystemEventParams::FlagShift;
    if (mask & XCB_BUTTON_MASK_1)
        flags |= MSystemEventParams::FlagLeftButton;
    if (mask & XCB_BUTTON_MASK_2)
        flags |= MSystemEventParams::FlagMiddleButton;
    if (mask & XCB_BUTTON_MASK_3)
        flags |= MSystemEventParams::FlagRightButton;
    return flags;
}

// --- Screens --------------------------------------------------------------------

std::vector<MRectT<int>> MWindowSystemX11::GetScreens() const
{
    std::vector<MRectT<int>> screens;
    if (connection == nullptr)
        return screens;
    screens = connection->GetMonitors();
    MRectT<int> work;
    if (connection->GetWorkArea(work))
        for (MRectT<int>& screen : screens)
            if (MRectT<int> const visible = X11Detail::Intersection(screen, work); !visible.IsEmpty())
                screen = visible;
    return screens;
}

MRectT<int> MWindowSystemX11::MainScreen() const
{
    std::vector<MRectT<int>> const screens = GetScreens();
    return screens.empty() ? MRectT<int>(0, 0, -1, -1) : screens.front();
}

MRectT<int> MWindowSystemX11::GetScreenRect(MVector2DT<int> const* position)
{
    std::vector<MRectT<int>> const screens = GetScreens();
    if (position != nullptr)
        for (MRectT<int> const& screen : screens)
            if (X11Detail::Holds(screen, *position))
                return screen;
    return screens.empty() ? MRectT<int>(0, 0, -1, -1) : screens.front();
}

MRectT<int> MWindowSystemX11::GetControlScreenRect(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || connection == nullptr)
        return GetScreenRect(nullptr);
    MVector2DT<int> origin = window.Position;
    if (xcb_window_t const placed = d->Frame != 0 ? d->Frame : d->View; placed != 0)
    {
        xcb_connection_t* const c = connection->GetConnection();
        xcb_translate_coordinates_reply_t* const place = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, placed, connection->GetRoot(), 0, 0), nullptr);
        if (place != nullptr)
            origin = {place->dst_x, place->dst_y};
        std::free(place);
    }
    MVector2DT<int> const size = window.GetEffectiveSize();
    MVector2DT<int> const centre{origin.x + size.x / 2, origin.y + size.y / 2};
    return GetScreenRect(&centre);
}

// --- Pop-up grab ------------------------------------------------------------------

void MWindowSystemX11::GrabInput(MX11WindowDescriptor& d)
{
    if (connection == nullptr || d.View == 0)
        return;
    if (grabHolder != nullptr && grabHolder != &d)
        ReleaseInput();
    xcb_connection_t* const c = connection->GetConnection();
    // The pointer with owner events: our other windows (sub-menus, the
    // window under the menu) get their events as usual, everything else is
    // reported to the pop-up. The keyboard without: every key comes here.
    xcb_grab_pointer_cookie_t const pointer =
        xcb_grab_pointer(c, 1, d.View,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                             XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_grab_keyboard_cookie_t const keys =
        xcb_grab_keyboard(c, 0, d.View, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_pointer_reply_t* const pointerReply = xcb_grab_pointer_reply(c, pointer, nullptr);
    xcb_grab_keyboard_reply_t* const keysReply = xcb_grab_keyboard_reply(c, keys, nullptr);
    bool const pointerTaken = pointerReply != nullptr && pointerReply->status == XCB_GRAB_STATUS_SUCCESS;
    bool const keysTaken = keysReply != nullptr && keysReply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointerReply);
    std::free(keysReply);
    // Without the pointer a press outside would never reach us: the pop-up
    // then works as a plain window (presses on our own windows still end it).
    if (!pointerTaken || !keysTaken)
    {
        X11Detail::WriteToErrorLog("Could not grab the pointer and keyboard for a pop-up.");
        if (pointerTaken)
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        if (keysTaken)
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        connection->Flush();
        return;
    }
    grabHolder = &d;
}

void MWindowSystemX11::ReleaseInput()
{
    if (grabHolder == nullptr)
        return;
    grabHolder = nullptr;
    if (connection == nullptr)
        return;
    xcb_connection_t* const c = connection->GetConnection();
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    connection->Flush();
}

MControl* MWindowSystemX11::GetGrabWindow() const
{
    return grabHolder != nullptr ? grabHolder->Control : nullptr;
}

MControl* MWindowSystemX11::GetKeyPopup() const
{
    if (grabHolder == nullptr)
        return nullptr;
    return activePopup != nullptr && activePopup->Control != nullptr ? activePopup->Control : grabHolder->Control;
}

bool MWindowSystemX11::DispatchGrabbed(xcb_generic_event_t const& event)
{
    if (grabHolder == nullptr || grabHolder->Control == nullptr)
        return false;
    std::uint8_t const type = event.response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
    {
        MX11WindowDescriptor* const target =
            activePopup != nullptr && activePopup->Control != nullptr ? activePopup : grabHolder;
        if (target->ViewObject == nullptr)
            return false;
        target->ViewObject->HandleEvent(event);
        return true;
    }
    if (type != XCB_BUTTON_PRESS)
        return false;
    auto const& press = reinterpret_cast<xcb_button_press_event_t const&>(event);
    if (press.event != grabHolder->View)
        return false;
    // Owner events report a press over any of our windows to that window:
    // one reported to the pop-up outside its area is outside them all.
    MVector2DT<int> const size = grabHolder->Control->GetEffectiveSize();
    if (press.event_x >= 0 && press.event_y >= 0 && press.event_x < size.x && press.event_y < size.y)
        return false;
    MControl& window = *grabHolder->Control;
    if (!window.Has(X11Detail::WF::CloseOnDeactivation))
        return false;
    window.EndModal(MModalValue::Cancel);
    return true;
}

void MWindowSystemX11::SetGenerateEvents(char first, char second)
{
    eventSwitches = std::uint8_t((first ? 1 : 0) | (second ? 2 : 0));
}

// --- Events ---------------------------------------------------------------------

void MWindowSystemX11::Dispatch(xcb_generic_event_t const& event)
{
    if (keyboard != nullptr && keyboard->HandleEvent(event))
        return;
    if (selection != nullptr && selection->HandleEvent(event))
        return;
    switch (event.response_type & 0x7f)
    {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        if (DispatchGrabbed(event))
            break;
        // These events share their layout up to the event window.
        auto const& input = reinterpret_cast<xcb_button_press_event_t const&>(event);
        if (MX11WindowDescriptor* d = FindByWindow(input.event);
            d != nullptr && d->ViewObject != nullptr && (input.event == d->View || input.event == d->Frame))
            d->ViewObject->HandleEvent(event);
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
    {
        auto const& focus = reinterpret_cast<xcb_focus_in_event_t const&>(event);
        MX11WindowDescriptor* const d = FindByWindow(focus.event);
        if (d == nullptr)
            break;
        if (focus.event == d->Frame && d->PanelObject != nullptr)
            d->PanelObject->HandleEvent(event, d->Frame);
        else if (focus.event == d->View && d->ViewObject != nullptr)
            d->ViewObject->HandleEvent(event);
        break;
    }
    case XCB_SELECTION_NOTIFY:
    {
        auto const& selection = reinterpret_cast<xcb_selection_notify_event_t const&>(event);
        if (MX11WindowDescriptor* d = FindByWindow(selection.requestor); d != nullptr && d->ViewObject != nullptr)
            d->ViewObject->HandleEvent(event);
        break;
    }
    case 0:
    {
        // An error of one of our requests: a host window that went away is
        // no reason to stop; the view that lived in it is forgotten.
        auto const& error = reinterpret_cast<xcb_generic_error_t const&>(event);
        if (error.error_code == XCB_WINDOW || error.error_code == XCB_DRAWABLE)
            if (MX11WindowDescriptor* d = FindByWindow(error.resource_id);
                d != nullptr && d->Frame != error.resource_id)
            {
                d->View = 0;
                d->HostParent = 0;
                DestroyViewPart(*d);
            }
        char text[96];
        std::snprintf(text, sizeof text, "X error %u (request %u) on 0x%x", unsigned(error.error_code),
                      unsigned(error.major_code), unsigned(error.resource_id));
        X11Detail::WriteToErrorLog(text);
        break;
    }
    case XCB_EXPOSE:
    {
        auto const& expose = reinterpret_cast<xcb_expose_event_t const&>(event);
        if (MX11WindowDescriptor* d = FindByWindow(expose.window); d != nullptr && d->View == expose.window)
            d->Pending = X11Detail::Union(
                d->Pending, MRectT<int>(expose.x, expose.y, expose.x + expose.width - 1, expose.y + expose.height - 1));
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
    {
        auto const& configure = reinterpret_cast<xcb_configure_notify_event_t const&>(event);
        MX11WindowDescriptor* const d = FindByWindow(configure.window);
        if (d == nullptr || d->Control == nullptr || configure.event != configure.window)
            break;
        MVector2DT<int> const size{configure.width, configure.height};
        if (configure.window == d->Frame)
        {
            if (d->PanelObject != nullptr)
                d->PanelObject->HandleEvent(event, d->Frame);
            if (d->Control == nullptr)
                break;
            MRectT<int> const placed = GetPositionAndSize(*d->Control);
            d->Control->Position = {placed.x1, placed.y1};
            if (d->View != 0)
            {
                std::uint32_t const values[] = {std::uint32_t(size.x), std::uint32_t(size.y)};
                xcb_configure_window(connection->GetConnection(), d->View,
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
            }
            d->Control->AcceptResize(size);
        }
        else if (configure.window == d->HostParent && size != d->Control->Size)
        {
            // The host resized its window: the view follows, and the window
            // is laid out for the new size (never reported back to the host).
            std::uint32_t const values[] = {std::uint32_t(size.x), std::uint32_t(size.y)};
            if (d->View != 0)
                xcb_configure_window(connection->GetConnection(), d->View,
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
            d->Control->AcceptResize(size);
        }
        else if (configure.window == d->View && d->Frame == 0 && size != d->Control->Size)
            // The host resized the view itself.
            d->Control->AcceptResize(size);
        break;
    }
    case XCB_DESTROY_NOTIFY:
    {
        auto const& destroyed = reinterpret_cast<xcb_destroy_notify_event_t const&>(event);
        MX11WindowDescriptor* const d = FindByWindow(destroyed.window);
        if (d == nullptr)
            break;
        // The host destroyed its window (and ours with it) before taking the
        // view out: nothing of it is touched again.
        if (destroyed.window == d->HostParent || destroyed.window == d->View)
        {
            d->View = 0;
            d->HostParent = 0;
            DestroyViewPart(*d);
        }
        else if (destroyed.window == d->Frame)
            d->Frame = 0;
        break;
    }
    case XCB_CLIENT_MESSAGE:
    {
        auto const& message = reinterpret_cast<xcb_client_message_event_t const&>(event);
        MX11WindowDescriptor* const d = FindByWindow(message.window);
        if (d == nullptr || d->Control == nullptr)
            break;
        if (d->ViewObject != nullptr && (message.type == connection->GetAtom(MX11Atom::XdndEnter) ||
                                         message.type == connection->GetAtom(MX11Atom::XdndPosition) ||
                                         message.type == connection->GetAtom(MX11Atom::XdndLeave) ||
                                         message.type == connection->GetAtom(MX11Atom::XdndDrop)))
            d->ViewObject->HandleEvent(event);
        else if (message.type == connection->GetAtom(MX11Atom::WmProtocols) && message.window == d->Frame &&
                 message.data.data32[0] == connection->GetAtom(MX11Atom::WmDeleteWindow))
            d->Control->Close();
        else if (message.type == connection->GetAtom(MX11Atom::XEmbed) && message.window == d->View)
        {
            std::uint32_t const what = message.data.data32[1];
            if (what == X11Detail::XEmbedEmbeddedNotify)
            {
                xcb_map_window(connection->GetConnection(), d->View);
                connection->Flush();
            }
            else if (what == X11Detail::XEmbedWindowActivate || what == X11Detail::XEmbedWindowDeactivate)
            {
                MSystemEventParams activation;
                activation.control = d->Control;
                activation.type = MSystemEventParams::ActivationChanged;
                activation.data1 = what == X11Detail::XEmbedWindowActivate ? 1 : 0;
                d->Control->EventDispatcher(activation);
            }
        }
        break;
    }
    default:
        break;
    }
}
