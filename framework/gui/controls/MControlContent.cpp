/*
 * Measures and paints one content, with each access in these paths made under ContentLock.
 * Measuring and painting first call PreparePainting, which turns a pending vertical text into a
 * mask and stores that mask as the content, then fetch the content through the virtual GetContent.
 * An empty mask is the signal that rendering is still due; a style change and a new vertical text
 * both empty it. The methods nest their locks, so ContentLock must allow the same thread to take
 * it again.
 */
#include "controls/MControlContent.h"

#include <algorithm>

#include "core/MMeasuringDrawer.h"
#include "core/MControlType.h"
#include "core/MRenderer.h"
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"

namespace MControlContentImpl
{
using Locker = MLockerT<1>;
}

MControlContent::MControlContent(MControl& parent, MStringT<60> const& id, MContent const& content)
    : MControl(parent, id), Content(content)
{
}

MControlContent::~MControlContent() = default;

void MControlContent::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    Content.LoadDefinition(item);
}

void MControlContent::DeInitializeStyle()
{
    MControl::DeInitializeStyle();
    MControlContentImpl::Locker lock(ContentLock);
    VerticalTextMask.Clear();
}

void MControlContent::GetMinimalClientAreaSize(int& width, int& height)
{
    // With neither bit set the caller's sizes stand, and no drawer or lock is needed.
    if ((SizeFromContent & (WidthFromContent | HeightFromContent)) == 0)
        return;
    MControlContentImpl::Locker lock(ContentLock);
    MMeasureWithDrawer(*this, MWithoutStyle::PlainDrawer,
                       [&](MDrawer& drawer)
                       {
                           // Must come before GetContent, or a pending vertical text would be
                           // measured as the old content.
                           PreparePainting();
                           MContent const content = GetContent(nullptr, {0, 0});
                           int measuredWidth = 0;
                           int measuredHeight = 0;
                           if (Has(ControlFlag::Plastic))
                           {
                               measuredWidth = content.GetMinimalWidth(drawer);
                               measuredHeight = content.GetMinimalHeight(drawer);
                           }
                           else
                               content.GetSize(drawer, measuredWidth, measuredHeight);
                           if (SizeFromContent & WidthFromContent)
                               width = measuredWidth;
                           if (SizeFromContent & HeightFromContent)
                               height = measuredHeight;
                       });
}

int MControlContent::GetPlasticClientSize(char axis, int size)
{
    MControlContentImpl::Locker lock(ContentLock);
    int result = 0;
    MMeasureWithDrawer(*this, MWithoutStyle::PlainDrawer,
                       [&](MDrawer& drawer)
                       {
                           MContent const content = GetContent(nullptr, {0, 0});
                           result = axis != 0 ? content.GetWidth(drawer, size) : content.GetHeight(drawer, size);
                       });
    return result;
}

MColor MControlContent::Contrast(MColor color)
{
    // The largest component decides, not a weighted brightness: pure blue (0, 0, 255) counts as
    // bright and gives black.
    int const m = std::max({int(color.R), int(color.G), int(color.B)});
    if (m == 0)
        return MColor(255, 255, 255, color.A);
    if (m >= 128)
        return MColor(0, 0, 0, color.A);
    // Scaling keeps the hue: (100, 50, 0) has m = 100 and becomes (255, 127, 0). The division is
    // safe from zero because m == 0 has returned above.
    return MColor((unsigned char)(color.R * 255 / m), (unsigned char)(color.G * 255 / m),
                  (unsigned char)(color.B * 255 / m), color.A);
}

bool MControlContent::PaintBackground(MDrawer& drawer)
{
    // Relies on the enum order: "empty" and "nobackground" must stay at or below NoBackground for
    // this test to pick them out.
    if (ControlType > MControlType::NoBackground)
        return MControl::PaintBackground(drawer);
    if (Has(ControlFlag::PaintInverted))
    {
        MVector2DT<int> const size = GetEffectiveSize();
        // Rectangles include their last pixel, hence the - 1: a width of 100 fills x 0 to 99.
        drawer.FillRectangle(MRectT<int>(0, 0, size.x - 1, size.y - 1), Contrast(drawer.GetColor(MStdColor::Shape)),
                             MColorOp::AlphaBlend);
    }
    return true;
}

