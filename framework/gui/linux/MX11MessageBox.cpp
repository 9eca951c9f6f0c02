/*
 * Show measures the text, creates the window and then handles X events until one of them ends the
 * box. Nothing is drawn up front: the first exposure triggers Paint, which redraws the whole box
 * into a client-side bitmap and sends it in one go. GetSize and GetButtonRect hold the layout, so
 * painting and hit testing agree on where the button is. Between paints only pressedOnButton
 * changes. The font has to be loaded before the size can be computed, and the bitmap has to exist
 * before the window is mapped.
 */
#include "MX11MessageBox.h"

#include "MX11Connection.h"
#include "MX11Image.h"
#include "MX11Keyboard.h"
#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "drawer/MDrawerToMBitmap.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "fonts/MFontStyle.h"
#include "runtime/MException.h"
#include "text/MEncoding.h"
#include "text/MRenderingDrawer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <string>

namespace MX11MessageBoxDetail
{
constexpr int Margin = 20;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
constexpr int MinimumWidth = 240;
constexpr int MaximumWidth = 900;
constexpr int MaximumHeight = 700;

// Faces tried in order; the first the system has serves the box.
char const* const Faces[] = {"DejaVu Sans", "Roboto", "Arial", "Liberation Sans", "Noto Sans", "FreeSans"};

// Copies the string into UTF-16 units for the encoder, then cuts the buffer to the byte count it
// reports.
std::string Utf8(MStringT<60> const& text)
{
    std::u16string units;
    units.reserve(std::size_t(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        units.push_back(char16_t(text[i]));
    // Three bytes per unit is the worst case: a surrogate pair takes four bytes but has six
    // reserved. Three ASCII letters reserve 9 bytes and are cut to 3 below.
    std::string bytes(units.size() * 3, '\0');
    auto const count =
        MEncoding::EncodeUTF8(units.data(), std::int64_t(units.size()), reinterpret_cast<std::uint8_t*>(bytes.data()));
    bytes.resize(std::size_t(count));
    return bytes;
}

// The font system for the life of the object.
struct FontSystem
{
    FontSystem() { MFont::Init(); }
    ~FontSystem() { MFont::Close(); }
    // A copy would run MFont::Close a second time, so copying is ruled out.
    FontSystem(FontSystem const&) = delete;
    FontSystem& operator=(FontSystem const&) = delete;
};

// A face counts as failed when Load throws or when it returns without a Processor; both lead to
// the next name. False means that none of the names worked.
bool LoadFont(MFont& font)
{
    for (char const* face : Faces)
    {
        try
        {
            MFontStyle style;
            style.Name = MStringT<60>(face);
            style.AnyStyle = 1;
            style.Height = -14;
            font.Load(style);
            if (font.Processor != nullptr)
                return true;
        }
        catch (MException const&)
        {
        }
    }
    return false;
}

// Holds references to the connection, font and text, so these must outlive it. Show fills it as an
// aggregate in member order, so a new or moved field needs a matching change there.
struct Box
{
    MX11Connection& connection;
    MFont& font;
    MStringT<60> const& text;
    MVector2DT<int> size;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    MBitmap picture{};
    bool pressedOnButton = false;

    // Layers are drawn back to front: background, text, button face, frame, label. Changing the
    // order would cover what was drawn earlier.
    void Paint(MX11Image& image)
    {
        MDrawerToMBitmap drawer(&picture);
        // Rectangles here include their last row and column, hence the -1: a width of 240 covers 0
        // to 239.
        drawer.SetClipRect({0, 0, size.x - 1, size.y - 1});
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, MColor(236, 236, 236, 255), MColorOp::Copy);
        // Text 20 pixels high gives a box of 106, so this area covers rows 20 to 39, exactly the
        // text. The button then starts at row 60, one margin lower.
        MRectT<int> const textRect{Margin, Margin, size.x - Margin - 1, size.y - 2 * Margin - ButtonHeight - 1};
        drawer.AlignedTextOut(font, textRect, text, MSet<char>(0), MColor(0, 0, 0, 255), MColorOp::AlphaBlend);
        MRectT<int> const button = MX11MessageBox::GetButtonRect(size);
        drawer.FillRectangle(button, pressedOnButton ? MColor(190, 190, 190, 255) : MColor(214, 214, 214, 255),
                             MColorOp::Copy);
        drawer.Rectangle(button, MColor(96, 96, 96, 255), MColorOp::Copy);
        drawer.AlignedTextOut(font, button, MStringT<60>("OK"),
                              MSet<char>(MTextFlags::AlignCenter | MTextFlags::AlignVCenter | MTextFlags::SingleLine),
                              MColor(0, 0, 0, 255), MColorOp::AlphaBlend);
        image.Put(window, gc, picture.Pixels, size.x, size.y, {0, 0, size.x - 1, size.y - 1});
        // The event loop sleeps in poll without a timeout, so a request left in the output buffer
        // could stay unseen until the next event.
        connection.Flush();
    }
};

// Both edges count as inside, matching the inclusive rectangle of GetButtonRect.
bool Inside(MRectT<int> const& r, int x, int y)
{
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}
} // namespace MX11MessageBoxDetail

MVector2DT<int> MX11MessageBox::GetSize(MVector2DT<int> textSize)
{
    namespace D = MX11MessageBoxDetail;
    // Text 100 pixels wide needs 140 and is widened to 240; text 1000 wide needs 1040 and is held
    // at 900.
    int const width = std::clamp(textSize.x + 2 * D::Margin, D::MinimumWidth, D::MaximumWidth);
    // The three margins lie above the text, between text and button, and below the button.
    int const height = std::min(textSize.y + 3 * D::Margin + D::ButtonHeight, D::MaximumHeight);
    return {width, height};
}

MRectT<int> MX11MessageBox::GetButtonRect(MVector2DT<int> size)
{
    namespace D = MX11MessageBoxDetail;
    // For a width of 240 the button spans columns 80 to 159.
    int const left = (size.x - D::ButtonWidth) / 2;
    int const top = size.y - D::Margin - D::ButtonHeight;
    return {left, top, left + D::ButtonWidth - 1, top + D::ButtonHeight - 1};
}

// True means that the window was created, not how it was closed: a key, a click and a broken
// connection all reach the same return.
bool MX11MessageBox::Show(MStringT<60> const& text, MStringT<60> const& title)
{
    namespace D = MX11MessageBoxDetail;
    std::unique_ptr<MX11Connection> connection;
    try
    {
        connection = std::make_unique<MX11Connection>();
    }
    catch (MException const&)
    {
        return false;
    }
    if (!connection->HasRGBPixels())
        return false;
    // Declared after the connection and before the font, so that on return the font is destroyed
    // first, then the font system, then the connection.
    D::FontSystem const fonts;
    MFont font;
    if (!D::LoadFont(font))
        return false;

    xcb_connection_t* const c = connection->GetConnection();
    xcb_screen_t* const screen = connection->GetScreen();
    // The size is fixed here. Later resize notices fall into the default case, and painting and
    // hit testing keep using this value.
    D::Box box{*connection, font, text, GetSize(font.GetTextSize(text)), 0, 0, MBitmap(), false};
    box.window = xcb_generate_id(c);
    // The values must follow the order of the mask bits, background pixel before event mask.
    // Structure events bring the map and destroy notices the loop relies on.
    std::uint32_t const values[] = {screen->white_pixel,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // A box 900 wide on a screen 800 wide would start at -50; the limit puts its left edge at 0.
    int const x = std::max(0, (screen->width_in_pixels - box.size.x) / 2);
    int const y = std::max(0, (screen->height_in_pixels - box.size.y) / 2);
    xcb_void_cookie_t const made = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, box.window, screen->root, std::int16_t(x), std::int16_t(y), std::uint16_t(box.size.x),
        std::uint16_t(box.size.y), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // Waits for the server's verdict, so a refused window is known before any property or GC
    // refers to it.
    if (xcb_generic_error_t* error = xcb_request_check(c, made))
    {
        std::free(error);
        return false;
    }
    std::string const name = D::Utf8(title);
    xcb_atom_t const utf8 = connection->GetAtom(MX11Atom::Utf8String);
    // The title is written under both the newer and the older property name, for window managers
    // that read just one. The length counts bytes, not characters.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, box.window, connection->GetAtom(MX11Atom::NetWmName), utf8, 8,
                        std::uint32_t(name.size()), name.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, box.window, XCB_ATOM_WM_NAME, utf8, 8, std::uint32_t(name.size()),
                        name.data());
    // With this protocol announced, a window manager closes the box by sending a message instead
    // of cutting the connection.
    xcb_atom_t const deleteWindow = connection->GetAtom(MX11Atom::WmDeleteWindow);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, box.window, connection->GetAtom(MX11Atom::WmProtocols), XCB_ATOM_ATOM,
                        32, 1, &deleteWindow);
    xcb_atom_t const dialog = connection->GetAtom(MX11Atom::NetWmWindowTypeDialog);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, box.window, connection->GetAtom(MX11Atom::NetWmWindowType),
                        XCB_ATOM_ATOM, 32, 1, &dialog);
    box.gc = xcb_generate_id(c);
    std::uint32_t const gcValues[] = {0};
    xcb_create_gc(c, box.gc, box.window, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    box.picture.Create(box.size);
    MX11Keyboard keyboard(c);
    MX11Image image(*connection, connection->HasSharedMemory());
    // Mapping comes after the properties, so the window manager finds title, type and protocols in
    // place when it first handles the window.
    xcb_map_window(c, box.window);
    connection->Flush();

    bool running = true;
    bool destroyed = false;
    while (running && !connection->HasError())
    {
        xcb_generic_event_t* event = connection->PollEvent();
        if (event == nullptr)
        {
            // Reached only when no event is queued. Events already read from the socket would not
            // wake poll, so the queue has to be emptied first.
            pollfd fd{connection->GetFd(), POLLIN, 0};
            if (::poll(&fd, 1, -1) < 0 || (fd.revents & (POLLERR | POLLHUP)) != 0)
                break;
            continue;
        }
        // XCB events are allocated with malloc; this frees the event on every way out of the
        // iteration.
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> const owned(event, &std::free);
        if (keyboard.HandleEvent(*event))
            continue;
        // The top bit marks events sent by another client. A client message of type 33 sent that
        // way arrives as 161, and the mask brings it back to 33.
        switch (event->response_type & 0x7f)
        {
        case XCB_EXPOSE:
            // The count tells how many exposures still follow, so a series of 2, 1, 0 paints once,
            // at its end.
            if (reinterpret_cast<xcb_expose_event_t const*>(event)->count == 0)
                box.Paint(image);
            break;
        case XCB_MAP_NOTIFY:
            // The server refuses focus for a window that is not viewable, so this waits for the
            // map notice.
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, box.window, XCB_CURRENT_TIME);
            connection->Flush();
            break;
        case XCB_KEY_PRESS:
        {
            MX11Key const key = keyboard.Decode(reinterpret_cast<xcb_key_press_event_t const*>(event)->detail);
            if (key.Valid && (key.Code == MSystemEventParams::KeyReturn || key.Code == MSystemEventParams::KeyEscape))
                running = false;
            break;
        }
        case XCB_BUTTON_PRESS:
        {
            auto const* press = reinterpret_cast<xcb_button_press_event_t const*>(event);
            if (press->detail == 1 && D::Inside(GetButtonRect(box.size), press->event_x, press->event_y))
            {
                box.pressedOnButton = true;
                box.Paint(image);
            }
            break;
        }
        case XCB_BUTTON_RELEASE:
        {
            auto const* release = reinterpret_cast<xcb_button_release_event_t const*>(event);
            // The click counts only if it began and ended on the button. Releasing elsewhere
            // cancels it and repaints the button unpressed.
            if (release->detail == 1 && box.pressedOnButton)
            {
                box.pressedOnButton = false;
                if (D::Inside(GetButtonRect(box.size), release->event_x, release->event_y))
                    running = false;
                else
                    box.Paint(image);
            }
            break;
        }
        case XCB_CLIENT_MESSAGE:
        {
            auto const* message = reinterpret_cast<xcb_client_message_event_t const*>(event);
            if (message->format == 32 && message->data.data32[0] == deleteWindow)
                running = false;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t const*>(event)->window == box.window)
            {
                // The window is already gone, so the cleanup must not destroy it again.
                destroyed = true;
                running = false;
            }
            break;
        default:
            break;
        }
    }
    xcb_free_gc(c, box.gc);
    if (!destroyed)
        xcb_destroy_window(c, box.window);
    connection->Sync();
    return true;
}
