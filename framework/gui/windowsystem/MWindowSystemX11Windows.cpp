// The X11 window system's windows: the descriptors, top-level panels and
// views embedded in a host's window (XEmbed), their placement, states and
// the screens they are placed on.
#include "windowsystem/MWindowSystemX11.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/MControl.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "linux/MX11Image.h"
#include "runtime/MException.h"
#include "windowsystem/MWindowSystemX11Detail.h"
#include "windowsystem/MX11OpenGLLayer.h"

// --- Descriptor ---------------------------------------------------------------

MX11WindowDescriptor::MX11WindowDescriptor(MWindowSystemX11* system) : system(system)
{
    // The constructor enters the descriptor in the system's list, which FindByWindow and
    // PaintPending walk. Being listed doesn't mean there is an X window yet: Frame and View can
    // both still be 0, and Control is set later, in CreateWindowControl.
    if (system != nullptr)
        system->descriptors.push_back(this);
}

// The two wrapper objects are told first that the control is going, while the descriptor is still
// whole. ReleaseX must run before Forget: it needs the ids kept here to free the server's side,
// and Forget then takes the pointer out of the list, so that no event or paint can reach a dead
// descriptor.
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

// The descriptor hangs on the control as a tag, so the lookup needs no map. It gives null for a
// control without that tag, because dynamic_cast passes null through, and callers take null as "no
// system window here".
MX11WindowDescriptor* MWindowSystemX11::GetDescriptor(MControl& window)
{
    return dynamic_cast<MX11WindowDescriptor*>(window.Tags.Get(MX11WindowDescriptor::Key));
}

