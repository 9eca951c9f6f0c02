// How a content measures and paints itself through a drawer: a text, an
// image, a text beside an image, an STML document or a custom painter,
// inside its borders and the box of its alignment.
#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "mask/MAlphaMask.h"
#include "stml/MSTML.h"
#include "text/MRenderingDrawer.h"

#include <algorithm>

// What the measures and the painting need of the data for one drawer: the
// borders, the image with its size, the text and the font.
struct MContentData::Resolved
{
    // The borders are always filled in, even for a content without an image, because the measures
    // add them to whatever they find.
    int borderX = 0;
    int borderY = 0;
    // At most one of bitmap and mask is set, and both stay null without an image or when a
    // provider returns none. They are borrowed pointers, so nothing here deletes them.
    MBitmap* bitmap = nullptr;
    MAlphaMask* mask = nullptr;
    // The size for layout, not the stored pixel size. It stays 0 by 0 without an image, so sums
    // and maxima need no separate null test.
    int imageWidth = 0;
    int imageHeight = 0;
};

namespace MContentPaintDetail
{
// True when text and image are stacked, false when they stand side by side. This decides which
// dimension adds up and which takes the larger value.
bool Vertical(MSide::Enum side)
{
    return side == MSide::Top || side == MSide::Bottom;
}

// The size at which content shows an image: its own, or for an image in
// standard units the drawer's conversion divided by its ScaleDivisor.
void ImageSize(MDrawer& drawer, MBaseBitmap const& image, int& width, int& height)
{
    // Images without the StandardSize flag leave with exactly these stored dimensions.
    width = image.Width;
    height = image.Height;
    if (!image.Flags.Contains(MBaseBitmap::StandardSize))
        return;
    // A divisor of zero or less counts as 1, which keeps the divisions below defined.
    int const divisor = image.ScaleDivisor > 0 ? image.ScaleDivisor : 1;
    // The conversion comes before the integer division, so the fraction is dropped once, at the
    // end. If the drawer converts 32 to 49 and the divisor is 2, the result is 24.
    width = drawer.ConvertStandardX(width) / divisor;
    height = drawer.ConvertStandardY(height) / divisor;
}

// The range is symmetric: the lowest int is left out, so a result can also be negated without
// overflow.
long long Clamped(long long v)
{
    return std::clamp<long long>(v, -0x7fffffffll, 0x7fffffffll);
}

// Layout sums are made in long long and come back to int through here. A huge rectangle or border
// then stops at the limit instead of wrapping to the opposite sign.
int Narrow(long long v)
{
    return static_cast<int>(Clamped(v));
}

// Puts the drawer's clip rectangle back on every way out.
class ClipRestorer
{
public:
    // Only remembers the rectangle; the caller sets the new clip itself. The drawer is held by
    // reference and has to outlive this object.
    ClipRestorer(MDrawer& drawer, MRectT<int> const& saved) : drawer(drawer), saved(saved) {}
    ~ClipRestorer() { drawer.SetClipRect(saved); }
    // A copy would put the clip back a second time, possibly in the middle of later drawing.
    ClipRestorer(ClipRestorer const&) = delete;
    ClipRestorer& operator=(ClipRestorer const&) = delete;

private:
    MDrawer& drawer;
    // Held by value, so later clip changes in the drawer cannot alter what is restored.
    MRectT<int> saved;
};
} // namespace MContentPaintDetail

