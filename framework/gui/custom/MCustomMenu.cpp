/*
 * Turns a "control" element into a skinned text selector, paints it and maps mouse, wheel and key
 * input to value changes. Loading stores lengths in design pixels; painting and hit testing
 * multiply them by ScalePair on the spot, while Size is used as it stands. Input takes one of two
 * routes: StepChoice walks the available values and wraps around, while Step moves the value by a
 * delta through UpDown. Event and GetCursor compute the arrow zones separately with the same
 * comparisons, so a change to one needs the same change in the other.
 */
#include "custom/MCustomMenu.h"

#include <algorithm>
#include <cmath>

#include "color/MColorXml.h"
#include "core/MControlType.h"
#include "custom/MCustomControlsPrivate.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MStyleEnums.h"
#include "text/MStringAndHash.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MCustomMenuDetail
{
constexpr MStringKey Image("image");
constexpr MStringKey ImageDisabled("imagedisabled");
constexpr MStringKey Size("size");
constexpr MStringKey BackgroundColor("colorbg");
constexpr MStringKey Corner("corner");
constexpr MStringKey ContentCorner("contentcorner");
constexpr MStringKey ArrowZoneWidth("arrowwidth");
constexpr MStringKey ArrowZoneHeight("arrowheight");
constexpr MStringKey BitmapAlpha("bitmapalpha");
constexpr MStringKey ShowArrows("showarrows");
constexpr MStringKey ClickSwitch("clickswitch");
constexpr MStringKey HideCategory("hidecategory");
constexpr MStringKey ArrowColor("arrowcolor");
constexpr MStringKey ArrowFillColor("arrowfillcolor");
constexpr MStringKey ArrowInset("arrowx");
constexpr MStringKey ArrowWidth("arroww");
constexpr MStringKey ArrowHalfHeight("arrowh");
constexpr MStringKey Resize("resize");

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// HasAttribute also selects the attribute that the GetAttribute without arguments then reads, so
// the two calls must stay together and in this order.
int Integer(MXmlItem& item, MStringAndHashT<24> const& key, int fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

// Left clicks and wheel turns with one of these keys held skip the menu's own handling and go to
// the base class.
constexpr std::uint8_t Modifiers =
    MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift;

// The text after the first " # "; the whole text without one.
MStringT<60> AfterCategory(MStringT<60> const& text)
{
    // "Drums # Kick" matches at i = 5 and returns the 4 characters from index 8, "Kick". The bound
    // i + 2 keeps the three-character test inside the text, so texts shorter than the separator
    // come back whole.
    int const length = text.GetLength();
    for (int i = 0; i + 2 < length; ++i)
        if (text[i] == u' ' && text[i + 1] == u'#' && text[i + 2] == u' ')
            return text.GetSubString(i + 3, length - i - 3);
    return text;
}
} // namespace MCustomMenuDetail

MCustomMenu::MCustomMenu(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue)
    : MControlValue(parent, name, value, ownsValue)
{
    ControlType = MControlType::NoBackground;
}

MCustomMenu::~MCustomMenu() = default;

// The attribute keys share their names with members of the class. Inside a method the member wins
// despite the using directive, hence the qualified key names.
void MCustomMenu::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomMenuDetail;
    LoadFontDefinition(item);
    MColorizationSettings colorization;
    {
        MXmlStore store(item, false);
        colorization.Store(store);
    }
    MStringT<60> const folder;
    Image.LoadGlobal(item.GetAttribute(MCustomMenuDetail::Image, MStringT<60>()), repository, colorization, folder);
    ImageDisabled.LoadGlobal(item.GetAttribute(MCustomMenuDetail::ImageDisabled, MStringT<60>()), repository,
                             colorization, folder);
    // The lookup of the existing attribute is made for its failure: without an image there is
    // nothing else to take a size from. With an image the last variant gives the size and a "size"
    // attribute is not read.
    if (Image.GetCount() == 0)
    {
        item.GetExistingAttribute(MCustomMenuDetail::Size);
        Size = item.GetAttributeAsString(MCustomMenuDetail::Size, MVector2DT<int>());
    }
    else
    {
        MBitmapOnDemand const* largest = Image.GetVariant(Image.GetCount() - 1);
        Size = MVector2DT<int>(largest->bitmap.Width, largest->bitmap.Height);
    }
    if (item.HasAttribute(MCustomMenuDetail::BackgroundColor))
        BackgroundColor.ParseString(item.GetAttribute().GetString());
    // An absent corner attribute leaves the member as it was, unlike the integers below, which
    // fall back to a fixed number.
    Corner = item.GetAttributeAsString(MCustomMenuDetail::Corner, Corner);
    ContentCorner = item.GetAttributeAsString(MCustomMenuDetail::ContentCorner, ContentCorner);
    ArrowZoneWidth = Integer(item, MCustomMenuDetail::ArrowZoneWidth, 0);
    ArrowZoneHeight = Integer(item, MCustomMenuDetail::ArrowZoneHeight, 0);
    DisabledAlpha = MLoadDisabledAlpha(item);
    BitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomMenuDetail::BitmapAlpha, 255));
    ShowArrows = static_cast<char>(Integer(item, MCustomMenuDetail::ShowArrows, 0));
    ClickSwitch = static_cast<char>(Integer(item, MCustomMenuDetail::ClickSwitch, 0));
    HideCategory = static_cast<char>(Integer(item, MCustomMenuDetail::HideCategory, 0));
    // Without arrows these attributes are not read and the members keep their values. With arrows,
    // a missing colour becomes transparent, and painting then leaves out that fill or outline.
    if (ShowArrows != 0)
    {
        ArrowColor = item.GetAttributeAsString(MCustomMenuDetail::ArrowColor, MColor(0, 0, 0, 0));
        ArrowFillColor = item.GetAttributeAsString(MCustomMenuDetail::ArrowFillColor, MColor(0, 0, 0, 0));
        ArrowInset = Integer(item, MCustomMenuDetail::ArrowInset, 0);
        ArrowWidth = Integer(item, MCustomMenuDetail::ArrowWidth, 0);
        ArrowHalfHeight = Integer(item, MCustomMenuDetail::ArrowHalfHeight, 0);
    }
    Resize = item.HasAttribute(MCustomMenuDetail::Resize) ? item.GetAttribute().GetDouble() : 1.0;
}

