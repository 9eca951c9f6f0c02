// The textured style's knob skins: loading a skin with its value-driven
// painters and the fitting of its face images to the style's size, the
// face square, pointer and value button of a knob, its texts and its
// minimal size.
#include "styles/MTexturedStyle.h"

#include "controls/MKnob.h"
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "styles/MTexturedStyleDetail.h"
#include "text/MRenderingDrawer.h"
#include "values/MValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace MTexturedStyleKnobs
{
using MTexturedStyleDetail::Byte;
using MTexturedStyleDetail::Integer;
using MTexturedStyleDetail::Real;

// A real number as an int, truncated toward zero and held in the int range
// (NaN 0): angles and ratios of a skin come from the style file.
int Truncated(double x)
{
    if (!(x == x))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(x), double(INT_MIN), double(INT_MAX)));
}

// The same rounded to the nearest integer, halves to even.
int Rounded(double x)
{
    return Truncated(std::nearbyint(x));
}

// A strip side scaled down by an oversampling: at least one pixel.
int Reduced(int size, int oversampling)
{
    return std::max(1, size / oversampling);
}

// The face images fitted to the style's size, once Load has read them.
void FitFace(MTexturedStyle::ControlPainter& face, MTexturedStyle& style, bool multiImage)
{
    int const percent = style.ConvertStandardX(100);
    MTexturedStyle::Painter& normal = face.painters[MTexturedStyle::ControlPainter::Normal];
    for (int i = 0; i < normal.images.GetCount(); ++i)
    {
        MTexturedStyle::Painter::Image& image = *normal.images[i];
        MBitmap& bitmap = image.bitmap;
        int const u = image.oversampling;
        if (multiImage)
        {
            // Strips shrink only to 100 % or below; larger sizes keep the
            // loaded resolution and let painting scale it.
            if (percent > 100 || u <= 1)
                continue;
            bitmap.ChangeSize(MVector2DT<int>(Reduced(bitmap.Width, u), Reduced(bitmap.Height, u)), 1);
            image.minW /= u;
            image.minH /= u;
            image.hCorner /= u;
            image.vCorner /= u;
            image.oversampling = 1;
            if (i == 0)
                normal.imageSize = MVector2DT<int>(normal.imageSize.x / u, normal.imageSize.y / u);
        }
        else if (percent != 100)
        {
            int const w = u > 1 ? bitmap.Width / u : bitmap.Width;
            int const h = u > 1 ? bitmap.Height / u : bitmap.Height;
            bitmap.ChangeSize(
                MVector2DT<int>(std::max(1, style.ConvertStandardX(w)), std::max(1, style.ConvertStandardY(h))), 1);
        }
    }
}

// Every state painter of a face or arc points at the skin's value and
// origin.
void DriveByValue(MTexturedStyle::ControlPainter& painter, MTexturedStyle::RotatorDescriptor& skin, bool asArc,
                  bool rotated)
{
    for (MTexturedStyle::Painter& state : painter.painters)
    {
        state.valuePointer = &skin.value;
        state.arcStartPointer = &skin.origin;
        state.paintAsArc = asArc ? 1 : 0;
        state.paintRotated = rotated ? 1 : 0;
        state.baseAngle = skin.baseAngle;
    }
}

// A text colour through a skin's colorization: toward the knob's own colour
// by "changecolorbycolorize" when the knob has one, else toward the main
// colours as a fill colour.
MColor TextColor(MColor colour, MTexturedStyle::ColorizationSettings const& settings, MControl& knob,
                 MTexturedStyle& style)
{
    MColor const z = knob.GetColorizeValue();
    if (settings.changeColorByColorize > 0 && z.A != 0)
    {
        MColor const target(z.R, z.G, z.B,
                            static_cast<std::uint8_t>(((settings.changeColorByColorize & 0xFF) * (z.A + 1)) >> 8));
        colour.Colorize(target, static_cast<char>(settings.colorizeWithSaturationControl),
                        static_cast<char>(settings.colorizeWithBrightness), settings.colorizationAlgorithm);
        return colour;
    }
    return settings.Colorize(colour, style, 0);
}