// Gathers the borders and finds the image behind ImageKind. The measures call it first, whatever
// the content shows, so an image provider also runs when a painter or STML document takes
// precedence over the image.
MContentData::Resolved MContentData::Resolve(MContent const& content, MDrawer& drawer) const
{
    Resolved r;
    r.borderX = GetBorderSizeX(drawer);
    r.borderY = GetBorderSizeY(drawer);
    if (!Has(HasImage))
        return r;
    // ImageKind tells which member of the Image union is valid. The two must be changed together,
    // or a number would be read as a pointer.
    switch (ImageKind)
    {
    case Bitmap:
        r.bitmap = Image.Bitmap;
        break;
    case AlphaMask:
        r.mask = Image.Mask;
        break;
    case StdIcon:
        // The number is looked up through the drawer each time, so the icon follows the current
        // style. Only the address is kept, and just for the current measure or paint.
        r.mask = &drawer.GetIcon(static_cast<MStdIcon::Enum>(Image.Number));
        break;
    case StdBitmap:
        r.bitmap = &drawer.GetBitmap(static_cast<MStdBitmap::Enum>(Image.Number));
        break;
    case Provider:
        // The provider gets the handle, not this data. Both a null function and a null result mean
        // no image.
        r.bitmap = Image.Provider != nullptr ? Image.Provider(content) : nullptr;
        break;
    }
    // Both kinds are brought to the common base so that one size calculation serves them.
    MBaseBitmap const* const image = r.mask != nullptr ? static_cast<MBaseBitmap const*>(r.mask) : r.bitmap;
    if (image != nullptr)
        MContentPaintDetail::ImageSize(drawer, *image, r.imageWidth, r.imageHeight);
    return r;
}

int MContentData::GetBorderSizeX(MDrawer& drawer) const
{
    // The flag decides, not the value, so an explicit border of 0 is kept and does not fall back
    // to the style's metric.
    return Has(BorderXSet) ? BorderX : drawer.GetMetrics(MStyleMetrics::XBorderInMContent);
}

int MContentData::GetBorderSizeY(MDrawer& drawer) const
{
    return Has(BorderYSet) ? BorderY : drawer.GetMetrics(MStyleMetrics::YBorderInMContent);
}

namespace MContentPaintDetail
{
// The text as shown: the provider's or the stored one, " # " made " ".
MStringT<60> ShownText(MContent const& content)
{
    // Asks the handle, so a text provider is honoured; content must therefore be a handle on the
    // data being measured. ProcessText then changes this local copy and leaves the stored text
    // alone.
    MStringT<60> text = content.GetText();
    MContent::ProcessText(text);
    return text;
}

// The gap between a text and its image.
int Spacing(MContentData const& data, MDrawer& drawer)
{
    MStyleMetrics::Enum const metric =
        Vertical(data.Side) ? MStyleMetrics::YSpaceInMContent : MStyleMetrics::XSpaceInMContent;
    // The style's metric is a lower limit. With a metric of 4, a stored spacing of 0 gives 4 and
    // one of 10 gives 10.
    return std::max(data.SpaceBetweenTextAndBitmap, drawer.GetMetrics(metric));
}

// The state for measuring an STML document. ControlFont is replaced by Normal here, while the
// direct Paint and GetWidth calls on the document receive Font as stored.
MSTMLState State(MSTML& document, MDrawer& drawer, MStdFont::Enum font)
{
    return MSTMLState{document, drawer, font == MStdFont::ControlFont ? MStdFont::Normal : font,
                      drawer.GetColor(MStdColor::Text)};
}
} // namespace MContentPaintDetail

