/*
 * Turns a knob control into a push button that fires its click event on release of the left
 * button. Without a text, painting is left to the knob; with one, a stretched state image is drawn
 * under the text, and the displayed ratio selects the on or off look.
 */
#include "custom/MCustomButton.h"

#include <algorithm>
#include <cmath>

#include "custom/MCustomControlsPrivate.h"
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
    // Runs first because it loads the images that are measured below.
    MCustomKnob::LoadCustomDefinition(item, repository);
    if (Image.GetCount() == 0)
        return;
    int const largest = Image.GetVariant(Image.GetCount() - 1)->bitmap.Height;
    // Without a "height" attribute a frame is half the bitmap: 80 pixels give 40.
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
    // Goes straight to MControl, passing over the knob's own event handling.
    return MControl::Event(event);
}

int MCustomButton::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::Link;
}

void MCustomButton::Click(MVector2DT<int> position)
{
    // Held while the handlers run, not just for the count.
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
    MPaintCorneredImage(drawer, state, ImageDisabled, enabled, DisabledAlpha, 255,
                        MVector2DT<int>(StateImageCorner, StateImageCorner), ImageScale * ScalePair.x, W, H);
    UpdateFont(ScalePair);
    MColor color = on ? ColorOn : Color;
    // The + 1 lets full opacity map exactly: 255 with a DisabledAlpha of 128 gives 256 * 128 >> 8
    // = 128.
    if (!enabled)
        color.A = static_cast<std::uint8_t>(((color.A + 1) * DisabledAlpha) >> 8);
    MStringT<60> const& text = on && TextOn.GetLength() > 0 ? TextOn : Text;
    // The shift moves the whole text rectangle, whose far edges are inclusive, hence W - 1 and H -
    // 1.
    int const dx = nearest(Shift.x * ScalePair.x), dy = nearest(Shift.y * ScalePair.y);
    drawer.AlignedTextOut(TextFont, MRectT<int>(dx, dy, W - 1 + dx, H - 1 + dy), text,
                          MSet<char>(static_cast<char>(TextLayout)), color, MColorOp::AlphaBlend);
    return false;
}
