#pragma once

// What the tests of the knob skins, descriptors and item painting share: a
// drawer that answers the style slots from the test style and writes down
// every drawing call with the clip rectangle it was made under, solid and
// patterned test images, and a window with the test style.

#include "core/MControl.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "core/MDrawerUsingStyle.h"
#include "support/gui/MRecordingDrawer.h"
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

using Call = MRecordedCall;
using RecordingDrawer = MRecordingDrawer;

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
