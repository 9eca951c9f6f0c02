// What the base style answers: icons, bitmaps, fonts and cursors, colours
// with their state and inversion rules, metrics, the size conversion and the
// geometry of a control's frame, caption band and client area.
#include "styles/MBaseStyle.h"

#include "controls/MControlValue.h"
#include "controls/MKnob.h"
#include "controls/MSelector.h"
#include "core/MControl.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace MBaseStyleQueries
{

// A value outside 0..count-1 falls back to entry 0, so a lookup stays in bounds as long as count
// does not exceed the table's length.
template <class E>
int Index(E value, int count)
{
    int const i = int(value);
    return i >= 0 && i < count ? i : 0;
}

// The value (V) of HSV, with alpha ignored: (200, 40, 90) gives 200.
std::uint8_t Largest(MColor c)
{
    return std::max({c.R, c.G, c.B});
}

// The alpha times the factor, truncated and limited to 0..255.
std::uint8_t ScaledAlpha(std::uint8_t alpha, double factor)
{
    // 255 at factor 0.5 is 127.5 and becomes 127. The clamp comes before the cast because a factor
    // above 1 can leave the byte range.
    double const a = std::trunc(alpha * factor);
    return static_cast<std::uint8_t>(std::clamp(a, 0.0, 255.0));
}

// R's red, green and blue toward T's by T's alpha; R's alpha stays.
void Blend(MColor& r, MColor t)
{
    // Full and zero alpha are handled apart because the division by 256 loses a little: at alpha
    // 255 the formula would turn a channel of 255 into 254.
    if (t.A == 255)
    {
        r.R = t.R;
        r.G = t.G;
        r.B = t.B;
        return;
    }
    if (t.A == 0)
        return;
    // At alpha 128, R 100 and T 200 give (100 * 127 + 200 * 128) / 256 = 149.
    int const a = t.A;
    r.R = static_cast<std::uint8_t>((r.R * (255 - a) + t.R * a) / 256);
    r.G = static_cast<std::uint8_t>((r.G * (255 - a) + t.G * a) / 256);
    r.B = static_cast<std::uint8_t>((r.B * (255 - a) + t.B * a) / 256);
}

// T at the brightness of R (its own hue, saturation and alpha), blended
// over R.
void Tint(MColor& r, MColor t)
{
    std::uint8_t h = 0, s = 0, v = 0;
    t.GetHSV(h, s, v);
    t.SetHSV(h, s, Largest(r));
    Blend(r, t);
}

// The rounding of the size conversion: to the nearest integer, halves to
// the even neighbour.
int RoundHalfEven(double x)
{
    if (std::isnan(x))
        return 0; // no integer to give; a cast would be undefined
    double const floor = std::floor(x);
    double const rest = x - floor;
    // Examples: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    double r = rest < 0.5 ? floor : rest > 0.5 ? floor + 1 : (std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1);
    // Limited while still a double, which holds both limits exactly; casting a value outside the
    // range of int would be undefined.
    r = std::clamp(r, -2147483648.0, 2147483647.0);
    return static_cast<int>(r);
}

} // namespace MBaseStyleQueries

// ---- Resources ---------------------------------------------------------------

MAlphaMask& MBaseStyle::GetIcon(MStdIcon::Enum icon, MControl*, MControlState::Set)
{
    int const i = MBaseStyleQueries::Index(icon, MStdIcon::Count);
    MAlphaMask& mask = Icons[i];
    // Icons are unpacked on first request and then kept; a mask without width or height counts as
    // not loaded. The control and its state play no part.
    if ((mask.Width == 0 || mask.Height == 0) && IconSource != nullptr)
    {
        try
        {
            IconEntry const& entry = IconSource[i];
            // Must be declared before the inflating stream that reads from it, so that it is
            // destroyed after it.
            MMemoryStream memory;
            memory.Attach(const_cast<unsigned char*>(entry.Data), entry.Length);
            MZLibStream inflating;
            inflating.Reset(&memory, 0, 100);
            mask.Load(inflating);
            mask.Flags.Exclude(MBaseBitmap::StandardSize);
            mask.ChangeSize(IconSize, 2);
        }
        catch (MException const&)
        {
            // An icon that cannot be read shows nothing.
            mask.Clear();
        }
    }
    return mask;
}