// Drops the pointers the system may hold to this descriptor: grab holder, active pop-up and list
// entry. It compares addresses and sends no request about the descriptor's own windows, so it also
// works after ReleaseX has cleared the ids. A descriptor that isn't in the list leaves the list as
// it was.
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
    // Fields not in use hold 0, so a search for 0 would match the first descriptor without a
    // frame, view or host parent.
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
    // X refuses a window with a width or height of 0, and the request carries sizes in 16 bits,
    // hence the clamp: 0 becomes 1 and 40000 becomes 32767. The values array has to follow the
    // order of the mask bits, not the order in which the flags are written. The border pixel must
    // be given because the default border is copied from the parent, which fails when the parent
    // has another depth.
    xcb_create_window(c, screen->root_depth, view, parent, 0, 0, std::uint16_t(std::clamp(width, 1, 32767)),
                      std::uint16_t(std::clamp(height, 1, 32767)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    d.View = view;
    d.gc = xcb_generate_id(c);
    // With graphics exposures off, copies made with this context don't send an event back for each
    // copy.
    std::uint32_t const gcValues[] = {0};
    xcb_create_gc(c, d.gc, view, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    d.image = std::make_unique<MX11Image>(*connection, useSharedMemory);
    // CreateWindowControl calls this before it sets Control, so the size passed in stands in for
    // the control's. Rectangles include their last pixel: a view of 400 by 300 is pending as 0, 0,
    // 399, 299.
    d.Pending = d.Control != nullptr ? X11Detail::Whole(*d.Control) : MRectT<int>(0, 0, width - 1, height - 1);
    return view;
}

// Takes the view and all that depends on it apart, from the outside in: the wrapper's pointer to
// the layer, the layer, the context, the image, and last the X window they draw to. Each id is set
// to 0 once freed, so a second call sends nothing. Frame and BackBuffer are left alone, and
// CreateView can follow at once.
void MWindowSystemX11::DestroyViewPart(MX11WindowDescriptor& d)
{
    // The wrapper holds a bare pointer to the layer, so it is cleared before the layer is deleted
    // in the next step.
    if (d.ViewObject != nullptr)
        d.ViewObject->OpenGLLayer = nullptr;
    d.Layer.reset();
    // PaintWindow tries OpenGL once for each view. A new view gets its own try, even if the last
    // one fell back to software.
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
    // An event mask belongs to one client, so this ends our own interest in the host's window and
    // leaves the host's selection as it is. Without it, events of a former parent would keep
    // coming in.
    if (c != nullptr && d.HostParent != 0)
    {
        std::uint32_t const none[] = {XCB_EVENT_MASK_NO_EVENT};
        xcb_change_window_attributes(c, d.HostParent, XCB_CW_EVENT_MASK, none);
    }
    d.HostParent = 0;
}

// Frees the X side of a descriptor and keeps the descriptor itself. It may run twice, from
// DestroyWindowControl and again from the destructor: the ids are 0 by then, so the second run
// destroys nothing. The input grab is given up before the connection is tested and before the
// windows go.
void MWindowSystemX11::ReleaseX(MX11WindowDescriptor& d)
{
    if (grabHolder == &d)
        ReleaseInput();
    if (activePopup == &d)
        activePopup = nullptr;
    if (connection == nullptr)
        return;
    DestroyViewPart(d);
    // The view is the frame's child, and destroying a frame destroys its children on the server.
    // The view therefore goes first, while its id is still valid.
    if (d.Frame != 0)
        xcb_destroy_window(connection->GetConnection(), d.Frame);
    d.Frame = 0;
    connection->Flush();
}

// Climbs from a window to the ancestor that sits directly under the root, with one round trip to
// the server for each level. The result is 0 for window 0, for a window that vanishes on the way,
// and when 64 levels aren't enough, which also bounds the loop. SetParent takes 0 as "no owner".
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

// Sends a request to the window manager as a client message. The message names the window it is
// about, but is sent to the root with the substructure masks, because that is where a window
// manager listens. Nothing is flushed here, so the caller has to flush.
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
    // The tag is attached before any X window exists, so a failure leaves nothing on the server.
    // Deleting the descriptor also takes it out of the list its constructor put it in.
    if (window.Tags.Attach(MX11WindowDescriptor::Key, d, true) < 0)
    {
        delete d;
        throw MException(MStringT<60>("Could not create the window."));
    }
    d->InsideHost = viewOnly != 0;
    // A window inside a host starts at a scale of 1 whatever the desktop's factor is, until
    // UpdateDPIFactor finds a content scale for it.
    d->Scale = d->InsideHost ? 1.0 : dpiFactor;
    // A window made for a host gets its descriptor here but no X window. Its view comes with
    // SetSystemParent, or when GetSystemViewHandle is asked for it.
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
        // With this protocol set, the window manager sends a message when the user closes the
        // window. Without it, it may cut the whole client off instead.
        xcb_atom_t const deleteWindow = connection->GetAtom(MX11Atom::WmDeleteWindow);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, connection->GetAtom(MX11Atom::WmProtocols),
                            XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        // No decorations: the style draws the caption.
        std::uint32_t const motif[5] = {2, 0, 0, 0, 0};
        xcb_atom_t const motifAtom = connection->GetAtom(MX11Atom::MotifWmHints);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, motifAtom, motifAtom, 32, 5, motif);
        // The type and the other properties are set while the frame is unmapped, since window
        // managers read them when the window is first mapped.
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
        // The property holds two strings, each with its own terminating zero. sizeof counts the
        // closing zero of the literal as well, which strlen would not: it would stop after the
        // first string.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->Frame, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof windowClass, windowClass);
        CreateView(*d, d->Frame, w, h);
        // The view can be mapped now without showing anything. It becomes viewable when Show maps
        // the frame around it.
        xcb_map_window(c, d->View);
        connection->Flush();
    }
    d->Control = &window;
    d->ViewObject = std::make_unique<MX11View>(&window, this);
    if (d->Frame != 0)
        d->PanelObject = std::make_unique<MX11Panel>(&window);
    // Now that Control is known, the pending area is taken from the window's own size and replaces
    // the one CreateView worked out from the requested size.
    if (d->View != 0 || d->Frame != 0)
        d->Pending = X11Detail::Whole(window);
    window.Set(X11Detail::CF::Active, true);
    if (d->Frame != 0 && !caption.IsEmpty())
        SetCaption(window);
}

