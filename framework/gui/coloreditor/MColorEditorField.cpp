/*
 * Draws two pictures of the HSV space and turns mouse positions on them into component values.
 * StripMode decides which component belongs to the strip and which two to the field; painting and
 * mouse handling both ask the same three accessors, so they agree. The pictures are cached
 * bitmaps, so whoever changes a component or the mode must refill the pictures that depend on it
 * before invalidating.
 */
#include "coloreditor/MColorEditorField.h"

#include <algorithm>

#include "color/MColor.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MStyleEnums.h"

namespace MColorEditorFieldImpl
{
constexpr int FieldSize = 256;
constexpr int StripWidth = 24;

MColor Hsv(int h, int s, int v)
{
    MColor color(0, 0, 0, 255);
    color.SetHSV(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(v));
    return color;
}

// Stops at the ends instead of wrapping, so a drag beyond the picture stays at its edge: -5 gives
// 0 and 300 gives 255.
std::uint8_t Clamped(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}
} // namespace MColorEditorFieldImpl

MColorEditorField::MColorEditorField(MControl& parent, MStringT<60> const& id)
    : MControl(parent, id),
      FieldBitmap(MVector2DT<int>(MColorEditorFieldImpl::FieldSize, MColorEditorFieldImpl::FieldSize)),
      StripBitmap(MVector2DT<int>(MColorEditorFieldImpl::StripWidth, MColorEditorFieldImpl::FieldSize))
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::TabStop, false);
    FillSelectorBitmap();
    FillFieldBitmap();
}

MColorEditorField::~MColorEditorField() = default;

void MColorEditorField::GetMinimalClientAreaSize(int& width, int& height)
{
    width = 312;
    height = 256;
}

// For modes 0 to 2 this and the two accessors below name three different components; mode 2 gives
// Value here, Hue for x and Saturation for y.
std::uint8_t& MColorEditorField::StripComponent()
{
    return StripMode == 1 ? Saturation : StripMode == 2 ? Value : Hue;
}

std::uint8_t& MColorEditorField::FieldXComponent()
{
    return StripMode == 0 ? Saturation : Hue;
}

std::uint8_t& MColorEditorField::FieldYComponent()
{
    return StripMode == 2 ? Saturation : Value;
}

void MColorEditorField::FillFieldBitmap()
{
    using MColorEditorFieldImpl::FieldSize;
    MColor* const pixels = &FieldBitmap.PixelAt(0, 0);
    int const h = Hue;
    int const s = Saturation;
    int const v = Value;
    int const mode = StripMode;
    for (int y = 0; y < FieldSize; ++y)
    {
        // Rows are stored top first while y counts upwards: y 0 fills row 255 and y 255 fills row
        // 0. The pointer arithmetic relies on rows lying 256 pixels apart.
        MColor* const row = pixels + (FieldSize - 1 - y) * FieldSize;
        for (int x = 0; x < FieldSize; ++x)
        {
            if (mode == 1)
                row[x] = MColorEditorFieldImpl::Hsv(x, s, y);
            else if (mode == 2)
                row[x] = MColorEditorFieldImpl::Hsv(x, y, v);
            else
                row[x] = MColorEditorFieldImpl::Hsv(h, x, y);
        }
    }
    FieldBitmap.SetModified();
}

void MColorEditorField::FillSelectorBitmap()
{
    using MColorEditorFieldImpl::FieldSize;
    using MColorEditorFieldImpl::StripWidth;
    // In mode 0 the strip ignores Saturation and Value, so its hues stay vivid even while the
    // field is set to black.
    for (int j = 0; j < FieldSize; ++j)
    {
        MColor color;
        if (StripMode == 1)
            color = MColorEditorFieldImpl::Hsv(Hue, j, Value);
        else if (StripMode == 2)
            color = MColorEditorFieldImpl::Hsv(Hue, Saturation, j);
        else
            color = MColorEditorFieldImpl::Hsv(j, 255, 255);
        MColor* const row = &StripBitmap.PixelAt(0, FieldSize - 1 - j);
        std::fill(row, row + StripWidth, color);
    }
    StripBitmap.SetModified();
}

void MColorEditorField::Paint(MDrawer& drawer)
{
    using MColorEditorFieldImpl::FieldSize;
    int const l = ClientRect.x1;
    int const t = ClientRect.y1;
    drawer.BitBlt(MRectT<int>(l, t, l + FieldSize - 1, t + FieldSize - 1), FieldBitmap, {0, 0}, 255, MColorOp::Copy);

    int const x = FieldXComponent();
    int const y = 255 - FieldYComponent();
    MColor const under = FieldBitmap.PixelAt(x, y);
    // The weights add up to 65535, so bit 23 is set from about half brightness and picks a black
    // ring, else a white one. Grey 128 gives 8388480, just below 8388608, hence white; grey 129
    // gives 8454015, hence black.
    unsigned const brightness = 19595u * under.R + 38469u * under.G + 7471u * under.B;
    std::uint8_t const level = (brightness & (1u << 23)) != 0 ? 0 : 255;
    drawer.Circle({l + x, t + y}, 4, MColor(level, level, level, under.A), MColorOp::AlphaBlend);

    drawer.BitBlt(
        MRectT<int>(l + StripLeft, t, l + StripLeft + MColorEditorFieldImpl::StripWidth - 1, t + FieldSize - 1),
        StripBitmap, {0, 0}, 255, MColorOp::Copy);

    MColor const shape = drawer.GetColor(MStdColor::Shape);
    int const tick = t + 255 - StripComponent();
    drawer.FillRectangle(MRectT<int>(l + 264, tick, l + 271, tick), shape, MColorOp::AlphaBlend);
    drawer.FillRectangle(MRectT<int>(l + 296, tick, l + 304, tick), shape, MColorOp::AlphaBlend);
}

int MColorEditorField::Event(MSystemEventParams const& event)
{
    using E = MSystemEventParams;
    bool const pointer = event.type == E::LeftPress || event.type == E::MouseMove;
    bool const held = event.type == E::LeftPress || (event.flags & E::FlagLeftButton) != 0;
    if (!pointer || !held)
        return MControl::Event(event);
    int const x = event.pos.x - WindowPosition.x;
    int const y = event.pos.y - WindowPosition.y;
    // The gap up to x 263 counts as field, so x 260 clamps to 255. The side is chosen anew for
    // each event, so a drag crossing this limit carries on with the other part.
    if (x > FieldLimit)
    {
        // Only the other picture is refilled, as neither depends on the components it spans
        // itself. A y of -3 clamps to 0 and gives 255, the top.
        StripComponent() = static_cast<std::uint8_t>(255 - MColorEditorFieldImpl::Clamped(y));
        FillFieldBitmap();
    }
    else
    {
        FieldXComponent() = MColorEditorFieldImpl::Clamped(x);
        FieldYComponent() = static_cast<std::uint8_t>(255 - MColorEditorFieldImpl::Clamped(y));
        FillSelectorBitmap();
    }
    Invalidate();
    ExecuteOnChange();
    return 1;
}
