#pragma once

// A software drawer with a test style for STML: fonts (eight slots, by
// default one fake font of text/FakeFont.h), the five standard colours, the
// metrics (100 + the metric's value), standard pixels 1:1, a 16 x 16 icon
// of full coverage and a 10 x 8 bitmap. With a log it also writes one line
// per fill, outline, gradient, mask and stretch call (drawn onto the
// bitmap when it has one).

#include "drawer/MDrawerToMBitmap.h"
#include "kernel/text/MStringTestSupport.h"
#include "mask/MAlphaMask.h"
#include "stml/MSTML.h"
#include "graphics/text/FakeFont.h"

#include <string>
#include <vector>

namespace STMLTestSupport
{
inline std::string Hex(MColor c)
{
    return std::string(Text(c.GetString()));
}

inline std::string Rect(MRectT<int> r)
{
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

class StyleDrawer : public MDrawerToMBitmap
{
public:
    explicit StyleDrawer(MBitmap* bitmap = nullptr) : MDrawerToMBitmap(bitmap)
    {
        for (MFont*& f : fonts)
            f = &fake;
        icon.Create(MVector2DT<int>(16, 16));
        icon.Fill(255);
        bitmap10x8.Create(MVector2DT<int>(10, 8));
    }

    MAlphaMask& GetIcon(MStdIcon::Enum) override { return icon; }
    MBitmap& GetBitmap(MStdBitmap::Enum) override { return bitmap10x8; }
    MFont& GetFont(MStdFont::Enum font) override { return *fonts[font >= 0 && font < 8 ? font : 0]; }
    MColor GetColor(MStdColor::Enum color) override { return colors[color >= 0 && color < 5 ? color : 0]; }
    MColor AdjustColor(MColor color) override { return color; }
    int GetMetrics(MStyleMetrics::Enum metric) override { return 100 + int(metric); }
    int ConvertStandardX(int x) override { return x; }
    int ConvertStandardY(int y) override { return y; }

    void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override
    {
        Note("fill " + Rect(rect) + " " + Hex(color));
        MDrawerToMBitmap::FillRectangle(rect, color, op);
    }
    void Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override
    {
        Note("frame " + Rect(rect) + " " + Hex(color));
        MDrawerToMBitmap::Rectangle(rect, color, op);
    }
    void FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                               MColorOp::Enum op) override
    {
        Note("gradient " + Rect(rect) + " " + Hex(from) + " " + Hex(to));
        MDrawerToMBitmap::FillRectangleGradient(rect, from, to, orientation, op);
    }
    void AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color, MColorOp::Enum op) override
    {
        Note("mask " + Rect(dest) + " " + Hex(color));
        MDrawerToMBitmap::AlphaMask(dest, mask, point, color, op);
    }
    void StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                    MColorOp::Enum op) override
    {
        Note("stretch " + Rect(dest) + " " + std::to_string(opacity));
        MDrawerToMBitmap::StretchBlt(dest, source, sourceRect, opacity, op);
    }

    void Note(std::string const& line)
    {
        if (log != nullptr)
            log->push_back(line);
    }

    TextTestSupport::FakeFont fake;
    MFont* fonts[8];
    MColor colors[5] = {MColor(40, 40, 40, 255), MColor(90, 90, 90, 255), MColor(200, 0, 0, 255),
                        MColor(0, 200, 0, 255), MColor(0, 0, 200, 255)};
    MAlphaMask icon;
    MBitmap bitmap10x8;
    std::vector<std::string>* log = nullptr;
};
} // namespace STMLTestSupport
