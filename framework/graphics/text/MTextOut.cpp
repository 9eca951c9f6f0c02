// The entries of text drawing and measuring that sit on the layout walker:
// MDrawer::AlignedTextOut (declared in drawer/MDrawer.h) and
// MFont::GetTextSize (declared in fonts/MFont.h).
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "runtime/MException.h"
#include "text/MRenderingDrawer.h"

#include <climits>

void MDrawer::AlignedTextOut(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                             MColorOp::Enum op)
{
    if (color.A == 0 || font.Processor == nullptr)
        return;
    MCatchAll("MDrawer::AlignedTextOut",
              [&]
              {
                  // Views pass AlignedTextOutCore on unchanged, so the
                  // origins of the whole chain are added here.
                  long long dx = 0, dy = 0;
                  for (MDrawer const* d = this; d != nullptr; d = d->Parent)
                  {
                      dx += d->Origin.x;
                      dy += d->Origin.y;
                  }
                  auto const shifted = [&](long long by)
                  {
                      auto const at = [](long long v)
                      {
                          return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
                      };
                      return MRectT<int>(at(rect.x1 + dx + by), at(rect.y1 + dy + by), at(rect.x2 + dx + by),
                                         at(rect.y2 + dy + by));
                  };
                  int const shadow = ((color.A + 1) * TextShadowAlpha) >> 8;
                  if (font.Processor->LineHeight >= 11 && shadow != 0)
                      AlignedTextOutCore(
                          font, shifted(1), text, flags,
                          MColor(static_cast<std::uint8_t>(255 - color.R), static_cast<std::uint8_t>(255 - color.G),
                                 static_cast<std::uint8_t>(255 - color.B), static_cast<std::uint8_t>(shadow)),
                          op);
                  AlignedTextOutCore(font, shifted(0), text, flags, color, op);
              });
}

MVector2DT<int> MFont::GetTextSize(MStringT<60> const& text) const
{
    MRenderingStringSource source(text, const_cast<MFont*>(this));
    MRenderingDrawer const walker(MRectT<int>(0, 0, MRenderingDrawer::UnboundedWidth, MRenderingDrawer::UnboundedWidth),
                                  source, MSet<char>());
    return MVector2DT<int>(walker.MaxLineWidth, walker.TotalHeight);
}
