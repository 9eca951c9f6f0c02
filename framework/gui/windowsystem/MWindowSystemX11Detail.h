/*
 * Gives the X11 sources stateless building blocks that can be included in several of them, since
 * every function is inline and every table constexpr. The rectangle helpers share one convention:
 * x2 and y2 are the last pixels inside, so a width is x2 - x1 + 1 and {0, 0, -1, -1} covers
 * nothing. Window ids and the void* handles of the window system interface convert into each other
 * by value, and text leaves as UTF-8 bytes.
 */
#pragma once

// What the X11 window system's sources share: constants of the X protocols
// it speaks, the standard cursors' names and small rectangle and text helpers.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/MControl.h"
#include "linux/MX11GLX.h"
#include "opengl/MDrawerOpenGL.h"
#include "text/MString.h"

namespace MWindowSystemX11Detail
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

constexpr std::uint32_t XdndVersion = 5;

// XEmbed messages and flags.
constexpr std::uint32_t XEmbedEmbeddedNotify = 0;
constexpr std::uint32_t XEmbedWindowActivate = 1;
constexpr std::uint32_t XEmbedWindowDeactivate = 2;
// A bit of the flags word in _XEMBED_INFO, not a message, so sharing the value 1 with
// XEmbedWindowActivate is no clash.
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
    // Null where there is no alternative name; only the entry at index 5 has one.
    char const* second;
    int coreShape;
};
// Glyph indices in the X cursor font: shapes have even numbers and the mask follows each, so 68
// has its mask at 69.
constexpr int CoreLeftPtr = 68, CoreWatch = 150, CoreCrosshair = 34, CoreXterm = 152, CoreHand2 = 60, CoreFleur = 52,
              CoreHorizontal = 108, CoreVertical = 116;
// Entries carry no number of their own, so their order matters; the length matches
// MWindowSystemX11::standardCursors.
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

// A 200 by 100 window gives {0, 0, 199, 99}; a zero size gives the empty {0, 0, -1, -1}.
inline MRectT<int> Whole(MControl& window)
{
    MVector2DT<int> const size = window.GetEffectiveSize();
    return {0, 0, size.x - 1, size.y - 1};
}

inline MRectT<int> Union(MRectT<int> const& a, MRectT<int> const& b)
{
    // Empty corners must stay out of the min and max: {0, 0, -1, -1} with {50, 50, 59, 59} would
    // otherwise grow to {0, 0, 59, 59}.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Rectangles that don't meet give inverted corners: {0, 0, 9, 9} and {20, 0, 29, 9} yield {20, 0,
// 9, 9}.
inline MRectT<int> Intersection(MRectT<int> const& a, MRectT<int> const& b)
{
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

inline bool Holds(MRectT<int> const& r, MVector2DT<int> const& p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

// The caption as UTF-8 (the units are UTF-16).
inline std::string Utf8(MStringT<60> const& text)
{
    std::string out;
    int const n = text.GetLength();
    for (int i = 0; i < n; ++i)
    {
        unsigned c = unsigned(text[i]);
        // Joins a surrogate pair and steps over its second half: d83d de00 becomes 0x1f600. The i
        // + 1 < n test keeps a high half at the end from reading past the text; unpaired halves
        // become U+FFFD.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < n && unsigned(text[i + 1]) >= 0xdc00 && unsigned(text[i + 1]) < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (unsigned(text[++i]) - 0xdc00);
        else if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            // For example, 0xe9 becomes the bytes c3 a9.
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

inline void WriteToErrorLog(char const* text)
{
    std::fprintf(stderr, "X11 window system: %s\n", text);
}

// The pointer's value is the id itself, so it must never be dereferenced; null stands for window
// 0.
inline xcb_window_t IdOf(void* handle)
{
    return xcb_window_t(reinterpret_cast<std::uintptr_t>(handle));
}

inline void* HandleOf(xcb_window_t window)
{
    return reinterpret_cast<void*>(std::uintptr_t(window));
}

// MDrawerOpenGL::ReleaseGlobals's last step: the shared context's textures
// deleted with it current, then the context itself.
inline void ReleaseSharedContext()
{
    MX11GLX::ReleaseShared(&MDrawerOpenGL::ReleaseTextures);
}
} // namespace MWindowSystemX11Detail

namespace X11Detail = MWindowSystemX11Detail;