// Gives the knob's upper-case flag back when the scope ends, however.
class UpperCaseGuard
{
public:
    explicit UpperCaseGuard(MControl& theControl)
        : control(theControl), saved(theControl.Has(MControl::ControlFlag::AllowUpperCase))
    {
    }
    ~UpperCaseGuard() { control.Set(MControl::ControlFlag::AllowUpperCase, saved); }
    UpperCaseGuard(UpperCaseGuard const&) = delete;
    UpperCaseGuard& operator=(UpperCaseGuard const&) = delete;
    bool Saved() const { return saved; }

private:
    MControl& control;
    bool saved;
};

// The part of the text area beside the face square, the wider of the parts
// left and right of it (the right one when they are as wide): the texts go
// there, so that none lies over the face and its ring. The whole text area
// when there is no face (a skin without a face image), when the face does
// not lie in the area, or when that part, less the content border on each
// side, is narrower than an ellipsis: then nothing but the face's band is
// left for the texts, and they keep it.
MRectT<int> TextBesideFace(MRectT<int> const& area, MRectT<int> const& face, int border, int ellipsis)
{
    if (face.x2 < face.x1 || face.y2 < face.y1 || face.x2 < area.x1 || face.x1 > area.x2 || face.y2 < area.y1 ||
        face.y1 > area.y2)
        return area;
    MRectT<int> const left(area.x1, area.y1, face.x1 - 1, area.y2);
    MRectT<int> const right(face.x2 + 1, area.y1, area.x2, area.y2);
    MRectT<int> const& wider = right.x2 - right.x1 >= left.x2 - left.x1 ? right : left;
    if (wider.x2 - wider.x1 + 1 - 2 * border < std::max(ellipsis, 1))
        return area;
    return wider;
}

MStringT<60> Ellipsis()
{
    MStringT<60> text;
    text << MChar(char16_t(0x2026));
    return text;
}

// The text as drawn in font into width pixels: whole when it fits, else
// its longest start that fits followed by an ellipsis ("…"), the ellipsis
// alone when no start does, nothing where not even the ellipsis fits. A
// text is cut at its end, never at its start as a centred text wider than
// its place would be, and never drawn wider than its place.
MStringT<60> FittedText(MFont& font, MStringT<60> const& text, int width)
{
    if (font.GetTextWidth(text) <= width)
        return text;
    MStringT<60> const ellipsis = Ellipsis();
    int const room = width - font.GetTextWidth(ellipsis);
    if (room < 0)
        return MStringT<60>();
    int n = text.GetLength() - 1;
    while (n > 0 && font.GetTextWidth(text, 0, n) > room)
        --n;
    MStringT<60> fitted = text.GetSubString(0, std::max(n, 0));
    fitted << ellipsis;
    return fitted;
}
} // namespace MTexturedStyleKnobs

void MTexturedStyle::RotatorDescriptor::Clear()
{
    face.Clear();
    centerFace.Clear();
    pointer.Clear();
    valueButton.Clear();
}

