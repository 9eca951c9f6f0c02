#pragma once

// What the tests of the knob skins, descriptors and item painting share: a
// drawer that answers the style slots from the test style and writes down
// every drawing call with the clip rectangle it was made under, solid and
// patterned test images, and a window with the test style.

#include "core/MControl.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "styles/MDrawerUsingStyle.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace MTexturedStyleTestSupport
{
inline MBitmap Solid(int width, int height, MColor color)
{
    MBitmap bitmap(MVector2DT<int>(width, height));
    bitmap.Fill(color);
    return bitmap;
}

// A vertical strip of square frames, frame k filled with (k, 255 - k, 7k):
// a blit's source colour names its frame.
inline MBitmap Strip(int side, int frames)
{
    MBitmap bitmap(MVector2DT<int>(side, side * frames));
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bitmap.PixelAt(x, k * side + y) =
                    MColor(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                           static_cast<std::uint8_t>(7 * k), 255);
    return bitmap;
}

// One drawing call: its kind, destination, source rectangle (a blit's
// point as its corner), the colour of the source's first pixel (or the
// call's colour), the clip it was made under, and what else it carries.
struct Call
{
    std::string kind;
    MRectT<int> dest;
    MRectT<int> source;
    MColor colour;
    MRectT<int> clip;
    double angle1 = 0.0, angle2 = 0.0;
    std::string text;
    int flags = 0;
    MFont* font = nullptr;
    int upperCase = 0;
};

// Answers the style slots from Style for Control (MDrawerUsingStyle) and
// records the drawing; its own clip rectangle starts as (0, 0, 999, 999).
class RecordingDrawer : public MDrawerUsingStyle<MDrawer>
{
public:
    RecordingDrawer(MStyle& style, MControl* control, MControlState::Set state)
    {
        Style = &style;
        Control = control;
        ControlState = state;
    }

    MRectT<int> GetClipRect() const override { return clip; }
    void SetClipRect(MRectT<int> const& rect) override { clip = rect; }
    void BitBlt(MRectT<int> d, MBitmap& s, MVector2DT<int> p, unsigned char, MColorOp::Enum) override
    {
        Add("blit", d, MRectT<int>(p.x, p.y, p.x + d.x2 - d.x1, p.y + d.y2 - d.y1), First(s, p.x, p.y));
    }
    void StretchBlt(MRectT<int> d, MBitmap& s, MRectT<int> r, unsigned char, MColorOp::Enum) override
    {
        Add("stretch", d, r, First(s, r.x1, r.y1));
    }
    void RotatedBlt(MRectT<int> d, MBitmap& s, MRectT<int> r, float angle, unsigned char, MColorOp::Enum) override
    {
        Add("rotated", d, r, First(s, r.x1, r.y1)).angle1 = angle;
    }
    void StretchBltArc(MRectT<int> d, MBitmap& s, MRectT<int> r, double a1, double a2, unsigned char,
                       MColorOp::Enum) override
    {
        Call& call = Add("arc", d, r, First(s, r.x1, r.y1));
        call.angle1 = a1;
        call.angle2 = a2;
    }
    using MDrawer::BitBltImage;
    void BitBltImage(MRectT<int> d, MAlphaMask& mask, MVector2DT<int> p, MColor c, MColorOp::Enum) override
    {
        Add("mask", d, MRectT<int>(p.x, p.y, p.x + d.x2 - d.x1, p.y + d.y2 - d.y1), c).flags = mask.Width;
    }
    void FillRectangle(MRectT<int> r, MColor c, MColorOp::Enum) override { Add("fill", r, r, c); }
    void AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                            MColorOp::Enum) override
    {
        Call& call = Add("text", rect, rect, color);
        call.text = MPathText::Encode(text);
        call.flags = static_cast<unsigned char>(flags.GetBits());
        call.font = &font;
        call.upperCase = font.UpperCase;
    }
    void Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params) override
    {
        Add("line", MRectT<int>(from.x, from.y, to.x, to.y), MRectT<int>(), params.Color).flags = params.Width;
    }
    void Circle(MVector2DT<int> c, int r, MColor color, MColorOp::Enum) override
    {
        Add("circle", MRectT<int>(c.x, c.y, r, r), MRectT<int>(), color);
    }
    void FillCircle(MVector2DT<int> c, int r, MColor color, MColorOp::Enum) override
    {
        Add("disc", MRectT<int>(c.x, c.y, r, r), MRectT<int>(), color);
    }

    // The calls of one kind, in order.
    std::vector<Call> Of(std::string const& kind) const
    {
        std::vector<Call> out;
        for (Call const& call : calls)
            if (call.kind == kind)
                out.push_back(call);
        return out;
    }

    std::vector<Call> calls;
    MRectT<int> clip{0, 0, 999, 999};

