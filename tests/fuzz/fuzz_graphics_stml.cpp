// Fuzz target: STML mark-up as it comes from presets, definitions and
// formatted messages, loaded into a document (each byte one character; the
// first byte picks the single-line default, the inverted ground and the
// default font), measured at three widths and painted into a 256 x 256
// bitmap through a style with the fixed-advance test font. Loading may
// raise only MException (what was built stays and is still measured and
// painted); nothing may crash, hang or read outside its memory.
#include "FuzzInput.h"
#include "graphics/stml/STMLTestSupport.h"
#include "runtime/MException.h"
#include "stml/MSTML.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    unsigned const pick = data[0];
    MStringT<60> text;
    for (size_t i = 1; i < size; ++i)
        text << MChar(static_cast<char>(data[i]));
    MSTML document;
    document.singleLineDefault = (pick & 1) != 0;
    try
    {
        document.Load(text);
    }
    catch (MException const&)
    {
    }
    MBitmap target(MVector2DT<int>(256, 256));
    STMLTestSupport::StyleDrawer drawer(&target);
    MStdFont::Enum const font = static_cast<MStdFont::Enum>(int((pick >> 2) & 7) - 1);
    MSTMLState state{document, drawer, font == MStdFont::ControlFont ? MStdFont::Normal : font,
                     drawer.GetColor(MStdColor::Text)};
    for (int width : {1, 57, INT_MAX})
    {
        int used = 0;
        document.ComputeMinimalHeight(state, width, used);
        if (used < 0)
            std::abort();
    }
    document.ComputeTotallyMinimalWidth(state);
    document.ComputeTotallyMinimalHeight(state);
    document.GetWidth(drawer, 100, font);
    document.Paint(drawer, MRectT<int>(0, 0, 255, 255), static_cast<char>((pick >> 1) & 1), font, MColor(0, 0, 0, 0));
    // A copy measures and paints alike.
    MSTML copy(document);
    copy.Paint(drawer, MRectT<int>(10, 20, 200, 240), 0, font, MColor(10, 200, 30, 255));
    return 0;
}