void MControlContent::Paint(MDrawer& drawer)
{
    MRectT<int> const clip = drawer.GetClipRect();
    // The intersection of both rectangles: client x 10 to 50 with clip x 40 to 100 gives 40 to 50.
    MRectT<int> const cut(std::max(ClientRect.x1, clip.x1), std::max(ClientRect.y1, clip.y1),
                          std::min(ClientRect.x2, clip.x2), std::min(ClientRect.y2, clip.y2));
    // Both edges are inclusive, so equal edges still mean one pixel to paint; only a crossed pair
    // is empty.
    if (cut.x2 < cut.x1 || cut.y2 < cut.y1)
        return;
    drawer.SetClipRect(cut);
    // Restores the clip on every way out of Paint, an exception included, so that later drawing
    // isn't cut to this control.
    struct Restore
    {
        MDrawer& drawer;
        MRectT<int> clip;
        ~Restore() { drawer.SetClipRect(clip); }
    } const restore{drawer, clip};
    MControlContentImpl::Locker lock(ContentLock);
    PreparePainting();
    MContent const content =
        GetContent(&drawer, {ClientRect.x2 - ClientRect.x1 + 1, ClientRect.y2 - ClientRect.y1 + 1});
    // The full client rectangle is passed, not the cut one, so alignment doesn't shift when only a
    // part is repainted.
    content.Paint(drawer, ClientRect, nullptr, Opacity);
}

void MControlContent::InitContent(MContent&) {}

MContent MControlContent::GetContent(MDrawer*, MVector2DT<int> const&)
{
    MControlContentImpl::Locker lock(ContentLock);
    return Content;
}

MContent& MControlContent::GetContentRef()
{
    // A caller that may meet other threads must hold ContentLock for as long as it uses the
    // reference.
    return Content;
}

void MControlContent::SetContent(MContent const& content)
{
    MControlContentImpl::Locker lock(ContentLock);
    Content = content;
    InitContent(Content);
    InvalidateControl();
}

void MControlContent::SetContentUnsafe(MContent const& content)
{
    MControlContentImpl::Locker lock(ContentLock);
    Content = content;
    // The caller has to see to the repaint itself.
    InitContent(Content);
}

void MControlContent::SetCenteredLabel()
{
    LayoutRatio.x = 100;
    LayoutPlacement = 0;
    MControlContentImpl::Locker lock(ContentLock);
    Content.Edit().TextFlags = MSet<char>(25);
}

void MControlContent::SetVerticalText(MStringT<60> text, char direction)
{
    MControlContentImpl::Locker lock(ContentLock);
    VerticalText = text;
    VerticalTextDirection = static_cast<signed char>(direction);
    // Without this, PreparePainting would take the old mask as finished and keep showing the
    // previous text.
    VerticalTextMask.Clear();
}

void MControlContent::PreparePainting()
{
    MControlContentImpl::Locker lock(ContentLock);
    // A mask with both sides above 0 is already rendered, so repeated paints stop here.
    if (VerticalText.GetLength() == 0 || (VerticalTextMask.Width > 0 && VerticalTextMask.Height > 0))
        return;
    MStyle* const style = GetWindowStyle();
    // The mask stays empty without a style, so the next measurement or paint tries again.
    if (style == nullptr)
        return;
    MFont& font = style->GetFont(Font, this, GetControlState());
    font.GetVerticalTextAlphaMask(VerticalText, VerticalTextMask, char(VerticalTextDirection));
    // Overwrites the stored content, so whatever was set before is gone once a vertical text has
    // been rendered.
    Content = MContent(VerticalTextMask, MStdColor::Shape, MSet<unsigned char>());
}