MBitmap& MBaseStyle::GetBitmap(MStdBitmap::Enum bitmap, MControl*, MControlState::Set)
{
    return Bitmaps[MBaseStyleQueries::Index(bitmap, MStdBitmap::Count)];
}

MFont& MBaseStyle::GetFont(MStdFont::Enum font, MControl* control, MControlState::Set)
{
    // The control's own font stands for "the control's font" (-1).
    int i = font;
    // A control's font index that is itself out of range, or a missing control, ends at entry 0.
    if (i < 0 || i >= MStdFont::Count)
        i = control != nullptr ? MBaseStyleQueries::Index(control->Font, MStdFont::Count) : 0;
    MFont& result = Fonts[i];
    // The font object is shared by all users of the entry and its UpperCase is rewritten on each
    // call, so the setting holds only until the next request for the same font. A control needs
    // AllowUpperCase as well as the style's own flag.
    bool const upper =
        control == nullptr ? UpperCase : UpperCase && control->Has(MControl::ControlFlag::AllowUpperCase);
    result.UpperCase = upper ? 1 : 0;
    return result;
}

MCursor& MBaseStyle::GetCursor(MStdCursor::Enum cursor, MControl*, MControlState::Set)
{
    int const i = MBaseStyleQueries::Index(cursor, MStdCursor::Count);
    MCursor& result = Cursors[i];
    // A null image means not loaded yet, so the cursor is unpacked once and reused.
    if (result.Image == nullptr)
    {
        try
        {
            CursorEntry const& entry = CursorBuffers()[i];
            MMemoryStream memory;
            memory.Attach(const_cast<unsigned char*>(entry.Data), entry.Length);
            MZLibStream inflating;
            inflating.Reset(&memory, 0, 100);
            // Decoded completely before the cursor is touched: if reading throws an MException,
            // the cursor keeps its null image and the next request tries again.
            auto image = std::make_unique<MBitmap>();
            image->LoadTGA(inflating, 1);
            // Drawn at twice the screen resolution.
            image->ScaleDivisor = 2;
            result.Clear();
            // The unique_ptr gives up the bitmap here; from now on the cursor holds it.
            result.Image = image.release();
            result.HotSpotX = static_cast<std::int16_t>(entry.HotSpotX);
            result.HotSpotY = static_cast<std::int16_t>(entry.HotSpotY);
            result.SizeValue = 50;
        }
        catch (MException const&)
        {
        }
    }
    return result;
}

int MBaseStyle::GetMetrics(MStyleMetrics::Enum metric)
{
    int const i = int(metric);
    // Unlike the lookups through Index, an unknown metric gives 0 and not the first entry.
    return i >= 0 && i < MStyleMetrics::Count ? Metrics[i] : 0;
}

unsigned char MBaseStyle::GetTextShadowAlpha(MControl& control)
{
    return RenderParams[MBaseStyleQueries::Index(control.ControlType, MControlType::Count)].TextShadowAlpha;
}

int MBaseStyle::ConvertStandardX(int x)
{
    // Within a hundredth of 1 the length stays exact, so 1000 at 1.005 remains 1000. Otherwise it
    // is scaled and rounded: at 1.5, 5 becomes 7.5 and then 8, while 3 becomes 4.5 and then 4.
    if (std::fabs(ResizeFactor - 1.0) < 0.01)
        return x;
    return MBaseStyleQueries::RoundHalfEven(x * ResizeFactor);
}

int MBaseStyle::ConvertStandardY(int y)
{
    // The same factor and rounding as for x, so equal lengths stay equal in both directions.
    if (std::fabs(ResizeFactor - 1.0) < 0.01)
        return y;
    return MBaseStyleQueries::RoundHalfEven(y * ResizeFactor);
}

double MBaseStyle::GetResizeFactor()
{
    return ResizeFactor;
}

// ---- Colours -------------------------------------------------------------------

bool MBaseStyle::IsInverted(MControl& control, MControlState::Set)
{
    // An exclusive or: with both flags set they cancel out. GetColor and AdjustColor ask through
    // this virtual method, so an override such as MTexturedStyle's changes their results too.
    return control.Has(MControl::ControlFlag::Inverted) != control.Has(MControl::ControlFlag::PaintInverted);
}