private:
    static MColor First(MBitmap& s, int x, int y)
    {
        return x >= 0 && y >= 0 && x < s.Width && y < s.Height ? s.PixelAt(x, y) : MColor();
    }
    Call& Add(char const* kind, MRectT<int> const& d, MRectT<int> const& s, MColor c)
    {
        Call call;
        call.kind = kind;
        call.dest = d;
        call.source = s;
        call.colour = c;
        call.clip = clip;
        calls.push_back(call);
        return calls.back();
    }
};

// A window painted with the test style (no window system: the painters ask
// controls only for their colour, flags, size and style), its shape colour
// opaque.
class StyledWindow : public ::testing::Test
{
protected:
    StyledWindow() : window(root, MStringT<60>("Window"))
    {
        window.Style = &style;
        style.Colors[MStdColor::Shape] = MColor(200, 180, 160, 255);
        style.Colors[MStdColor::Count + MStdColor::Shape] = MColor(20, 30, 40, 255);
    }

    // The element of an XML text (single quotes for double).
    MXmlItem& Element(std::string const& xml)
    {
        elements.push_back(MTestTexturedStyle::ParseXml(xml));
        return *elements.back();
    }

    MTestTexturedStyle style;
    MControl root;
    MControl window;
    std::vector<std::unique_ptr<MXmlItem>> elements;
};

// Little-endian fields of a reference script's file, in order; Ok() turns
// false at the first read past the end.
class ReferenceReader
{
public:
    explicit ReferenceReader(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Ok() const { return ok; }
    template <class T>
    T Take()
    {
        T value{};
        if (at + sizeof(T) > bytes.size())
        {
            ok = false;
            return value;
        }
        std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::string Text()
    {
        std::uint32_t const n = Take<std::uint32_t>();
        if (!ok || at + n > bytes.size())
        {
            ok = false;
            return std::string();
        }
        std::string text(bytes.data() + at, n);
        at += n;
        return text;
    }
    std::vector<unsigned char> Bytes(std::size_t n)
    {
        if (!ok || at + n > bytes.size())
        {
            ok = false;
            return {};
        }
        std::vector<unsigned char> out(bytes.begin() + at, bytes.begin() + at + n);
        at += n;
        return out;
    }
    // An RGBA bitmap of width x height bytes.
    MBitmap Image(int width, int height)
    {
        MBitmap bitmap;
        std::vector<unsigned char> const rgba = Bytes(std::size_t(width) * height * 4);
        if (ok && width > 0 && height > 0)
        {
            bitmap.Create(MVector2DT<int>(width, height));
            std::memcpy(bitmap.Pixels, rgba.data(), rgba.size());
        }
        return bitmap;
    }
    bool Magic(char const* magic)
    {
        std::size_t const n = std::strlen(magic);
        if (bytes.size() < n || std::memcmp(bytes.data(), magic, n) != 0)
            return ok = false;
        at = n;
        return true;
    }

private:
    std::vector<char> bytes;
    std::size_t at = 0;
    bool ok = true;
};

inline std::string Str(MRectT<int> const& r)
{
    return "(" + std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " +
           std::to_string(r.y2) + ")";
}
} // namespace MTexturedStyleTestSupport