void MTexturedStyle::RotatorDescriptor::Load(MXmlItem& element, MTexturedStyle& style, char rotator)
{
    using namespace MTexturedStyleKnobs;
    hasCenterImage = 0;
    if (MXmlItem* const image = element.GetExistingSubItem(MStringT<60>("image")))
    {
        face.Load(*image, style, -1);
        MXmlItem* const center = element.GetExistingSubItem(MStringT<60>("imagecenter"));
        if (Integer(element, MStringKey("hascenterimage"), 0) != 0 && center != nullptr)
        {
            hasCenterImage = 1;
            centerFace.Load(*center, style, -1);
        }
    }
    if (MXmlItem* const selector = element.GetExistingSubItem(MStringT<60>("selector")))
        pointer.Load(*selector, style, -1);
    enabled = Byte(element, MStringKey("enabled"), 0);
    hasArc = Byte(element, MStringKey("hasarc"), 0);
    if (hasArc)
        arc.Load(*element.GetSubItem(MStringT<60>("imagearc")), style, 1);
    hasBackground = Byte(element, MStringKey("hasbackground"), 0);
    if (hasBackground)
        background.Load(*element.GetSubItem(MStringT<60>("imagebackground")), style, 1);
    baseAngle = Real(element, MStringKey("baseangle"), std::numbers::pi / 4);
    selectorRatio = Real(element, MStringKey("selectorratio"), 0.5);
    enableValueButton = Byte(element, MStringKey("enablevaluebutton"), 0);
    enablePointer = Byte(element, MStringKey("enablepointer"), 0);
    enableMultiImage = Byte(element, MStringKey("enablemultiimage"), 0);
    bool const rotation = Byte(element, MStringKey("enablerotation"), 0) != 0;

    value = 0.0;
    origin = 0.0;
    DriveByValue(face, *this, false, rotation);
    if (hasCenterImage)
        DriveByValue(centerFace, *this, false, rotation);
    if (hasArc)
        DriveByValue(arc, *this, true, false);

    FitFace(face, style, enableMultiImage != 0);
    if (hasCenterImage)
        FitFace(centerFace, style, enableMultiImage != 0);

    centerText = Byte(element, MStringKey("centertext"), 1);
    upperCaseName = Byte(element, MStringKey("uppercasename"), 1);
    valueButtonOffsetX = Integer(element, MStringKey("valuebuttonoffsetx"), 0);
    valueButtonOffsetY = Integer(element, MStringKey("valuebuttonoffsety"), 0);
    fontLabel = rotator ? MStdFont::Large1 : MStdFont::Bold;
    MTexturedStyleKeywords::ReadFont(element, MTexturedStyleKeywords::FontLabel, fontLabel);
    fontUnits = MStdFont::Normal;
    MTexturedStyleKeywords::ReadFont(element, MTexturedStyleKeywords::FontUnits, fontUnits);
    labelColorization.Load(element, style, ColorizationSettings(), MStringT<60>("label"));
    unitsColorization.Load(element, style, ColorizationSettings(), MStringT<60>("units"));
    valueAlpha = Byte(element, MStringKey("valuealpha"), 255);
    valueLightness = Integer(element, MStringKey("valuelightness"), 0);

    if (enableValueButton)
    {
        valueButton.Load(*element.GetSubItem(MStringT<60>("valuebutton")), style, 0);
        // A value button is at least 60 standard units wide.
        Painter& normal = valueButton.painters[ControlPainter::Normal];
        if (normal.images.GetCount() > 0)
            normal.images[0]->minW = style.ConvertStandardX(std::max(normal.images[0]->minW, 60));
        normal.width = style.ConvertStandardX(std::max(normal.width, 60));
    }
}

int MTexturedStyle::RotatorDescriptor::GetFaceSize(MTexturedStyle& style) const
{
    Painter const& normal = face.painters[ControlPainter::Normal];
    if (normal.images.GetCount() == 0)
        return style.ConvertStandardY(0);
    int const side = normal.valuePointer != nullptr ? normal.imageSize.x : normal.imageSize.y;
    // An "Oversampling" below 1 counts as 1, as where images are loaded.
    return style.ConvertStandardY(side / std::max(1, normal.images[0]->oversampling));
}

MRectT<int> MTexturedStyle::RotatorDescriptor::GetClientRect(MTexturedStyle& style, MControl& control)
{
    MVector2DT<int> const size = control.GetEffectiveSize();
    int const s = GetFaceSize(style);
    int const top = (size.y - s) / 2;
    int const left = enableValueButton ? s - 1 : 0;
    MVector2DT<int> const border = style.GetBorderSize(static_cast<MControlType::Enum>(control.ControlType), 0);
    int const bx = style.ConvertStandardX(border.x);
    int const by = style.ConvertStandardY(border.y);
    return MRectT<int>(left + bx, top + by, size.x - 1 - bx, top + s - 1 - by);
}