// Works in a fixed order: text colour, aligned box, clip, then content. A painter takes precedence
// over an STML document, and that over text and image, the same order as in the measures.
void MContentData::Paint(MContent const& content, MDrawer& drawer, MRectT<int> const& rect,
                         MAlignment::Set const* alignment, unsigned char opacity) const
{
    using namespace MContentPaintDetail;
    int const bx = GetBorderSizeX(drawer);
    int const by = GetBorderSizeY(drawer);
    MColor color = TextColor != -1 ? drawer.GetColor(TextColor) : Color;
    // Multiplies three alphas in 8-bit steps. Adding 1 before each shift keeps full values full:
    // 256 * 255 >> 8 is 255 again. With TextAlpha 128 and the other two at 255 the result is 128,
    // and an opacity of 0 gives 0.
    color.A = static_cast<std::uint8_t>((((((color.A + 1) * TextAlpha) >> 8) + 1) * opacity) >> 8);
    MFont& font = drawer.GetFont(Font);

    long long left = rect.x1, top = rect.y1, right = rect.x2, bottom = rect.y2;
    MAlignment::Set const align = alignment != nullptr ? *alignment : Alignment;
    // With 5 the whole rectangle is used and the measuring is skipped. Otherwise the image
    // provider, if there is one, runs in both measures and perhaps again for drawing, so it should
    // give the same size each time.
    if (align != 5)
    {
        long long const width = right - left + 1, height = bottom - top + 1;
        // The height for the available width comes first, then the width needed at that height.
        // Both include the borders, which are taken off again when box is built.
        long long h = GetHeight(content, drawer, Narrow(width), nullptr);
        long long w = GetWidth(content, drawer, static_cast<int>(h));
        // A measure of 0 keeps the whole rectangle. This is the case for a content with a paint
        // callback, whose GetHeight and GetWidth return 0.
        if (w > 0 && h > 0)
        {
            // Limited to the rectangle, so an oversized content cannot push the box past its
            // edges.
            w = std::min(w, width);
            h = std::min(h, height);
            // With Left set neither edge moves, so the box keeps the full width. For a rectangle
            // from 0 to 99 and w = 40, Right gives 60 to 99 and centring gives 30 to 69; edges are
            // inclusive, hence the 1 added or subtracted.
            if ((align & MAlignment::Left) == 0)
            {
                if ((align & MAlignment::Right) != 0)
                    left = right - w + 1;
                else
                {
                    left += (width - w) / 2;
                    right = left + w - 1;
                }
            }
            // The same rule vertically: Top keeps the full height, Bottom moves the upper edge,
            // and neither of them centres.
            if ((align & MAlignment::Top) == 0)
            {
                if ((align & MAlignment::Bottom) != 0)
                    top = bottom - h + 1;
                else
                {
                    top += (height - h) / 2;
                    bottom = top + h - 1;
                }
            }
        }
    }
    MRectT<int> const box(Narrow(left + bx), Narrow(top + by), Narrow(right - bx), Narrow(bottom - by));

    MRectT<int> const saved = drawer.GetClipRect();
    // The intersection with the clip already in force, so a content never draws outside the area
    // its caller allowed.
    MRectT<int> const clip(std::max(saved.x1, rect.x1), std::max(saved.y1, rect.y1), std::min(saved.x2, rect.x2),
                           std::min(saved.y2, rect.y2));
    // Leaves before the clip is changed, so there is nothing to restore yet. Painters and
    // callbacks are not called either.
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    // Must stay a named local: a temporary would restore the clip at once, before any drawing. It
    // covers the returns below and exceptions from callbacks.
    ClipRestorer const restorer(drawer, saved);

    if (Has(HasPainter))
    {
        // The callback wins over a painter object when both are set. Either gets the box without
        // borders and the combined text alpha.
        if (PaintCallback != nullptr)
            PaintCallback(content, drawer, box, color.A);
        else if (Painter != nullptr)
            Painter->Paint(content, drawer, box, color.A);
        return;
    }
    if (Has(HasSTML))
    {
        // Only the data's own Color, with its alpha already scaled, is handed to the document; for
        // a standard colour an all-zero colour is passed instead.
        if (STML != nullptr)
            STML->Paint(drawer, box, 0, Font, TextColor == -1 ? color : MColor(0, 0, 0, 0));
        return;
    }
    // The image has its own alpha: TextAlpha does not affect it, and ImageAlpha does not affect
    // the text.
    auto const imageOpacity = static_cast<unsigned char>(((opacity + 1) * ImageAlpha) >> 8);
    Resolved const image = Resolve(content, drawer);
    // From here on masks and bitmaps take the same path; PaintImage tells them apart again.
    MBaseBitmap* const picture =
        image.mask != nullptr ? static_cast<MBaseBitmap*>(image.mask) : static_cast<MBaseBitmap*>(image.bitmap);
    bool const text = Has(HasText);
    // Needs a real picture, not just the HasImage flag. When a provider returns null, the text
    // gets the whole box.
    if (text && picture != nullptr)
    {
        long long const iw = image.imageWidth, ih = image.imageHeight, s = Spacing(*this, drawer);
        long long const l = box.x1, t = box.y1, r = box.x2, b = box.y2;
        MRectT<int> textRect, imageRect;
        // Side names where the text goes; the image takes the opposite edge at its own size. For a
        // box from 0 to 99, an image 16 wide and a gap of 4, Left gives the text 0 to 79 and the
        // image 84 to 99, while Right gives the image 0 to 15 and the text 20 to 99.
        switch (Side)
        {
        case MSide::Left:
            textRect = MRectT<int>(box.x1, box.y1, Narrow(r - s - iw), box.y2);
            imageRect = MRectT<int>(Narrow(r - iw + 1), box.y1, box.x2, box.y2);
            break;
        case MSide::Right:
            textRect = MRectT<int>(Narrow(l + iw + s), box.y1, box.x2, box.y2);
            imageRect = MRectT<int>(box.x1, box.y1, Narrow(l + iw - 1), box.y2);
            break;
        case MSide::Top:
            textRect = MRectT<int>(box.x1, box.y1, box.x2, Narrow(b - s - ih));
            imageRect = MRectT<int>(box.x1, Narrow(b - ih + 1), box.x2, box.y2);
            break;
        case MSide::Bottom:
            textRect = MRectT<int>(box.x1, Narrow(t + ih + s), box.x2, box.y2);
            imageRect = MRectT<int>(box.x1, box.y1, box.x2, Narrow(t + ih - 1));
            break;
        // Any other value of Side draws neither text nor image.
        default:
            return;
        }
        drawer.AlignedTextOut(font, textRect, ShownText(content), TextFlags, color, MColorOp::AlphaBlend);
        PaintImage(drawer, imageRect, *picture, ImageFlags, imageOpacity, MColorOp::AlphaBlend);
    }
    else if (text)
        drawer.AlignedTextOut(font, box, ShownText(content), TextFlags, color, MColorOp::AlphaBlend);
    else if (picture != nullptr)
        PaintImage(drawer, box, *picture, ImageFlags, imageOpacity, MColorOp::AlphaBlend);
}