double MBaseStyle::GetStateFactor(MControlState::Set state) const
{
    // The factors multiply. If StateAlphas[1] were 0.8 and StateAlphas[3] 0.5, an enabled control
    // both focused and pressed would get 0.4. StateAlphas[0] applies only while Enabled is absent.
    double factor = (state & MControlState::Enabled) != 0 ? 1.0 : StateAlphas[0];
    if ((state & MControlState::Focused) != 0)
        factor *= StateAlphas[1];
    if ((state & MControlState::Highlighted) != 0)
        factor *= StateAlphas[2];
    if ((state & MControlState::Pressed) != 0)
        factor *= StateAlphas[3];
    return factor;
}

MColor MBaseStyle::GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state)
{
    int const i = MBaseStyleQueries::Index(color, MStdColor::Count);
    if (control == nullptr)
        return Colors[i];
    // Colors holds two palettes end to end, the inverted one starting at MStdColor::Count. Without
    // a control, the normal colour is returned above with its alpha unscaled.
    MColor result = IsInverted(*control, state) ? Colors[MStdColor::Count + i] : Colors[i];
    result.A = MBaseStyleQueries::ScaledAlpha(result.A, GetStateFactor(state));
    return result;
}

MColor MBaseStyle::GetInactiveColor(MControl*)
{
    MColor result = MainColors[4];
    // Halves the alpha, rounding up: 255 gives 32768 / 256 = 128, and 0 stays 0.
    result.A = static_cast<std::uint8_t>((result.A * 128 + 128) / 256);
    return result;
}

MColor MBaseStyle::AdjustColor(MColor color, MControl* control, MControlState::Set state)
{
    // Without a control there is no state and no background to fit.
    if (control == nullptr)
        return color;
    color.A = MBaseStyleQueries::ScaledAlpha(color.A, GetStateFactor(state));
    int const m = MBaseStyleQueries::Largest(color);
    int const t = MBaseStyleQueries::Largest(Colors[MStdColor::Shape]);
    // True when a bright colour is wanted: the normal palette's shape colour is bright, and
    // inversion flips the answer.
    bool const light = (t > 128) != IsInverted(*control, state);
    // Colours already on the wanted side pass unchanged. When light, (90, 40, 40) has a largest
    // channel of 90, so it keeps its hue and goes to value 255; when not light, it passes, as 90
    // is below 140.
    if ((light && m <= 115) || (!light && m >= 140))
    {
        std::uint8_t h = 0, s = 0, v = 0;
        color.GetHSV(h, s, v);
        color.SetHSV(h, std::min<std::uint8_t>(s, 128), std::uint8_t(light ? 255 : 96));
    }
    return color;
}

// Works in three steps: a tint toward main colour 3, a shift toward the control's own colour, then
// the opacity. Both blends leave r's alpha alone, so the last step still starts from the shape's.
// A negative colorize or alpha selects the style's metric.
MColor MBaseStyle::ColorizedValueColor(MColor shape, int colorize, int alpha, MColor colorizeColor,
                                       bool zeroAlphaCounts)
{
    namespace Q = MBaseStyleQueries;
    if (colorize < 0)
        colorize = Metrics[MStyleMetrics::ValueButtonColorize];
    if (alpha < 0)
        alpha = Metrics[MStyleMetrics::ValueButtonAlpha];
    MColor r = shape;
    std::uint8_t h = 0, s = 0, v = 0;
    if (colorize > 0)
    {
        r.GetHSV(h, s, v);
        // Tint takes its brightness from r, so without the floor of 64 a black shape would stay
        // black whatever the main colour.
        r.SetHSV(h, std::max<std::uint8_t>(s, 64), std::max<std::uint8_t>(v, 64));
        MColor t = MainColors[3];
        // Colorize 128 with a main alpha of 255 gives 128 * 256 / 256 = 128. The remainder wraps
        // at 256, so amounts belong in 0..255.
        t.A = static_cast<std::uint8_t>(((colorize % 256) * (t.A + 1)) / 256);
        Q::Tint(r, t);
    }
    if (colorizeColor.A != 0)
    {
        std::uint8_t rh = 0, rs = 0, rv = 0;
        r.GetHSV(rh, rs, rv);
        MColor t = colorizeColor;
        t.GetHSV(h, s, v);
        // The two saturations multiply: a grey r stays grey, and a fully saturated control colour
        // leaves r's saturation as it is. Only the hue comes from the control's colour unreduced.
        t.SetHSV(h, static_cast<std::uint8_t>(((s + 1) * rs) / 256), Q::Largest(r));
        Q::Blend(r, t);
    }
    // Alpha 0 keeps the shape's opacity for value buttons, which pass false, but makes a selector
    // fully transparent, as it passes true. Otherwise it scales: 255 with alpha 128 gives 128.
    if (alpha != 0 || zeroAlphaCounts)
        r.A = static_cast<std::uint8_t>(((r.A + 1) * (alpha % 256)) / 256);
    return r;
}