MRectT<int> MTexturedStyle::RotatorDescriptor::GetFaceRect(MTexturedStyle& style, MControl& control) const
{
    MVector2DT<int> const size = control.GetEffectiveSize();
    int const s = GetFaceSize(style);
    int const top = (size.y - s) / 2;
    int const left = enableValueButton ? 0 : (size.x - s) / 2;
    return MRectT<int>(left, top, left + s - 1, top + s - 1);
}

void MTexturedStyle::RotatorDescriptor::Paint(MTexturedStyle& style, MDrawer& drawer, MKnob& knob, char,
                                              MControlState::Set state)
{
    using namespace MTexturedStyleKnobs;
    double const v = knob.Value != nullptr ? knob.Value->GetRatioVisual() : 0.0;
    MVector2DT<int> const size = knob.GetEffectiveSize();
    int const s = GetFaceSize(style);

    // The face square, centred, or at the left with a value button to its
    // right.
    MRectT<int> const square = GetFaceRect(style, knob);
    int const top = square.y1, bottom = square.y2, left = square.x1, right = square.x2;
    int const cy = (top + bottom) / 2;
    int const cx = (2 * left + s - 1) / 2;
    if (enableValueButton)
    {
        int const bh = style.ConvertStandardY(MTexturedStyleDetail::PainterSize(valueButton).y);
        int const y = cy - bh / 2 + valueButtonOffsetY;
        valueButton.Paint(knob, drawer, MRectT<int>(valueButtonOffsetX + s - 1, y, size.x - 1, y + bh - 1), state, 1);
    }
    if (hasBackground)
        background.Paint(knob, drawer, MRectT<int>(left, top, right, bottom), state, 1);

    // The face fitted into the square, keeping its proportion.
    Painter const& normal = face.painters[ControlPainter::Normal];
    int iw = 0, ih = 0;
    if (normal.images.GetCount() > 0)
    {
        int const ov = std::max(1, normal.images[0]->oversampling);
        iw = normal.imageSize.x / ov;
        ih = normal.imageSize.x / ov;
    }
    int const across = right - left + 1;
    if (iw != 0 && ih != 0 && s > 0 && across > 0)
    {
        double const k = std::max(double(ih) / s, double(iw) / across);
        iw = Truncated(iw * (1.0 / k));
        ih = Truncated(ih * (1.0 / k));
    }
    int const y1 = std::max(top, cy - ih / 2);
    MRectT<int> const faceRect(left, y1, right, y1 + ih - 1);

    value = v;
    origin = knob.Value != nullptr ? knob.Value->GetOrigin() : 0.0;
    bool const centred = hasCenterImage && std::fabs(origin - 0.5) < 1e-05;
    (centred ? centerFace : face).Paint(knob, drawer, faceRect, state, 1);
    if (hasArc)
        arc.Paint(knob, drawer, faceRect, state, 1);

    if (enablePointer)
    {
        double const a = baseAngle - std::numbers::pi / 2 + (2 * std::numbers::pi - 2 * baseAngle) * v;
        MVector2DT<int> const p = MTexturedStyleDetail::ImageSize(pointer);
        int const dx = Truncated(std::cos(a) * -double(iw / 2));
        int const dy = Truncated(std::sin(a) * -double(ih / 2));
        int const x = cx - p.x / 2 + Rounded(dx * selectorRatio);
        int const y = cy - p.y / 2 + Rounded(dy * selectorRatio);
        pointer.Paint(knob, drawer, MRectT<int>(x, y, x + p.x - 1, y + p.y - 1), state, 1);
    }

    // The label above the middle of the text area beside the face, the
    // value text below.
    MLockerT<1> lock(knob.ContentLock);
    knob.ActualiseContent();
    int const b = drawer.GetMetrics(MStyleMetrics::XBorderInMContent);
    MStringT<60> const ellipsis = Ellipsis();
    int const ellipsisWidth =
        std::max(drawer.GetFont(fontLabel).GetTextWidth(ellipsis), drawer.GetFont(fontUnits).GetTextWidth(ellipsis));
    MRectT<int> const r = TextBesideFace(knob.ClientRect, square, b, ellipsisWidth);
    MColor const c = drawer.GetColor(MStdColor::Shape);
    int const mid = (r.y1 + r.y2) / 2;
    MSet<char> const flags(static_cast<char>(MTextFlags::SingleLine | MTextFlags::AlignVCenter |
                                             (centerText ? MTextFlags::AlignCenter : 0)));
    UpperCaseGuard upper(knob);
    knob.Set(MControl::ControlFlag::AllowUpperCase, upper.Saved() && upperCaseName != 0);
    int const width = r.x2 - r.x1 + 1 - 2 * b;
    MFont& labelFont = drawer.GetFont(fontLabel);
    drawer.AlignedTextOut(labelFont, MRectT<int>(r.x1 + b, r.y1, r.x2 - b, mid),
                          FittedText(labelFont, knob.GetLabelContent().GetText(), width), flags,
                          TextColor(c, labelColorization, knob, style), MColorOp::AlphaBlend);

    knob.Set(MControl::ControlFlag::AllowUpperCase, false);
    MColor units = c;
    units.A = static_cast<std::uint8_t>(((c.A + 1) * valueAlpha) >> 8);
    if (valueLightness != 0)
    {
        std::uint8_t h, sat, val;
        units.GetHSV(h, sat, val);
        units.SetHSV(h, sat, static_cast<std::uint8_t>(std::clamp(val + valueLightness, 0, 255)));
    }
    units.A = static_cast<std::uint8_t>(((units.A + 1) * 180) >> 8);
    units = TextColor(units, unitsColorization, knob, style);
    MRectT<int> const valueRect(r.x1 + b, mid, r.x2 - b, r.y2);
    bool const clipped = !knob.HasOption(MControlValue::Option::ValueText);
    MRectT<int> const clip = drawer.GetClipRect();
    if (clipped)
        drawer.SetClipRect(MTexturedStyleDetail::Intersect(clip, valueRect));
    MFont& unitsFont = drawer.GetFont(fontUnits);
    drawer.AlignedTextOut(unitsFont, valueRect, FittedText(unitsFont, knob.GetContentRef().GetText(), width), flags,
                          units, MColorOp::AlphaBlend);
    if (clipped)
        drawer.SetClipRect(clip);
}