void MContentData::PaintImage(MDrawer& drawer, MRectT<int> const& rect, MBaseBitmap& image, MSet<unsigned char> flags,
                              unsigned char opacity, MColorOp::Enum op) const
{
    int iw = 0, ih = 0;
    MContentPaintDetail::ImageSize(drawer, image, iw, ih);
    // The source is the full stored pixel area, with inclusive edges, while iw and ih carry the
    // possibly different display size to the drawer.
    MRectT<int> const source(0, 0, image.Width - 1, image.Height - 1);
    // The concrete type selects the AlignedBlt instance. An image that is neither a mask nor a
    // bitmap draws nothing.
    if (auto* mask = dynamic_cast<MAlphaMask*>(&image))
    {
        MColor color = ImageColor != -1 ? drawer.GetColor(ImageColor) : Color;
        // The opacity scales the colour's own alpha: 128 with an opacity of 128 gives 129 * 128 >>
        // 8 = 64.
        color.A = static_cast<std::uint8_t>(((color.A + 1) * opacity) >> 8);
        drawer.AlignedBlt<MAlphaMask, MColor>(rect, *mask, source, flags, color, op, MVector2DT<int>(iw, ih));
    }
    else if (auto* bitmap = dynamic_cast<MBitmap*>(&image))
    {
        auto const alpha = static_cast<unsigned char>(((drawer.GetColor(MStdColor::Shape).A + 1) * opacity) >> 8);
        drawer.AlignedBlt<MBitmap, unsigned char>(rect, *bitmap, source, flags, alpha, op, MVector2DT<int>(iw, ih));
    }
}