// Paints from back to front: colour, cornered image, text, arrows. The rectangles include their
// last pixel, hence W - 1 and H - 1.
bool MCustomMenu::PaintBackground(MDrawer& drawer)
{
    using MCustomMenuDetail::Nearest;
    int const W = Size.x, H = Size.y;
    if (W <= 0 || H <= 0 || !IsVisibleButMayBeEmpty())
        return false;
    bool const enabled = IsEnabled();
    int const a = enabled ? 255 : DisabledAlpha;
    double const sx = ScalePair.x, sy = ScalePair.y;
    MColorOp::Enum const op = MColorOp::AlphaBlend;
    if (BackgroundColor.A != 0)
    {
        MColor color = BackgroundColor;
        // The added 1 makes full opacity exact: 255 with a = 255 gives 256 * 255 >> 8 = 255, and
        // with a = 128 it gives 128.
        color.A = static_cast<std::uint8_t>(((color.A + 1) * a) >> 8);
        drawer.FillRectangle(MRectT<int>(0, 0, W - 1, H - 1), color, op);
    }
    MPaintCorneredImage(drawer, Image, ImageDisabled, enabled, DisabledAlpha, BitmapAlpha, Corner, Resize * sx, W, H);
    MStringT<60> text = Value != nullptr ? Value->GetText() : MStringT<60>();
    // This leaves before the arrows as well, so a control without a value or with an empty text
    // shows just its background.
    if (text.GetLength() == 0)
        return false;
    // The category is cut from the value's raw text, before ProcessText can change the separator.
    if (HideCategory != 0)
        text = MCustomMenuDetail::AfterCategory(text);
    text = ProcessText(text);
    // Must come before the text is drawn, because TextFont has to match the current ScalePair.
    UpdateFont(ScalePair);
    MColor color = Color;
    if (!enabled)
        color.A = static_cast<std::uint8_t>(((color.A + 1) * DisabledAlpha) >> 8);
    // ContentCorner.x narrows the text area on both sides and follows Resize, as the image corners
    // do. Shift moves the whole area and does not follow Resize.
    int const c = Nearest(ContentCorner.x * sx * Resize);
    int const fx = Nearest(Shift.x * sx), fy = Nearest(Shift.y * sy);
    drawer.AlignedTextOut(TextFont, MRectT<int>(c + fx, fy, W - 1 - c + fx, H - 1 + fy), text,
                          MSet<char>(static_cast<char>(TextLayout)), color, op);
    if (ShowArrows != 0)
    {
        int const ax = Nearest(ArrowInset * sx), aw = Nearest(ArrowWidth * sx), ah = Nearest(ArrowHalfHeight * sy);
        int const cy = (H - 1) / 2;
        int const fa = ((ArrowFillColor.A + 1) * a) >> 8, la = ((ArrowColor.A + 1) * a) >> 8;
        // Takes the tip and the two base points, so one body serves both directions. The outline
        // is drawn after the fill and stays visible on its edge.
        auto arrow = [&](MVector2DT<int> tip, MVector2DT<int> upper, MVector2DT<int> lower)
        {
            if (fa != 0)
            {
                MColor fill = ArrowFillColor;
                fill.A = static_cast<std::uint8_t>(fa);
                drawer.FillTriangle(tip, upper, lower, fill, op);
            }
            if (la != 0)
            {
                MLineParams line;
                line.Color = ArrowColor;
                line.Color.A = static_cast<std::uint8_t>(la);
                line.Width = 1;
                line.Op = op;
                drawer.Line(tip, upper, line);
                drawer.Line(upper, lower, line);
                drawer.Line(lower, tip, line);
            }
        };
        // The left arrow has its tip ArrowInset from the left edge and its base further in; the
        // second call mirrors it at W - 1. Both are centred on the middle row.
        arrow(MVector2DT<int>(ax, cy), MVector2DT<int>(ax + aw, cy - ah), MVector2DT<int>(ax + aw, cy + ah));
        arrow(MVector2DT<int>(W - 1 - ax, cy), MVector2DT<int>(W - 1 - ax - aw, cy - ah),
              MVector2DT<int>(W - 1 - ax - aw, cy + ah));
    }
    return false;
}