void MTexturedStyle::RotatorDescriptor::GetKnobMinimalClientAreaSize(MKnob& knob, int& width, int& height)
{
    MStyle* const style = knob.GetWindowStyle();
    if (style == nullptr)
        return;
    MLockerT<1> lock(knob.ContentLock);
    knob.Actualise();
    MStdFont::Enum const font = knob.Font;
    if (knob.HasOption(MControlValue::Option::ValueText))
    {
        knob.Font = fontUnits;
        knob.MControlValue::GetMinimalClientAreaSize(width, height);
    }
    knob.Font = fontLabel;
    {
        MTexturedStyleKnobs::UpperCaseGuard upper(knob);
        knob.Set(MControl::ControlFlag::AllowUpperCase, upper.Saved() && upperCaseName != 0);
        MVector2DT<int> const label = MControlValue::MeasureContent(
            knob.GetLabelContent(), style->GetFont(fontLabel, &knob, knob.GetControlState()), *style);
        width = std::max(width, label.x);
        height = std::max(height, label.y);
    }
    knob.Font = font;
}

void MTexturedStyle::GetKnobMinimalClientAreaSize(MKnob& knob, int& x, int& y)
{
    (knob.ControlType == MControlType::Rotator ? Rotator : Knob).GetKnobMinimalClientAreaSize(knob, x, y);
}