// Measures without any limit from outside. A content with nothing to show, or with a paint
// callback, gets width 0 and just the two vertical borders as height.
void MContentData::GetSize(MContent const& content, MDrawer& drawer, int& width, int& height) const
{
    using namespace MContentPaintDetail;
    width = 0;
    height = 0;
    Resolved const r = Resolve(content, drawer);
    long long w = 0, h = 0;
    if (Has(HasPainter))
    {
        if (PaintCallback == nullptr && Painter != nullptr)
        {
            int pw = 0, ph = 0;
            Painter->GetSize(content, drawer, pw, ph);
            w = pw;
            h = ph;
        }
    }
    else if (Has(HasSTML))
    {
        if (STML != nullptr)
        {
            MSTMLState state = State(*STML, drawer, Font);
            // The qualified name calls the MSTMLContainer version directly, without virtual
            // dispatch. The smallest possible height is found first, and the width is then the one
            // the document needs at that height.
            h = STML->MSTMLContainer::ComputeTotallyMinimalHeight(state);
            w = STML->GetWidth(drawer, static_cast<int>(h), Font);
        }
    }
    else if (Has(HasText))
    {
        MStringT<60> const text = ShownText(content);
        MFont& font = drawer.GetFont(Font);
        long long tw = 0, th = 0;
        // An empty text still takes the height of one line, so a control sized from it does not
        // collapse while it has no text.
        if (!text.IsEmpty())
        {
            MVector2DT<int> const size = font.GetTextSize(text);
            tw = size.x;
            th = size.y;
        }
        else
            th = font.Processor != nullptr ? font.Processor->LineHeight : 0;
        if (!Has(HasImage))
        {
            w = tw;
            h = th;
        }
        else
        {
            long long const s = Spacing(*this, drawer);
            // Stacked, the larger width counts and heights add up with the gap; side by side it is
            // the reverse. An image of 16 by 16 beside a text of 50 by 12 with a gap of 4 gives 70
            // by 16.
            if (Vertical(Side))
            {
                w = std::max(tw, static_cast<long long>(r.imageWidth));
                h = th + r.imageHeight + s;
            }
            else
            {
                w = r.imageWidth + tw + s;
                h = std::max(static_cast<long long>(r.imageHeight), th);
            }
        }
    }
    else if (Has(HasImage))
    {
        w = r.imageWidth;
        h = r.imageHeight;
    }
    // Horizontal borders are added only to a real width, but vertical ones always. An empty text
    // with a line height of 14 and borders of 3 measures 0 by 20.
    if (w > 0)
        w += 2ll * r.borderX;
    h += 2ll * r.borderY;
    width = Narrow(w);
    height = Narrow(h);
}

int MContentData::GetHeight(MContent const& content, MDrawer& drawer, int width, int* usedWidth) const
{
    using namespace MContentPaintDetail;
    Resolved const r = Resolve(content, drawer);
    // The width left for the content. It can be negative when the borders are wider than the width
    // given.
    int const inner = Narrow(static_cast<long long>(width) - 2ll * r.borderX);
    if (Has(HasPainter))
    {
        // Leaves without writing usedWidth, so a caller has to initialise that variable itself.
        if (PaintCallback != nullptr || Painter == nullptr)
            return 0;
        // The painter works without borders and has to write usedWidth when it is given, since the
        // value is read back and widened below.
        long long const h = Painter->GetHeight(content, drawer, inner, usedWidth) + 2ll * r.borderY;
        if (usedWidth != nullptr)
            *usedWidth = Narrow(*usedWidth + 2ll * r.borderX);
        return Narrow(h);
    }
    if (Has(HasSTML))
    {
        int used = 0;
        long long h = 0;
        if (STML != nullptr)
        {
            MSTMLState state = State(*STML, drawer, Font);
            h = STML->MSTMLContainer::ComputeMinimalHeight(state, inner, used);
        }
        if (usedWidth != nullptr)
            *usedWidth = Narrow(used + 2ll * r.borderX);
        return Narrow(h + 2ll * r.borderY);
    }
    // Starts from the image alone. This stands when there is no text or an empty one, and then no
    // gap is added.
    bool const image = Has(HasImage);
    long long const iw = image ? r.imageWidth : 0, ih = image ? r.imageHeight : 0;
    long long used = iw, h = ih;
    MStringT<60> const text = Has(HasText) ? ShownText(content) : MStringT<60>();
    if (!text.IsEmpty())
    {
        MRenderingStringSource source(text, &drawer.GetFont(Font));
        int tw = 0;
        // A stacked text may use the full inner width, and its height adds to that of the image
        // and the gap.
        if (image && Vertical(Side))
        {
            long long const s = Spacing(*this, drawer);
            h = MRenderingDrawer::ComputeMinimalHeight(source, inner, &tw, TextFlags) + ih + s;
            used = std::max(iw, static_cast<long long>(tw));
        }
        else if (image)
        {
            long long const s = Spacing(*this, drawer);
            // Beside an image the text has less room to wrap in. With a width of 100, borders of
            // 2, an image 16 wide and a gap of 4, it gets 76; if it uses 70 of them, usedWidth
            // becomes 16 + 4 + 70 + 4 = 94.
            long long const th = MRenderingDrawer::ComputeMinimalHeight(source, Narrow(inner - iw - s), &tw, TextFlags);
            h = std::max(th, ih);
            used = iw + s + tw;
        }
        else
        {
            h = MRenderingDrawer::ComputeMinimalHeight(source, inner, &tw, TextFlags);
            used = tw;
        }
    }
    if (usedWidth != nullptr)
        *usedWidth = Narrow(used + 2ll * r.borderX);
    return Narrow(h + 2ll * r.borderY);
}

