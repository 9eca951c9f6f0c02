// The caption band of the textured style: its descriptors as the style
// description gives them, the painting of a captioned control's background
// and band, its caption text, and the caption queries.
#include "styles/MTexturedStyleCaptions.h"

#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>

namespace MTexturedStyleCaptions
{
using Key = MStringAndHashT<24>;

// GetAttribute takes no name, so it relies on the HasAttribute call just before it; the
// conditional keeps the two in that order. An absent attribute yields the fallback.
std::int32_t Read(MXmlItem const& element, char const* name, std::int32_t fallback)
{
    return element.HasAttribute(Key(MStringT<60>(name))) ? element.GetAttribute().GetInt32() : fallback;
}

// The cast keeps the low eight bits, so a value of 256 would read as 0.
std::uint8_t ReadFlag(MXmlItem const& element, char const* name, std::uint8_t fallback)
{
    return static_cast<std::uint8_t>(Read(element, name, fallback));
}

// Edges are inclusive. Rectangles that don't overlap give crossed edges rather than a special
// value: spans 0..9 and 20..29 give x1 = 20 and x2 = 9. Callers therefore test IsEmpty on the
// result before using it.
MRectT<int> Intersect(MRectT<int> const& a, MRectT<int> const& b)
{
    return MRectT<int>(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}

// The state painter whose look the caption text follows.
MTexturedStyle::Painter& CaptionStatePainter(MTexturedStyle::ControlPainter& d, MControlState::Set state)
{
    using CP = MTexturedStyle::ControlPainter;
    auto defined = [&d](int i)
    {
        return d.painters[i].isDefined != 0;
    };
    bool const highlighted = (state & MControlState::Highlighted) != 0;
    // Disabled is decided first, so a disabled control ignores the pressed, focused and
    // highlighted bits.
    if ((state & MControlState::Enabled) == 0)
        return d.painters[defined(CP::Disabled) ? CP::Disabled : CP::Normal];
    // A pressed control without either clicked painter falls through to the focused and
    // highlighted tests. For example, pressed, focused and highlighted with only Focused defined
    // ends at Focused. Normal is the last resort and is returned without asking whether it is
    // defined.
    if ((state & MControlState::Pressed) != 0)
    {
        if (highlighted && defined(CP::ClickedHighlighted))
            return d.painters[CP::ClickedHighlighted];
        if (defined(CP::Clicked))
            return d.painters[CP::Clicked];
    }
    if ((state & MControlState::Focused) != 0)
    {
        if (highlighted && defined(CP::FocusedHighlighted))
            return d.painters[CP::FocusedHighlighted];
        if (defined(CP::Focused))
            return d.painters[CP::Focused];
    }
    if (highlighted && defined(CP::Highlighted))
        return d.painters[CP::Highlighted];
    return d.painters[CP::Normal];
}
} // namespace MTexturedStyleCaptions

// --- Descriptors ----------------------------------------------------------------

void MTexturedStyle::CaptionDescriptor::Load(MXmlItem& element, MTexturedStyle& style, int oversampling)
{
    using MTexturedStyleCaptions::Read;
    using MTexturedStyleCaptions::ReadFlag;
    // Has to run before the size conversion, because the branch without oversampling reads the
    // borders and offsets of painters[Normal], which belong to the part loaded here.
    ControlPainter::Load(element, style, oversampling > 1 ? 1 : 0);

    captionTextColorBW = ReadFlag(element, "captiontextcolorbw", 1);
    captionFont = element.GetAttributeEnum<MStdFont>(MStringAndHashT<24>("captionfont"), MStdFont::Normal);
    captionHeight = Read(element, "captionheight", 0);
    topBorder = Read(element, "topborder", 0);
    // Keeps the unconverted image height, since captionImageHeight is overwritten before the
    // excess of captionHeight over it is worked out. Defaulting to captionHeight makes that excess
    // zero when the attribute is absent.
    int const h0 = Read(element, "captionimageheight", captionHeight);
    captionImageHeight = h0;
    contentTopBorder = Read(element, "contenttopborder", 0);
    contentBottomBorder = Read(element, "contentbottomborder", 0);
    contentLeftBorder = Read(element, "contentleftborder", 0);
    contentRightBorder = Read(element, "contentrightborder", 0);

    // Here each size is converted first and divided afterwards, and the stored integer drops the
    // fraction: a converted 45 at oversampling 2 becomes 22. The painter's own borders play no
    // part in this branch.
    if (oversampling >= 2)
    {
        auto y = [&style, oversampling](std::int32_t v)
        {
            return style.ConvertStandardY(v) / oversampling;
        };
        auto x = [&style, oversampling](std::int32_t v)
        {
            return style.ConvertStandardX(v) / oversampling;
        };
        captionHeight = y(captionHeight);
        topBorder = y(topBorder);
        captionImageHeight = y(captionImageHeight);
        contentTopBorder = y(contentTopBorder);
        contentBottomBorder = y(contentBottomBorder);
        contentLeftBorder = x(contentLeftBorder);
        contentRightBorder = x(contentRightBorder);
    }
    else
    {
        // The parts inside the painter's own rectangle borders keep their
        // pixels; only what lies beyond them follows the style's size.
        Painter const& normal = painters[Normal];
        int const bx = normal.rectangleBorderX;
        int const by = normal.rectangleBorderY;
        int const ox = normal.rectangleOfsX;
        int const oy = normal.rectangleOfsY;
        // On by default, as is the right border; the top and bottom ones are converted only when
        // the element asks for it.
        if (Read(element, "resizeleftborder", 1) != 0)
        {
            // The offset adds to the fixed part on the left and reduces it on the right. With bx =
            // 6 and ox = 2, the left keeps 8 pixels and the right 4, so a left border of 20
            // becomes 8 plus the converted 12. A border smaller than its fixed part stays as it
            // was read.
            int const k = bx + ox;
            if (contentLeftBorder - k >= 0)
                contentLeftBorder = k + style.ConvertStandardX(contentLeftBorder - k);
        }
        if (Read(element, "resizerightborder", 1) != 0)
        {
            int const k = bx - ox;
            if (contentRightBorder - k >= 0)
                contentRightBorder = k + style.ConvertStandardX(contentRightBorder - k);
        }
        {
            // Uses the content borders as read, so this must stay ahead of the optional top and
            // bottom conversions below.
            int const k = contentTopBorder + contentBottomBorder;
            if (captionImageHeight - k >= 0)
                captionImageHeight = k + style.ConvertStandardY(captionImageHeight - k);
        }
        // Built from the already converted image height, so that band and caption stay in step.
        // With captionHeight 30, image height 24 and content borders 4 and 4, the image becomes 8
        // plus the converted 16, and the caption adds the converted 6. A caption lower than its
        // image is raised to the image height.
        captionHeight = captionImageHeight + style.ConvertStandardY(std::max(0, captionHeight - h0));
        if (Read(element, "resizetopborder", 0) != 0)
        {
            int const k = by + oy;
            if (contentTopBorder - k >= 0)
                contentTopBorder = k + style.ConvertStandardY(contentTopBorder - k);
        }
        if (Read(element, "resizebottomborder", 0) != 0)
            contentBottomBorder = style.ConvertStandardY(contentBottomBorder);
        topBorder = style.ConvertStandardY(topBorder);
    }

    // Read after both conversion branches, so the offset is used exactly as the element gives it.
    captionTextOffset = Read(element, "captiontextoffset", 0);
    backgroundUnderCaption = ReadFlag(element, "backgroundundercaption", 0);
    paintHighCaption = ReadFlag(element, "painthighcaption", 1);
    centerText = ReadFlag(element, "centertext", 1);
}

void MTexturedStyle::ControlWithCaptionPainter::Load(MXmlItem& element, MTexturedStyle& style)
{
    // The body goes first because its first normal image decides the oversampling handed to the
    // three descriptors. A body without normal images counts as 1, which selects the conversion
    // around the painter's borders.
    ControlPainter::Load(*element.GetSubItem(MStringT<60>("image")), style, 0);
    Painter const& normal = painters[Normal];
    int const oversampling = normal.images.GetCount() > 0 ? normal.images[0]->oversampling : 1;
    small.Load(*element.GetSubItem(MStringT<60>("smallcaption")), style, oversampling);
    // The local reference named normal hides the descriptor member, hence the explicit this.
    this->normal.Load(*element.GetSubItem(MStringT<60>("normalcaption")), style, oversampling);
    large.Load(*element.GetSubItem(MStringT<60>("largecaption")), style, oversampling);
}

void MTexturedStyle::ControlWithCaptionPainter::Clear()
{
    // The qualification matters: a plain Clear() here would call this very method again without
    // end.
    ControlPainter::Clear();
    small.ControlPainter::Clear();
    normal.ControlPainter::Clear();
    large.ControlPainter::Clear();
}

// The result points into this painter, so it must not be kept beyond the painter's life.
MTexturedStyle::CaptionDescriptor* MTexturedStyle::ControlWithCaptionPainter::GetDescriptor(int caption)
{
    switch (caption)
    {
    case MCaptionType::Small:
        return &small;
    case MCaptionType::Normal:
        return &normal;
    case MCaptionType::Large:
        return &large;
    default:
        return nullptr;
    }
}

void MTexturedStyle::ControlWithCaptionPainter::Paint(MControl& control, MDrawer& drawer, MTexturedStyle& style,
                                                      MRectT<int> rect, MControlState::Set state)
{
    // Without a descriptor for the caption type, the body alone is painted over the whole
    // rectangle and the text step is skipped.
    CaptionDescriptor* const d = GetDescriptor(control.CaptionType);
    if (d == nullptr)
    {
        ControlPainter::Paint(control, drawer, rect, state, 1);
        return;
    }
    int const h = d->captionImageHeight;
    if (d->backgroundUnderCaption != 0)
    {
        d->ControlPainter::Paint(control, drawer, MRectT<int>(rect.x1, rect.y1, rect.x2, h - 1), state, 1);
        // A collapsed control shows just its band, so the body below is left out.
        if (!control.IsCollapsed())
            ControlPainter::Paint(control, drawer, MRectT<int>(rect.x1, h, rect.x2, rect.y2), state, 1);
    }
    else
    {
        ControlPainter::Paint(control, drawer, rect, state, 1);
        MRectT<int> const previous = drawer.GetClipRect();
        // Intersecting with the clip already in force keeps the band from painting outside the
        // area the caller allowed; an empty result skips the band but not the text step.
        MRectT<int> const band =
            MTexturedStyleCaptions::Intersect(previous, MRectT<int>(rect.x1, rect.y1, rect.x2, h - 1));
        if (!band.IsEmpty())
        {
            drawer.SetClipRect(band);
            MRectT<int> const image = d->paintHighCaption != 0 ? MRectT<int>(rect.x1, rect.y1, rect.x2, rect.y1 + 256)
                                                               : MRectT<int>(rect.x1, rect.y1, rect.x2, h - 1);
            d->ControlPainter::Paint(control, drawer, image, state, 1);
            drawer.SetClipRect(previous);
        }
    }
    // Comes last so that the text lies over the band. It looks up the descriptor again through the
    // control's type in the style, not through this painter.
    style.PaintCaptionContent(control, drawer);
}

// --- The style's caption queries ------------------------------------------------------

MTexturedStyle::ControlWithCaptionPainter* MTexturedStyle::GetCaptionPainter(MControlType::Enum type)
{
    // CaptionPainters is dereferenced unchecked, so the set must exist before any caption query or
    // captioned painting.
    CaptionPainterSet& set = *CaptionPainters;
    switch (type)
    {
    case MControlType::Window:
        return &set.Window;
    case MControlType::Panel:
        return &set.Panel;
    case MControlType::Control:
        return &set.Control;
    case MControlType::Display:
        return set.DisplayPainter;
    case MControlType::Editor:
        return set.EditorPainter;
    case MControlType::Edit:
        return &set.Edit;
    case MControlType::Menu:
        return &set.Menu;
    default:
        return nullptr;
    }
}

MTexturedStyle::CaptionDescriptor* MTexturedStyle::GetCaptionDescriptor(MControlType::Enum type,
                                                                        MCaptionType::Enum caption)
{
    ControlWithCaptionPainter* const painter = GetCaptionPainter(type);
    return painter != nullptr ? painter->GetDescriptor(caption) : nullptr;
}

// A type without a painter, or a caption type without a descriptor, counts as height 0. With
// captionHeight 24 and topBorder 4 the result is 28, or 24 when withoutTopBorder is nonzero.
int MTexturedStyle::GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char withoutTopBorder)
{
    CaptionDescriptor const* const d = GetCaptionDescriptor(type, caption);
    if (d == nullptr)
        return 0;
    return withoutTopBorder != 0 ? d->captionHeight : d->captionHeight + d->topBorder;
}

