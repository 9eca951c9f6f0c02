/*
 * Read fills a Reference from the file, Build turns its records into controls and notes each one's
 * shape colour in a map, and Answer makes the style look colours up in that map. The lookup
 * happens when a colour is asked for, so Answer may run before Build, but the map must be filled
 * before painting and outlive the style's use of it.
 */
#pragma once

// The scene of content_reference.py, read from its file and built under a
// window: colour boxes and highlighted "nobackground" controls, each
// answered its own "shape" colour by the test style. Shared by the
// headless and the X11 pixel tests.
#include "controls/MColorBox.h"
#include "controls/MControlContent.h"
#include "core/MControlType.h"
#include "support/gui/MTestStyle.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace MContentReference
{
// The reference file of content_reference.py.
struct Reference
{
    struct Box
    {
        MRectT<int> rect;
        unsigned char opacity = 0;
        MColor own, shape, expected;
        int inset = 0;
    };
    struct Highlight
    {
        MRectT<int> rect;
        MColor shape, expected;
    };
    int width = 0, height = 0;
    MColor background;
    std::vector<Box> boxes;
    std::vector<Highlight> highlights;
    std::vector<unsigned char> pixels;

    // Returns false on a bad header or a wrong length; fields read up to then stay filled.
    bool Read(char const* path)
    {
        std::ifstream file(path, std::ios::binary);
        std::vector<unsigned char> const b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::size_t at = 8;
        auto const need = [&](std::size_t n)
        {
            return at + n <= b.size();
        };
        auto const u32 = [&]
        {
            // Lowest byte first: 1, 2, 0, 0 reads as 513.
            std::uint32_t v = std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                              std::uint32_t(b[at + 3]) << 24;
            at += 4;
            return v;
        };
        auto const colour = [&]
        {
            MColor c(b[at], b[at + 1], b[at + 2], b[at + 3]);
            at += 4;
            return c;
        };
        auto const rect = [&]
        {
            // Separate declarators fix the reading order, which function arguments would not.
            int const x1 = int(u32()), y1 = int(u32()), x2 = int(u32()), y2 = int(u32());
            return MRectT<int>(x1, y1, x2, y2);
        };
        // The header takes 24 bytes: the 8-byte tag, then width, height, background and box count
        // at 4 each. A file that cannot be opened reads as empty and fails here.
        if (b.size() < 24 || std::string(b.begin(), b.begin() + 8) != "DCCONT01")
            return false;
        width = int(u32());
        height = int(u32());
        background = colour();
        // A box record is 16 + 1 + 4 x 4 = 33 bytes; the loop stops before a cut-off one.
        for (std::uint32_t n = u32(); n > 0 && need(33); --n)
        {
            Box box;
            box.rect = rect();
            box.opacity = b[at++];
            box.own = colour();
            box.shape = colour();
            box.inset = int(u32());
            box.expected = colour();
            boxes.push_back(box);
        }
        for (std::uint32_t n = need(4) ? u32() : 0; n > 0 && need(24); --n)
        {
            Highlight h;
            h.rect = rect();
            h.shape = colour();
            h.expected = colour();
            highlights.push_back(h);
        }
        // What is left must be exactly 4 bytes per pixel. The checks above keep at within the
        // buffer, so the subtraction cannot wrap.
        if (b.size() - at != std::size_t(width) * std::size_t(height) * 4)
            return false;
        pixels.assign(b.begin() + std::ptrdiff_t(at), b.end());
        return true;
    }
};

// The test style answers "shape" from shapes for the controls in it.
inline void Answer(MTestStyle& style, std::map<MControl const*, MColor>& shapes)
{
    // Holds the map by reference, so controls added later are found too.
    style.ColorAnswer = [&shapes](MStdColor::Enum color, MControl* control, MControlState::Set)
    {
        auto const it = shapes.find(control);
        return color == MStdColor::Shape && it != shapes.end() ? it->second : MColor(1, 2, 3, 255);
    };
}

template <class T>
T& Place(T& control, MRectT<int> const& rect)
{
    control.Set(MControl::ControlFlag::AutoSize, false);
    control.Position = {rect.x1, rect.y1};
    // The rectangle includes its last column and row: 0 to 19 is 20 wide.
    control.Size = {rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1};
    return control;
}

inline void Build(MControl& window, Reference const& ref, std::map<MControl const*, MColor>& shapes)
{
    for (Reference::Box const& b : ref.boxes)
    {
        auto& box = Place(*new MColorBox(window, MStringT<60>("B")), b.rect);
        box.FillOpacity = b.opacity;
        box.OwnColor = b.own;
        box.Inset = b.inset;
        // Keyed by address, so the entry is good only while the control lives.
        shapes[&box] = b.shape;
    }
    for (Reference::Highlight const& h : ref.highlights)
    {
        auto& c = Place(*new MControlContent(window, MStringT<60>("H"), MContent()), h.rect);
        c.ControlType = MControlType::NoBackground;
        c.Set(MControl::ControlFlag::PaintInverted, true);
        shapes[&c] = h.shape;
    }
}
} // namespace MContentReference