// The counterpart of GetHeight: the vertical borders come off the height before measuring, and the
// horizontal ones go onto the result, even if that is 0.
int MContentData::GetWidth(MContent const& content, MDrawer& drawer, int height) const
{
    using namespace MContentPaintDetail;
    Resolved const r = Resolve(content, drawer);
    int const inner = Narrow(static_cast<long long>(height) - 2ll * r.borderY);
    long long w = 0;
    if (Has(HasPainter))
    {
        if (PaintCallback != nullptr || Painter == nullptr)
            return 0;
        w = Painter->GetWidth(content, drawer, inner);
    }
    else if (Has(HasSTML))
        w = STML != nullptr ? STML->GetWidth(drawer, inner, Font) : 0;
    else
    {
        bool const image = Has(HasImage);
        long long const iw = image ? r.imageWidth : 0, ih = image ? r.imageHeight : 0;
        MStringT<60> const text = Has(HasText) ? ShownText(content) : MStringT<60>();
        if (!text.IsEmpty())
        {
            MRenderingStringSource source(text, &drawer.GetFont(Font));
            // Only a stacked image takes height from the text. With an inner height of 36, an
            // image 16 high and a gap of 4, the text has 16 left; side by side it keeps all 36.
            if (image && Vertical(Side))
                w = std::max<long long>(iw, MRenderingDrawer::ComputeMinimalWidth(
                                                source, Narrow(inner - ih - Spacing(*this, drawer)), TextFlags));
            else if (image)
                w = Spacing(*this, drawer) + iw + MRenderingDrawer::ComputeMinimalWidth(source, inner, TextFlags);
            else
                w = MRenderingDrawer::ComputeMinimalWidth(source, inner, TextFlags);
        }
        else
            w = iw;
    }
    return Narrow(w + 2ll * r.borderX);
}

int MContentData::GetMinimalWidth(MContent const& content, MDrawer& drawer) const
{
    using namespace MContentPaintDetail;
    Resolved const r = Resolve(content, drawer);
    long long w = 0;
    if (Has(HasPainter))
    {
        if (PaintCallback != nullptr || Painter == nullptr)
            return 0;
        w = Painter->GetMinimalWidth(content, drawer);
    }
    else if (Has(HasSTML))
    {
        if (STML != nullptr)
        {
            MSTMLState state = State(*STML, drawer, Font);
            w = STML->MSTMLContainer::ComputeTotallyMinimalWidth(state);
        }
    }
    else
    {
        bool const image = Has(HasImage);
        long long const iw = image ? r.imageWidth : 0;
        MStringT<60> const text = Has(HasText) ? ShownText(content) : MStringT<60>();
        if (!text.IsEmpty())
        {
            MRenderingStringSource source(text, &drawer.GetFont(Font));
            long long const tw = MRenderingDrawer::ComputeTotallyMinimalWidth(source, TextFlags);
            // Without an image iw is 0, so either branch gives the text's width alone. The gap
            // counts only side by side and only with an image.
            if (Vertical(Side))
                w = std::max(iw, tw);
            else
                w = iw + tw +
                    (image ? std::max(drawer.GetMetrics(MStyleMetrics::XSpaceInMContent), SpaceBetweenTextAndBitmap)
                           : 0);
        }
        else
            w = iw;
    }
    return Narrow(w + 2ll * r.borderX);
}

