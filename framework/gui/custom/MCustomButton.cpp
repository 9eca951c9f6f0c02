#include "custom/MCustomButton.h"

#include <algorithm>
#include <cmath>

#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MStyleEnums.h"
#include "text/MStringAndHash.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"

MCustomButton::MCustomButton(MControl& parent, MStringT<60> const& name) : MCustomKnob(parent, name, nullptr, 0) {}

MCustomButton::~MCustomButton() = default;

void MCustomButton::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    static constexpr MStringKey Height("height");
    MCustomKnob::LoadCustomDefinition(item, repository);
    if (Image.GetCount() == 0)
        return;
    int const largest = Image.GetVariant(Image.GetCount() - 1)->bitmap.Height;
    FrameHeight = item.HasAttribute(Height) ? item.GetAttribute().GetInt32() : largest / 2;
    Size.y = FrameHeight;
}

int MCustomButton::Event(MSystemEventParams const& event)
{
    if (event.type == MSystemEventParams::LeftPress)
        return 1;
    if (event.type == MSystemEventParams::LeftRelease)
    {
        Click(MVector2DT<int>(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y));
        return 1;
    }
    return MControl::Event(event);
}

int MCustomButton::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::Link;
}

void MCustomButton::Click(MVector2DT<int> position)
{
    MEventSynchronizer lock;
    if (ClickEvent.GetHandlerCount() > 0)
        ClickEvent.Execute(&MEventProcessor::Global, MOnClickParams(&MEventProcessor::Global, this, position));
}

bool MCustomButton::PaintBackground(MDrawer& drawer)
{
    if (Text.GetLength() == 0)
        return MCustomKnob::PaintBackground(drawer);
    auto nearest = [](double v)
    {
        return static_cast<int>(std::nearbyint(v));
    };
    int const W = Size.x, H = Size.y;
    bool const on = DisplayedRatio() >= 0.5;
    bool const enabled = IsEnabled();
    MBitmapSet& state = on ? OnImages : OffImages;
    if (state.GetCount() > 0)
    {
        double const s = ImageScale * ScalePair.x;
        MBitmapOnDemand const* largest = state.GetVariant(state.GetCount() - 1);
        int const wL = largest->bitmap.Width, hL = largest->bitmap.Height;
        MBitmapSet* source = &state;
        int alpha = 255;
        if (!enabled)
        {
            if (ImageDisabled.GetCount() > 0)
                source = &ImageDisabled;
            else
                alpha = DisabledAlpha;
        }
        MBitmap* b = StateImageCorner != 0 ? source->GetBitmap(nearest(wL * s), 0) : source->GetBitmap(W, 1);
        if (b != nullptr && b->Width > 0 && b->Height > 0)
        {
            MVector2DT<int> const corner(wL > 0 ? StateImageCorner * b->Width / wL : 0,
                                         hL > 0 ? StateImageCorner * b->Height / hL : 0);
            MSet<char> const none;
            drawer.StretchBltWithCorners(MRectT<int>(0, 0, W - 1, H - 1), *b,
                                         MRectT<int>(0, 0, b->Width - 1, b->Height - 1), corner, none, none, none,
                                         static_cast<unsigned char>(alpha), MColorOp::AlphaBlend,
                                         s * std::max(1, wL) / std::max(1, b->Width));
        }
    }
    UpdateFont(ScalePair);
    MColor color = on ? ColorOn : Color;
    if (!enabled)
        color.A = static_cast<std::uint8_t>(((color.A + 1) * DisabledAlpha) >> 8);
    MStringT<60> const& text = on && TextOn.GetLength() > 0 ? TextOn : Text;
    int const dx = nearest(Shift.x * ScalePair.x), dy = nearest(Shift.y * ScalePair.y);
    drawer.AlignedTextOut(TextFont, MRectT<int>(dx, dy, W - 1 + dx, H - 1 + dy), text,
                          MSet<char>(static_cast<char>(TextLayout)), color, MColorOp::AlphaBlend);
    return false;
}