// Undoes CreateWindowControl: the wrappers lose their control, then the X windows go, and the tag
// is cleared last because GetDescriptor depends on it. The local pointer must not be used after
// that last step. A window without a descriptor is left as it is, so a second call does nothing.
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
    // The new scale is stored before the window is told, so that GetDPIFactor already answers with
    // it while DPIChanged runs.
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

// Tells the window manager which window a panel belongs to, so that it can keep the panel above
// its owner. An owner with a frame is named directly; for one embedded in a host, the top-level
// window around its view is looked up. With no owner, or an owner without a view, the property is
// removed.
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

// Moves the view into a host's window, or takes it out when the handle is 0. The view isn't
// reparented: the old one is destroyed and a new one made, so its id changes with each new parent
// and handles fetched earlier go stale.
void MWindowSystemX11::SetSystemParent(MControl& window, void* view, void*)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || connection == nullptr)
        return;
    xcb_window_t const parent = X11Detail::IdOf(view);
    // A repeated attach to the same parent keeps the live view, along with its layer and its id.
    if (parent != 0 && d->View != 0 && d->HostParent == parent)
        return;
    // A view taken out is destroyed, and a new one made at the next attach:
    // it never waits under the root.
    DestroyViewPart(*d);
    if (parent != 0)
    {
        xcb_connection_t* const c = connection->GetConnection();
        // HostParent is set after DestroyViewPart, which clears it. Structure events on the host's
        // window let us hear of its changes and its destruction, and FindByWindow leads them back
        // to this descriptor.
        d->HostParent = parent;
        std::uint32_t const mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(c, parent, XCB_CW_EVENT_MASK, mask);
        MRectT<int> const whole = X11Detail::Whole(window);
        CreateView(*d, parent, whole.GetWidth(), whole.GetHeight());
        std::uint32_t const info[2] = {0, X11Detail::XEmbedMapped};
        xcb_atom_t const infoAtom = connection->GetAtom(MX11Atom::XEmbedInfo);
        // XEmbed hosts read this property to learn the protocol version and whether the view wants
        // to be mapped, so it is written before the map request.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, d->View, infoAtom, infoAtom, 32, 2, info);
        xcb_map_window(c, d->View);
        // The map's expose may be read into the connection's queue by a
        // later reply (the host's attach asks the geometry), where a loop
        // that watches the descriptor never sees it: the loop is woken, so
        // its next round paints the first picture.
        Wake();
    }
    // Hosts move and resize the view right after attaching it.
    connection->Flush();
}

void* MWindowSystemX11::GetSystemHandle(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    return d != nullptr ? X11Detail::HandleOf(d->Frame) : nullptr;
}

// Asking for the handle can create the view, so this isn't a plain getter. A view made here is
// unmapped and sits in the frame, or under the root if there is none. HostParent stays 0 then, so
// a later SetSystemParent with a host's window replaces this view and its id.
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

// Asks the server, at the cost of a round trip. The answer is about the frame, so a window that
// has only an embedded view gives 0.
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
    // The caption is written twice: window managers that follow the newer hints read the first
    // property, older ones the second. Both take a length in bytes without a terminator, so a
    // caption with letters outside ASCII counts more than its characters.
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
        // Negative coordinates survive the cast: -10 is sent as 4294967286, and the server reads
        // it back as a signed -10. Screens to the left of or above the main one need this.
        std::uint32_t const values[] = {std::uint32_t(position.x), std::uint32_t(position.y)};
        xcb_configure_window(connection->GetConnection(), d->Frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        connection->Flush();
    }
    // The control's own position is updated even without a frame, when there is nothing to move on
    // the server.
    window.Position = position;
}