// The answer rests on the button's tag alone; the control argument is unused. Null comes back when
// the tag is missing or of another class, or when it no longer holds a control. The caller gets no
// ownership.
MControl* MTexturedStyle::GetCaptionButtonControl(MControl&, MCaptionButton& button)
{
    auto const* const tag = dynamic_cast<ControlCaptionInstance::SpecialCaptionButtonTag*>(
        button.Tags.Get(ControlCaptionInstance::ButtonTag));
    return tag != nullptr ? tag->control.Get() : nullptr;
}

// --- The caption text -----------------------------------------------------------------

void MTexturedStyle::PaintCaptionContent(MControl& control, MDrawer& drawer)
{
    using CF = MControl::ControlFlag;
    CaptionDescriptor* const d = GetCaptionDescriptor(static_cast<MControlType::Enum>(control.ControlType),
                                                      static_cast<MCaptionType::Enum>(control.CaptionType));
    auto* const instance =
        dynamic_cast<ControlCaptionInstance*>(control.GetTagSet().Get(ControlCaptionInstance::CaptionTag));
    // Without a descriptor or a built caption panel and text area there is nowhere to put text, so
    // nothing is painted and no state has been touched yet.
    if (d == nullptr || instance == nullptr || instance->panel == nullptr || instance->panel->content == nullptr)
        return;
    ControlCaptionInstance::MCaptionPanel& panel = *instance->panel;
    MControl& content = *panel.content;

    MRectT<int> r = content.ClientRect;
    int const dx = panel.Position.x;
    int const dy = panel.Position.y + d->captionTextOffset;
    r = MRectT<int>(r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy);
    if (r.IsEmpty())
        return;
    MRectT<int> const previousClip = drawer.GetClipRect();
    r = MTexturedStyleCaptions::Intersect(r, previousClip);
    if (r.IsEmpty())
        return;
    // The upper-case flag, font and clip are borrowed from the control and drawer during painting.
    // They are saved ahead of the try block so that the lines after it can put them back on
    // success and failure alike.
    bool const upperCase = control.Has(CF::AllowUpperCase);
    MStdFont::Enum const font = control.Font;
    drawer.SetClipRect(r);
    try
    {
        control.Set(CF::AllowUpperCase, control.Has(CF::CaptionAllowUpperCase));
        MControlState::Set const state = control.GetControlState();
        // The state painter prepares the panel's inversion before IsInverted is asked about the
        // same panel below.
        MTexturedStyleCaptions::CaptionStatePainter(*d, state).SetupInversion(panel);

        MColor colour;
        int baseAlpha = 255;
        if (d->captionTextColorBW != 0)
            colour = IsInverted(panel, state) ? MColor(0, 0, 0, 255) : MColor(255, 255, 255, 255);
        else
        {
            colour = panel.GetColor(MStdColor::Text);
            baseAlpha = colour.A;
        }
        // The clamp precedes the cast because converting an out-of-range double to an 8-bit
        // integer is undefined. A factor of 0.5 on a base of 255 gives 127.5, stored as 127.
        double const alpha = std::clamp(GetStateFactor(state) * baseAlpha, 0.0, 255.0);
        colour.A = static_cast<std::uint8_t>(alpha);

        control.SetFont(d->captionFont);
        MFont& textFont = GetFont(d->captionFont, nullptr, 0);
        MStringT<60> const text = control.GetCaptionText();
        if (d->centerText != 0)
        {
            // The +1 is there because x2 is inclusive. For x1 = 10, x2 = 109 and a text 61 wide,
            // spare is 39 and each side moves in by 19, leaving 29..90, which is 62 pixels. Text
            // wider than the area leaves the rectangle alone.
            int const spare = (r.x2 - r.x1 + 1) - textFont.GetTextWidth(text);
            if (spare > 0)
            {
                r.x1 += spare / 2;
                r.x2 -= spare / 2;
            }
        }
        drawer.AlignedTextOut(textFont, r, text, MSet<char>(MContent::SingleLineCentred), colour, MColorOp::AlphaBlend);
    }
    catch (MException const&)
    {
        // An expected failure leaves the rest of the caption unpainted.
    }
    catch (...)
    {
        // Reported but not rethrown, so control still reaches the restoring lines below.
        MReportUnexpectedException("PaintCaption");
    }
    control.SetFont(font);
    drawer.SetClipRect(previousClip);
    control.Set(CF::AllowUpperCase, upperCase);
}
