// Fuzz target: font files as they come from style resources and from the
// machine's font folders, through MFont::LoadFile (a private processor from
// a memory copy of the bytes) and then the size and glyph fetch of a few
// codes on both sides of the direct table. The first byte picks the style
// and the size, the rest is the font file. Loading must raise only
// MException and leave the font as it was; a loaded font's glyph masks hold
// exactly Width x Height bytes.
#include "FuzzInput.h"
#include "FuzzStore.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"

#include <cstdint>
#include <cstdlib>

namespace FuzzGraphicsFontLoad
{
struct FontSystem
{
    FontSystem() { MFont::Init(); }
};

void Check(MFontCharacter const& c)
{
    if (!c.Loaded)
        std::abort();
    if (c.Mask == nullptr)
        return;
    MAlphaMask const& m = *c.Mask;
    if (m.Width <= 0 || m.Height <= 0 || m.Coverage == nullptr)
        std::abort();
    FuzzStore::CheckReadable(m.Coverage, std::size_t(m.Width) * std::size_t(m.Height));
}
} // namespace FuzzGraphicsFontLoad

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzGraphicsFontLoad;
    static FontSystem const system;
    if (size < 1)
        return 0;
    unsigned const pick = data[0];
    FuzzInput::Input exact(data + 1, size - 1);
    char const bold = (pick & 1) != 0;
    char const italic = (pick & 2) != 0;
    // Points 1 to 64, or pixels (negative) for the upper half.
    double height = 1.0 + ((pick >> 2) & 31) * 2.0;
    if (pick & 0x80)
        height = -height;
    MFont font;
    try
    {
        font.LoadFile(exact.stream, bold, italic, height, 0.0);
    }
    catch (MException const&)
    {
        if (font.Processor != nullptr)
            std::abort();
        return 0;
    }
    if (font.Processor == nullptr || font.Processor->FTFace == nullptr)
        std::abort();
    for (std::uint32_t code : {0u, 32u, 65u, 103u, 255u, 256u, 0x4E00u, 0x1F600u})
        Check(font.Processor->GetCharacter(code));
    font.GetTextWidth(MStringT<60>("Ag \xC4"));
    return 0;
}