// Resizes the frame and the view together, since X doesn't resize a child with its parent. An
// embedded view has no frame and gets only the size; its place in the host's window isn't touched.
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
        // A frame that is already there gets no request, which avoids needless configure events.
        // The test itself costs a round trip.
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
    // Both requests are sent before either reply is awaited, so they share one round trip. The
    // geometry's own x and y are relative to the parent, which is often a window manager's
    // decoration window; the frame's corner is therefore translated to the root.
    xcb_get_geometry_cookie_t const geometryCookie = xcb_get_geometry(c, d->Frame);
    xcb_translate_coordinates_cookie_t const placeCookie =
        xcb_translate_coordinates(c, d->Frame, connection->GetRoot(), 0, 0);
    xcb_get_geometry_reply_t* const geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* const place = xcb_translate_coordinates_reply(c, placeCookie, nullptr);
    MRectT<int> r = X11Detail::Whole(window);
    // The right and bottom edges are the last pixels inside: a frame 400 wide at x 100 gives 100
    // to 499. If either reply is missing, the result stays the window's own area at its origin.
    // Both replies are freed either way, and free accepts null.
    if (geometry != nullptr && place != nullptr)
        r = MRectT<int>(place->dst_x, place->dst_y, place->dst_x + geometry->width - 1,
                        place->dst_y + geometry->height - 1);
    std::free(geometry);
    std::free(place);
    return r;
}

// Hands a drag of the window over to the window manager and returns 1, or returns 0 if there is no
// frame, no pressed button or no window manager. The button and root position come from the stored
// press, because the window manager continues the drag from that point.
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
    // Maximizing is done by size, not by a window manager state: the window is given the usable
    // area of a screen. RestoreRect has to be read before the resize. The flag keeps a second call
    // from overwriting it with the maximized size.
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
        // Mapping an iconified frame is the standard way to ask the window manager to bring it
        // back, so no separate message is sent.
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

// Answers from the flag Maximize and UnMaximize keep, without asking the server.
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
    // The window manager writes this property, and its first 32-bit value is the state. A missing
    // or short property leaves the value at 0, which counts as not minimized; this is the case
    // when no window manager runs. The bytes are copied out because a byte vector isn't a 32-bit
    // array.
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
    // An embedded view was mapped when it was attached, so there is nothing more to show.
    if (d->Frame == 0)
        return;
    // The state property is written before the map, because window managers read the initial state
    // from it at that moment.
    xcb_atom_t const stateAtom = connection->GetAtom(MX11Atom::NetWmState);
    bool const modal = window.Has(X11Detail::CF::Modal);
    // The position is copied before the frame is mapped and raised. A modal window is put back to
    // this copy further down, whatever has become of window.Position by then.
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
    // The whole window is marked for painting and the loop woken, so the picture comes from the
    // next pump, not from inside this call.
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
    // Hiding a sub-menu gives the keys back to the pop-up that holds the grab: if the root menu
    // holds it and its sub-menu is active, hiding the sub-menu makes the root menu active again.
    if (activePopup == d)
        activePopup = grabHolder;
    xcb_unmap_window(c, d->Frame);
    // A pop-up is unknown to the window manager, so the unmap alone is enough.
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
    // The control hears of its activation in every case, also when it has no frame and nothing was
    // asked of the server. The event is dispatched directly and doesn't wait for a focus event.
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

// Finds the screen that holds a point. A null position, or a point on no screen, gives the first
// screen. Without a connection or monitors the result is the empty rectangle, which callers have
// to expect.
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
    // The server is asked where the window really is, since Position needn't be in root
    // coordinates for a view inside a host. Position is only the fallback, used without an X
    // window or when the reply fails.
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
    // The centre decides when a window lies across two screens: at x 1800 with a width of 400 the
    // centre is 2000, so a second screen starting at 1920 is chosen, although the left edge is
    // still on the first.
    MVector2DT<int> const centre{origin.x + size.x / 2, origin.y + size.y / 2};
    return GetScreenRect(&centre);
}
