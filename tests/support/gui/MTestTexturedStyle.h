#pragma once

#include "styles/MTexturedStyle.h"

#include <memory>
#include <string>

// The textured style made concrete for the painter tests and benchmarks:
// a resource library of its own built in memory (AddImage), and the
// settings a painter reads (main colours, InvertColors, the resize factor,
// the two inversion metrics) set directly on the base style's members
// instead of through a style file and Initialize, so that a test states
// every input. Caption bands are 0 and every frame is Border ((0, 0) unless
// a test sets it); painting a background draws nothing. The knob skins,
// descriptors and item painters are the textured style's own, loaded by the
// tests from their elements.
class MTestTexturedStyle : public MTexturedStyle
{
public:
    // An empty library, main colours opaque grey, resize factor 1, the
    // inversion metrics at their defaults (128 and 255).
    MTestTexturedStyle();

    // An uncompressed 32-bit TGA item of image's pixels under name, its
    // bytes laid out here (image type 2, top row first, 8 alpha bits).
    void AddImage(MStringT<60> const& name, MBitmap const& image);
    // The bytes of that TGA file.
    static std::string TgaBytes(MBitmap const& image);
    // An item of the given bytes.
    void AddItem(MStringT<60> const& name, std::string const& bytes);
    // The element a text XML document holds (its root). Single quotes
    // stand for double quotes (the reader takes only those), so that tests
    // write attributes inside C++ literals.
    static std::unique_ptr<MXmlItem> ParseXml(std::string const& text);

    Info GetInfo() const override;
    bool PaintBackground(MControl& control, MDrawer& drawer) override;
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char window) override;
    // Border for every control type and variant.
    MVector2DT<int> GetBorderSize(MControlType::Enum type, char variant) override;

    MVector2DT<int> Border{0, 0};
};