// Needs a value; Event has already turned away the case without one. The change event is sent
// without checking whether the choice really differs.
void MCustomMenu::StepChoice(int step)
{
    using MCustomMenuDetail::Nearest;
    int const k = Value->GetAvailableValueCount();
    int const m = std::max(1, k);
    // The ratio is turned into an index: with 4 choices a ratio of 2/3 gives 2. Fewer than two
    // choices count as index 0.
    int const current = k >= 2 ? Nearest((k - 1) * Value->GetRatio()) : 0;
    // The remainder of a negative number is negative in C++, so m is added before the second
    // remainder. With m = 4, stepping back from 0 gives -1, then 3; stepping on from 3 gives 0.
    int const choice = (((current + step) % m) + m) % m;
    Value->SetAvailableValue(choice);
    Actualise();
    ExecuteOnChangeImmediately();
}

void MCustomMenu::Step(int delta)
{
    // The result of UpDown goes straight to AfterValueOperation, which does the follow-up work, so
    // callers must not notify again.
    AfterValueOperation(Value->UpDown(delta, 0));
}

bool MCustomMenu::OffersSet() const
{
    return Value != nullptr && MaxValue == nullptr && Value->GetMenuValueCount() > 0;
}

// Returns 1 for input it has used up; whatever breaks out of the switch is passed to the base
// class.
int MCustomMenu::Event(MSystemEventParams const& event)
{
    using MCustomMenuDetail::Modifiers;
    using MCustomMenuDetail::Nearest;
    using Ev = MSystemEventParams;
    if (Value == nullptr)
        return MControl::Event(event);
    bool const modified = (event.flags & Modifiers) != 0;
    int const W = Size.x, H = Size.y;
    switch (event.type)
    {
    // A double click counts as another press, so quick clicking steps once per click.
    case Ev::LeftPress:
    case Ev::LeftDoubleClick:
    {
        if (modified)
            break;
        // Event positions are made relative to the control here, whereas GetCursor uses its
        // position directly.
        MVector2DT<int> const p(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
        // Tested before the arrow zones, which therefore have no effect on clicks in this mode.
        if (ClickSwitch != 0)
        {
            StepChoice(1);
            return 1;
        }
        // A zone height replaces the left and right zones with top and bottom ones. With H = 30
        // and h = 10, y below 10 steps up, y above 20 steps down, and 10 to 20 opens the menu.
        if (ArrowZoneHeight > 0)
        {
            int const h = Nearest(ArrowZoneHeight * ScalePair.y);
            if (p.y > H - h)
                Step(-1);
            else if (p.y < h)
                Step(1);
            else
                ShowValueSetMenu();
            return 1;
        }
        int const w = Nearest(ArrowZoneWidth * ScalePair.x);
        if (p.x < w)
            Step(-1);
        else if (p.x > W - w)
            Step(1);
        else
            ShowValueSetMenu();
        return 1;
    }
    // Held modifier keys make no difference here, unlike for the left button.
    case Ev::RightPress:
        if (ClickSwitch != 0)
            StepChoice(-1);
        else
            Default(&event);
        return 1;
    case Ev::RightRelease:
        return 1;
    case Ev::Wheel:
    {
        if (modified)
            break;
        // The wheel is used up even when the value did not move, for instance at the end of its
        // range; the change event is sent just for a real change.
        if (Value->Increase(WheelNotches(event.wheel)))
        {
            Actualise();
            ExecuteOnChangeImmediately();
        }
        return 1;
    }
    case Ev::KeyDown:
        if (event.key == Ev::KeyArrowUp || event.key == Ev::KeyArrowDown)
        {
            Step(event.key == Ev::KeyArrowUp ? 1 : -1);
            return 1;
        }
        if (event.key == Ev::KeyReturn && OffersSet())
        {
            ShowValueSetMenu();
            return 1;
        }
        break;
    // The releases of the keys handled above are used up too, so the base class does not see a
    // release without its press.
    case Ev::KeyUp:
        if (event.key == Ev::KeyArrowUp || event.key == Ev::KeyArrowDown || (event.key == Ev::KeyReturn && OffersSet()))
            return 1;
        break;
    default:
        break;
    }
    return MControl::Event(event);
}

int MCustomMenu::GetCursor(MVector2DT<int> position, MCursor**)
{
    using MCustomMenuDetail::Nearest;
    if (ArrowZoneHeight > 0)
    {
        int const h = Nearest(ArrowZoneHeight * ScalePair.y);
        // The test for h > 0 keeps the arrow cursor when the zone rounds to nothing.
        return h > 0 && (position.y < h || position.y > Size.y - h) ? MStdCursor::Link : MStdCursor::Arrow;
    }
    int const w = Nearest(ArrowZoneWidth * ScalePair.x);
    return w > 0 && (position.x < w || position.x > Size.x - w) ? MStdCursor::Link : MStdCursor::Arrow;
}