MColor MBaseStyle::ComputeValueButtonColor(MColor shape, int colorize, int alpha, MColor colorizeColor)
{
    return ColorizedValueColor(shape, colorize, alpha, colorizeColor, false);
}

MColor MBaseStyle::ComputeSelectorColor(MColor shape, int colorize, int alpha, MColor colorizeColor)
{
    return ColorizedValueColor(shape, colorize, alpha, colorizeColor, true);
}

MColor MBaseStyle::ComputeBarMeterColor(MColor shape)
{
    // Only the low byte counts. Zero returns the shape before the saturation and lightness floors
    // can alter it.
    int const c = Metrics[MStyleMetrics::BarMeterColorize] & 0xFF;
    if (c == 0)
        return shape;
    MColor r = shape;
    std::uint8_t h = 0, s = 0, v = 0;
    r.GetHSV(h, s, v);
    auto const least = static_cast<std::uint8_t>(Metrics[MStyleMetrics::BarMeterMinLightness] & 0xFF);
    // Raised before the tint, which takes its brightness from r: with a least value of 100, a
    // shape of value 30 is tinted at about 100.
    r.SetHSV(h, std::max<std::uint8_t>(s, 64), std::max(v, least));
    MColor t = MainColors[0];
    t.A = static_cast<std::uint8_t>((c * (t.A + 1)) / 256);
    MBaseStyleQueries::Tint(r, t);
    return r;
}

MColor MBaseStyle::GetValueButtonColor(MControlValue& control)
{
    // -1 takes both amounts from the style's metrics; GetSelectorColor passes the selector's own
    // settings, where a negative one has the same effect.
    return ComputeValueButtonColor(control.GetColor(MStdColor::Shape), -1, -1, control.GetColorizeValue());
}

MColor MBaseStyle::GetSelectorColor(MSelector& selector)
{
    return ComputeSelectorColor(selector.GetColor(MStdColor::Shape), selector.SelectionColorize,
                                selector.SelectionAlpha, selector.GetColorizeValue());
}

MColor MBaseStyle::GetBarMeterColor(MControl& meter)
{
    return ComputeBarMeterColor(meter.GetColor(MStdColor::Shape));
}

// ---- Geometry -------------------------------------------------------------------

MVector2DT<int> MBaseStyle::GetFrame(MControl& control)
{
    // A plug-in's editor is embedded in the host's window, which frames it:
    // its controls lie where its definition puts them over its background.
    if (control.IsTopLevel() && control.Has(MControl::ControlFlag::PluginWindow))
        return {0, 0};
    // Plug-in windows are top level too, so the test above has to come first.
    if (control.IsTopLevel())
        return {Metrics[MStyleMetrics::WindowBorderSizeX], Metrics[MStyleMetrics::WindowBorderSizeY]};
    return GetBorderSize(static_cast<MControlType::Enum>(control.ControlType), 0);
}

int MBaseStyle::CaptionHeightOf(MControl& control, char window)
{
    // The window flag becomes the last argument of GetCaptionHeight, which in MTexturedStyle
    // leaves out the top border.
    return GetCaptionHeight(static_cast<MControlType::Enum>(control.ControlType),
                            static_cast<MCaptionType::Enum>(control.CaptionType), window);
}

void MBaseStyle::FinishClientRectangle(MControl& control, MRectT<int>& client)
{
    // The caption replaces the top frame and is not added to it: with a frame of 4 and a caption
    // of 20, the client area starts at 20.
    if (control.CaptionType != MCaptionType::None)
        client.y1 = CaptionHeightOf(control, control.IsTopLevel());
}

int MBaseStyle::GetSizeFromClientSize(MControl& control, char vertical, int size)
{
    // Counts the frame on both sides and no caption: 100 with a frame of 4 gives 108.
    // GetClientSizeFromSize is the exact inverse; ClientAreaSizeToSize is the conversion that
    // includes a caption.
    MVector2DT<int> const frame = GetFrame(control);
    return size + 2 * (vertical ? frame.y : frame.x);
}

