#pragma once

// What the skinned-control tests share: strips of frames whose pixels name
// their frame, a repository that holds them, and control elements parsed
// from text.

#include "bitmap/MBitmapRepository.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MSkinFixtures
{
// A strip of frames of width x height, frame k filled with (k, 255 - k,
// 7k) at alpha: a blit's source colour names its frame.
inline MBitmap Frames(int width, int height, int frames, std::uint8_t alpha = 255)
{
    MBitmap bitmap(MVector2DT<int>(width, height * frames));
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.PixelAt(x, k * height + y) =
                    MColor(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                           static_cast<std::uint8_t>(7 * k), alpha);
    return bitmap;
}

// Images by name and the elements that name them.
struct Skins
{
    void Add(char const* name, MBitmap bitmap)
    {
        auto* item = new MBitmapOnDemand;
        item->loaded = 1;
        item->bitmap = bitmap;
        repository.Add(MStringT<60>(name), item);
    }
    // The first element of xml, inside a "gui" parent.
    MXmlItem& Element(std::string const& xml)
    {
        elements.push_back(MTestTexturedStyle::ParseXml("<gui>" + xml + "</gui>"));
        return *elements.back()->GetFirstSubItem();
    }

    MBitmapRepository repository;
    std::vector<std::unique_ptr<MXmlItem>> elements;
};
} // namespace MSkinFixtures