// Mirrors GetMinimalWidth with the roles of the sides exchanged: stacked parts add up here, and
// parts side by side take the larger height.
int MContentData::GetMinimalHeight(MContent const& content, MDrawer& drawer) const
{
    using namespace MContentPaintDetail;
    Resolved const r = Resolve(content, drawer);
    long long h = 0;
    if (Has(HasPainter))
    {
        if (PaintCallback != nullptr || Painter == nullptr)
            return 0;
        h = Painter->GetMinimalHeight(content, drawer);
    }
    else if (Has(HasSTML))
    {
        if (STML != nullptr)
        {
            MSTMLState state = State(*STML, drawer, Font);
            h = STML->MSTMLContainer::ComputeTotallyMinimalHeight(state);
        }
    }
    else
    {
        bool const image = Has(HasImage);
        long long const ih = image ? r.imageHeight : 0;
        MStringT<60> const text = Has(HasText) ? ShownText(content) : MStringT<60>();
        if (!text.IsEmpty())
        {
            MRenderingStringSource source(text, &drawer.GetFont(Font));
            // Lays the text out in a rectangle of UnboundedWidth both ways and with no flags, so
            // neither the available width nor TextFlags affects this height.
            MRenderingDrawer const walker(
                MRectT<int>(0, 0, MRenderingDrawer::UnboundedWidth, MRenderingDrawer::UnboundedWidth), source,
                MSet<char>());
            long long const th = walker.TotalHeight;
            if (Vertical(Side))
                h = ih + th +
                    (image ? std::max(drawer.GetMetrics(MStyleMetrics::YSpaceInMContent), SpaceBetweenTextAndBitmap)
                           : 0);
            else
                h = std::max(ih, th);
        }
        else
            h = ih;
    }
    return Narrow(h + 2ll * r.borderY);
}

// ---------------------------------------------------------------------------
// MContent: the same on the handle's data (a default content without one).

MContentData const& MContent::DataOrDefault() const
{
    // Built on the first call and then shared by all handles without data. Initialisation of a
    // local static is thread-safe, and being const it cannot pick up changes from one handle.
    static MContentData const empty;
    MContentData const* data = Get();
    return data != nullptr ? *data : empty;
}

void MContent::Paint(MDrawer& drawer, MRectT<int> const& rect, MAlignment::Set const* alignment,
                     unsigned char opacity) const
{
    // The handle is passed along with the data because providers, callbacks and painters receive
    // it, and the shown text is read through it.
    DataOrDefault().Paint(*this, drawer, rect, alignment, opacity);
}

void MContent::GetSize(MDrawer& drawer, int& width, int& height) const
{
    DataOrDefault().GetSize(*this, drawer, width, height);
}

int MContent::GetHeight(MDrawer& drawer, int width, int* usedWidth) const
{
    return DataOrDefault().GetHeight(*this, drawer, width, usedWidth);
}

int MContent::GetWidth(MDrawer& drawer, int height) const
{
    return DataOrDefault().GetWidth(*this, drawer, height);
}

int MContent::GetMinimalWidth(MDrawer& drawer) const
{
    return DataOrDefault().GetMinimalWidth(*this, drawer);
}

int MContent::GetMinimalHeight(MDrawer& drawer) const
{
    return DataOrDefault().GetMinimalHeight(*this, drawer);
}