int MBaseStyle::GetClientSizeFromSize(MControl& control, char vertical, int size)
{
    MVector2DT<int> const frame = GetFrame(control);
    return size - 2 * (vertical ? frame.y : frame.x);
}

void MBaseStyle::SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner)
{
    int w = control.Size.x;
    int h = control.Size.y;
    if (control.IsCollapsed())
    {
        // Collapsing never narrows the control; the height comes from the collapsed size alone.
        w = std::max(control.Size.x, control.CollapsedSize.x);
        h = control.CollapsedSize.y;
    }
    MVector2DT<int> f = GetFrame(control);
    // The corners are inclusive: width 100 with a frame of 2 runs from 2 to 97, which is 96 pixels
    // and agrees with GetClientSizeFromSize.
    client = MRectT<int>(f.x, f.y, w - 1 - f.x, h - 1 - f.y);
    FinishClientRectangle(control, client);
    // The client area uses border variant 0 and the inner one variant 1. A top-level window keeps
    // its frame, so both rectangles come out equal.
    if (!control.IsTopLevel())
        f = GetBorderSize(static_cast<MControlType::Enum>(control.ControlType), 1);
    inner = MRectT<int>(f.x, f.y, w - 1 - f.x, h - 1 - f.y);
    FinishClientRectangle(control, inner);
}

bool MBaseStyle::IsInsideControlCaption(MControl& control, MVector2DT<int> const& point)
{
    // Passes 0 for windows as well, unlike FinishClientRectangle, so in MTexturedStyle the top
    // border counts as caption. Only y is tested, and a point above the control also passes.
    if (control.CaptionType != MCaptionType::None)
        return point.y < CaptionHeightOf(control, 0);
    return point.y < GetBorderSize(static_cast<MControlType::Enum>(control.ControlType), 1).y;
}

MVector2DT<int> MBaseStyle::GetMinimalClientSize(MControl& control)
{
    if (control.ControlType < 0 || control.ControlType >= MControlType::Count)
        return {0, 0};
    MVector2DT<int> const f = GetFrame(control);
    // Non-zero only for a negative frame: -3 gives 6, so that adding the frame twice ends at 0 and
    // not below.
    return {std::max(0, -2 * f.x), std::max(0, -2 * f.y)};
}

MVector2DT<int> MBaseStyle::GetDefaultLayoutBorder(MControl& control)
{
    // A type outside the table gets no border, not that of entry 0.
    if (control.ControlType < 0 || control.ControlType >= MControlType::Count)
        return {0, 0};
    return DefaultLayoutBorders[control.ControlType];
}

MVector2DT<int> MBaseStyle::GetCollapsedControlSize(MControl& control)
{
    // The width of 0 asks for nothing, as SetupControlClientArea takes the larger of the real and
    // collapsed widths. Without a caption, the height is just the two inner borders.
    if (control.CaptionType != MCaptionType::None)
        return {0, CaptionHeightOf(control, control.IsTopLevel())};
    return {0, 2 * GetBorderSize(static_cast<MControlType::Enum>(control.ControlType), 1).y};
}

void MBaseStyle::SetMinimalSizeAfterCollapse(MControl& control)
{
    control.Size.y = 0;
    control.MinimalSize.y = 0;
}

MControl* MBaseStyle::GetCaptionButtonControl(MControl&, MCaptionButton&)
{
    return nullptr;
}

// With a frame of 4 and a caption of 20, a client area of 100 by 50 becomes 108 by 74: the caption
// stands in for the top border, as in FinishClientRectangle. The variant matters only below top
// level.
MVector2DT<int> MBaseStyle::ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int variant)
{
    MVector2DT<int> const f = control.IsTopLevel() ? GetFrame(control)
                                                   : GetBorderSize(static_cast<MControlType::Enum>(control.ControlType),
                                                                   static_cast<char>(variant));
    if (control.CaptionType != MCaptionType::None)
        return {client.x + 2 * f.x, client.y + f.y + CaptionHeightOf(control, control.IsTopLevel())};
    return {client.x + 2 * f.x, client.y + 2 * f.y};
}

// ---- Hooks ---------------------------------------------------------------------

void MBaseStyle::InitControl(MControl&) {}

int MBaseStyle::Event(MControl&, MSystemEventParams const&)
{
    return 0;
}

void MBaseStyle::DestroyControl(MControl&) {}

MRectT<int> MBaseStyle::GetKnobFaceRect(MKnob& knob)
{
    return GetHeightSquare(knob);
}
